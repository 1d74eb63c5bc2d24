/*
 * Tests the per-call context of the MCP server against real files in two temporary folders: a data
 * folder and a shared folder, both wired into a ServerState before each test. Each test writes
 * settings, cache, language or instance files, builds a CallContext from that state, and checks
 * what the free functions and accessors derive from them. A CallContext reads each file once and
 * keeps the result for its own lifetime, so later edits only show in a new context. KeptFiles and
 * the loaded cache carry results across contexts while the files stay unchanged. The Redmine flag
 * is process-wide, and every test leaves it reset.
 */
#include "mcp/call/context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "mcp/call/kept_files.h"
#include "platform/files.h"
#include "privacy/mask_text.h"
#include "support/process.h"
#include "velloran/instance.h"
#include "velloran/readers.h"

namespace {

using testing_support::TempDir;

// Each test gets fresh temporary folders. The state points at them, so every CallContext reads
// only files that this test wrote.
struct Context : ::testing::Test {
  TempDir data, shared;
  mcp::ServerState state;
  void SetUp() override {
    state.data = data.path();
    state.shared = shared.path();
  }
  // Some tests set the process-wide server-kind flag. Clearing it here stops a Redmine setting
  // from changing the texts of later tests.
  void TearDown() override { instance::set_redmine_flag(false); }
};

TEST_F(Context, LogCommentIsOnUnlessFalse) {
  struct Case {
    std::string agents;
    bool on;
  };
  // Only an object whose logComment is the boolean false turns logging off. A string, a number, a
  // missing key, a top-level array and truncated JSON all fall back to on. An unknown level next
  // to logComment:false does not spoil the flag.
  const Case cases[] = {
      {R"({"logComment":false})", false},
      {R"({"level":"Nonsense","logComment":false})", false},
      {R"({"logComment":true})", true},
      {R"({"logComment":"no"})", true},
      {R"({"logComment":0})", true},
      {R"({})", true},
      {R"([false])", true},
      {R"({"logComment":false)", true},
  };
  for (const auto& c : cases) {
    data.write("agents.json", c.agents);
    // Each case needs a new context, because a context reads agents.json once and would keep the
    // previous case's value.
    mcp::CallContext context(state);
    EXPECT_EQ(mcp::is_log_comment_on(context), c.on) << c.agents;
  }
  // With no agents.json at all, the default is still on.
  std::filesystem::remove(data.path() / "agents.json");
  mcp::CallContext context(state);
  EXPECT_TRUE(mcp::is_log_comment_on(context));
}

TEST_F(Context, LevelAndLogCommentShareOneFile) {
  struct Case {
    std::string agents;
    files::Level level;
    bool log_comment;
  };
  // Both values come from one read of agents.json. An unknown level falls back to NoPeople while
  // its logComment still applies, and text that is not JSON gives NoPeople with logging on.
  const Case cases[] = {
      {R"({"level":"full","logComment":false})", files::Level::Full, false},
      {R"({"level":"metadata"})", files::Level::Metadata, true},
      {R"({"level":"everything","logComment":false})", files::Level::NoPeople, false},
      {R"(not json)", files::Level::NoPeople, true},
  };
  for (const auto& c : cases) {
    data.write("agents.json", c.agents);
    mcp::CallContext context(state);
    EXPECT_EQ(context.level(), c.level) << c.agents;
    EXPECT_EQ(context.log_comment_on(), c.log_comment) << c.agents;
  }
}

TEST_F(Context, ExecutableChanged) {
  EXPECT_FALSE(mcp::executable_changed(state));  // no stamp

  // The stamp pairs the path with the write time seen at start. A write time only 1 ns later
  // counts as changed, and so does a file that has gone, where no time can be read.
  data.write("program", "x");
  auto path = data.path() / "program";
  auto written = platform::last_write_time(path);
  ASSERT_TRUE(written);
  state.stamp = mcp::ProgramStamp{path, *written};
  EXPECT_FALSE(mcp::executable_changed(state));
  ASSERT_TRUE(platform::set_last_write_time(path, *written + std::chrono::nanoseconds{1}));
  EXPECT_TRUE(mcp::executable_changed(state));
  std::filesystem::remove(path);
  EXPECT_TRUE(mcp::executable_changed(state));
}

TEST_F(Context, TeamSettingsComeFromTheDataFolder) {
  {
    mcp::CallContext context(state);
    // A missing team.json yields default-constructed settings rather than an error.
    EXPECT_EQ(mcp::load_team_settings(context), files::TeamSettings{});
  }
  data.write("team.json", R"({"quietDays":8})");
  mcp::CallContext context(state);
  EXPECT_EQ(mcp::load_team_settings(context).quietDays, 8u);
}

TEST_F(Context, CheckServer) {
  struct Case {
    const char* what;
    std::string instance;  // empty: no record
    std::string cache;     // empty: no cache.json
    std::string lang;      // empty: no lang.json
    std::expected<std::string, std::string> expected;
  };
  // The default-kind message serves a missing record, a record without url, and a cache baseUrl
  // that disagrees.
  const std::string not_connected = "Velloran is not connected to an Easy8 server. Open Velloran and connect it.";
  // The record's url is the answer, with its trailing slash dropped (see "no cache"), but the
  // cache's baseUrl must match the result exactly, so a trailing slash there refuses. A cache
  // without baseUrl, or one that is not JSON, does not block. Without a url, the message names the
  // server kind and uses the language from lang.json.
  const Case cases[] = {
      {"no record", "", "", "", std::unexpected(not_connected)},
      {"record without url", R"({"kind":"easy8"})", "", "", std::unexpected(not_connected)},
      {"record without url, Redmine, in Polish", R"({"kind":"redmine"})", "", R"({"lang":"pl"})",
       std::unexpected("Velloran nie ma połączenia z serwerem Redmine. Otwórz Velloran i połącz się z serwerem.")},
      {"record without url, Redmine", R"({"kind":"redmine"})", "", R"({"lang":"en"})",
       std::unexpected("Velloran is not connected to a Redmine server. Open Velloran and connect it.")},
      {"no cache", R"({"url":"https://t.example.com/"})", "", "", "https://t.example.com"},
      {"cache without baseUrl", R"({"url":"https://t.example.com"})", R"({"issues":[]})", "",
       "https://t.example.com"},
      {"cache that is not JSON", R"({"url":"https://t.example.com"})", "{", "", "https://t.example.com"},
      {"same server", R"({"url":"https://t.example.com"})", R"({"baseUrl":"https://t.example.com"})", "",
       "https://t.example.com"},
      {"trailing slash refuses", R"({"url":"https://t.example.com"})", R"({"baseUrl":"https://t.example.com/"})", "",
       std::unexpected(not_connected)},
      {"another server", R"({"url":"https://t.example.com"})", R"({"baseUrl":"https://other.example.com"})", "",
       std::unexpected(not_connected)},
      // A cache that loads tells its URL through the load.
      {"synced, same server", R"({"url":"https://t.example.com"})",
       R"({"fetchedAt":"2025-03-05T08:00:00Z","baseUrl":"https://t.example.com"})", "", "https://t.example.com"},
      {"synced, another server", R"({"url":"https://t.example.com"})",
       R"({"fetchedAt":"2025-03-05T08:00:00Z","baseUrl":"https://other.example.com"})", "",
       std::unexpected(not_connected)},
      // The check refuses before the call would have read the whole cache:
      // its reading error is not written.
      {"another server, a cache that does not load", R"({"url":"https://t.example.com"})",
       R"({"fetchedAt":"2025-03-05T08:00:00Z","baseUrl":"https://other.example.com","serverDate":"2025-02-30"})", "",
       std::unexpected(not_connected)},
  };
  for (const auto& c : cases) {
    // Every case starts with none of the three files present, so a file left by the previous case
    // cannot change the outcome.
    std::filesystem::remove(shared.path() / "instance.json");
    std::filesystem::remove(data.path() / "cache.json");
    std::filesystem::remove(data.path() / "lang.json");
    if (!c.instance.empty()) shared.write("instance.json", c.instance);
    if (!c.cache.empty()) data.write("cache.json", c.cache);
    if (!c.lang.empty()) data.write("lang.json", c.lang);
    // The texts read the process flag, so it is set from the record before the context is built.
    instance::set_redmine_flag(instance::read_is_redmine(state.shared));
    mcp::CallContext context(state);
    // Stderr must stay empty in every case. The last case shows that the baseUrl check refuses
    // before a full cache load could print its date error.
    testing::internal::CaptureStderr();
    auto checked = mcp::check_server(context);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    if (c.expected) {
      ASSERT_TRUE(checked) << c.what << ": " << checked.error().text;
      EXPECT_EQ(*checked, *c.expected) << c.what;
    } else {
      ASSERT_FALSE(checked) << c.what;
      EXPECT_EQ(checked.error().text, c.expected.error()) << c.what;
    }
  }
}

TEST_F(Context, FilesAreReadOnceForTheCallAndAfreshForTheNext) {
  shared.write("instance.json", R"({"url":"https://t.example.com"})");
  data.write("cache.json", R"({"baseUrl":"https://t.example.com"})");
  data.write("team.json", R"({"quietDays":8})");
  data.write("lang.json", R"({"lang":"pl"})");

  mcp::CallContext call(state);
  ASSERT_TRUE(mcp::check_server(call));
  EXPECT_EQ(call.team_settings().quietDays, 8u);
  EXPECT_EQ(call.language(), texts::Language::Pl);

  // These files change under a live context. The checks below still see the first read: the old
  // baseUrl still matches, quietDays stays 8 and the language stays Polish.
  data.write("cache.json", R"({"baseUrl":"https://other.example.com"})");
  data.write("team.json", R"({"quietDays":3})");
  std::filesystem::remove(data.path() / "lang.json");
  EXPECT_TRUE(mcp::check_server(call));
  EXPECT_EQ(call.team_settings().quietDays, 8u);
  EXPECT_EQ(call.language(), texts::Language::Pl);

  // A new context reads afresh. The other baseUrl refuses, quietDays becomes 3, and with no
  // lang.json the language falls back to English.
  mcp::CallContext next(state);
  EXPECT_EQ(mcp::check_server(next).error().text,
            "Velloran is not connected to an Easy8 server. Open Velloran and connect it.");
  EXPECT_EQ(next.team_settings().quietDays, 3u);
  EXPECT_EQ(next.language(), texts::Language::En);
}

// Settings files are read again only when they changed: kept by identity
// once their times have settled, read on every call before that.
TEST_F(Context, SettingsFilesAreKeptWhileTheyStayTheSame) {
  const auto team = data.path() / "team.json";
  const auto lang = data.path() / "lang.json";
  int reads = 0;
  // The lambda counts how often the loader really runs. get is keyed on both paths, so a change to
  // either file forces a read, even though only team.json is loaded.
  const auto quiet_days = [&](mcp::KeptFiles& kept) {
    return kept.get<files::TeamSettings>({team, lang}, [&] {
      ++reads;
      return files::read_team(team);
    }).quietDays;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::uint32_t quiet_days;
    int reads;  // in all so far
  };
  // A zero settle time lets a value be kept as soon as it is read, so only a change in identity
  // forces another read.
  mcp::KeptFiles at_once(std::chrono::nanoseconds(0));
  // A rename counts as a change even when only the content is new. lang.json appearing or going
  // forces a read although team.json is untouched. After team.json is removed, read_team yields 5
  // quiet days.
  const Step steps[] = {
      {"first read", [&] { data.write("team.json", R"({"quietDays":8})"); }, 8, 1},
      {"unchanged", [] {}, 8, 1},
      {"rewritten", [&] { data.write("team.json", R"({"quietDays":12})"); }, 12, 2},
      {"replaced by a rename", [&] { ASSERT_TRUE(platform::write_file_atomic(team, R"({"quietDays":13})")); }, 13, 3},
      {"the other file appears", [&] { data.write("lang.json", R"({"lang":"pl"})"); }, 13, 4},
      {"the other file goes", [&] { std::filesystem::remove(lang); }, 13, 5},
      {"still gone", [] {}, 13, 5},
      {"removed", [&] { std::filesystem::remove(team); }, 5, 6},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(quiet_days(at_once), step.quiet_days) << step.what;
    EXPECT_EQ(reads, step.reads) << step.what;
  }

  // Files written a moment ago are read every time: a rewrite of the same
  // size in the same tick of the file system's clock is seen.
  mcp::KeptFiles settling;
  // With the default settle time, just-written files are never kept. Three writes with two lookups
  // each therefore make 6 reads.
  reads = 0;
  for (const char* text : {R"({"quietDays":4})", R"({"quietDays":5})", R"({"quietDays":6})"}) {
    data.write("team.json", text);
    // text[13] is the digit after the colon: in {"quietDays":4}, index 13 holds '4', so the
    // expected value is 4.
    EXPECT_EQ(quiet_days(settling), static_cast<std::uint32_t>(text[13] - '0'));
    EXPECT_EQ(quiet_days(settling), static_cast<std::uint32_t>(text[13] - '0'));
  }
  EXPECT_EQ(reads, 6);
}

TEST_F(Context, MemoryNeedsTheMarkAndALevelBelowFull) {
  struct Case {
    bool mark;
    std::string agents;
    bool allowed;
  };
  // Memory is allowed only when both conditions hold: the mark is set, and the level is NoPeople
  // or Metadata. Full is refused even with the mark.
  const Case cases[] = {
      {false, R"({"level":"noPeople"})", false},
      {true, R"({"level":"noPeople"})", true},
      {true, R"({"level":"metadata"})", true},
      {true, R"({"level":"full"})", false},
  };
  for (const auto& c : cases) {
    state.memory_mark = c.mark;
    data.write("agents.json", c.agents);
    mcp::CallContext context(state);
    EXPECT_EQ(mcp::memory_allowed(context), c.allowed) << c.mark << " " << c.agents;
  }
}

TEST_F(Context, TheMaskStateNumbersPeopleAndSharesTheServerPlaceholders) {
  // The placeholder table lives in the server state, so every call's mask state shares the same
  // numbering of values such as phone numbers.
  state.placeholders = mcp::make_placeholder_table();
  {
    mcp::CallContext call(state);
    // With no cache.json, masking reports that no sync has happened yet.
    auto never_synced = mcp::prepare_masking(call);
    ASSERT_FALSE(never_synced);
    EXPECT_EQ(never_synced.error().text, "Velloran has not synced yet. Open Velloran once and try again.");
  }
  data.write("team.json", R"({"people":[{"id":7,"name":"Jan Kowalski","login":"jkowalski"}]})");
  data.write("cache.json", R"({"fetchedAt":"2025-03-05T08:00:00Z"})");

  // At level full, the mask state does not mask, and no pseudonyms file is created.
  data.write("agents.json", R"({"level":"full"})");
  {
    mcp::CallContext call(state);
    auto full = mcp::prepare_masking(call);
    ASSERT_TRUE(full) << full.error().text;
    EXPECT_FALSE((*full)->masking());
    EXPECT_FALSE(std::filesystem::exists(data.path() / "pseudonyms.json"));
  }

  std::filesystem::remove(data.path() / "agents.json");
  {
    mcp::CallContext call(state);
    auto first = mcp::prepare_masking(call);
    ASSERT_TRUE(first) << first.error().text;
    EXPECT_TRUE((*first)->masking());
    EXPECT_EQ((*first)->placeholders, state.placeholders);
    // Person id 7 is the first person numbered, so it gets pseudonym 1.
    EXPECT_EQ((*first)->pseudonyms.ids.at(7), 1u);
    // The team member's first name becomes Person-1, and the phone number becomes the table's
    // first phone placeholder.
    EXPECT_EQ(mask::mask_text_own_table(**first, "Jan: tel. 600700800"), "Person-1: tel. [phone 1]");
    // One mask state per call.
    EXPECT_EQ(*call.mask_state(), *first);
  }
  mcp::CallContext next(state);
  auto second = mcp::prepare_masking(next);
  ASSERT_TRUE(second) << second.error().text;
  // The second call shares the table. The number seen before keeps [phone 1], and the new one is
  // numbered 2.
  EXPECT_EQ(mask::mask_text_own_table(**second, "tel. 500600700, tel. 600700800"), "tel. [phone 2], tel. [phone 1]");
}

// What the mask state keeps with the cache between calls follows the team,
// the pseudonyms and the cache's people of each call.
TEST_F(Context, EachCallNamesPeopleAsTheFilesStandThen) {
  const auto masked = [&](std::string_view text) {
    mcp::CallContext call(state);
    auto mask = mcp::prepare_masking(call);
    if (!mask) return mask.error().text;
    return mask::mask_text_own_table(**mask, text);
  };
  constexpr std::string_view kText = "Jan Kowalski, Piotr Nowak i Ewa Lis";
  // Only people known from the team or from the cache are masked. Replacing id 7's name moves
  // Person-1 to the new name.
  data.write("team.json", R"({"people":[{"id":7,"name":"Jan Kowalski","login":"jkowalski"}]})");
  data.write("cache.json", R"({"fetchedAt":"2025-03-05T08:00:00Z"})");
  EXPECT_EQ(masked(kText), "Person-1, Piotr Nowak i Ewa Lis");

  data.write("team.json", R"({"people":[{"id":7,"name":"Piotr Nowak","login":"pnowak"}]})");
  EXPECT_EQ(masked(kText), "Jan Kowalski, Person-1 i Ewa Lis");

  // A pseudonyms file maps id 7 to 8, so that person becomes Person-8. Its next value, 9, is the
  // number the next new person will take.
  data.write("pseudonyms.json", R"({"next":9,"ids":{"7":8}})");
  EXPECT_EQ(masked(kText), "Jan Kowalski, Person-8 i Ewa Lis");

  // A user named in the cache's lookups is masked too and takes the next number, 9.
  data.write("cache.json", R"({"fetchedAt":"2025-03-06T08:00:00Z","lookups":{"users":{"4":"Ewa Lis"}}})");
  EXPECT_EQ(masked(kText), "Jan Kowalski, Person-8 i Person-9");
}

// While cache.json is unchanged, a later context gets the very same LoadedData object rather than
// a reload.
TEST_F(Context, LoadedCacheIsKeptWhileTheFileIsUnchanged) {
  data.write("cache.json", R"({"fetchedAt":"2025-03-05T08:00:00Z","baseUrl":"https://t.example.com"})");
  std::shared_ptr<const cache::LoadedData> first;
  {
    mcp::CallContext call(state);
    ASSERT_TRUE(call.loaded_cache());
    first = *call.loaded_cache();
    EXPECT_EQ(call.recorded_base_url(), "https://t.example.com");
  }
  mcp::CallContext next(state);
  ASSERT_TRUE(next.loaded_cache());
  EXPECT_EQ(next.loaded_cache()->get(), first.get());
}

TEST_F(Context, ABrokenCacheIsRefusedAndItsErrorGoesToStandardError) {
  // An impossible day in serverDate makes the load fail. The reader's message, with line and
  // column, goes to stderr with the program's prefix, while the call only sees the not-synced
  // text.
  data.write("cache.json", "{\"fetchedAt\":\"t\",\n\"serverDate\":\"2025-02-30\"}");
  mcp::CallContext call(state);
  testing::internal::CaptureStderr();
  const auto& loaded = call.loaded_cache();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().text, "Velloran has not synced yet. Open Velloran once and try again.");
  EXPECT_EQ(err,
            "w5-mcp: invalid value: string \"2025-02-30\", expected a date written %Y-%m-%d at line 2 column 25\n");

  std::filesystem::remove(data.path() / "cache.json");
  // A missing cache is refused without writing anything to stderr.
  mcp::CallContext missing(state);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(missing.loaded_cache());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
