// The History screen's team history on small hand-made caches: the weekly
// flow around a holiday week and the window's edge, the usual time to close,
// the open rows and the projects; in Warsaw time.
#include "analytics/team_history.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/data_files.h"

namespace team_history {
// Formats an optional count as its number, or "-" when empty, so ProjectFlow's missing min and max
// days stay visible in failure output.
static std::string opt(std::optional<std::uint32_t> v) { return v ? std::to_string(*v) : std::string("-"); }
// Placed in team_history's namespace so gtest finds these PrintTo overloads by argument-dependent
// lookup and prints readable values when an EXPECT_EQ fails.
void PrintTo(const WeekFlow& w, std::ostream* os) {
  *os << "{" << calendar::format_ymd(w.monday) << " created " << w.created << " closed " << w.closed << " [";
  for (auto id : w.closedIds) *os << " " << id;
  *os << " ] open " << w.openAtEnd << "}";
}
void PrintTo(const ClosedItem& c, std::ostream* os) { *os << "{#" << c.id << " in " << c.project << ", " << c.days << "}"; }
void PrintTo(const OpenRow& r, std::ostream* os) {
  *os << "{#" << r.id << " " << r.subject << " / " << r.status << " in " << r.project << ", " << r.days
      << (r.older ? " older}" : "}");
}
void PrintTo(const ProjectFlow& p, std::ostream* os) {
  *os << "{" << p.projectId << " " << p.project.value_or("-") << " closed " << p.closed << " min " << opt(p.minDays)
      << " max " << opt(p.maxDays) << " open " << p.open << " older " << p.older << " per week";
  for (auto n : p.perWeek) *os << " " << n;
  *os << "}";
}
// Prints only the index of the active detail alternative, not its contents.
void PrintTo(const IdleItem& i, std::ostream* os) {
  *os << "{#" << i.id << " in " << i.project << ", " << i.days << " days, detail " << i.detail.index() << "}";
}
}  // namespace team_history

namespace {

using files::Closed;
using team_history::ClosedItem;
using team_history::OpenRow;
using team_history::ProjectFlow;
using team_history::WeekFlow;
using testing_support::Journal;
using testing_support::Ticket;
using testing_support::ymd;

// kOpen is the only id SetUp puts in openStatusIds, so tickets in kDone count as not open.
constexpr std::uint64_t kOpen = 1;
constexpr std::uint64_t kDone = 5;

// Wednesday 2025-03-26, 10:00 in Warsaw: the weeks start on Mondays
// 2025-02-03 to 2025-03-24.
const calendar::Date kToday = ymd(2025, 3, 26);
// 09:00Z is 10:00 in Warsaw, still on winter time before the clocks change at the end of March.
const calendar::Timestamp kNow = calendar::parse_date("2025-03-26T09:00:00Z").value();

// The second field is always 7, the one person SetUp puts in history_.people; the last two fields
// stay empty.
Closed row(std::uint64_t id, std::uint64_t project, calendar::Date created, calendar::Date closed) {
  return Closed{id, 7, project, created, closed, std::nullopt, std::nullopt};
}

// Eight empty weeks whose Mondays run from 2025-02-03 in steps of 7 days: k = 7 gives 2025-02-03 +
// 49 days = 2025-03-24, the week holding kToday. Tests overwrite only the weeks where something
// happened.
std::vector<WeekFlow> quiet_weeks() {
  std::vector<WeekFlow> weeks;
  for (unsigned k = 0; k < 8; ++k) {
    WeekFlow week;
    week.monday = calendar::Date{std::chrono::sys_days{ymd(2025, 2, 3)} + std::chrono::days{7 * k}};
    weeks.push_back(week);
  }
  return weeks;
}

class TeamHistoryTest : public ::testing::Test {
 protected:
  // Declared first, so the Warsaw zone is set before the other members are built and stays set for
  // the whole test.
  platform::ScopedZone zone_{"Europe/Warsaw"};
  cache::LoadedData loaded_;
  files::HistoryFile history_;
  files::TeamSettings team_;
  stuck::StuckInputs marks_;

  void SetUp() override {
    loaded_.openStatusIds = {kOpen};
    history_.people = {7};
  }
  // insert_or_assign makes a second ticket with the same id replace the first.
  void add(const cache::Issue& ticket) { loaded_.issues.insert_or_assign(ticket.id, ticket); }
  // An empty span means no project filter: every project the data holds is reported.
  team_history::TeamHistory build(std::span<const std::uint64_t> projects = {}) const {
    return team_history::build_history(history_, loaded_, marks_, kToday, projects, team_, kNow);
  }
};

TEST_F(TeamHistoryTest, NothingToShow) {
  // With no closed rows and no tickets, the result is just the eight quiet weeks with every other
  // part empty.
  calendar::ScopedCalendar calendar{calendar::Calendar{std::nullopt, calendar::NoHolidays{}}};
  const team_history::TeamHistory expected{quiet_weeks(), {}, {}, {}, std::nullopt, std::nullopt,
                                           std::nullopt,  std::nullopt, false};
  EXPECT_EQ(build(), expected);
}

TEST_F(TeamHistoryTest, WeeksProjectsAndOpenRows) {
  // The week of 2025-02-17 is all holidays.
  calendar::ScopedCalendar calendar{calendar::Calendar{
      std::nullopt,
      calendar::Dates{{ymd(2025, 2, 17), ymd(2025, 2, 18), ymd(2025, 2, 19), ymd(2025, 2, 20), ymd(2025, 2, 21)}}}};
  history_.fetched_on = ymd(2025, 3, 25);
  history_.closed = {
      row(101, 3, ymd(2025, 2, 3), ymd(2025, 2, 9)),    // Monday to Sunday: open on that Friday
      row(102, 3, ymd(2025, 2, 3), ymd(2025, 2, 7)),    // closed on the Friday itself
      row(103, 4, ymd(2025, 1, 20), ymd(2025, 2, 3)),   // closed on the window's first day
      row(104, 4, ymd(2025, 1, 20), ymd(2025, 2, 2)),   // the day before: out
      row(105, 4, ymd(2025, 2, 17), ymd(2025, 2, 24)),  // open through the holiday week
  };
  add(Ticket(150).project(3, "Portal web").status(kDone).assigned(7));  // names project 3
  add(Ticket(201).project(3, "Portal").status(kOpen, "In progress").subject("Login fails").assigned(7)
          .created("2025-03-10T09:00:00Z"));
  add(Ticket(202).project(5, "Mobile").status(kOpen).assigned(8).created("2025-03-10T09:00:00Z"));  // not the team's
  add(Ticket(203).project(6, "Six").status(kOpen).assigned(7).created("2025-03-25"));  // no time of day
  add(Ticket(205).project(7, "Zeta").status(kOpen, "New").subject("Export").assigned(7)
          .created("2025-03-26T08:00:00Z"));

  std::vector<WeekFlow> weeks = quiet_weeks();
  // Week 0: created 2 (101 and 102 from 2025-02-03; 103 and 104 were made in January), closed 3
  // (101, 102, 103), open at the end 1 (101, still open on the Friday).
  weeks[0] = {{101, 102, 103}, ymd(2025, 2, 3), 2, 3, 1};
  weeks[2] = {{}, ymd(2025, 2, 17), 1, 0, 1};  // counted on its Sunday
  weeks[3] = {{105}, ymd(2025, 2, 24), 0, 1, 0};
  weeks[5] = {{}, ymd(2025, 3, 10), 1, 0, 1};
  weeks[6] = {{}, ymd(2025, 3, 17), 0, 0, 1};
  // 205 is created on kToday, so this last week holds it together with 201; 203 appears in neither
  // the expected open rows nor the projects.
  weeks[7] = {{}, ymd(2025, 3, 24), 1, 0, 2};
  const std::vector<std::uint32_t> none(8, 0);
  const team_history::TeamHistory expected{
      weeks,
      {ClosedItem{101, 3, 4}, ClosedItem{102, 3, 4}, ClosedItem{103, 4, 10}, ClosedItem{105, 4, 1}},
      {OpenRow{"Login fails", "In progress", 201, 3, 12, false}, OpenRow{"Export", "New", 205, 7, 0, false}},
      {
          ProjectFlow{{1, 0, 0, 1, 0, 0, 0, 0}, std::nullopt, 1, 10, 4, 2, 0, 0},
          ProjectFlow{{2, 0, 0, 0, 0, 0, 0, 0}, "Portal web", 4, 4, 3, 2, 1, 0},
          ProjectFlow{none, "Zeta", std::nullopt, std::nullopt, 7, 0, 1, 0},
      },
      std::nullopt,
      std::nullopt,
      std::nullopt,
      std::nullopt,
      true,
  };
  // Checking each part before the whole result makes a failure point at the part that differs.
  const auto result = build();
  EXPECT_EQ(result.weeks, expected.weeks);
  EXPECT_EQ(result.closed, expected.closed);
  EXPECT_EQ(result.open, expected.open);
  EXPECT_EQ(result.projects, expected.projects);
  EXPECT_EQ(result, expected);

  const std::uint64_t only_four[] = {4};
  // Filtering on project 4 narrows the closed items, the open rows, the projects and each week's
  // closedIds alike.
  const auto filtered = build(only_four);
  EXPECT_EQ(filtered.closed, (std::vector<ClosedItem>{{103, 4, 10}, {105, 4, 1}}));
  EXPECT_TRUE(filtered.open.empty());
  ASSERT_EQ(filtered.projects.size(), 1u);
  EXPECT_EQ(filtered.projects[0].projectId, 4u);
  EXPECT_EQ(filtered.weeks[0].closedIds, (std::vector<std::uint64_t>{103}));
}

TEST_F(TeamHistoryTest, UsualTimeToCloseNeedsTenTickets) {
  calendar::ScopedCalendar calendar{calendar::Calendar{std::nullopt, calendar::NoHolidays{}}};
  // Created Monday 2025-03-03, closed after 1 to 10 working days.
  const unsigned closed_on[] = {4, 5, 6, 7, 10, 11, 12, 13, 14, 17};
  // Working days from Monday 2025-03-03: closing on the 4th is 1, on the 14th is 9 and on the 17th
  // is 10, so the durations are exactly 1 to 10.
  for (std::uint64_t i = 0; i < 10; ++i) history_.closed.push_back(row(300 + i, 3, ymd(2025, 3, 3), ymd(2025, 3, closed_on[i])));
  add(Ticket(401).status(kOpen).assigned(7).created("2025-03-13T09:00:00Z"));  // 9 working days old
  add(Ticket(402).status(kOpen).assigned(7).created("2025-03-12T09:00:00Z"));  // 10

  auto result = build();
  // 402 at 10 working days is marked older while 401 at 9 is not, so the line the usual value
  // draws falls between them; the rows are expected longest first.
  EXPECT_EQ(result.usual, (screen::Usual{5, 9, 10}));
  ASSERT_EQ(result.open.size(), 2u);
  EXPECT_EQ(result.open[0], (OpenRow{"Ticket 402", "Status", 402, 1, 10, true}));
  EXPECT_EQ(result.open[1], (OpenRow{"Ticket 401", "Status", 401, 1, 9, false}));
  EXPECT_EQ(result.projects[0].older, 1u);

  // Dropping the 10-day close leaves nine tickets: there is no usual value, and no row is older.
  history_.closed.pop_back();
  result = build();
  EXPECT_EQ(result.usual, std::nullopt);
  EXPECT_FALSE(result.open[0].older);
  EXPECT_FALSE(result.open[1].older);
}

TEST_F(TeamHistoryTest, SprintChoice) {
  calendar::ScopedCalendar calendar{calendar::Calendar{std::nullopt, calendar::NoHolidays{}}};
  struct Sprint {
    std::uint64_t id;
    const char* name;
    const char* due;
    std::uint64_t project = 3;
  };
  const Sprint s10{10, "Sprint 03.03.2025 - 16.03.2025", "2025-03-16"};
  const Sprint s11{11, "Sprint 17.03.2025 - 30.03.2025", "2025-03-30"};
  const Sprint s12{12, "Sprint 31.03.2025 - 13.04.2025", "2025-04-13"};
  struct Case {
    const char* what;
    std::vector<Sprint> sprints;
    std::vector<std::uint64_t> filter;
    bool no_sprints = false;
    const char* current = nullptr;
    const char* previous = nullptr;
  };
  // The team's projects are 3 and 4, sprints default to project 3, and today is 2025-03-26. s11,
  // due 2025-03-30, is the first due from today. In "all past", s10 ended 10 days ago, under two
  // of its 14-day lengths, so it stays current.
  const Case cases[] = {
      {"due soonest from today, and the one before it", {s12, s10, s11}, {}, false, s11.name, s10.name},
      {"no sprint before the current one", {s11, s12}, {}, false, s11.name, nullptr},
      {"the sprint before belongs to the same project", {s11, {9, "Sprint 03.03.2025 - 16.03.2025", "2025-03-16", 4}},
       {}, false, s11.name, nullptr},
      {"all past: the last one due", {s10, {13, "Sprint 17.02.2025 - 02.03.2025", "2025-03-02"}}, {}, false, s10.name,
       "Sprint 17.02.2025 - 02.03.2025"},
      {"the length from the series", {{20, "Sprint 10", "2025-03-16"}, {21, "Sprint 11", "2025-03-30"}}, {}, false,
       "Sprint 11", "Sprint 10"},
      // A week-long sprint ended 17 days ago, more than two of its lengths.
      {"stale", {{14, "Sprint 03.03.2025 - 09.03.2025", "2025-03-09"}}, {}, false, nullptr, nullptr},
      {"no length", {{15, "Sprint 11", "2025-03-30"}}, {}, false, nullptr, nullptr},
      {"a due date that does not read", {{16, "Sprint 17.03.2025 - 30.03.2025", "30.03.2025"}}, {}, false, nullptr,
       nullptr},
      {"not a team project", {{17, "Sprint 17.03.2025 - 30.03.2025", "2025-03-30", 8}}, {}, false, nullptr, nullptr},
      {"sprints turned off", {s10, s11}, {}, true, nullptr, nullptr},
      {"the filter leaves its project out", {s10, s11}, {4}, false, nullptr, nullptr},
      {"the filter holds its project", {s10, s11}, {3}, false, s11.name, s10.name},
  };
  for (const Case& c : cases) {
    // Each case starts from no tickets and resets the team settings, so no sprint carries over
    // from the case before.
    loaded_.issues.clear();
    team_.projects = {3, 4};
    team_.noSprints = c.no_sprints;
    // Ticket ids restart at 501 for each case.
    std::uint64_t id = 500;
    for (const Sprint& s : c.sprints) add(Ticket(++id).project(s.project).status(kOpen).sprint(s.id, s.name, s.due));
    const auto result = build(c.filter);
    auto name = [](const std::optional<sprint_report::SprintReport>& r) { return r ? r->name : std::string("none"); };
    EXPECT_EQ(name(result.sprint), c.current ? c.current : "none") << c.what;
    EXPECT_EQ(name(result.previousSprint), c.previous ? c.previous : "none") << c.what;
    // A chosen sprint must come from project 3 and end on its own due date, found again by name
    // among the case's sprints.
    if (result.sprint) {
      EXPECT_EQ(result.sprint->projectId, 3u) << c.what;
      const auto current = std::ranges::find_if(c.sprints, [&](const Sprint& s) { return s.name == result.sprint->name; });
      ASSERT_NE(current, c.sprints.end());
      EXPECT_EQ(calendar::format_ymd(result.sprint->to), current->due) << c.what;
    }
  }
}

// Wednesday 2025-03-26 in the team's project 3: tickets that move, one of
// each reason, a standing one and two that do not belong.
class IdleTest : public TeamHistoryTest {
 protected:
  calendar::ScopedCalendar calendar_{calendar::Calendar{std::nullopt, calendar::NoHolidays{}}};

  void SetUp() override {
    TeamHistoryTest::SetUp();
    loaded_.openStatusIds = {kOpen, 2, 3};
    loaded_.lookups.resolved_status_id = 3;
    // Jan (8) is away on 2025-03-24 and 2025-03-25, which removes those two days from his tickets'
    // counts.
    marks_.absences[8] = {ymd(2025, 3, 24), ymd(2025, 3, 25)};
    // 901 and 903 are entered as closed blockers, so only 902 is left to name as what blocks 605.
    loaded_.blockers[901] = {"Closed", false};
    loaded_.blockers[903] = {"Closed", false};
    team_.projects = {3};
    team_.people = {{7, "Ola", "ola", {}}, {8, "Jan", "jan", {}}};
    auto open = [](std::uint64_t id, const char* created) {
      return Ticket(id).project(3).status(kOpen).created(created);
    };
    add(open(601, "2025-03-25T09:00:00Z").assigned(7));  // one working day: moving
    add(open(602, "2025-03-24T09:00:00Z").assigned(7));
    // Given to Jan on Friday; he is away on Monday and Tuesday: moving.
    add(open(603, "2025-03-21T09:00:00Z").assigned(8));
    add(open(604, "2025-03-01T09:00:00Z").assigned(7));  // standing
    add(open(605, "2025-03-12T09:00:00Z").assigned(7).relation(901, 605, "blocks").relation(605, 902, "blocked"));
    add(open(606, "2025-03-18T09:00:00Z").relation(903, 606, "blocks"));  // its one blocker is closed
    // 607 was created 2025-03-10: 12 working days to 2025-03-26, minus Jan's two days away, gives
    // the 10 expected below.
    add(open(607, "2025-03-10T09:00:00Z").assigned(8)
            .journal(Journal(6071).by(50).at("2025-03-13T10:00:00Z").notes("<p>@ola can you check?</p>")));
    add(open(608, "2025-03-12T09:00:00Z").assigned(7).status(3, "Resolved"));
    add(open(609, "2025-03-01T09:00:00Z").project(4).assigned(7));  // not the team's project
    add(Ticket(610).project(3).status(kDone).assigned(7).created("2025-03-01T09:00:00Z"));
    add(open(611, "2025-03-24T09:00:00Z").assigned(7));
  }
};

TEST_F(IdleTest, ReasonsInOrder) {
  using team_history::IdleItem;
  using team_history::ReasonGroup;
  using team_history::ReasonKind;
  // The groups are ordered by total days: 10, 10, 10, 6, then 2 + 2 = 4. Of the nine open tickets
  // in project 3, standing 604 is left out. That leaves 8, the six idle items plus the two moving
  // tickets 601 and 603.
  const team_history::IdleSummary expected{
      {
          // Three groups of ten days: in the order of their kinds.
          ReasonGroup{{IdleItem{"Ticket 605", screen::BlockedBy{902}, 605, 3, 10}}, 10, ReasonKind::Blocked},
          ReasonGroup{{IdleItem{"Ticket 607", screen::Asked{ymd(2025, 3, 13)}, 607, 3, 10}}, 10, ReasonKind::Answer},
          ReasonGroup{{IdleItem{"Ticket 608", screen::LastChange{ymd(2025, 3, 12)}, 608, 3, 10}}, 10,
                      ReasonKind::Acceptance},
          ReasonGroup{{IdleItem{"Ticket 606", screen::LastChange{ymd(2025, 3, 18)}, 606, 3, 6}}, 6, ReasonKind::Unowned},
          ReasonGroup{{IdleItem{"Ticket 602", screen::LastChange{ymd(2025, 3, 24)}, 602, 3, 2},
                       IdleItem{"Ticket 611", screen::LastChange{ymd(2025, 3, 24)}, 611, 3, 2}},
                      4,
                      ReasonKind::Quiet},
      },
      8,
      2,
  };
  // 604 is passed in the standing argument and shows up in no group.
  const auto idle = team_history::idle_summary(loaded_, marks_.absences, {}, team_, {{604, false}}, kNow);
  ASSERT_TRUE(idle.has_value());
  ASSERT_EQ(idle->reasons.size(), expected.reasons.size());
  // Comparing group by group, tagged with the index, shows which group differs before the whole
  // comparison runs.
  for (std::size_t i = 0; i < expected.reasons.size(); ++i) {
    EXPECT_EQ(idle->reasons[i].kind, expected.reasons[i].kind) << i;
    EXPECT_EQ(idle->reasons[i].tickets, expected.reasons[i].tickets) << i;
  }
  EXPECT_EQ(idle, expected);

  // The History screen finds the standing ticket itself, from the user's mark.
  marks_.standing_overrides[604] = true;
  EXPECT_EQ(build().idle, expected);
}

TEST_F(IdleTest, NothingQualifiesOrEverythingMoves) {
  // With no team projects nothing qualifies, and the summary is empty rather than zero.
  team_.projects.clear();
  EXPECT_EQ(team_history::idle_summary(loaded_, marks_.absences, {}, team_, {}, kNow), std::nullopt);

  team_.projects = {3};
  const std::uint64_t only_four[] = {4};
  // The filter holds only project 4, which is not among the team's projects.
  EXPECT_EQ(team_history::idle_summary(loaded_, marks_.absences, only_four, team_, {}, kNow), std::nullopt);

  // issues is ordered by id, so these two erasures keep only 603.
  loaded_.issues.erase(loaded_.issues.begin(), loaded_.issues.find(603));
  loaded_.issues.erase(loaded_.issues.upper_bound(603), loaded_.issues.end());
  // Only 603 is left, and it is moving because Jan was away, so the summary counts one ticket, one
  // moving, and no groups.
  EXPECT_EQ(team_history::idle_summary(loaded_, marks_.absences, {}, team_, {}, kNow), (team_history::IdleSummary{{}, 1, 1}));
}

}  // namespace
