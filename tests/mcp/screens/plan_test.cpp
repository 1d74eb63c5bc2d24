/*
 * Tests the plan screen through a ScreenWorld whose cache, data files and shared files are filled
 * per test, after which the screen's JSON reply is compared whole or searched for fragments.
 * my_week seeds a fixed set of tickets for user 1, and the fill and assigned helpers build the
 * expected rows in the reply's exact key order. The cases cover the day's entries and the assigned
 * list in both orders, masking of people, a wait reaction that follows the current cache, a byte
 * budget that the plan rows and the assigned list share, the weekly review that appears only from
 * a set second, and which unreadable inputs refuse the screen. The last test calls the ordering
 * helper directly.
 */
#include "mcp/screens/plan_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_world.h"

namespace {

using testing_support::compact;
using testing_support::Journal;
using testing_support::ScreenWorld;
using testing_support::Ticket;

// The user (1) on Wednesday 2025-03-12: 12 waits for the user's answer since
// Monday, 13 is due today, and 7, 8, 9, 14, 15, 16 have been in their status
// for 3, 1, 3, 3, 1 and 3 working days.
void my_week(ScreenWorld& world) {
  // Taken by reference so each ticket lands in the cache that the later screen calls read.
  auto& issues = world.cache.issues;
  // Each of these tickets is both assigned to and authored by user 1, so nobody else is waiting on
  // them; only the created time varies, and it sets the working days spent in the current status.
  auto mine = [&](std::uint64_t id, const char* created) {
    issues[id] = Ticket(id).assigned(1, "Anna Nowak").author(1).created(created);
  };
  mine(7, "2025-03-07T09:00:00Z");
  mine(8, "2025-03-11T09:00:00Z");
  mine(9, "2025-03-07T09:00:00Z");
  mine(14, "2025-03-07T09:00:00Z");
  mine(15, "2025-03-11T09:00:00Z");
  mine(16, "2025-03-07T09:00:00Z");
  // Ticket 12 is authored by user 2, and its only journal is user 2's comment, so it becomes the
  // "wait" entry whose reason names that commenter and which adds 1 to "waiting".
  issues[12] = Ticket(12).assigned(1, "Anna Nowak").author(2).subject("Oddzwoń do Piotra Zielińskiego")
                   .journal(Journal(120).by(2, "Piotr Zieliński").at("2025-03-10T09:00:00Z").notes("<p>Możesz?</p>"));
  // Its due date is the fixed day itself, which makes it the tier-1 "due" entry with 0 days.
  issues[13] = Ticket(13).assigned(1, "Anna Nowak").author(1).due("2025-03-12").created("2025-03-11T09:00:00Z");
}

// The key order must match the reply exactly, because the tests compare whole compacted strings.
std::string fill(std::uint64_t id) {
  return R"({"id":)" + std::to_string(id) + R"(,"subject":"Ticket )" + std::to_string(id) +
         R"(","kind":"fill","tier":5,"days":3,"due":null,"reason":null})";
}
// Builds one row of the other tickets, always with status "New".
std::string assigned(std::uint64_t id, int days) {
  return R"({"id":)" + std::to_string(id) + R"(,"subject":"Ticket )" + std::to_string(id) +
         R"(","status":"New","days":)" + std::to_string(days) + "}";
}

TEST(PlanScreen, TheDayWithItsRowsAndTheOtherTicketsInBothOrders) {
  ScreenWorld world;
  my_week(world);
  // The two tier-1 entries come first, then the fill rows for 7, 9 and 14; tickets 8, 15 and 16
  // appear only in the assigned list.
  const std::string entries =
      R"([{"id":12,"subject":"Oddzwoń do Piotra Zielińskiego","kind":"wait","tier":1,"days":2,"due":null,)"
      R"("reason":"Piotr Zieliński commented"},)"
      R"({"id":13,"subject":"Ticket 13","kind":"due","tier":1,"days":0,"due":"2025-03-12","reason":null},)" +
      fill(7) + "," + fill(9) + "," + fill(14) + "]";
  // The plan lists 16, 8, 15 (most days first, then by id).
  const struct {
    std::string view;
    std::string assigned;
  } cases[] = {
      {R"({"kind":"plan"})", assigned(16, 3) + "," + assigned(15, 1) + "," + assigned(8, 1)},
      {R"({"kind":"plan","newestFirst":true})", assigned(8, 1) + "," + assigned(15, 1) + "," + assigned(16, 3)},
  };
  // Both views go to the same world, so the second call also shows the first one left nothing
  // behind.
  for (const auto& c : cases) {
    // Only the newestFirst view contains "true", so this recovers the flag the reply is expected
    // to echo.
    const bool newest_first = c.view.find("true") != std::string::npos;
    // Equal days go higher id first (15 before 8), and newestFirst reverses the whole list rather
    // than only the tie-break.
    EXPECT_EQ(world.screen(c.view),
              compact(R"({"entries":)" + entries +
                      R"(,"entriesMore":0,"rest":0,"waiting":1,"reminders":0,"leftOff":null,"week":null,)"
                      R"("assigned":[)" + c.assigned + R"(],"assignedMore":0,"newestFirst":)" +
                      (newest_first ? "true" : "false") +
                      R"(,"screen":"plan","fetchedAt":"2025-03-12T08:00:00Z"})"))
        << c.view;
  }
}

TEST(PlanScreen, TextsAreMaskedAndQuotedInEnglish) {
  ScreenWorld world;
  my_week(world);
  // At the noPeople level user 2, whom team.json lists, becomes Person-1 in both the subject and
  // the reason, and the reason stays in English even though lang.json asks for Polish.
  world.data.write("agents.json", R"({"level":"noPeople"})");
  world.data.write("lang.json", R"({"lang":"pl"})");
  world.data.write("team.json", R"({"people":[{"id":2,"name":"Piotr Zieliński","login":"piotr","roles":[]}]})");
  const std::string reply = world.screen(R"({"kind":"plan"})");
  EXPECT_NE(reply.find(R"("subject":"Oddzwoń do Person-1","kind":"wait")"), std::string::npos) << reply;
  EXPECT_NE(reply.find(R"("reason":"Person-1 commented")"), std::string::npos) << reply;
}

TEST(PlanScreen, TheKeptReactionsGoWithTheirCache) {
  ScreenWorld world;
  my_week(world);
  // The first call, on the seeded cache, does show the wait entry.
  EXPECT_NE(world.screen(R"({"kind":"plan"})").find(R"("kind":"wait")"), std::string::npos);
  // The user answered on ticket 12: the next cache holds no reaction.
  world.cache.issues[12].journals.push_back(Journal(121).by(1, "Anna Nowak").at("2025-03-11T09:00:00Z").notes("<p>Tak</p>"));
  // Once user 1's own answer is the latest journal, the wait entry and the "waiting" count both go
  // away, so no reaction is carried over from the earlier call.
  const std::string reply = world.screen(R"({"kind":"plan"})");
  EXPECT_EQ(reply.find(R"("kind":"wait")"), std::string::npos) << reply;
  EXPECT_NE(reply.find(R"("waiting":0,)"), std::string::npos) << reply;
}

TEST(PlanScreen, OtherTicketsTakeOnlyWhatThePlanRowsLeft) {
  ScreenWorld world;
  my_week(world);
  // A first plan row of 14303 bytes leaves 32 of the 14336: no other plan
  // row fits, nor any of the other tickets (56 bytes each).
  world.cache.issues[12].subject = std::string(14200, 'x');
  const std::string reply = world.screen(R"({"kind":"plan"})");
  // Four entries are left out: 13, 7, 9 and 14.
  EXPECT_NE(reply.find(R"("entriesMore":4,)"), std::string::npos) << reply;
  // All three assigned tickets (16, 15, 8) are counted as more, because the plan rows used up the
  // budget.
  EXPECT_NE(reply.find(R"("assigned":[],"assignedMore":3,)"), std::string::npos) << reply;
}

TEST(PlanScreen, ShowsTheWeeksReviewFromFridayTwoOClock) {
  // Picked this week: 40, moved after its pick, and 41; closed with 12.5
  // hours logged against 10 estimated.
  const std::string habits = R"({"version":1,"entries":[
      {"kind":"picked","issueId":40,"at":"2025-03-11T09:00:00Z"},
      {"kind":"acted","issueId":40,"at":"2025-03-11T10:00:00Z"},
      {"kind":"picked","issueId":41,"at":"2025-03-12T09:00:00Z"}]})";
  // The two clock times are one second apart, on either side of the moment the review starts.
  const struct {
    const char* now;
    std::string week;
  } cases[] = {
      {"2025-03-14T13:59:59Z", "null"},
      {"2025-03-14T14:00:00Z", R"({"planned":2,"moved":1,"over":25})"},
  };
  for (const auto& c : cases) {
    // Only the clock changes between cases; the expected fetchedAt stays the same.
    ScreenWorld world(c.now);
    world.shared.write("habits.json", habits);
    // Estimates of 4 and 6 add up to 10 hours, and the logged 5 and 7.5 add up to 12.5, so over is
    // (12.5 - 10) / 10 = 25 percent; the two picks give planned 2, and the acted entry after 40's
    // pick gives moved 1.
    world.cache.issues[40] = Ticket(40).assigned(1).status(5, "Closed").closed_on("2025-03-13T10:00:00Z").estimate(4);
    world.cache.issues[41] = Ticket(41).assigned(1).status(5, "Closed").closed_on("2025-03-13T10:00:00Z").estimate(6);
    world.cache.myHours = {{40, 5.0}, {41, 7.5}};
    EXPECT_EQ(world.screen(R"({"kind":"plan"})"),
              compact(R"({"entries":[],"entriesMore":0,"rest":0,"waiting":0,"reminders":0,"leftOff":null,"week":)" +
                      c.week +
                      R"(,"assigned":[],"assignedMore":0,"newestFirst":false,"screen":"plan",)"
                      R"("fetchedAt":"2025-03-12T08:00:00Z"})"))
        << c.now;
  }
}

// Each case writes one broken shared file into a fresh world and expects its own reply.
TEST(PlanScreen, AnUnreadableDayInputRefusesTheScreen) {
  const struct {
    const char* file;
    const char* text;
    std::string reply;
  } cases[] = {
      {"briefing.json", R"({"version":1,"skips":)",
       "error: The plan can't be read here (EOF while parsing a value at line 1 column 21); it can be read on the "
       "My plan screen in Velloran."},
      {"reminders.json", "[",
       "error: The plan can't be read here (invalid type: sequence, expected struct ReminderFile at line 1 column "
       "0); it can be read on the My plan screen in Velloran."},
      {"accepted.json", R"({"version":"one"})",
       R"(error: The accepted file can't be read: invalid type: string "one", expected u32 at line 1 column 16)"},
      // Habits that do not read count as none.
      {"habits.json", "{",
       compact(R"({"entries":[],"entriesMore":0,"rest":0,"waiting":0,"reminders":0,"leftOff":null,"week":null,)"
               R"("assigned":[],"assignedMore":0,"newestFirst":false,"screen":"plan",)"
               R"("fetchedAt":"2025-03-12T08:00:00Z"})")},
  };
  for (const auto& c : cases) {
    ScreenWorld world;
    // Broken briefing and reminders files point the user to another screen, a broken accepted file
    // gets its own message, and broken habits leave the empty plan.
    world.shared.write(c.file, c.text);
    EXPECT_EQ(world.screen(R"({"kind":"plan"})"), c.reply) << c.file;
  }
}

TEST(PlanScreen, WaitingTicketsWithEqualDaysComeInReverseUnlessNewestFirst) {
  // Only the id and the days in status are set, because those are all the ordering reads.
  auto row = [](std::uint64_t id, std::uint32_t days) {
    plan::AssignedRow r;
    r.ticket_id = id;
    r.days_in_status = days;
    return r;
  };
  const std::vector<plan::AssignedRow> rows{row(1, 3), row(2, 1), row(3, 3)};
  auto ids = [&](bool newest_first) {
    std::vector<std::uint64_t> out;
    for (const auto* r : screen::assigned_in_screen_order(rows, newest_first)) out.push_back(r->ticket_id);
    return out;
  };
  // Newest first puts the 1-day ticket 2 before 1 and 3, which keep their input order; the default
  // is the exact reverse, most days first with ties in reverse input order.
  EXPECT_EQ(ids(true), (std::vector<std::uint64_t>{2, 1, 3}));
  EXPECT_EQ(ids(false), (std::vector<std::uint64_t>{3, 1, 2}));
}

}  // namespace
