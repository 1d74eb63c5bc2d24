/*
 * Tests the history screen of a team. team_flow writes team.json and history.json and puts two
 * open tickets in the cache, and world.screen renders a view whose reply is compared whole or key
 * by key. The reply holds a usual time to close, computed from the closed tickets, and eight week
 * rows of created, closed and still-open counts. It also holds per-project totals, the open
 * tickets older than usual, an idle summary and a sprint section. The lists share one reply budget
 * in the order they are written. When history.json lacks fetched_on or is missing, a note is added
 * near the end.
 */
#include "mcp/screens/history_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "json/writer.h"
#include "support/mask_world.h"
#include "support/screen_world.h"

namespace {

using testing_support::compact;
using testing_support::reply_key;
using testing_support::ScreenWorld;
using testing_support::Ticket;

// A team of project 10 with the single person 2.
constexpr std::string_view kTeam10 =
    R"({"projects":[10],"people":[{"id":2,"name":"Piotr Zieliński","login":"piotr"}]})";

// Wednesday 2025-03-12: Piotr (2) works on project 10. `closes` tickets of
// his were created on 2025-02-03 and closed, the first five on 2025-02-10,
// the rest on 2025-03-10; 301 is open since December, 302 since yesterday.
void team_flow(ScreenWorld& world, int closes, bool read = true) {
  world.data.write("team.json", std::string(kTeam10));
  std::string rows;
  // Closed rows take ids from 201 upward. The first five close one week after creation and the
  // rest five weeks after, which the expected reply counts as 5 and 25 days, the weekdays in
  // between.
  for (int i = 0; i < closes; ++i) {
    if (!rows.empty()) rows += ",";
    rows += R"({"id":)" + std::to_string(201 + i) + R"(,"assignee":2,"project":10,"created":"2025-02-03","closed":")" +
            (i < 5 ? "2025-02-10" : "2025-03-10") + R"("})";
  }
  // With read false, fetched_on is left out, and this alone marks the closed tickets as not yet
  // read.
  world.data.write("history.json", std::string(R"({"version":1,)") + (read ? R"("fetched_on":"2025-03-12",)" : "") +
                                       R"("people":[2],"closed":[)" + rows + "]}");
  // Ticket 301 is 72 days old at the fixed clock and has no journal, so it is both older than
  // usual and quiet.
  world.cache.issues[301] = Ticket(301).project(10, "Portal").assigned(2, "Piotr Zieliński").subject("Stary")
                                .created("2024-12-02T09:00:00Z");
  // Ticket 302, created the day before the clock, is the one ticket created in the last week row.
  world.cache.issues[302] = Ticket(302).project(10, "Portal").assigned(2, "Piotr Zieliński").subject("Nowy")
                                .created("2025-03-11T09:00:00Z");
}

// The only open ticket past the usual time: 301, at 72 days against a p85 of 25.
const std::string kOlder =
    R"([{"id":301,"subject":"Stary","projectId":10,"project":"Portal","status":"New","days":72}])";
// Of the two open tickets, only 302 counts as moving. 301 is quiet for 72 days, its last change
// being its creation.
const std::string kIdle =
    R"({"open":2,"moving":1,"reasons":[{"kind":"quiet","days":72,"tickets":[{"id":301,"subject":"Stary",)"
    R"("projectId":10,"days":72,"detail":{"kind":"lastChange","on":"2024-12-02"}}],"ticketsMore":0}]})";

// Week 7 is the last of the eight rows, so only that row lists closedIds. openAtEnd runs 1 (ticket
// 301), then 11 after the ten creations, 6 after five closes, and 2 after 302 is added and five
// more close.
TEST(HistoryScreen, EightWeeksOfTheTeamsFlow) {
  ScreenWorld world;
  team_flow(world, 10);
  EXPECT_EQ(
      world.screen(R"({"kind":"history","week":7})"),
      compact(R"({"usual":{"p50":5,"p85":25,"n":10},"older":)" + kOlder + R"(,"olderMore":0,"open":2,"closed":10,)"
              R"("week":[{"monday":"2025-01-20","created":0,"closed":0,"openAtEnd":1},)"
              R"({"monday":"2025-01-27","created":0,"closed":0,"openAtEnd":1},)"
              R"({"monday":"2025-02-03","created":10,"closed":0,"openAtEnd":11},)"
              R"({"monday":"2025-02-10","created":0,"closed":5,"openAtEnd":6},)"
              R"({"monday":"2025-02-17","created":0,"closed":0,"openAtEnd":6},)"
              R"({"monday":"2025-02-24","created":0,"closed":0,"openAtEnd":6},)"
              R"({"monday":"2025-03-03","created":0,"closed":0,"openAtEnd":6},)"
              R"({"monday":"2025-03-10","created":1,"closed":5,"openAtEnd":2,"closedIds":[206,207,208,209,210]}],)"
              R"("projects":[{"projectId":10,"project":"Portal","closed":10,"minDays":5,"maxDays":25,"open":2,)"
              R"("older":1,"perWeek":[0,0,0,5,0,0,0,5]}],"projectsMore":0,"sprint":null,"idle":)" +
              kIdle + R"(,"screen":"history","fetchedAt":"2025-03-12T08:00:00Z"})"));
}

// week picks which of the eight rows lists its closed ids: week 0 lists an empty array. Week 8 is
// past the last row, and a view without week adds closedIds to no row.
TEST(HistoryScreen, OnlyTheChosenWeekListsItsClosedTickets) {
  ScreenWorld world;
  team_flow(world, 10);
  const struct {
    const char* view;
    std::string first, fourth, last;
  } cases[] = {
      {R"({"kind":"history","week":0})", R"({"monday":"2025-01-20","created":0,"closed":0,"openAtEnd":1,"closedIds":[]})",
       R"({"monday":"2025-02-10","created":0,"closed":5,"openAtEnd":6})",
       R"({"monday":"2025-03-10","created":1,"closed":5,"openAtEnd":2})"},
      {R"({"kind":"history","week":3})", R"({"monday":"2025-01-20","created":0,"closed":0,"openAtEnd":1})",
       R"({"monday":"2025-02-10","created":0,"closed":5,"openAtEnd":6,"closedIds":[201,202,203,204,205]})",
       R"({"monday":"2025-03-10","created":1,"closed":5,"openAtEnd":2})"},
      {R"({"kind":"history","week":8})", R"({"monday":"2025-01-20","created":0,"closed":0,"openAtEnd":1})",
       R"({"monday":"2025-02-10","created":0,"closed":5,"openAtEnd":6})",
       R"({"monday":"2025-03-10","created":1,"closed":5,"openAtEnd":2})"},
      {R"({"kind":"history"})", R"({"monday":"2025-01-20","created":0,"closed":0,"openAtEnd":1})",
       R"({"monday":"2025-02-10","created":0,"closed":5,"openAtEnd":6})",
       R"({"monday":"2025-03-10","created":1,"closed":5,"openAtEnd":2})"},
  };
  for (const auto& c : cases) {
    // reply_key gives the text of the week array, which is parsed back to reach single rows.
    auto weeks = json::parse(reply_key(world.screen(c.view), "week"));
    ASSERT_TRUE(weeks && weeks->as_array() && weeks->as_array()->size() == 8) << c.view;
    const json::Array& rows = *weeks->as_array();
    EXPECT_EQ(json::write_compact(rows[0]), c.first) << c.view;
    EXPECT_EQ(json::write_compact(rows[3]), c.fourth) << c.view;
    EXPECT_EQ(json::write_compact(rows[7]), c.last) << c.view;
  }
}

// only is set to 11, a project with no tickets, so the older list empties while the open count
// stays 2.
TEST(HistoryScreen, OnlyNarrowsTheOlderRowsButNotTheOpenCount) {
  ScreenWorld world;
  team_flow(world, 10);
  const std::string reply = world.screen(R"({"kind":"history","only":11})");
  EXPECT_EQ(reply_key(reply, "older"), "[]");
  EXPECT_EQ(reply_key(reply, "open"), "2");
  EXPECT_EQ(reply_key(world.screen(R"({"kind":"history","only":10})"), "older"), kOlder);
}

TEST(HistoryScreen, TheUsualTimeNeedsTenCloses) {
  ScreenWorld world;
  // With nine closes there is no usual time; the expected reply needs ten.
  team_flow(world, 9);
  const std::string reply = world.screen(R"({"kind":"history"})");
  EXPECT_EQ(reply_key(reply, "usual"), "null");
  EXPECT_EQ(reply_key(reply, "closed"), "9");
  // Without a usual time no open ticket is older than usual.
  EXPECT_EQ(reply_key(reply, "older"), "[]");
}

// An unread history.json and a missing one give the same note. Only the missing file also drops
// the closed count to 0.
TEST(HistoryScreen, TheNoteWhileTheClosedTicketsAreNotRead) {
  for (bool missing : {false, true}) {
    ScreenWorld world;
    team_flow(world, 10, /*read=*/false);
    if (missing) std::filesystem::remove(world.data.path() / "history.json");
    const std::string reply = world.screen(R"({"kind":"history"})");
    EXPECT_EQ(reply_key(reply, "note"),
              R"("Velloran has not read the team's closed tickets yet; it does on the first sync of a working day.")");
    EXPECT_EQ(reply_key(reply, "closed"), missing ? "0" : "10");
    // The note comes last, before the keys every screen ends with.
    EXPECT_NE(reply.find(R"(,"note":"Velloran has not read the team's closed tickets yet; it does on the first sync )"
                         R"(of a working day.","screen":"history")"),
              std::string::npos);
  }
}

TEST(HistoryScreen, TheSprintNowOrTheOneBefore) {
  ScreenWorld world;
  team_flow(world, 10);
  // Ticket 301 is in the sprint that ends after the clock day and 302 in the one that ended before
  // it. These are the current and the past sprint below.
  world.cache.issues[301].easy_sprint = cache::Sprint{2, "Sprint 2", "2025-03-14"};
  world.cache.issues[302].easy_sprint = cache::Sprint{1, "Sprint 1", "2025-02-28"};
  // In the expected sprint rows, to is the sprint's own end date and from lies 13 days earlier,
  // two weeks as set in team.json rather than its start date.
  const std::string with_sprint =
      R"({"projects":[10],"sprint":{"start":"2025-03-03","weeks":2},"people":[{"id":2,"name":"Piotr Zieliński","login":"piotr"}])";
  const struct {
    std::string team;
    const char* view;
    std::string sprint;
  } cases[] = {
      {with_sprint + "}", R"({"kind":"history"})",
       R"({"name":"Sprint 2","from":"2025-03-01","to":"2025-03-14","ended":false,"start":1,"closed":0,"open":1,)"
       R"("added":[],"addedMore":0,"removed":[],"removedMore":0,"openRows":[{"id":301,"subject":"Stary",)"
       R"("status":"New","ageDays":72,"sprints":1}],"openRowsMore":0})"},
      {with_sprint + "}", R"({"kind":"history","past":true})",
       R"({"name":"Sprint 1","from":"2025-02-15","to":"2025-02-28","ended":true,"start":0,"closed":0,"open":0,)"
       R"("added":[],"addedMore":0,"removed":[],"removedMore":0,"openRows":[],"openRowsMore":0})"},
      // noSprints holds even beside a sprint of team.json.
      {with_sprint + R"(,"noSprints":true})", R"({"kind":"history"})", "null"},
      {with_sprint + R"(,"noSprints":true})", R"({"kind":"history","past":true})", "null"},
  };
  for (const auto& c : cases) {
    // Every case rewrites team.json on the same world, so each screen call reflects the team file
    // as just written.
    world.data.write("team.json", c.team);
    EXPECT_EQ(reply_key(world.screen(c.view), "sprint"), c.sprint) << c.team << " " << c.view;
  }
}

// The sprint a ticket left for is named as the report's own sprint is.
TEST(HistoryScreen, TheSprintADroppedTicketWentToIsMasked) {
  // The team's only person 3 is first in the numbering, so an inflected form of their name in a
  // sprint name becomes Person-1.
  testing_support::MaskPeople people;
  people.team = {{"Anna Nowak", "anowak", 3}};
  people.level = files::Level::NoPeople;
  mask::MaskState state = testing_support::mask_state(people);
  using Kind = sprint_report::Dropped::Kind;
  const struct {
    sprint_report::Dropped to;
    std::string written;
  } cases[] = {
      {{Kind::Sprint, "Sprint Anny Nowak"}, R"({"sprint":"Sprint Person-1"})"},
      {{Kind::None, ""}, R"("none")"},
      {{Kind::Other, ""}, R"("other")"},
  };
  for (const auto& c : cases) {
    // Only the destination varies. A real sprint is written as an object with its masked name,
    // while None and Other are written as plain strings.
    const sprint_report::SprintRemovedRow removed{7, "Portal", *calendar::parse_ymd("2025-03-04"), c.to};
    EXPECT_EQ(json::write_compact(json::to_value(screen::dropped_row(state, removed))),
              R"({"id":7,"subject":"Portal","on":"2025-03-04","to":)" + c.written + "}");
  }
}

TEST(HistoryScreen, TheListsShareTheBudgetInTheirOrder) {
  ScreenWorld world;
  team_flow(world, 10);
  // An older row of 14300 bytes leaves nothing for the projects and the idle
  // tickets, while the week rows and the counts are written whole.
  world.cache.issues[301].subject = std::string(14200, 'x');
  const std::string reply = world.screen(R"({"kind":"history"})");
  EXPECT_EQ(reply_key(reply, "olderMore"), "0");
  EXPECT_EQ(reply_key(reply, "projects"), "[]");
  EXPECT_EQ(reply_key(reply, "projectsMore"), "1");
  EXPECT_EQ(reply_key(reply, "idle"),
            R"({"open":2,"moving":1,"reasons":[{"kind":"quiet","days":72,"tickets":[],"ticketsMore":1}]})");
  EXPECT_EQ(reply_key(reply, "closed"), "10");
}

}  // namespace
