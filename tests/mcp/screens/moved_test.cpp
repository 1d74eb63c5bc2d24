/*
 * Tests the moved screen. moved_week writes a two-person team for project 10 and four cached
 * tickets, each with one journal in the week before the fixed clock, and world.screen renders a
 * range. Each reply groups the team's tickets by person with their status and comment events, stay
 * figures and activity, and counts the outcomes. Ticket 413 has neither its assignee nor its
 * journal author on the team, and it is left out of every expected reply. Further tests cover the
 * bounds written in UTC, a person dropped by the reply budget, and sprint ranges and errors for
 * periods that cannot be read.
 */
#include "mcp/screens/moved_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_world.h"

namespace {

using testing_support::compact;
using testing_support::Journal;
using testing_support::reply_key;
using testing_support::ScreenWorld;
using testing_support::Ticket;

// Last week (from Monday 2025-03-03): Piotr (2) resolved 410 and commented
// on 412, Ewa (3) closed 411; 413 of another team moved too.
void moved_week(ScreenWorld& world, const std::string& team_extra = "") {
  // team_extra is spliced in after projects, which lets a case add a sprint or noSprints key.
  world.data.write("team.json", R"({"projects":[10])" + team_extra + R"(,"people":[)"
                                R"({"id":2,"name":"Piotr Zieliński","login":"piotr"},)"
                                R"({"id":3,"name":"Ewa Kowalczyk","login":"ewa"}]})");
  auto& issues = world.cache.issues;
  issues[410] = Ticket(410).project(10).assigned(2, "Piotr Zieliński").status(3, "Resolved")
                    .journal(Journal(4100).by(2, "Piotr Zieliński").at("2025-03-05T10:00:00Z").status_change(1, 3));
  issues[411] = Ticket(411).project(10).assigned(3, "Ewa Kowalczyk").status(5, "Closed")
                    .journal(Journal(4110).by(3, "Ewa Kowalczyk").at("2025-03-06T10:00:00Z").status_change(1, 5));
  issues[412] = Ticket(412).project(10).assigned(2, "Piotr Zieliński")
                    .journal(Journal(4120).by(2, "Piotr Zieliński").at("2025-03-04T10:00:00Z").notes("<p>Jutro</p>"));
  issues[413] = Ticket(413).project(10).assigned(9, "Obcy")
                    .journal(Journal(4130).by(9, "Obcy").at("2025-03-04T10:00:00Z").status_change(1, 2));
  // All four tickets share one creation time, so only their journals set them apart.
  for (auto id : {410, 411, 412, 413}) issues[id].created_on = "2025-02-03T09:00:00Z";
}

// The status change 1→3 shows as New→Resolved with finished false. The closing change in kEwa is
// finished true, and its stay is null.
const std::string kPiotr410 =
    R"({"id":410,"subject":"Ticket 410","url":"https://tracker.example.com/issues/410","status":"Resolved",)"
    R"("lastAt":"2025-03-05T10:00:00Z","events":[{"kind":"status","from":"New","to":"Resolved",)"
    R"("by":"Piotr Zieliński","finished":false,"steps":[{"from":"New","to":"Resolved","by":"Piotr Zieliński",)"
    R"("at":"2025-03-05T10:00:00Z"}]}],"stay":{"days":5,"over":0,"norm":null},"activity":[{"at":)"
    R"("2025-03-05T10:00:00Z","by":"Piotr Zieliński","byId":2,"kind":"status"}]})";
// A journal with notes and no status change becomes a comments event. Its activity text has the
// <p> tags stripped.
const std::string kPiotr412 =
    R"({"id":412,"subject":"Ticket 412","url":"https://tracker.example.com/issues/412","status":"New",)"
    R"("lastAt":"2025-03-04T10:00:00Z","events":[{"kind":"comments","count":1,"at":["2025-03-04T10:00:00Z"]}],)"
    R"("stay":{"days":27,"over":22,"norm":null},"activity":[{"at":"2025-03-04T10:00:00Z",)"
    R"("by":"Piotr Zieliński","byId":2,"kind":"comment","text":"Jutro"}]})";
const std::string kEwa =
    R"({"personId":3,"person":"Ewa Kowalczyk","tickets":[{"id":411,"subject":"Ticket 411",)"
    R"("url":"https://tracker.example.com/issues/411","status":"Closed","lastAt":"2025-03-06T10:00:00Z",)"
    R"("events":[{"kind":"status","from":"New","to":"Closed","by":"Ewa Kowalczyk","finished":true,)"
    R"("steps":[{"from":"New","to":"Closed","by":"Ewa Kowalczyk","at":"2025-03-06T10:00:00Z"}]}],"stay":null,)"
    R"("activity":[{"at":"2025-03-06T10:00:00Z","by":"Ewa Kowalczyk","byId":3,"kind":"status"}]}]})";

// The object form and the array form of the view give the same reply. The counts (one closed, one
// moved, one resolved) sum to a count of 3, without 413.
TEST(MovedScreen, LastWeeksTicketsByPersonWithTheirOutcomes) {
  ScreenWorld world;
  moved_week(world);
  // 413's people are not on the team; "report" changes nothing.
  for (const char* view : {R"({"kind":"moved","range":"lastWeek"})", R"(["moved","lastWeek",0,[],true])"})
    EXPECT_EQ(world.screen(view),
              compact(R"({"range":"lastWeek","step":0,"from":"2025-03-03T00:00:00Z","to":"2025-03-10T00:00:00Z",)"
                      R"("count":3,"counts":{"closed":1,"moved":1,"resolved":1},"people":[{"personId":2,)"
                      R"("person":"Piotr Zieliński","tickets":[)" + kPiotr410 + "," + kPiotr412 + "]}," + kEwa +
                      R"(],"more":0,"screen":"moved","fetchedAt":"2025-03-12T08:00:00Z"})"))
        << view;
}

TEST(MovedScreen, ThePeriodIsWrittenInUtc) {
  // In Europe/Warsaw the week starts at local midnight on Monday, which is 23:00 UTC on the Sunday
  // before, at the winter offset of +1.
  ScreenWorld world("2025-03-12T12:00:00Z", "Europe/Warsaw");
  moved_week(world);
  const std::string reply = world.screen(R"({"kind":"moved","range":"lastWeek"})");
  EXPECT_EQ(reply_key(reply, "from"), R"("2025-03-02T23:00:00Z")");
  EXPECT_EQ(reply_key(reply, "to"), R"("2025-03-09T23:00:00Z")");
}

TEST(MovedScreen, APersonWithNoRowThatFitsIsLeftOutButCounted) {
  ScreenWorld world;
  moved_week(world);
  // Ticket 410's oversized subject leaves person 2 with no row that fits, so only person 3 is
  // listed. more reports 2 while count stays 3.
  world.cache.issues[410].subject = std::string(14300, 'x');
  const std::string reply = world.screen(R"({"kind":"moved","range":"lastWeek"})");
  EXPECT_EQ(reply_key(reply, "people"), "[" + kEwa + "]");
  EXPECT_EQ(reply_key(reply, "more"), "2");
  EXPECT_EQ(reply_key(reply, "count"), "3");
}

TEST(MovedScreen, SprintRangesAndPeriodsThatCannotBeRead) {
  const struct {
    std::string team_extra;
    const char* view;
    // An empty key means the whole reply is compared, as the error cases reply with a bare error
    // text.
    std::string key, value;
  } cases[] = {
      {R"(,"sprint":{"start":"2025-03-03","weeks":1})", R"({"kind":"moved","range":"previousSprint"})", "sprint",
       R"({"start":"2025-03-03","weeks":1,"firstDay":"2025-03-03","lastDay":"2025-03-09"})"},
      {R"(,"sprint":{"start":"2025-03-03","weeks":1})", R"({"kind":"moved","range":"sprint","step":1})", "from",
       R"("2025-03-03T00:00:00Z")"},
      {R"(,"sprint":{"start":"2025-03-03","weeks":1})", R"({"kind":"moved","range":"lastWeek"})", "sprint", "absent"},
      {R"(,"noSprints":true)", R"({"kind":"moved","range":"sprint"})", "",
       "error: No sprint is set in Velloran, so there is no sprint to read; use another range."},
      {"", R"({"kind":"moved","range":"lastWeek","step":4000000000})", "",
       "error: This period starts before 2025-03-03, the oldest day Velloran keeps on this computer; it can be read "
       "only on the Moved screen in Velloran."},
      {"", R"({"kind":"moved","range":"thisWeek","step":2})", "",
       "error: This period starts before 2025-03-03, the oldest day Velloran keeps on this computer; it can be read "
       "only on the Moved screen in Velloran."},
  };
  for (const auto& c : cases) {
    // A fresh world per case, since team_extra changes team.json.
    ScreenWorld world;
    moved_week(world, c.team_extra);
    // Ticket 410 is given a sprint in every case. For lastWeek, reply_key still finds no sprint
    // key, which is what the "absent" case checks.
    world.cache.issues[410].easy_sprint = cache::Sprint{7, "Sprint 7", "2025-03-14"};
    const std::string reply = world.screen(c.view);
    EXPECT_EQ(c.key.empty() ? reply : reply_key(reply, c.key), c.value) << c.view;
  }
}

}  // namespace
