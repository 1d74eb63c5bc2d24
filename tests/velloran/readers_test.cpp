// The settings readers: every failure gives the file's default, and an
// explicit value is never replaced by one.
#include "velloran/readers.h"

#include <gtest/gtest.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <vector>

#include <fmt/format.h>

#include "calendar/calendar_file.h"
#include "platform/files.h"
#include "support/data_files.h"
#include "support/process.h"
#include "velloran/briefing.h"
#include "velloran/habits.h"
#include "velloran/memory.h"
#include "velloran/my_week.h"
#include "velloran/offline.h"
#include "velloran/on_demand.h"
#include "velloran/roadmap_file.h"
#include "velloran/signals.h"
#include "velloran/ticket_reminders.h"
#include "velloran/time_queue.h"

namespace {

using files::Language;
using files::Level;
using files::TeamSettings;
using testing_support::TempDir;

// A leap second read as the next minute's first.
const json::DateTime kLeapInstant = *json::DateTime::parse("2017-01-01T00:00:00Z");

// put writes the content into the fixture's folder and returns the full path, so a case can
// rewrite the same file name many times over.
struct Readers : ::testing::Test {
  TempDir dir;
  std::filesystem::path put(const std::string& name, const std::string& content) {
    dir.write(name, content);
    return dir.path() / name;
  }
};

// The default values are pinned first. Each faulty text must then give exactly that default, never
// a partial read. The faults are: empty or blank text, a byte-order mark, fractional, negative or
// over-32-bit numbers, a duplicated key, a person without a login, impossible or incomplete
// sprints, wrong types, null for a list, trailing text, and a positional array with too many
// values.
TEST_F(Readers, TeamFallsBackToTheDefaultOnAnyFault) {
  const TeamSettings fallback;
  EXPECT_EQ(fallback.waitingDays, 2u);
  EXPECT_EQ(fallback.quietDays, 5u);
  EXPECT_EQ(fallback.dragDays, 5u);
  EXPECT_TRUE(fallback.showHours);
  EXPECT_FALSE(fallback.noSprints);
  EXPECT_FALSE(fallback.sprint);

  const char* faulty[] = {
      "",
      "  \n",
      "\xEF\xBB\xBF{}",
      R"({"waitingDays":2.5})",
      R"({"waitingDays":-1})",
      R"({"waitingDays":4294967296})",
      R"({"projects":[1],"projects":[2]})",
      R"({"people":[{"id":1,"name":"Ann"}]})",
      R"({"sprint":{"start":"2026-13-01","weeks":2}})",
      R"({"sprint":{"start":"2026-02-30","weeks":2}})",
      R"({"sprint":{"start":"2026-01-05"}})",
      R"({"showHours":"yes"})",
      R"({"projects":null})",
      R"({} x)",
      R"([[],[],[],1,2,3,null,true,false,[],"extra"])",
  };
  for (const char* text : faulty) EXPECT_EQ(files::read_team(put("team.json", text)), fallback) << text;
  // A missing path and a directory in place of the file also give the default.
  EXPECT_EQ(files::read_team(dir.path() / "missing.json"), fallback);
  std::filesystem::create_directories(dir.path() / "folder.json");
  EXPECT_EQ(files::read_team(dir.path() / "folder.json"), fallback);
}

// Fields that are present are read, and absent ones keep their defaults, so dragDays stays 5.
// Unknown keys, however nested, are ignored, and a person without roles gets an empty list.
TEST_F(Readers, TeamReadsWhatIsThere) {
  auto team = files::read_team(put("team.json", R"({
    "projects": [3, 4], "backlog": [9],
    "people": [{"id": 7, "name": "Ann", "login": "ann", "email": "a@example.com"},
               {"id": 8, "name": "Bo", "login": "bo", "roles": [{"projectId": 3, "statusId": 2}]}],
    "waitingDays": 0, "quietDays": 9, "sprint": {"start": "2026-01-05", "weeks": 2},
    "showHours": false, "unknown": {"deep": [1, 2]}, "repoFolders": ["app"]
  })"));
  EXPECT_EQ(team.projects, (std::vector<std::uint64_t>{3, 4}));
  EXPECT_EQ(team.backlog, (std::vector<std::uint64_t>{9}));
  ASSERT_EQ(team.people.size(), 2u);
  EXPECT_TRUE(team.people[0].roles.empty());
  EXPECT_EQ(team.people[1].roles, (std::vector<files::RoleRule>{{3, 2}}));
  EXPECT_EQ(team.waitingDays, 0u);
  EXPECT_EQ(team.quietDays, 9u);
  EXPECT_EQ(team.dragDays, 5u);
  EXPECT_EQ(team.sprint, (files::Sprint{calendar::Date{std::chrono::year{2026}, std::chrono::January, std::chrono::day{5}}, 2}));
  EXPECT_FALSE(team.showHours);
  EXPECT_EQ(team.repoFolders, (std::vector<std::string>{"app"}));

  // A null sprint reads as no sprint, not as a fault.
  EXPECT_FALSE(files::read_team(put("team.json", R"({"sprint":null})")).sprint);
  // The positional form may stop after any value.
  auto short_form = files::read_team(put("team.json", R"([[1],[],[],3])"));
  // In the positional form the first value is projects and the fourth is waitingDays. Values left
  // off keep their defaults, so quietDays stays 5.
  EXPECT_EQ(short_form.projects, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(short_form.waitingDays, 3u);
  EXPECT_EQ(short_form.quietDays, 5u);
}

// Only the exact lowercase words are accepted, as a string or as an object with one key. Trailing
// newlines are allowed, but trailing text is not. Anything unreadable, unknown, missing or null
// gives NoPeople, and so does a missing file.
TEST_F(Readers, AgentsLevel) {
  struct Case {
    std::string text;
    Level level;
  };
  const Case cases[] = {
      {R"({"level":"full"})", Level::Full},
      {R"({"level":"metadata"})", Level::Metadata},
      {R"({"level":"metadata"})" "\n\n", Level::Metadata},
      {R"({"level":"metadata"}x)", Level::NoPeople},
      {R"({"level":{"full":null}})", Level::Full},
      {R"({"level":"Full"})", Level::NoPeople},
      {R"({"level":"nopeople"})", Level::NoPeople},
      {R"({"logComment":false})", Level::NoPeople},
      {R"([])", Level::NoPeople},
      {R"(["metadata"])", Level::Metadata},
      {"null", Level::NoPeople},
  };
  for (const auto& c : cases) EXPECT_EQ(files::read_agents_level(put("agents.json", c.text)), c.level) << c.text;
  EXPECT_EQ(files::read_agents_level(dir.path() / "none.json"), Level::NoPeople);
}

// The parsed document comes back as it is, even with an unknown level. Truncated text and a
// missing file both give a default json::Value.
TEST_F(Readers, AgentsValueIsTheWholeFile) {
  EXPECT_EQ(files::read_agents_value(put("agents.json", R"({"level":"x","logComment":false})")),
            json::Value(json::Object{{"level", "x"}, {"logComment", false}}));
  EXPECT_EQ(files::read_agents_value(put("agents.json", R"({"level":)")), json::Value{});
  EXPECT_EQ(files::read_agents_value(dir.path() / "none.json"), json::Value{});
}

// Only the exact lowercase codes are accepted. Unlike not-delayed.json, a duplicated key here
// gives no language rather than the later value.
TEST_F(Readers, Language) {
  struct Case {
    std::string text;
    std::optional<Language> lang;
  };
  const Case cases[] = {
      {R"({"lang":"pl"})", Language::Pl},
      {R"({"lang":"en"})", Language::En},
      {R"({"lang":"PL"})", std::nullopt},
      {R"({"lang":null})", std::nullopt},
      {R"({})", std::nullopt},
      {R"([])", std::nullopt},
      {R"(["pl"])", Language::Pl},
      {R"({"lang":"pl","lang":"en"})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(files::read_lang(put("lang.json", c.text)), c.lang) << c.text;
  EXPECT_EQ(files::read_lang(dir.path() / "none.json"), std::nullopt);
}

TEST_F(Readers, NotDelayed) {
  EXPECT_EQ(files::read_not_delayed(put("not-delayed.json", testing_support::data_fixture("not-delayed.json"))),
            (std::map<std::uint64_t, std::string>{{7, ""}, {42, "waiting for the vendor"}, {100, "on hold until April"}}));
  // A repeated id keeps the later reason.
  EXPECT_EQ(files::read_not_delayed(put("not-delayed.json", R"({"5": "a", "5": "b"})")),
            (std::map<std::uint64_t, std::string>{{5, "b"}}));

  // The shared broken texts are joined by a non-numeric key, non-string reasons, an array and an
  // id past UINT64_MAX. Each must give an empty map.
  std::vector<std::string> faulty = testing_support::broken_texts("not-delayed.json");
  faulty.insert(faulty.end(), {R"({"abc": "x"})", R"({"5": 1})", R"({"5": null})", R"({"5": {}})", R"(["x"])",
                               R"({"18446744073709551616": "x"})"});
  for (const auto& text : faulty) EXPECT_TRUE(files::read_not_delayed(put("not-delayed.json", text)).empty()) << text;
  EXPECT_TRUE(files::read_not_delayed(dir.path() / "none.json").empty());
}

// Everything the readers give for one data folder.
struct Snapshot {
  TeamSettings team;
  Level level;
  std::optional<Language> lang;
  std::map<std::uint64_t, files::Note> notes;
  std::map<std::string, files::FreeNote> free_notes;
  std::vector<files::StashEntry> stash;
  std::map<std::uint64_t, std::string> not_delayed;
  files::HistoryFile history;
  files::LoadFile loads;
  files::AbsenceFile absence;
  std::optional<files::MyWeek> week;
  std::optional<memory::Memory> memory;
  std::vector<offline::Saved> saved;
  offline::Queue queue;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;

  static Snapshot of(const std::filesystem::path& data) {
    // Loaded once because both the saved list and the queue come from this one call.
    const auto offline_time = offline::load_offline_time(data);
    return Snapshot{
        files::read_team(data / files::kTeamFile),
        files::read_agents_level(data / files::kAgentsFile),
        files::read_lang(data / files::kLangFile),
        files::read_notes(data / files::kNotesFile),
        files::read_free_notes(data / files::kFreeNotesFile),
        files::read_stash(data / files::kStashFile),
        files::read_not_delayed(data / files::kNotDelayedFile),
        files::read_history(data / files::kHistoryFile),
        files::read_loads(data / files::kLoadsFile),
        files::read_absence(data / files::kAbsenceFile),
        files::read_my_week(data / files::kMyWeekFile),
        [&]() -> std::optional<memory::Memory> {
          // A memory file that fails to read is turned into nullopt, so it compares like an absent
          // one.
          auto memory = memory::read_memory_file(data);
          if (!memory) return std::nullopt;
          return *memory;
        }(),
        offline_time.saved,
        offline_time.queue,
    };
  }
};

// Writes every file, takes a whole snapshot, then breaks one file at a time. Each file is cut to
// the first half of its bytes, and the test checks that only that file's field falls back to its
// default.
TEST(DataFolder, AFaultInOneFileLeavesTheOthersAlone) {
  const std::vector<std::string> fixtures = {
      "notes.json",   "free-notes.json", "stash.json",     "not-delayed.json", "history.json",    "loads.json",
      "absence.json", "my_week.json",    "ask-memory.json", "timesheets.json", "time-queue.json",
  };
  testing_support::DataFolder data;
  for (const auto& name : fixtures) data.put_fixture(name);
  data.put("team.json", R"({"projects": [3], "people": [{"id": 7, "name": "Ann", "login": "ann"}]})");
  data.put("agents.json", R"({"level": "metadata"})");
  data.put("lang.json", R"({"lang": "pl"})");
  const Snapshot whole = Snapshot::of(data.dir.path());
  // These asserts make sure the fixtures loaded values other than the defaults, so that a reset
  // would show in the comparison.
  ASSERT_EQ(whole.level, Level::Metadata);
  ASSERT_FALSE(whole.notes.empty());
  ASSERT_FALSE(whole.queue.changes.empty());

  std::vector<std::string> all = fixtures;
  all.insert(all.end(), {"team.json", "agents.json", "lang.json"});
  for (const auto& name : all) {
    const std::string text = data.dir.read(name);
    // Cutting at half the size leaves unterminated JSON. For example, a 40-byte file keeps its
    // first 20 bytes.
    data.put(name, text.substr(0, text.size() / 2));
    const Snapshot broken = Snapshot::of(data.dir.path());
    // The file is restored before the next round, so exactly one file is broken per snapshot.
    data.put(name, text);

    // Only the broken file's own part changes, to its default.
    Snapshot expected = whole;
    if (name == "team.json") expected.team = {};
    if (name == "agents.json") expected.level = Level::NoPeople;
    if (name == "lang.json") expected.lang.reset();
    if (name == "notes.json") expected.notes.clear();
    if (name == "free-notes.json") expected.free_notes.clear();
    if (name == "stash.json") expected.stash.clear();
    if (name == "not-delayed.json") expected.not_delayed.clear();
    if (name == "history.json") expected.history = {};
    if (name == "loads.json") expected.loads = {};
    if (name == "absence.json") expected.absence = {};
    if (name == "my_week.json") expected.week.reset();
    if (name == "ask-memory.json") expected.memory.reset();
    // timesheets.json feeds the saved list and time-queue.json the queue, both through
    // load_offline_time.
    if (name == "timesheets.json") expected.saved.clear();
    if (name == "time-queue.json") expected.queue = {};
    EXPECT_TRUE(broken == expected) << name;
  }
}

// Every file that holds a date and time reads a leap second as the first
// second of the next minute, through the loader its callers use; one such
// value used to make the whole file unreadable.
TEST(LeapSecond, EveryFileThatHoldsTimesReadsIt) {
  using Times = std::vector<json::DateTime>;
  // Each case pairs a file name and text holding leap-second times (in Z and offset forms, with
  // and without a fraction) with a lambda. The lambda runs the loader the callers use, collects
  // every time field, and turns any error into a string.
  struct LeapFileCase {
    const char* file;
    std::string text;
    std::function<std::expected<Times, std::string>(const std::filesystem::path&)> read;
  };
  // Formats any error with fmt, so loaders with different error types share one return type.
  const auto failed = [](const auto& error) { return std::unexpected(fmt::format("{}", error)); };
  const LeapFileCase cases[] = {
      {"reminders.json",
       R"({"version":1,"reminders":[{"issueId":4,"at":"2016-12-31T23:59:60Z","setAt":"2017-01-01T00:59:60+01:00",)"
       R"("setIn":"plan","subject":"s","project":"p","notifiedAt":"2016-12-31T23:59:60Z",)"
       R"("seenAt":"2016-12-31T23:59:60.000Z"}]})",
       [&](const std::filesystem::path& f) -> std::expected<Times, std::string> {
         auto file = ticket_reminders::load_reminders(f);
         if (!file) return failed(file.error().message);
         const auto& r = file->reminders.at(0);
         return Times{r.at, r.setAt, *r.notifiedAt, *r.seenAt};
       }},
      {"signals.json",
       R"({"version":1,"entries":[{"feature":"proposal","kind":"note","outcome":"accepted","issueId":7,)"
       R"("at":"2016-12-31T23:59:60Z"},["picker","top","dismissed",8,"2017-01-01T00:59:60+01:00"]]})",
       [&](const std::filesystem::path& f) -> std::expected<Times, std::string> {
         auto read = signals::load_signals(f);
         if (!read) return failed(read.error().message);
         Times times;
         for (const auto& signal : *read) times.push_back(signal.at);
         return times;
       }},
      {"habits.json",
       R"({"version":1,"entries":[["picked",12,"2016-12-31T23:59:60Z"],)"
       R"({"kind":"acted","issueId":12,"at":"2017-01-01 00:59:60+01:00"}]})",
       [&](const std::filesystem::path& f) -> std::expected<Times, std::string> {
         auto read = habits::load_habits(f);
         if (!read) return failed(read.error().message);
         Times times;
         for (const auto& entry : *read) times.push_back(entry.at);
         return times;
       }},
      {"briefing.json", R"({"version":1,"skips":[{"issueId":2,"until":"2017-01-02","at":"2016-12-31T23:59:60Z"}]})",
       [&](const std::filesystem::path& f) -> std::expected<Times, std::string> {
         // The date passed is the day before the skip's until date.
         auto read = briefing::load_skips(f, testing_support::ymd("2017-01-01"));
         if (!read) return failed(read.error().message);
         return Times{*read->at(0).at};
       }},
      {"fetch-results.json", R"({"answers":[{"id":42,"at":"2016-12-31T23:59:60Z","answer":"refused"}]})",
       [&](const std::filesystem::path& f) -> std::expected<Times, std::string> {
         auto read = on_demand::load_results(f);
         if (!read) return failed(read.error().message);
         // load_results reports a malformed file as success with no answers, so an empty list is
         // how a rejected leap second would show here.
         if (read->answers.empty()) return failed("read as no answers");
         return Times{read->answers.at(0).at};
       }},
      {"fetch-requests.json", R"({"requests":[{"id":42,"requestedAt":"2016-12-31T23:59:60Z","kind":"ticket"}]})",
       [&](const std::filesystem::path& f) -> std::expected<Times, std::string> {
         // Now is set to the leap instant itself, so the request falls inside the live window.
         auto read = on_demand::pending_requests(f, *kLeapInstant.instant());
         if (!read) return failed(read.error().message);
         if (read->empty()) return failed("no live request");
         return Times{read->at(0).requestedAt};
       }},
      {"calendar.json", R"({"holidaysFailedAt":"2016-12-31T23:59:60Z"})",
       [&](const std::filesystem::path& f) -> std::expected<Times, std::string> {
         auto read = store::load_calendar(f);
         if (!read) return failed(read.error().message);
         if (!read->holidaysFailedAt) return failed("read as the default record");
         return Times{*read->holidaysFailedAt};
       }},
      {"roadmap.json", R"({"source":{"file":"plan.xlsx","importedAt":"2016-12-31T23:59:60Z"}})",
       [&](const std::filesystem::path& f) -> std::expected<Times, std::string> {
         // Unlike the other loaders here, this one takes the file path rather than the folder.
         auto read = files::load_roadmap(f / "roadmap.json");
         if (!read) return failed(read.error());
         return Times{read->source->importedAt};
       }},
      {"ask-memory.json", R"({"on":true,"next":2,"entries":[[1,"Answers in Polish.","2016-12-31T23:59:60Z"]]})",
       [&](const std::filesystem::path& f) -> std::expected<Times, std::string> {
         auto read = memory::read_memory_file(f);
         if (!read) return failed(read.error());
         return Times{read->entries.at(0).at};
       }},
      {"time-queue.json",
       R"({"next":2,"changes":[{"id":1,"monday":"2016-12-26","key":"k","change":["delete",5],)"
       R"("unsureSince":"2017-01-01T00:59:60+01:00"}]})",
       [&](const std::filesystem::path& f) -> std::expected<Times, std::string> {
         // read_queue parses text, and a file that cannot be read is passed on as empty text.
         auto read = offline::read_queue(platform::read_file(f / "time-queue.json").value_or(""));
         if (!read) return failed(read.error().message());
         return Times{*read->changes.at(0).unsureSince};
       }},
  };
  for (const LeapFileCase& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir folder;
    folder.write(c.file, c.text);
    const auto times = c.read(folder.path());
    ASSERT_TRUE(times) << c.file << ": " << times.error();
    ASSERT_FALSE(times->empty()) << c.file;
    for (const json::DateTime& t : *times) {
      // Each time must equal the next minute's first second and still print ":59:60", so the
      // written form is kept alongside the instant.
      EXPECT_EQ(t, kLeapInstant) << c.file << ": " << t.to_string();
      EXPECT_TRUE(t.to_string().find(":59:60") != std::string::npos) << c.file << ": " << t.to_string();
    }
  }
}

// visit_recorded takes baseUrl from the cache text and skips other content however deeply nested.
// Null, a missing key, a non-string value or trailing text give nullopt.
TEST(Recorded, BaseUrlOfTheCache) {
  struct Case {
    std::string text;
    std::optional<std::string> url;
  };
  const Case cases[] = {
      {R"({"tickets":{"1":{"deep":[[]]}},"baseUrl":"https://x.example.com/"})", "https://x.example.com/"},
      {R"({"baseUrl":null})", std::nullopt},
      {R"({"other":1})", std::nullopt},
      {R"({"baseUrl":"https://x.example.com"} trailing)", std::nullopt},
      {R"({"baseUrl":5})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(files::visit_recorded(c.text), c.url) << c.text;
}

}  // namespace
