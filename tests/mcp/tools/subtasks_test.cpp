/*
 * Tests the subtasks tool. It answers from a parent's cached subtask list, swaps in newer cached
 * copies of the child tickets, and masks people. When no list is cached it writes a fetch request
 * and polls, sleeping between reads, until the list appears or the wait runs out. ScopedClock
 * fixes the current time, and ScopedSleeper records each sleep and can run a hook on a chosen one,
 * which lets a test change the cache during the wait.
 */
#include "mcp/tools/subtasks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.h"
#include "support/process.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::ToolWorld;

// The fixed "now" for these tests, set 9 hours after the start of the day.
const platform::Instant kSubtasksNow =
    platform::Instant{std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}} + std::chrono::hours{9};

// A minimal cached ticket in project 10 with status "Nowy"; updated_on decides which copy of a
// ticket is newer.
std::string issue(std::uint64_t id, std::string_view updated_on = "2026-03-01T08:00:00Z") {
  return R"({"id":)" + std::to_string(id) +
         R"(,"project":{"id":10,"name":"Portal"},"tracker":{"id":1,"name":"Bug"},"status":{"id":1,"name":"Nowy"},)"
         R"("priority":{"id":2,"name":"Normal"},"author":{"id":2,"name":"Piotr"},"subject":"Zadanie )" +
         std::to_string(id) + R"(","created_on":"2026-03-01T08:00:00Z","updated_on":")" + std::string(updated_on) +
         R"("})";
}

// The subtask-list cache entry keyed by parent id, with its fetch and last-use stamps.
std::string subtasks_list(std::uint64_t parent, const std::string& issues) {
  return R"(")" + std::to_string(parent) + R"(":{"issues":[)" + issues +
         R"(],"fetchedAt":"2026-03-02T08:40:00Z","lastUsed":"2026-03-02T08:40:00Z"})";
}

// The fixture's #4242 lists #4243, fetched before the cache's newer copy of it.
TEST(SubtasksTool, PrefersTheNewerCachedCopyAndMasksTheRow) {
  ToolWorld world("ticket_tool");
  // No sleep is expected: a cached list is answered without waiting.
  platform::ScopedSleeper sleeper;
  EXPECT_EQ(world.call("subtasks", R"({"id":4242})"), compact(R"({
    "fetchedAt": "2026-03-02T07:30:00Z", "id": 4242,
    "subtasks": [{"id": 4243, "subject": "Poprawić wygasanie sesji", "url": "https://tracker.example.com/issues/4243",
                  "status": "Nowy", "assignee": "Person-2", "dueDate": null, "estimatedHours": null}]})"));
  EXPECT_TRUE(sleeper.sleeps().empty());
}

TEST(SubtasksTool, ListsAndWaits) {
  std::string twenty_five;
  // The list is cached with ids falling from 525 down to 501, but the expected reply lists them by
  // rising id, so the tool sorts the rows.
  for (int id = 525; id > 500; --id) twenty_five += (twenty_five.empty() ? "" : ",") + issue(id);
  std::string ascending;
  for (int id = 501; id <= 525; ++id) {
    ascending += std::string(ascending.empty() ? "" : ",") + R"({"id":)" + std::to_string(id) +
                 R"(,"subject":"Zadanie )" + std::to_string(id) + R"(","url":"https://tracker.example.com/issues/)" +
                 std::to_string(id) + R"(","status":"Nowy","assignee":null,"dueDate":null,"estimatedHours":null})";
  }
  struct Case {
    const char* what;
    std::string cache;  // the keys of cache.json besides fetchedAt
    std::string results;
    std::uint64_t id;
    std::string reply;
    std::size_t sleeps;
  };
  // An empty list alone does not settle the answer. It is answered at once when the parent itself
  // is cached or fetched on demand since. When the server has refused the parent, that refusal is
  // the answer. With no list and no running app the tool sleeps 32 times and then gives up.
  const Case cases[] = {
      {"25 subtasks in ascending id", R"("subtasks":{)" + subtasks_list(500, twenty_five) + "}", "", 500,
       compact(R"({"fetchedAt":"2026-03-02T08:40:00Z","id":500,"subtasks":[)" + ascending + "]}"), 0},
      {"an empty list of a cached ticket answers at once",
       R"("issues":{"77":)" + issue(77) + R"(},"subtasks":{)" + subtasks_list(77, "") + "}", "", 77,
       compact(R"({"fetchedAt":"2026-03-02T08:40:00Z","id":77,"subtasks":[]})"), 0},
      {"an empty list of a ticket the server refuses answers the refusal",
       R"("subtasks":{)" + subtasks_list(77, "") + "}",
       R"({"answers":[{"id":77,"at":"2026-03-02T08:50:00Z","kind":"ticket","answer":"refused"}]})", 77,
       "error: Ticket #77 doesn't exist in Easy8 or you have no access to it.", 0},
      {"an empty list of a ticket fetched since answers the list",
       R"("onDemand":{"77":{"issue":)" + issue(77) +
           R"(,"fetchedAt":"2026-03-02T08:58:00Z","lastUsed":"2026-03-02T08:58:00Z"}},"subtasks":{)" +
           subtasks_list(77, "") + "}",
       "", 77, compact(R"({"fetchedAt":"2026-03-02T08:40:00Z","id":77,"subtasks":[]})"), 0},
      {"no list while Velloran is away", R"("issues":{})", "", 88,
       "error: Velloran isn't running, so #88 can't be loaded. Ask the user to open Velloran.", 32},
  };
  for (const Case& c : cases) {
    ToolWorld world("ticket_tool");
    world.data.write("cache.json", R"({"fetchedAt":"2026-03-02T07:45:00Z",)" + c.cache + "}");
    // fetch-results.json is written only for the case that needs a server answer, so the other
    // cases run without one.
    if (!c.results.empty()) world.shared.write("fetch-results.json", c.results);
    platform::ScopedClock clock(kSubtasksNow);
    platform::ScopedSleeper sleeper;
    EXPECT_EQ(world.call("subtasks", R"({"id":)" + std::to_string(c.id) + "}"), c.reply) << c.what;
    EXPECT_EQ(sleeper.sleeps().size(), c.sleeps) << c.what;
  }
}

// The list arrives during the wait; the ticket itself is then checked once
// more, and the reply keeps the list as it came.
TEST(SubtasksTool, AListFetchedDuringTheWait) {
  ToolWorld world("ticket_tool");
  world.data.write("cache.json", R"({"fetchedAt":"2026-03-02T07:45:00Z","issues":{"90":)" + issue(90) + "}}");
  platform::ScopedClock clock(kSubtasksNow);
  // On the third sleep the cache is replaced through a temporary file and a rename, so the tool
  // never reads a half-written cache.
  platform::ScopedSleeper sleeper([&](int n) {
    if (n != 3) return;
    const auto temp = world.data.path() / "cache.json.tmp";
    std::ofstream(temp) << R"({"fetchedAt":"2026-03-02T07:45:00Z","issues":{"90":)" + issue(90) +
                               R"(},"subtasks":{)" + subtasks_list(90, issue(91)) + "}}";
    std::filesystem::rename(temp, world.data.path() / "cache.json");
  });
  EXPECT_EQ(world.call("subtasks", R"({"id":90})"),
            compact(R"({"fetchedAt":"2026-03-02T08:40:00Z","id":90,"subtasks":[{"id":91,"subject":"Zadanie 91",)"
                    R"("url":"https://tracker.example.com/issues/91","status":"Nowy","assignee":null,"dueDate":null,)"
                    R"("estimatedHours":null}]})"));
  // Polling stops as soon as the list appears, so there are exactly three sleeps.
  EXPECT_EQ(sleeper.sleeps().size(), 3u);
  // The request is stamped with the fixed clock's time and asks for subtasks, not for the ticket.
  EXPECT_EQ(compact(world.shared.read("fetch-requests.json")),
            compact(R"({"requests":[{"id":90,"requestedAt":"2026-03-02T09:00:00Z","kind":"subtasks"}]})"));
}

}  // namespace
