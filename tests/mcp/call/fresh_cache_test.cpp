/*
 * Drives the wait for an on-demand ticket with a fake clock and a recording sleeper. cache.json
 * lives in the data folder; the request and result files live in the shared folder.
 * await_fresh_ticket returns the cache at once when it holds the ticket, queueing a refresh when
 * the cached copy is older than 300 s. Otherwise it writes a request and sleeps in slices,
 * rechecking cache.json and the results file after each sleep. It stops when the ticket appears,
 * when an answer for that request arrives, or when the wait runs out. with_fresh_cache,
 * find_fetch_answer and file_stamp are also checked on their own.
 */
#include "mcp/call/fresh_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/server_kind.h"
#include "platform/clock.h"
#include "support/process.h"
#include "support/tool_world.h"

namespace {

using namespace std::chrono_literals;
using testing_support::compact;
using testing_support::ToolWorld;

// Now, in every case: 2026-03-02T09:00:00Z.
const platform::Instant kNow = platform::Instant{std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}} + 9h;

// The issue JSON carries the id in both the id and the subject, and its other fields are fixed.
std::string issue_json(std::uint64_t id) {
  return R"({"id":)" + std::to_string(id) +
         R"(,"project":{"id":1,"name":"Portal"},"tracker":{"id":1,"name":"Bug"},"status":{"id":1,"name":"New"},)"
         R"("priority":{"id":2,"name":"Normal"},"author":{"id":2,"name":"Piotr"},"subject":"Ticket )" +
         std::to_string(id) + R"(","created_on":"2026-03-01T08:00:00Z","updated_on":"2026-03-01T08:00:00Z"})";
}

// #5 of the ordinary sync (synced long ago), #7 fetched on demand at
// `fetched_7`, the subtasks of #5; with `with_999`, #999 fetched too.
std::string cache_json(const std::string& fetched_7 = "2026-03-02T08:59:00Z", bool with_999 = false) {
  // The on-demand entry for 7 takes its fetchedAt from the caller, so the tests can place it just
  // inside or outside the 300 s window.
  std::string fetched = R"("7":{"issue":)" + issue_json(7) + R"(,"fetchedAt":")" + fetched_7 +
                        R"(","lastUsed":"2026-03-02T08:59:00Z"})";
  if (with_999) {
    fetched += R"(,"999":{"issue":)" + issue_json(999) +
               R"(,"fetchedAt":"2026-03-02T09:00:01Z","lastUsed":"2026-03-02T09:00:01Z"})";
  }
  // The top-level fetchedAt lies long before now, which makes 5 a ticket of the ordinary sync. Its
  // subtasks list was fetched an hour before now.
  return R"({"fetchedAt":"2026-02-01T08:00:00Z","issues":{"5":)" + issue_json(5) + R"(},"onDemand":{)" + fetched +
         R"(},"subtasks":{"5":{"issues":[],"fetchedAt":"2026-03-02T08:00:00Z","lastUsed":"2026-03-02T08:00:00Z"}}})";
}

std::string cache_with_999() { return cache_json("2026-03-02T08:59:00Z", true); }

// Texts name Redmine in these tests; the process starts on Easy8.
struct RedmineServer {
  // Sets the process-wide flag so the texts name Redmine; the destructor clears it again.
  explicit RedmineServer(bool redmine = true) { instance::set_redmine_flag(redmine); }
  ~RedmineServer() { instance::set_redmine_flag(false); }
};

std::string answer(std::uint64_t id, std::string_view at, std::string_view kind, std::string_view word) {
  return R"({"id":)" + std::to_string(id) + R"(,"at":")" + std::string(at) + R"(","kind":")" + std::string(kind) +
         R"(","answer":")" + std::string(word) + R"("})";
}

std::string answers(std::initializer_list<std::string> list) {
  std::string out = R"({"answers":[)";
  // A comma goes before every entry except the first, which is detected by the output still ending
  // in the opening bracket.
  for (const std::string& a : list) out += (out.back() == '[' ? "" : ",") + a;
  return out + "]}";
}

// Written the way Velloran writes: a new file renamed into place.
void replace_file(const std::filesystem::path& path, const std::string& text) {
  // Writing a temporary file and renaming it gives the path a new file identity, which the stamp
  // comparison in FileStamp relies on.
  const auto temp = path.string() + ".tmp";
  std::ofstream(temp, std::ios::binary) << text;
  std::filesystem::rename(temp, path);
}

struct Wait {
  std::string outcome;   // "cache" or the error text
  std::string requests;  // fetch-requests.json compacted, "" when there is none
  int sleeps = 0;
};

struct WaitWorld {
  ToolWorld world;
  WaitWorld() {
    world.shared.write("instance.json", R"({"url":"https://tracker.example.com","kind":"redmine"})");
    world.data.write("cache.json", cache_json());
  }

  // One wait; `during(n)` runs after the n-th sleep.
  Wait run(std::uint64_t id, on_demand::Kind kind, std::function<void(int)> during = {}) {
    // Now stays fixed for the whole wait. The sleeper records each sleep instead of sleeping, and
    // calls during with the sleep's number.
    platform::ScopedClock clock(kNow);
    platform::ScopedSleeper sleeper([&](int n) {
      if (during) during(n);
    });
    mcp::CallContext context(world.state);
    auto loaded = mcp::await_fresh_ticket(context, id, kind);
    Wait out;
    if (loaded) {
      out.outcome = "cache";
      // The cache that the wait ends with is the call's.
      EXPECT_EQ(context.loaded_cache().value(), *loaded);
      EXPECT_TRUE(cache::contains_ticket(**loaded, id, kind == on_demand::Kind::Subtasks));
    } else {
      out.outcome = loaded.error().text;
    }
    const auto requests = world.shared.path() / "fetch-requests.json";
    if (std::filesystem::exists(requests)) out.requests = compact(world.shared.read("fetch-requests.json"));
    out.sleeps = static_cast<int>(sleeper.sleeps().size());
    // The total wait is spread over many sleeps, and no single sleep may be longer than one slice.
    for (auto slept : sleeper.sleeps()) EXPECT_LE(slept, mcp::kSleepSlice);
    return out;
  }
};

constexpr std::string_view kNotRunning = "Velloran isn't running, so #999 can't be loaded. Ask the user to open Velloran.";
constexpr std::string_view kRefused = "Ticket #999 doesn't exist in Redmine or you have no access to it.";
// The request the wait writes is stamped with the fake now and has kind ticket.
const std::string kRequested999 =
    compact(R"({"requests":[{"id":999,"requestedAt":"2026-03-02T09:00:00Z","kind":"ticket"}]})");

TEST(FreshCache, WaitsForTheTicketAndEndsOnVelloransAnswer) {
  RedmineServer redmine;
  struct Case {
    const char* what;
    std::uint64_t id;
    on_demand::Kind kind;
    std::function<void(WaitWorld&)> before;
    std::function<void(WaitWorld&, int)> during;
    Wait expected;
  };
  using enum on_demand::Kind;
  // Writes the results file that the wait polls.
  const auto results = [](WaitWorld& w, const std::string& text) { w.world.shared.write("fetch-results.json", text); };
  // Freshness is inclusive: at exactly 300 s nothing is queued, and at 301 s a refresh is queued
  // while the cached ticket is still returned. A fetch dated in the future is never old. A refusal
  // 10 minutes old ends the wait at once even though it was given for subtasks, but one 3600 s old
  // is asked again. With no answer at all, the full wait takes 32 sleeps.
  const Case cases[] = {
      {"a ticket of the ordinary sync: nothing queued", 5, Ticket, {}, {}, {"cache", "", 0}},
      {"its subtasks list, fetched an hour ago: answers at once and asks for a refresh", 5, Subtasks, {}, {},
       {"cache", compact(R"({"requests":[{"id":5,"requestedAt":"2026-03-02T09:00:00Z","kind":"subtasks"}]})"), 0}},
      {"fetched on demand exactly 300 s ago: no refresh", 7, Ticket,
       [](WaitWorld& w) { w.world.data.write("cache.json", cache_json("2026-03-02T08:55:00Z")); }, {},
       {"cache", "", 0}},
      {"fetched on demand 301 s ago: answers at once and asks for a refresh", 7, Ticket,
       [](WaitWorld& w) { w.world.data.write("cache.json", cache_json("2026-03-02T08:54:59Z")); }, {},
       {"cache", compact(R"({"requests":[{"id":7,"requestedAt":"2026-03-02T09:00:00Z","kind":"ticket"}]})"), 0}},
      {"fetched after now: never old", 7, Ticket,
       [](WaitWorld& w) { w.world.data.write("cache.json", cache_json("2026-03-02T10:00:00Z")); }, {},
       {"cache", "", 0}},
      {"not cached while Velloran is away: the whole 8 s", 999, Ticket, {}, {},
       {std::string(kNotRunning), kRequested999, 32}},
      {"the subtasks of an uncached ticket are asked for as such", 999, Subtasks, {}, {},
       {std::string(kNotRunning),
        compact(R"({"requests":[{"id":999,"requestedAt":"2026-03-02T09:00:00Z","kind":"subtasks"}]})"), 32}},
      {"refused 10 minutes ago: at once, nothing queued", 999, Ticket,
       [&](WaitWorld& w) { results(w, answers({answer(999, "2026-03-02T08:50:00Z", "subtasks", "refused")})); }, {},
       {std::string(kRefused), "", 0}},
      {"refused 3600 s ago: asked again and waited for", 999, Ticket,
       [&](WaitWorld& w) { results(w, answers({answer(999, "2026-03-02T08:00:00Z", "ticket", "refused")})); }, {},
       {std::string(kNotRunning), kRequested999, 32}},
      {"failed", 999, Ticket, {},
       [&](WaitWorld& w, int n) {
         // An answer half a second after the request, appearing during the third sleep, ends the
         // wait right after that sleep.
         if (n == 3) results(w, answers({answer(999, "2026-03-02T09:00:00.500Z", "ticket", "failed")}));
       },
       {"Redmine didn't answer for #999. Try again in 5 minutes.", kRequested999, 3}},
      {"limited", 999, Ticket, {},
       [&](WaitWorld& w, int) { results(w, answers({answer(999, "2026-03-02T09:00:00Z", "ticket", "limited")})); },
       {"Too many tickets loaded in the last hour; try later.", kRequested999, 1}},
      {"key", 999, Ticket, {},
       [&](WaitWorld& w, int) { results(w, answers({answer(999, "2026-03-02T09:00:01Z", "ticket", "key")})); },
       {"Velloran can't sign in to Redmine, so #999 can't be loaded. Ask the user to check the Redmine API key in "
        "Velloran.",
        kRequested999, 1}},
      {"answers of the other kind, of another ticket or from before the request count for nothing", 999, Ticket, {},
       [&](WaitWorld& w, int) {
         // The id, the kind and the time must all match. An answer even 1 ms before the request is
         // ignored, so the wait runs its full 32 sleeps.
         results(w, answers({answer(999, "2026-03-02T09:00:01Z", "subtasks", "failed"),
                             answer(998, "2026-03-02T09:00:01Z", "ticket", "failed"),
                             answer(999, "2026-03-02T08:59:59.999Z", "ticket", "failed")}));
       },
       {std::string(kNotRunning), kRequested999, 32}},
      {"a request queued by an earlier call: its answers count from its time", 999, Ticket,
       [&](WaitWorld& w) {
         // An existing request for the same id and kind is left as it is, and answers count from
         // its earlier time.
         w.world.shared.write("fetch-requests.json",
                              R"({"requests":[{"id":999,"requestedAt":"2026-03-02T08:59:50Z","kind":"ticket"}]})");
         results(w, answers({answer(999, "2026-03-02T08:59:55Z", "ticket", "key")}));
       },
       {},
       {"Velloran can't sign in to Redmine, so #999 can't be loaded. Ask the user to check the Redmine API key in "
        "Velloran.",
        compact(R"({"requests":[{"id":999,"requestedAt":"2026-03-02T08:59:50Z","kind":"ticket"}]})"), 1}},
      {"cache.json rewritten with the ticket: it wins over an answer of the same sleep", 999, Ticket, {},
       [&](WaitWorld& w, int n) {
         // After the second sleep, a cache holding the ticket and a failure answer both appear.
         // The cache is checked first, so the wait ends with the ticket.
         if (n != 2) return;
         replace_file(w.world.data.path() / "cache.json", cache_with_999());
         results(w, answers({answer(999, "2026-03-02T09:00:00Z", "ticket", "failed")}));
       },
       {"cache", kRequested999, 2}},
      {"cache.json rewritten without the ticket: the wait goes on", 999, Ticket, {},
       [&](WaitWorld& w, int n) {
         // A replaced cache without the ticket is reloaded, but the wait goes on.
         if (n == 1) replace_file(w.world.data.path() / "cache.json", cache_json("2026-03-02T08:58:00Z"));
       },
       {std::string(kNotRunning), kRequested999, 32}},
      {"cache.json broken during the wait", 999, Ticket, {},
       [&](WaitWorld& w, int n) {
         // A cache that stops parsing mid-wait ends the wait after the fourth sleep with the
         // not-synced text.
         if (n == 4) replace_file(w.world.data.path() / "cache.json", "{");
       },
       {"Velloran has not synced yet. Open Velloran once and try again.", kRequested999, 4}},
      {"taken by Velloran but not answered in time", 999, Ticket, {},
       [&](WaitWorld& w, int n) {
         // An emptied request list means the request was taken. Running out of time then gives the
         // one-minute retry text instead of the not-running one.
         if (n == 1) w.world.shared.write("fetch-requests.json", R"({"requests":[]})");
       },
       {"Redmine didn't answer for #999. Try again in a minute.", compact(R"({"requests":[]})"), 32}},
      {"a results file that cannot be read", 999, Ticket, {},
       [&](WaitWorld& w, int) { std::filesystem::create_directory(w.world.shared.path() / "fetch-results.json"); },
       {"The on-demand fetch files can't be read: Is a directory (os error 21)", kRequested999, 1}},
  };
  // Each case builds a new world, so files from one case cannot reach the next.
  for (const Case& c : cases) {
    WaitWorld w;
    if (c.before) c.before(w);
    const Wait got = w.run(c.id, c.kind, [&](int n) {
      if (c.during) c.during(w, n);
    });
    EXPECT_EQ(got.outcome, c.expected.outcome) << c.what;
    EXPECT_EQ(got.requests, c.expected.requests) << c.what;
    EXPECT_EQ(got.sleeps, c.expected.sleeps) << c.what;
  }
}

TEST(FreshCache, RequestsFileOverTheLimit) {
  RedmineServer redmine;
  // 70000 spaces inside the array push the file past the size the code will read.
  const std::string junk = R"({"requests":[)" + std::string(70000, ' ') + "]}";
  {
    // Started afresh before the request is queued.
    WaitWorld w;
    w.world.shared.write("fetch-requests.json", junk);
    // The oversized file is replaced by one holding only the new request.
    EXPECT_EQ(w.run(999, on_demand::Kind::Ticket).requests, kRequested999);
  }
  {
    // Grown past the limit while waiting: it counts as holding no request.
    WaitWorld w;
    const Wait got = w.run(999, on_demand::Kind::Ticket, [&](int n) {
      if (n == 1) w.world.shared.write("fetch-requests.json", junk);
    });
    EXPECT_EQ(got.outcome, "Redmine didn't answer for #999. Try again in a minute.");
  }
}

TEST(FreshCache, TextsNameTheServerOfTheProcess) {
  RedmineServer easy8(false);
  WaitWorld w;
  // With the flag cleared, the same refusal names the other server kind.
  w.world.shared.write("fetch-results.json", answers({answer(999, "2026-03-02T08:50:00Z", "ticket", "refused")}));
  EXPECT_EQ(w.run(999, on_demand::Kind::Ticket).outcome,
            "Ticket #999 doesn't exist in Easy8 or you have no access to it.");
}

TEST(FreshCache, AFailedRefreshIsOnlyAWarning) {
  RedmineServer redmine;
  WaitWorld w;
  // 7 was fetched an hour before now, so a refresh is due. The results file being a directory
  // makes queueing fail, which is only logged as a warning while the cache is still returned.
  w.world.data.write("cache.json", cache_json("2026-03-02T08:00:00Z"));
  std::filesystem::create_directory(w.world.shared.path() / "fetch-results.json");
  std::vector<std::string> warnings;
  logging::ScopedSink sink([&](std::string_view target, std::string_view message) {
    warnings.push_back(std::string(target) + " " + std::string(message));
  });
  EXPECT_EQ(w.run(7, on_demand::Kind::Ticket).outcome, "cache");
  EXPECT_EQ(warnings, std::vector<std::string>{"qm_team_lib::mcp queueing a refresh of #7 failed: Is a directory (os error 21)"});
}

TEST(FreshCache, TheFetchedTicketJoinsTheTicketsOfTheCall) {
  WaitWorld w;
  platform::ScopedClock clock(kNow);
  mcp::CallContext context(w.world.state);
  // The cache as loaded, before any fetched ticket is merged in.
  const auto kept = context.loaded_cache().value();
  // A ticket of the ordinary sync: the cache as it is, not copied.
  auto five = mcp::with_fresh_cache(context, 5);
  ASSERT_TRUE(five);
  EXPECT_EQ(*five, kept);
  // Fetched only: a copy that holds it among the tickets becomes the call's.
  auto seven = mcp::with_fresh_cache(context, 7);
  ASSERT_TRUE(seven);
  EXPECT_NE(*seven, kept);
  EXPECT_TRUE((*seven)->issues.contains(7));
  EXPECT_FALSE(kept->issues.contains(7));
  // The copy that holds 7 replaces the call's loaded cache, so later reads in the call see it.
  EXPECT_EQ(context.loaded_cache().value(), *seven);
}

TEST(FreshCache, FindFetchAnswer) {
  using enum on_demand::Kind;
  using enum on_demand::Answer;
  auto at = [](std::string_view text) { return json::DateTime::parse(text).value(); };
  // Times are compared as instants, so 10:00 at +01:00 equals 09:00Z.
  const std::vector<on_demand::Answered> list{
      {4, at("2026-03-02T09:00:00.5Z"), Subtasks, Failed},
      {4, at("2026-03-02T10:00:00+01:00"), Ticket, Limited},
      {4, at("2026-03-02T09:00:01Z"), Ticket, Key},
  };
  // The first entry of the asked id and kind at or after the given time wins. Limited's time
  // equals the asked time, so it counts.
  EXPECT_EQ(mcp::find_fetch_answer(list, 4, Ticket, at("2026-03-02T09:00:00Z")), Limited);
  // One nanosecond later excludes Limited, which leaves Key.
  EXPECT_EQ(mcp::find_fetch_answer(list, 4, Ticket, at("2026-03-02T09:00:00.000000001Z")), Key);
  EXPECT_EQ(mcp::find_fetch_answer(list, 4, Subtasks, at("2026-03-02T09:00:00.5Z")), Failed);
  // Past the Subtasks entry's time by 1 ns, nothing matches, and no entry for id 5 exists.
  EXPECT_EQ(mcp::find_fetch_answer(list, 4, Subtasks, at("2026-03-02T09:00:00.500000001Z")), std::nullopt);
  EXPECT_EQ(mcp::find_fetch_answer(list, 5, Ticket, at("2026-03-01T00:00:00Z")), std::nullopt);
}

TEST(FreshCache, FileStamp) {
  testing_support::TempDir dir;
  // A missing file has no stamp. A renamed-in file with identical content still gets a different
  // stamp.
  EXPECT_EQ(mcp::file_stamp(dir.path() / "cache.json"), std::nullopt);
  dir.write("cache.json", "{}");
  const auto first = mcp::file_stamp(dir.path() / "cache.json");
  ASSERT_TRUE(first);
  replace_file(dir.path() / "cache.json", "{}");
  EXPECT_NE(mcp::file_stamp(dir.path() / "cache.json"), first);
}

}  // namespace
