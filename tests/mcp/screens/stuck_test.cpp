/*
 * Tests the stuck screen and the standup (Daily) screen over one team set up by stuck_team: four
 * tickets across projects 10 and 11, one of which has an accepted reaction in accepted.json. The
 * stuck_row helper and the kRow constants hold the expected rows, including the nudge text sent to
 * a person. The cases cover row order and the noted count, narrowing by projects and by a cell of
 * age band, project name or person, the age bands, a budget that a single row can exhaust, refusal
 * when accepted.json cannot be read, and the standup pages with and without a person.
 */
#include "mcp/screens/stuck_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_world.h"

namespace {

using testing_support::compact;
using testing_support::Journal;
using testing_support::reply_key;
using testing_support::ScreenWorld;
using testing_support::Ticket;

void stuck_team(ScreenWorld& world) {
  // The team watches projects 10 and 11 and has three people, and only these ids are known to the
  // screens.
  world.data.write("team.json", R"({"projects":[10,11],"people":[)"
                                R"({"id":1,"name":"Anna Nowak","login":"anna"},)"
                                R"({"id":2,"name":"Piotr Zieliński","login":"piotr"},)"
                                R"({"id":3,"name":"Ewa Kowalczyk","login":"ewa"}]})");
  auto& issues = world.cache.issues;
  // 401 is held by person 2, is past its due date and was updated recently; 402 is old; 403 has
  // nobody assigned, which makes it the unowned row.
  issues[401] = Ticket(401).project(10, "Portal").assigned(2, "Piotr Zieliński").due("2025-03-05")
                    .created("2025-03-03T09:00:00Z").updated("2025-03-11T09:00:00Z");
  issues[402] = Ticket(402).project(11, "Mobile").assigned(3, "Ewa Kowalczyk").created("2024-11-01T09:00:00Z");
  issues[403] = Ticket(403).project(10, "Portal").created("2025-03-03T09:00:00Z");
  // 404 belongs to user 1 and waits on person 2's comment, which is the journal accepted.json
  // marks as noted.
  issues[404] = Ticket(404).project(10, "Portal").assigned(1, "Anna Nowak").created("2025-02-03T09:00:00Z")
                    .journal(Journal(4040).by(2, "Piotr Zieliński").at("2025-02-04T09:00:00Z").notes("<p>Ping</p>"));
  // Because 4040 is accepted, 404 drops off the stuck screen and "noted" counts 1.
  world.shared.write("accepted.json", R"({"version":1,"accepted":[{"issueId":404,"journalId":4040}]})");
}

// Builds a waiting row whose nudge, in Polish, mentions the login, the ticket, the days and the
// ticket URL.
std::string stuck_row(std::uint64_t person, const char* name, const char* login, std::uint64_t id,
                      std::uint32_t days, const char* due) {
  const std::string t = std::to_string(id);
  const std::string d = std::to_string(days);
  return std::string(R"({"person":")") + name + R"(","personId":)" + std::to_string(person) +
         R"(,"ticket":{"id":)" + t + R"(,"subject":"Ticket )" + t + R"(","url":"https://tracker.example.com/issues/)" +
         t + R"("},"kind":"waiting","reason":"Assigned by Author","days":)" + d + R"(,"stuck":true,"due":)" + due +
         R"(,"nudge":"@)" + login + " #" + t + " Ticket " + t + " czeka na Ciebie od " + d +
         R"( dni roboczych: https://tracker.example.com/issues/)" + t + R"("})";
}
// 402 has been waiting 93 working days.
const std::string kRow402 = stuck_row(3, "Ewa Kowalczyk", "ewa", 402, 93, "null");
const std::string kRow401 = stuck_row(2, "Piotr Zieliński", "piotr", 401, 7, R"("overdue since 5 Mar")");
// The unowned row has no person and no nudge, and it is not marked stuck.
const std::string kRow403 =
    R"({"person":null,"personId":null,"ticket":{"id":403,"subject":"Ticket 403",)"
    R"("url":"https://tracker.example.com/issues/403"},"kind":"unowned","reason":"Portal, created by Author",)"
    R"("days":7,"stuck":false,"due":null,"nudge":null})";

TEST(StuckScreen, TheTeamsRowsWithoutTheNotedOnes) {
  ScreenWorld world;
  stuck_team(world);
  // Rows come most days first (402 at 93, then 401 at 7), with the unowned 403 last; total counts
  // the 3 shown rows.
  EXPECT_EQ(world.screen(R"({"kind":"stuck"})"),
            compact("{\"rows\":[" + kRow402 + "," + kRow401 + "," + kRow403 +
                    R"(],"more":0,"total":3,"noted":1,"screen":"stuck","fetchedAt":"2025-03-12T08:00:00Z"})"));
}

TEST(StuckScreen, ProjectsAndTheCellNarrowTheRows) {
  ScreenWorld world;
  stuck_team(world);
  // 401 (Portal, 7 days, Piotr), 402 (Mobile, 93 days, Ewa), 403 (Portal,
  // nobody's), 404 (Portal, the user's, noted).
  const struct {
    const char* view;
    std::string rows;
    std::string total, noted;
  } cases[] = {
      {R"({"kind":"stuck","projects":[11]})", "[" + kRow402 + "]", "1", "absent"},
      {R"({"kind":"stuck","projects":[10]})", "[" + kRow401 + "," + kRow403 + "]", "2", "1"},
      {R"({"kind":"stuck","projects":[12]})", "[]", "0", "absent"},
      {R"({"kind":"stuck","cell":{}})", "[" + kRow402 + "," + kRow401 + "]", "2", "1"},
      {R"({"kind":"stuck","cell":{"age":4}})", "[" + kRow402 + "]", "1", "absent"},
      {R"({"kind":"stuck","cell":{"age":1}})", "[" + kRow401 + "]", "1", "absent"},
      {R"({"kind":"stuck","cell":{"age":5}})", "[]", "0", "absent"},
      {R"({"kind":"stuck","cell":{"projects":[]}})", "[]", "0", "absent"},
      {R"({"kind":"stuck","cell":{"projects":["Mobile"]}})", "[" + kRow402 + "]", "1", "absent"},
      {R"({"kind":"stuck","cell":{"projects":["mobile"]}})", "[]", "0", "absent"},
      {R"({"kind":"stuck","cell":{"personId":2}})", "[" + kRow401 + "]", "1", "absent"},
      {R"({"kind":"stuck","projects":[11],"cell":{"personId":2}})", "[]", "0", "absent"},
  };
  for (const auto& c : cases) {
    const std::string reply = world.screen(c.view);
    EXPECT_EQ(reply_key(reply, "rows"), compact(c.rows)) << c.view;
    EXPECT_EQ(reply_key(reply, "total"), c.total) << c.view;
    EXPECT_EQ(reply_key(reply, "noted"), c.noted) << c.view;
  }
}

TEST(StuckScreen, AgeBandsOfTheRowsDays) {
  const struct {
    std::uint64_t days;
    std::uint32_t band;
  } cases[] = {
      {0, 0}, {5, 0}, {6, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}, {65, 3}, {66, 4}, {400, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(screen::age_band(c.days), c.band) << c.days;
}

TEST(StuckScreen, AFirstRowAsLongAsTheBudgetKeepsNothing) {
  ScreenWorld world;
  stuck_team(world);
  // A subject as long as the whole 14336-byte budget makes the first row, 402, too big, and every
  // later row is then dropped as well.
  world.cache.issues[402].subject = std::string(14336, 'x');
  const std::string reply = world.screen(R"({"kind":"stuck"})");
  EXPECT_EQ(reply_key(reply, "rows"), "[]");
  // more counts all three rows, while total is unaffected by the budget.
  EXPECT_EQ(reply_key(reply, "more"), "3");
  EXPECT_EQ(reply_key(reply, "total"), "3");
}

TEST(StuckScreen, AnUnreadableAcceptedFileRefusesBothScreens) {
  ScreenWorld world;
  stuck_team(world);
  world.shared.write("accepted.json", "{");
  // The same accepted-file error refuses the stuck screen and both forms of the standup screen.
  for (const char* view : {R"({"kind":"stuck"})", R"({"kind":"standup"})", R"({"kind":"standup","personId":2})"})
    EXPECT_EQ(world.screen(view),
              "error: The accepted file can't be read: EOF while parsing an object at line 1 column 1")
        << view;
}

TEST(DailyScreen, WithoutAPersonTheTicketsNobodyHolds) {
  ScreenWorld world;
  stuck_team(world);
  // Without a person, standup lists only the unowned rows, which here means 403, and project 11
  // leaves none.
  EXPECT_EQ(world.screen(R"({"kind":"standup"})"),
            compact(R"({"unowned":[)" + kRow403 +
                    R"(],"unownedMore":0,"screen":"standup","fetchedAt":"2025-03-12T08:00:00Z"})"));
  EXPECT_EQ(world.screen(R"({"kind":"standup","projects":[11]})"),
            compact(R"({"unowned":[],"unownedMore":0,"screen":"standup","fetchedAt":"2025-03-12T08:00:00Z"})"));
}

TEST(DailyScreen, APersonsPage) {
  ScreenWorld world;
  stuck_team(world);
  // Piotr commented on 401 yesterday.
  world.cache.issues[401].journals.push_back(
      Journal(4011).by(2, "Piotr Zieliński").at("2025-03-11T10:00:00Z").notes("<p>Już blisko</p>"));
  // The page spans the previous day and the current one; with person 2's comment now the latest
  // journal, 401 counts as overdue instead of waiting.
  EXPECT_EQ(
      world.screen(R"({"kind":"standup","personId":2})"),
      compact(R"({"person":{"personId":2,"person":"Piotr Zieliński"},"from":"2025-03-11T00:00:00Z",)"
              R"("to":"2025-03-13T00:00:00Z","tickets":[{"id":401,"subject":"Ticket 401",)"
              R"("url":"https://tracker.example.com/issues/401","status":"New","lastAt":"2025-03-11T10:00:00Z",)"
              R"("events":[{"kind":"comments","count":1,"at":["2025-03-11T10:00:00Z"]}],)"
              R"("stay":{"days":7,"over":2,"norm":null},"activity":[{"at":"2025-03-11T10:00:00Z",)"
              R"("by":"Piotr Zieliński","byId":2,"kind":"comment","text":"Już blisko"}]}],"ticketsMore":0,)"
              // Since his comment the ticket waits on nobody: it is overdue.
              R"("stuck":[{"person":"Piotr Zieliński","personId":2,"ticket":{"id":401,"subject":"Ticket 401",)"
              R"("url":"https://tracker.example.com/issues/401"},"kind":"overdue","reason":"overdue since 5 Mar",)"
              R"("days":5,"stuck":true,"due":"overdue since 5 Mar","nudge":"@piotr #401 Ticket 401, po terminie )"
              R"(od 5 mar, https://tracker.example.com/issues/401"}],"stuckMore":0,"load":{"now":1,"usual":null},)"
              R"("screen":"standup",)"
              R"("fetchedAt":"2025-03-12T08:00:00Z"})"));
}

TEST(DailyScreen, TicketsTakeTheBudgetBeforeStuckRows) {
  ScreenWorld world;
  stuck_team(world);
  world.cache.issues[401].journals.push_back(
      Journal(4011).by(2, "Piotr Zieliński").at("2025-03-11T10:00:00Z").notes("<p>Już blisko</p>"));
  // A 13800-byte subject lets the ticket row fit but leaves no room for the stuck row, so tickets
  // take the budget first.
  world.cache.issues[401].subject = std::string(13800, 'x');
  const std::string reply = world.screen(R"({"kind":"standup","personId":2})");
  EXPECT_EQ(reply_key(reply, "ticketsMore"), "0");
  EXPECT_EQ(reply_key(reply, "stuck"), "[]");
  EXPECT_EQ(reply_key(reply, "stuckMore"), "1");
}

TEST(DailyScreen, TheUsersNotedRowsStayOnTheirPage) {
  ScreenWorld world;
  stuck_team(world);
  // 404 is left off the stuck screen as noted, but it still appears on user 1's own standup page.
  const std::string stuck = reply_key(world.screen(R"({"kind":"standup","personId":1})"), "stuck");
  EXPECT_NE(stuck.find(R"("ticket":{"id":404,)"), std::string::npos) << stuck;
}

TEST(DailyScreen, APersonOffTheTeamHasNoPage) {
  ScreenWorld world;
  stuck_team(world);
  // Person 9 is not in team.json, so the page is refused with an error.
  EXPECT_EQ(world.screen(R"({"kind":"standup","personId":9})"),
            "error: This person is not on the team, so Daily has no page for them.");
}

}  // namespace
