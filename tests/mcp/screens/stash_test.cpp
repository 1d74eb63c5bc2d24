/*
 * Tests the stash screen, which lists reminders from the shared reminders file before the saved
 * tickets from stash.json and trims both to a shared byte budget. reminder_time_text writes each
 * reminder time in its own offset. A stashed ticket that has a reminder shows only under
 * reminders. Unlike the plan screen, a broken reminders file here reads as having no reminders.
 */
#include "mcp/screens/stash_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/reader.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::ToolWorld;

// Builds a stored reminder, which the screen turns into a shorter row of id, subject, project and
// at.
std::string reminder(std::uint64_t id, std::string_view at) {
  return R"({"issueId":)" + std::to_string(id) + R"(,"at":")" + std::string(at) +
         R"(","setAt":"2026-03-01T08:00:00Z","setIn":"ticket","subject":"Zadzwonić do klienta","project":"Portal"})";
}

// Builds a stored stash entry; in the reply, addedAt moves to the end and unavailable is dropped.
std::string entry(std::uint64_t id) {
  return R"({"issueId":)" + std::to_string(id) + R"(,"addedAt":"2026-03-01T08:00:00Z","subject":"S)" +
         std::to_string(id) + R"(","project":"Portal","status":"Nowy","assignee":null,"unavailable":false})";
}

TEST(ReminderTime, WrittenInItsOwnOffset) {
  struct Case {
    std::string_view stored, written;
  };
  // A nonzero offset is kept, +00:00 becomes Z, a nonzero fraction is kept, an all-zero fraction
  // is dropped, and a four-digit fraction is padded to six digits.
  const Case cases[] = {
      {"2026-03-02T09:00:00+01:00", "2026-03-02T09:00:00+01:00"},
      {"2026-03-02T09:00:00+00:00", "2026-03-02T09:00:00Z"},
      {"2026-03-02T09:00:00.500-05:30", "2026-03-02T09:00:00.500-05:30"},
      {"2026-03-02T09:00:00.000Z", "2026-03-02T09:00:00Z"},
      {"2026-03-02T09:00:00.1234Z", "2026-03-02T09:00:00.123400Z"},
  };
  for (const auto& c : cases) {
    auto at = json::DateTime::parse(c.stored);
    ASSERT_TRUE(at.has_value()) << c.stored;
    EXPECT_EQ(screen::reminder_time_text(*at), c.written);
  }
}

TEST(StashScreen, RemindersFirstAndAStashedTicketWithAReminderOnlyThere) {
  ToolWorld world("read_tools");
  // Ticket 500 comes first, then tickets 1 to 45, for 46 entries in all.
  std::string stash = "[" + entry(500);
  for (std::uint64_t id = 1; id <= 45; ++id) stash += "," + entry(id);
  world.data.write("stash.json", stash + "]");
  // 500 is stashed and has a reminder, while 700 has a reminder but is not stashed.
  world.shared.write("reminders.json", R"({"version":1,"reminders":[)" + reminder(500, "2026-03-02T09:00:00+01:00") +
                                           "," + reminder(700, "2026-03-03T08:00:00+00:00") + "]}");
  const std::string text = world.call("on_screen", R"({"view":{"kind":"stash","query":"  Piotr Zieliński "}})");
  auto value = json::parse(text);
  ASSERT_TRUE(value.has_value()) << text;
  // Reminders keep their stored order; 700's +00:00 is written as Z.
  EXPECT_EQ(
      json::write_compact(*value->find("reminders")),
      compact(R"([{"id":500,"subject":"Zadzwonić do klienta","project":"Portal","at":"2026-03-02T09:00:00+01:00"},)"
              R"({"id":700,"subject":"Zadzwonić do klienta","project":"Portal","at":"2026-03-03T08:00:00Z"}])"));
  EXPECT_EQ(json::write_compact(*value->find("remindersMore")), "0");
  const auto& saved = *value->find("saved")->as_array();
  // 500 is missing from saved because it already shows under reminders, so saved starts at 1: 45
  // candidates, 30 shown and 15 more.
  ASSERT_EQ(saved.size(), 30u);
  EXPECT_EQ(json::write_compact(saved[0]),
            compact(R"({"id":1,"subject":"S1","project":"Portal","status":"Nowy","assignee":null,)"
                    R"("addedAt":"2026-03-01T08:00:00Z"})"));
  EXPECT_EQ(json::write_compact(*value->find("savedMore")), "15");
  // The query is trimmed of its spaces and its person masked.
  EXPECT_EQ(json::write_compact(*value->find("query")), R"("Person-1")");
  // The keys, in order, with the two every screen ends with.
  std::string keys;
  for (const auto& [key, member] : *value->as_object()) keys += key + " ";
  EXPECT_EQ(keys, "reminders remindersMore saved savedMore query screen fetchedAt ");
}

TEST(StashScreen, NothingSavedABlankQueryAndABrokenRemindersFile) {
  ToolWorld world("read_tools");
  world.shared.write("reminders.json", "{broken");
  // A query of only whitespace leaves out the query key, and the broken reminders file gives an
  // empty list rather than an error.
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"stash","query":" \t"}})"),
            compact(R"({"reminders":[],"remindersMore":0,"saved":[],"savedMore":0,"screen":"stash",)"
                    R"("fetchedAt":"2025-12-12T08:45:00+01:00"})"));
}

TEST(StashScreen, RemindersThatUseTheBudgetLeaveNothingForTheSaved) {
  ToolWorld world("read_tools");
  // The first reminder's row takes all but a few bytes of the budget.
  auto row = [](int id, std::size_t subject) {
    return R"({"issueId":)" + std::to_string(id) +
           R"(,"at":"2026-03-02T09:00:00Z","setAt":"2026-03-01T08:00:00Z","setIn":"t","subject":")" +
           std::string(subject, 's') + R"(","project":"P"})";
  };
  // The 14240-byte subject makes the first reminder row nearly fill the budget, so the second
  // reminder and both saved entries are only counted.
  world.shared.write("reminders.json", R"({"version":1,"reminders":[)" + row(1, 14240) + "," + row(2, 1) + "]}");
  world.data.write("stash.json", "[" + entry(100) + "," + entry(101) + "]");
  auto value = json::parse(world.call("on_screen", R"({"view":{"kind":"stash"}})"));
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->find("reminders")->as_array()->size(), 1u);
  EXPECT_EQ(*value->find("remindersMore")->as_uint(), 1u);
  EXPECT_TRUE(value->find("saved")->as_array()->empty());
  EXPECT_EQ(*value->find("savedMore")->as_uint(), 2u);
}

}  // namespace
