/*
 * Tests for the on_demand module, which covers two things: mapping user ids to logins from two
 * files in a shared folder, and a JSON queue of fetch requests that several processes append to.
 * Each test builds a fresh TempDir, writes the input files by hand, and calls load_people,
 * request_fetch, pending_requests, is_request_pending, is_queue_oversized or load_results. It then
 * checks both the returned values and the exact bytes and file names left on disk. The queue tests
 * derive every time from one fixed kNow, so the edges of the live window and the refusal hour can
 * be hit to the nanosecond. The last test forks eight processes to check that concurrent
 * request_fetch calls lose no entry.
 */
#include "velloran/on_demand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "json/reader.h"
#include "platform/files.h"
#include "support/process.h"

namespace {

using testing_support::TempDir;
using Logins = std::map<std::uint64_t, std::string>;

// Entries from people.json override logins.json for the same id. A fault anywhere in one file
// drops that whole file's contribution but not the other's, as the "drops the list" and "drops the
// logins" cases show. A key counts only as plain decimal digits without sign, blank or leading
// zero, up to UINT64_MAX. One past that yields nothing.
TEST(LoadPeople, PeopleOverLoginsEachFileOnItsOwn) {
  struct Case {
    const char* what;
    std::optional<std::string> logins, people;
    Logins expected;
  };
  // Both duplicate rules keep the later entry: a repeated JSON key, and a second person with the
  // same id.
  const Case cases[] = {
      {"both missing", std::nullopt, std::nullopt, {}},
      {"logins alone", R"({"7":"qa-lead"})", std::nullopt, {{7, "qa-lead"}}},
      {"a person replaces the login", R"({"7":"qa-lead","8":"eight"})", R"([{"id":7,"login":"dev-seven","name":"J"}])",
       {{7, "dev-seven"}, {8, "eight"}}},
      {"the later of two persons", std::nullopt,
       R"([{"id":9,"login":"one","name":"A"},{"id":9,"login":"two","name":"B"}])", {{9, "two"}}},
      {"a person without a name drops the list", R"({"7":"qa-lead"})",
       R"([{"id":3,"login":"x","name":"C"},{"id":4,"login":"y"}])", {{7, "qa-lead"}}},
      {"people as an object", R"({"7":"qa-lead"})", R"({"id":3,"login":"x","name":"C"})", {{7, "qa-lead"}}},
      {"a key x7 drops the logins", R"({"1":"a","x7":"b"})", R"([{"id":3,"login":"x","name":"C"}])", {{3, "x"}}},
      {"a key -7", R"({"-7":"b"})", std::nullopt, {}},
      {"a key 07", R"({"07":"b"})", std::nullopt, {}},
      {"a key with a blank", R"({" 7":"b"})", std::nullopt, {}},
      {"the largest id", R"({"18446744073709551615":"max"})", std::nullopt, {{UINT64_MAX, "max"}}},
      {"one beyond", R"({"18446744073709551616":"max"})", std::nullopt, {}},
      {"an empty login", R"({"5":""})", std::nullopt, {{5, ""}}},
      {"a login that is no text", R"({"5":5})", std::nullopt, {}},
      {"a repeated key keeps the later login", R"({"5":"a","5":"b"})", std::nullopt, {{5, "b"}}},
  };
  for (const auto& c : cases) {
    // A fresh folder per case keeps files from an earlier case from leaking in. A nullopt field
    // means the file is not written at all, which is not the same as writing it empty.
    TempDir shared;
    if (c.logins) shared.write("logins.json", *c.logins);
    if (c.people) shared.write("people.json", *c.people);
    EXPECT_EQ(on_demand::load_people(shared.path()), c.expected) << c.what;
  }
}

// --- Fetch requests ---

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using on_demand::Instant;
using on_demand::Kind;

// Dereferences both the parse result and the instant without checks, so it is only called with
// literals known to parse.
Instant at(std::string_view text) { return *json::DateTime::parse(text)->instant(); }

const Instant kNow = at("2025-03-04T10:00:00Z");

std::string queue_file(const TempDir& dir) { return dir.read("fetch-requests.json"); }

bool exists_in(const TempDir& dir, const char* name) { return fs::exists(dir.path() / name); }

// The fraction is written with as few three-digit groups as the value needs: none, milliseconds,
// microseconds or nanoseconds. For example, +2ms+5us gives .002005 and +1500ns gives .000001500.
TEST(FetchQueue, NewRequestIsWrittenInItsExactForm) {
  struct Case {
    Instant now;
    const char* written;
  };
  const Case cases[] = {
      {at("2025-03-04T10:00:00Z"), "2025-03-04T10:00:00Z"},
      {at("2025-03-04T10:00:00Z") + 250ms, "2025-03-04T10:00:00.250Z"},
      {at("2025-03-04T10:00:00Z") + 2ms + 5us, "2025-03-04T10:00:00.002005Z"},
      {at("2025-03-04T10:00:00Z") + 1500ns, "2025-03-04T10:00:00.000001500Z"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto shared = dir.path() / "not yet there";
    // The shared folder does not exist yet, so request_fetch must create it before writing the
    // queue and its lock file.
    auto asked = on_demand::request_fetch(shared, 42, Kind::Subtasks, c.now);
    ASSERT_TRUE(asked) << asked.error().message;
    // A newly queued request returns the now it was queued at. An empty optional is returned only
    // when a refusal blocks the ticket (see ARecentRefusalStopsAskingForTheTicket).
    EXPECT_EQ(*asked, std::optional<Instant>(c.now));
    EXPECT_EQ(dir.read("not yet there/fetch-requests.json"),
              std::string("{\n  \"requests\": [\n    {\n      \"id\": 42,\n      \"requestedAt\": \"") + c.written +
                  "\",\n      \"kind\": \"subtasks\"\n    }\n  ]\n}");
    EXPECT_TRUE(fs::exists(shared / "fetch-requests.lock"));
  }
}

// A live request with the same id and kind is reused. The call returns the stored requestedAt and
// does not touch the file. The same id with another kind counts as a separate request.
TEST(FetchQueue, LiveRequestIsNotWrittenTwice) {
  TempDir dir;
  const std::string before =
      R"({"requests":[{"id":42,"requestedAt":"2025-03-04T09:59:50Z","kind":"ticket"}]})";
  dir.write("fetch-requests.json", before);
  // The modification time is compared later to show that no write happened at all, not merely that
  // identical bytes were written back.
  const auto stamp = fs::last_write_time(dir.path() / "fetch-requests.json");

  auto again = on_demand::request_fetch(dir.path(), 42, Kind::Ticket, kNow);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, std::optional<Instant>(at("2025-03-04T09:59:50Z")));
  EXPECT_EQ(queue_file(dir), before);
  EXPECT_EQ(fs::last_write_time(dir.path() / "fetch-requests.json"), stamp);

  auto other_kind = on_demand::request_fetch(dir.path(), 42, Kind::Subtasks, kNow);
  ASSERT_TRUE(other_kind);
  EXPECT_EQ(*other_kind, std::optional<Instant>(kNow));
  auto pending = on_demand::pending_requests(dir.path(), kNow);
  ASSERT_TRUE(pending);
  // Requests come back in file order, with the new subtasks request appended after the existing
  // ticket request.
  EXPECT_EQ(*pending, (std::vector<on_demand::Request>{
                          {42, *json::DateTime::parse("2025-03-04T09:59:50Z"), Kind::Ticket},
                          {42, json::DateTime::from_utc(kNow), Kind::Subtasks},
                      }));
}

// Temporaries are named fetch-requests.json.<pid>-<counter>.tmp. A write removes those whose pid
// belongs to a process that has ended, and keeps those of a running process such as this one.
TEST(FetchQueue, AWriteRemovesTheTemporaryOfAnEndedProcess) {
  const long ended = testing_support::ended_process_id();
  // A non-positive value means the helper could not produce an ended pid, so the rest of the test
  // would prove nothing.
  ASSERT_GT(ended, 0);
  const std::string stale = "fetch-requests.json." + std::to_string(ended) + "-3.tmp";
  // A counter this process never reaches, so that its own write takes another name.
  const std::string live = "fetch-requests.json." + std::to_string(::getpid()) + "-18446744073709551615.tmp";
  TempDir dir;
  dir.write(stale, "{}");
  dir.write(live, "{}");
  ASSERT_TRUE(on_demand::request_fetch(dir.path(), 42, Kind::Ticket, kNow));
  EXPECT_EQ(testing_support::names_in(dir.path()),
            (std::vector<std::string>{"fetch-requests.json", live, "fetch-requests.lock"}));
}

// The live window is inclusive at both ends, from now minus 30 s to now plus 5 s. One nanosecond
// outside either edge is stale.
TEST(FetchQueue, RequestsCountOnlyInsideTheLiveWindow) {
  struct Case {
    const char* what;
    Instant requested;
    bool live;
  };
  const Case cases[] = {
      {"30 s before", kNow - 30s, true},
      {"30 s and 1 ns before", kNow - 30s - 1ns, false},
      {"5 s after", kNow + 5s, true},
      {"5 s and 1 ns after", kNow + 5s + 1ns, false},
      {"31 s before", kNow - 31s, false},
      {"in 1677", at("1677-09-22T00:00:00Z"), false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The entry has no kind field, and the cases show that it is then read as a ticket request.
    dir.write("fetch-requests.json", R"({"requests":[{"id":42,"requestedAt":")" +
                                         json::DateTime::from_utc(c.requested).to_string() + R"("}]})");
    auto pending = on_demand::is_request_pending(dir.path(), 42, Kind::Ticket, kNow);
    ASSERT_TRUE(pending) << c.what;
    EXPECT_EQ(*pending, c.live) << c.what;
    auto asked = on_demand::request_fetch(dir.path(), 42, Kind::Ticket, kNow);
    ASSERT_TRUE(asked) << c.what;
    // A stale request is not reused: request_fetch queues a new one at kNow.
    EXPECT_EQ(*asked, std::optional<Instant>(c.live ? c.requested : kNow)) << c.what;
    auto left = on_demand::pending_requests(dir.path(), kNow);
    ASSERT_TRUE(left) << c.what;
    // Exactly one entry remains in either case, so a stale request is dropped on rewrite rather
    // than kept beside the new one.
    EXPECT_EQ(left->size(), 1u) << c.what;
  }
}

// A refusal blocks the ticket for less than an hour. At kNow 10:00:00, a refusal at 09:00:01 (3599
// s earlier) blocks, while one at 09:00:00 (3600 s) does not. A refusal dated in the future also
// blocks. A refused subtasks fetch blocks the ticket too, and only "refused" answers block
// anything. When blocked, the call returns an empty optional and creates no queue file.
TEST(FetchQueue, ARecentRefusalStopsAskingForTheTicket) {
  struct Case {
    const char* what;
    const char* answers;
    bool asked;
  };
  const Case cases[] = {
      {"refused 3599 s ago", R"([{"id":42,"at":"2025-03-04T09:00:01Z","answer":"refused"}])", false},
      {"refused 3600 s ago", R"([{"id":42,"at":"2025-03-04T09:00:00Z","answer":"refused"}])", true},
      {"refused in the future", R"([{"id":42,"at":"2025-03-04T10:30:00Z","answer":"refused"}])", false},
      {"refused in 1677", R"([{"id":42,"at":"1677-09-22T00:00:00Z","answer":"refused"}])", true},
      {"refused subtasks stop the ticket",
       R"([{"id":42,"at":"2025-03-04T09:59:00Z","kind":"subtasks","answer":"refused"}])", false},
      {"refused another ticket", R"([{"id":43,"at":"2025-03-04T09:59:00Z","answer":"refused"}])", true},
      {"failed, limited and key stop nothing",
       R"([{"id":42,"at":"2025-03-04T09:59:00Z","answer":"failed"},)"
       R"({"id":42,"at":"2025-03-04T09:59:00Z","answer":"limited"},)"
       R"({"id":42,"at":"2025-03-04T09:59:00Z","answer":"key"}])",
       true},
      {"a malformed results file counts as none",
       R"([{"id":42,"at":"2025-03-04T09:59:00Z","answer":"refused"},{"id":42,"answer":"refused"}])", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("fetch-results.json", std::string(R"({"answers":)") + c.answers + "}");
    auto asked = on_demand::request_fetch(dir.path(), 42, Kind::Ticket, kNow);
    ASSERT_TRUE(asked) << c.what;
    EXPECT_EQ(asked->has_value(), c.asked) << c.what;
    EXPECT_EQ(exists_in(dir, "fetch-requests.json"), c.asked) << c.what;
  }
}

// Times with an offset, a space separator or a lowercase t all resolve to the same instant. For
// example, 12:00:00+02:00 equals 10:00:00Z. Kind and answer may be a bare word or an object with
// one key. A missing kind means ticket, and extra fields are ignored.
TEST(FetchQueue, EveryKindOfAnswerIsRead) {
  TempDir dir;
  dir.write("fetch-results.json", R"({"version":3,"answers":[
    {"id":1,"at":"2025-03-04T12:00:00+02:00","answer":"refused","note":"x"},
    {"id":2,"at":"2025-03-04 10:00:00Z","kind":"subtasks","answer":"failed"},
    {"id":3,"at":"2025-03-04t10:00:00Z","kind":{"ticket":null},"answer":{"limited":null}},
    {"id":4,"at":"2025-03-04T10:00:00Z","answer":"key"}]})");
  auto results = on_demand::load_results(dir.path());
  ASSERT_TRUE(results);
  const json::DateTime ten = json::DateTime::from_utc(kNow);
  EXPECT_EQ(results->answers, (std::vector<on_demand::Answered>{
                                  {1, ten, Kind::Ticket, on_demand::Answer::Refused},
                                  {2, ten, Kind::Subtasks, on_demand::Answer::Failed},
                                  {3, ten, Kind::Ticket, on_demand::Answer::Limited},
                                  {4, ten, Kind::Ticket, on_demand::Answer::Key},
                              }));

  struct Broken {
    const char* what;
    const char* text;
  };
  // Each broken file still loads successfully, but with no answers: unparsable text, an unknown
  // answer word, a duplicated key, or a negative id.
  const Broken broken[] = {
      {"not JSON", "answers"},
      {"an unknown word", R"({"answers":[{"id":1,"at":"2025-03-04T10:00:00Z","answer":"lost"}]})"},
      {"answers twice", R"({"answers":[],"answers":[]})"},
      {"a negative id", R"({"answers":[{"id":-1,"at":"2025-03-04T10:00:00Z","answer":"key"}]})"},
  };
  for (const Broken& b : broken) {
    dir.write("fetch-results.json", b.text);
    auto read = on_demand::load_results(dir.path());
    ASSERT_TRUE(read) << b.what;
    EXPECT_TRUE(read->answers.empty()) << b.what;
  }
  // A missing results file is not an error either and reads as no answers.
  fs::remove(dir.path() / "fetch-results.json");
  auto none = on_demand::load_results(dir.path());
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->answers.empty());
}

// Entries are dropped when they are not objects, lack requestedAt, have an unknown kind, have id
// 0, or are stale. The 09:59:00 entry is 60 s before kNow. That leaves ids 9 and 8. Kept entries
// are written back as they were, with their offset, field order and extra "via" field. Unknown
// top-level fields such as "owner" are not kept.
TEST(FetchQueue, RewriteKeepsLiveElementsAsTheyWereAndDropsTheRest) {
  TempDir dir;
  dir.write("fetch-requests.json", R"({"requests":[
    {"id":0,"requestedAt":"2025-03-04T09:59:59Z"},
    "42",
    7,
    {"id":42},
    {"id":42,"requestedAt":"2025-03-04T09:59:59Z","kind":"tickets"},
    {"id":42,"requestedAt":"2025-03-04T09:59:00Z"},
    {"id":9,"requestedAt":"2025-03-04T11:59:59+02:00"},
    {"via":"velloran","id":8,"kind":"subtasks","requestedAt":"2025-03-04T09:59:58Z"}
  ],"owner":"velloran"})");
  auto pending = on_demand::pending_requests(dir.path(), kNow);
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->size(), 2u);

  auto asked = on_demand::request_fetch(dir.path(), 42, Kind::Ticket, kNow);
  ASSERT_TRUE(asked);
  EXPECT_EQ(*asked, std::optional<Instant>(kNow));
  EXPECT_EQ(queue_file(dir), R"({
  "requests": [
    {
      "id": 9,
      "requestedAt": "2025-03-04T11:59:59+02:00"
    },
    {
      "via": "velloran",
      "id": 8,
      "kind": "subtasks",
      "requestedAt": "2025-03-04T09:59:58Z"
    },
    {
      "id": 42,
      "requestedAt": "2025-03-04T10:00:00Z",
      "kind": "ticket"
    }
  ]
})");
}

// Covers an unparsable queue, the 64 KiB size limit (inclusive), which check comes first when a
// refusal and an oversized file meet, and a results file that cannot be read.
TEST(FetchQueue, BrokenAndOversizedFiles) {
  const std::string one_request =
      "{\n  \"requests\": [\n    {\n      \"id\": 42,\n      \"requestedAt\": \"2025-03-04T10:00:00Z\",\n"
      "      \"kind\": \"ticket\"\n    }\n  ]\n}";
  // A live request padded with blanks up to the given size.
  auto padded = [](std::size_t size) {
    std::string text = R"({"requests":[{"id":42,"requestedAt":"2025-03-04T09:59:59Z"}]})";
    // Trailing spaces are valid JSON, so only the size distinguishes the padded files.
    text.resize(size, ' ');
    return text;
  };

  {
    TempDir dir;
    dir.write("fetch-requests.json", "not json");
    // A queue that does not parse reports nothing pending and is left alone until the next write.
    EXPECT_EQ(on_demand::is_request_pending(dir.path(), 42, Kind::Ticket, kNow), false);
    EXPECT_EQ(queue_file(dir), "not json");
    ASSERT_TRUE(on_demand::request_fetch(dir.path(), 42, Kind::Ticket, kNow));
    // The write first keeps the unparsable text as fetch-requests.json.bad, then replaces the
    // queue with one fresh request.
    EXPECT_EQ(dir.read("fetch-requests.json.bad"), "not json");
    EXPECT_EQ(queue_file(dir), one_request);
  }
  {
    TempDir dir;
    // At exactly 65536 bytes the file is still read, and its request at 09:59:59 is live.
    dir.write("fetch-requests.json", padded(65536));
    EXPECT_EQ(on_demand::is_queue_oversized(dir.path()), false);
    EXPECT_EQ(on_demand::is_request_pending(dir.path(), 42, Kind::Ticket, kNow), true);
  }
  {
    TempDir dir;
    dir.write("fetch-requests.json", padded(65537));
    // At 65537 bytes the file is treated as if empty: nothing is pending, and the next write
    // replaces it without making a .bad copy.
    EXPECT_EQ(on_demand::is_queue_oversized(dir.path()), true);
    EXPECT_EQ(on_demand::is_request_pending(dir.path(), 42, Kind::Ticket, kNow), false);
    EXPECT_EQ(queue_file(dir).size(), 65537u);
    auto asked = on_demand::request_fetch(dir.path(), 42, Kind::Ticket, kNow);
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, std::optional<Instant>(kNow));
    EXPECT_EQ(queue_file(dir), one_request);
    EXPECT_FALSE(exists_in(dir, "fetch-requests.json.bad"));
  }
  {
    // The refusal is seen before the size: the big file stays.
    TempDir dir;
    dir.write("fetch-requests.json", padded(65537));
    dir.write("fetch-results.json", R"({"answers":[{"id":42,"at":"2025-03-04T09:30:00Z","answer":"refused"}]})");
    auto asked = on_demand::request_fetch(dir.path(), 42, Kind::Ticket, kNow);
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, std::optional<Instant>());
    EXPECT_EQ(queue_file(dir).size(), 65537u);
  }
  {
    TempDir dir;
    dir.write("fetch-results.json", "");
    fs::permissions(dir.path() / "fetch-results.json", fs::perms::none);
    // The root user bypasses file permissions, so the denied read can only be checked for other
    // users. The OS error text is expected verbatim, and no queue may be written after the
    // failure.
    if (::geteuid() != 0) {
      auto asked = on_demand::request_fetch(dir.path(), 42, Kind::Ticket, kNow);
      ASSERT_FALSE(asked);
      EXPECT_EQ(asked.error().message, "Permission denied (os error 13)");
      EXPECT_FALSE(exists_in(dir, "fetch-requests.json"));
    }
  }
}

// Processes asking at once must all end up in the file: none may write over
// another's request.
TEST(FetchQueue, EightProcessesQueueingAtOnceLoseNoRequest) {
  // Twenty-five requests from each of eight processes gives 200 distinct ids.
  constexpr int kProcesses = 8;
  constexpr int kEach = 25;
  TempDir dir;
  const auto children = testing_support::fork_children(kProcesses, [&](int p) {
    for (int i = 0; i < kEach; ++i) {
      // Ids are 1000*(p+1)+i with i below 1000, so no two processes share an id. For example,
      // process 2, request 4 gives 3004.
      auto id = static_cast<std::uint64_t>(1000 * (p + 1) + i);
      auto asked = on_demand::request_fetch(dir.path(), id, Kind::Ticket, kNow);
      // Each id is new, so every call must return kNow. Anything else, including a reused entry,
      // makes the child exit with 1.
      if (!asked || *asked != std::optional<Instant>(kNow)) return 1;
    }
    return 0;
  });
  testing_support::expect_clean_exits(children, "a process failed to queue");
  auto pending = on_demand::pending_requests(dir.path(), kNow);
  ASSERT_TRUE(pending);
  std::set<std::uint64_t> ids;
  for (const auto& r : *pending) ids.insert(r.id);
  // Both the total count and the distinct count must be 200, so no request was lost or written
  // twice.
  EXPECT_EQ(pending->size(), static_cast<std::size_t>(kProcesses * kEach));
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kProcesses * kEach));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.insert(entry.path().filename().string());
  // No temporary file may remain after all processes have ended.
  EXPECT_EQ(names, (std::set<std::string>{"fetch-requests.json", "fetch-requests.lock"}));
}

}  // namespace
