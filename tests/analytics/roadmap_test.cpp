// The dated roadmap plan: column days from the anchor and the sprint, each
// row's span, work and state, the team groups and the totals. Expected days
// are worked out by hand from the calendar of 2025.
#include "analytics/roadmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "support/cache_builder.h"
#include "support/data_files.h"

namespace {

using calendar::Date;
using roadmap::Column;
using roadmap::Done;
using roadmap::OnTrack;
using roadmap::Over;
using roadmap::Planned;
using roadmap::RoadmapFile;
using roadmap::Row;
using roadmap::RowState;
using roadmap::Unlinked;
using testing_support::Ticket;
using testing_support::ymd;

// Status ids for the test tickets; the fixture lists only kClosedStatus among the closed ones.
constexpr std::uint64_t kOpenStatus = 1, kClosedStatus = 5;

// A sprint of n weeks. The cases show the column step is 7 days times n, with 0 taken as 1.
files::Sprint weeks(std::uint32_t n) { return files::Sprint{ymd(2025, 1, 6), n}; }

// Columns a, b, c, L (later), e; c is current and starts on Monday 2025-03-03.
RoadmapFile five_columns() {
  RoadmapFile file;
  // The third field marks an undated later column. It keeps its position, so with two-week columns
  // e starts 28 days after c, on 2025-03-31.
  file.columns = {{"a", "Feb", false}, {"b", "Feb 2", false}, {"c", "Mar", false}, {"L", "Later", true},
                  {"e", "Apr", false}};
  file.current = "c";
  // The anchor is the first day of the current column; each other column starts one step per
  // position before or after it.
  file.anchor = ymd(2025, 3, 3);
  return file;
}

// Wraps a ticket's subtask list; an empty list still counts as a subtask record.
cache::Subtasks subtasks(std::vector<cache::Issue> issues) { return cache::Subtasks{.issues = std::move(issues)}; }

class Roadmap : public testing::Test {
 protected:
  Roadmap() { loaded_.lookups.closed_status_ids = std::set<std::uint64_t>{kClosedStatus}; }

  void cached(cache::Issue ticket) { loaded_.issues.emplace(ticket.id, std::move(ticket)); }
  // Tickets fetched on demand are kept apart from the cached issues; row_plan reads them too, as
  // ticket 13 below shows.
  void fetched(cache::Issue ticket) { loaded_.onDemand.emplace(ticket.id, cache::OnDemand{.issue = std::move(ticket)}); }

  // No holidays: only weekends are days off.
  calendar::ScopedCalendar calendar_{calendar::Calendar{.hours_per_day = std::nullopt, .holidays = calendar::NoHolidays{}}};
  cache::LoadedData loaded_;
};

TEST_F(Roadmap, ColumnsStartFromTheAnchorOneSprintApart) {
  using Starts = std::vector<std::optional<Date>>;
  const std::nullopt_t none = std::nullopt;
  RoadmapFile no_current = five_columns();
  // Without a current key, an anchor or a sprint, no column gets a day, though the step is still
  // reported.
  no_current.current.reset();
  RoadmapFile no_anchor = five_columns();
  no_anchor.anchor.reset();
  RoadmapFile later_current = five_columns();
  // Naming a later column as current leaves every column undated.
  later_current.current = "L";
  RoadmapFile calendar_end = five_columns();
  calendar_end.anchor = ymd(9999, 12, 20);
  RoadmapFile calendar_start = five_columns();
  calendar_start.anchor = ymd(1, 1, 15);
  RoadmapFile year_zero = five_columns();
  year_zero.current = "a";
  year_zero.anchor = ymd(0, 12, 31);
  // The first dated column of the current key counts, not the later one before it.
  RoadmapFile shared_key;
  shared_key.columns = {{"k", "Later", true}, {"k", "Now", false}, {"n", "Next", false}};
  shared_key.current = "k";
  shared_key.anchor = ymd(2025, 3, 3);

  struct Case {
    std::string name;
    RoadmapFile file;
    std::optional<files::Sprint> sprint;
    // Days between the starts of neighbouring columns.
    std::uint64_t step;
    Starts starts;
  };
  // With zero weeks the step is 7, so a starts 14 days before the anchor, on 2025-02-17, and e 14
  // days after it, on 2025-03-17. In year_zero the current column a starts on the anchor
  // 0000-12-31 and gets no day, while b onward, in year 1, do. For billions of weeks, 4294967295
  // times 7 is 30064771065, which fits the 64-bit step, but even the current column then ends past
  // the calendar.
  const Case cases[] = {
      {"two weeks", five_columns(), weeks(2), 14,
       {ymd(2025, 2, 3), ymd(2025, 2, 17), ymd(2025, 3, 3), none, ymd(2025, 3, 31)}},
      {"zero weeks count as one", five_columns(), weeks(0), 7,
       {ymd(2025, 2, 17), ymd(2025, 2, 24), ymd(2025, 3, 3), none, ymd(2025, 3, 17)}},
      {"no sprint", five_columns(), std::nullopt, 7, {none, none, none, none, none}},
      {"no current", no_current, weeks(2), 14, {none, none, none, none, none}},
      {"no anchor", no_anchor, weeks(2), 14, {none, none, none, none, none}},
      {"current names a later column", later_current, weeks(2), 14, {none, none, none, none, none}},
      {"shared key", shared_key, weeks(1), 7, {none, ymd(2025, 3, 3), ymd(2025, 3, 10)}},
      // The column from 9999-12-27 would end in the year 10000.
      {"end of the calendar", calendar_end, weeks(1), 7,
       {ymd(9999, 12, 6), ymd(9999, 12, 13), ymd(9999, 12, 20), none, none}},
      {"start of the calendar", calendar_start, weeks(1), 7,
       {ymd(1, 1, 1), ymd(1, 1, 8), ymd(1, 1, 15), none, ymd(1, 1, 29)}},
      {"year zero", year_zero, weeks(1), 7, {none, ymd(1, 1, 7), ymd(1, 1, 14), none, ymd(1, 1, 28)}},
      {"billions of weeks", calendar_end, weeks(4294967295u), 30064771065u, {none, none, none, none, none}},
  };
  for (const Case& c : cases) {
    // column_dates returns the step and one optional start per file column, in the same order.
    const auto dates = roadmap::column_dates(c.file, c.sprint);
    EXPECT_EQ(dates.step, c.step) << c.name;
    EXPECT_EQ(dates.starts, c.starts) << c.name;
  }
}

TEST_F(Roadmap, PlanColumnsRunFromTheirStartToTheirLastDay) {
  // roadmap_rows takes today's date last; with no rows the plan has columns but no groups.
  const auto plan = roadmap::roadmap_rows(five_columns(), loaded_, weeks(2), ymd(2025, 3, 5));
  // Each plan column runs from its start to its start plus the step minus one, so a covers
  // 2025-02-03 to 2025-02-16. Only the current column is flagged.
  const std::vector<roadmap::PlanColumn> expected = {
      {"a", "Feb", ymd(2025, 2, 3), ymd(2025, 2, 16), false},
      {"b", "Feb 2", ymd(2025, 2, 17), ymd(2025, 3, 2), false},
      {"c", "Mar", ymd(2025, 3, 3), ymd(2025, 3, 16), true},
      {"L", "Later", std::nullopt, std::nullopt, false},
      {"e", "Apr", ymd(2025, 3, 31), ymd(2025, 4, 13), false},
  };
  EXPECT_EQ(plan.columns, expected);
  EXPECT_EQ(plan.current, "c");
  // The current column ends on Sunday 2025-03-16: its last working day is the Friday.
  EXPECT_EQ(plan.currentEnd, ymd(2025, 3, 14));
  EXPECT_TRUE(plan.groups.empty());
  EXPECT_EQ(plan.rows, 0u);

  RoadmapFile later = five_columns();
  later.current = "L";
  const auto later_plan = roadmap::roadmap_rows(later, loaded_, weeks(2), ymd(2025, 3, 5));
  // The later column named current is flagged, yet no column is dated and there is no current end.
  EXPECT_TRUE(later_plan.columns[3].current);
  EXPECT_FALSE(later_plan.columns[2].current);
  EXPECT_FALSE(later_plan.columns[2].from);
  EXPECT_FALSE(later_plan.currentEnd);

  // Without a sprint there are no column days, and so no current end.
  EXPECT_FALSE(roadmap::roadmap_rows(five_columns(), loaded_, std::nullopt, ymd(2025, 3, 5)).currentEnd);
}

TEST_F(Roadmap, TheLastWorkingDayStepsBackOverWeekendsAndHolidays) {
  const auto dates = roadmap::column_dates(five_columns(), weeks(2));
  // column_end is the start plus the step minus one. The undated later column at index 3, and
  // index 5 past the five columns, give nothing.
  EXPECT_EQ(roadmap::column_end(dates, 2), ymd(2025, 3, 16));
  EXPECT_EQ(roadmap::column_last_working_day(dates, 2), ymd(2025, 3, 14));
  EXPECT_FALSE(roadmap::column_end(dates, 3));
  EXPECT_FALSE(roadmap::column_last_working_day(dates, 3));
  EXPECT_FALSE(roadmap::column_end(dates, 5));

  // Friday 2025-03-14 off as well: Thursday.
  const calendar::ScopedCalendar holiday(
      calendar::Calendar{.hours_per_day = std::nullopt, .holidays = calendar::Dates{{ymd(2025, 3, 14)}}});
  // The calendar is read when the working day is asked for, not when the dates were computed, so
  // the earlier dates pick up the holiday.
  EXPECT_EQ(roadmap::column_last_working_day(dates, 2), ymd(2025, 3, 13));
  EXPECT_EQ(roadmap::roadmap_rows(five_columns(), loaded_, weeks(2), ymd(2025, 3, 5)).currentEnd, ymd(2025, 3, 13));
}

// A row's plan ends with the last column of its span: on that day the open
// work is on track, the day after it is over.
TEST_F(Roadmap, TheSpanRunsBetweenTheColumnsTheRowNames) {
  cached(Ticket(1).status(kOpenStatus, "New"));
  // An empty subtask record makes ticket 1 its own single open work item, so the state depends
  // only on the end of the span.
  loaded_.subtasks.emplace(1, subtasks({}));
  const RoadmapFile file = five_columns();
  const auto dates = roadmap::column_dates(file, weeks(2));

  struct Case {
    std::optional<std::string> from, to;
    // The end is the last day of the later of the two named columns, and a key not in the file is
    // ignored. A span with no known key, or one touching an undated column, has no end.
    std::optional<Date> end;
  };
  // Here "c".."a" ends with c, the later column, though it is named last.
  const Case cases[] = {
      {"a", std::nullopt, ymd(2025, 2, 16)},
      {std::nullopt, "b", ymd(2025, 3, 2)},
      {"a", "c", ymd(2025, 3, 16)},
      {"c", "a", ymd(2025, 3, 16)},
      {"zz", "b", ymd(2025, 3, 2)},
      {"a", "zz", ymd(2025, 2, 16)},
      {"a", "e", ymd(2025, 4, 13)},
      {std::nullopt, std::nullopt, std::nullopt},
      {"zz", "yy", std::nullopt},
      {"L", std::nullopt, std::nullopt},
      {"a", "L", std::nullopt},
  };
  for (const Case& c : cases) {
    const Row row{.id = "r", .from = c.from, .to = c.to, .issueId = 1};
    const std::string name = c.from.value_or("-") + ".." + c.to.value_or("-");
    if (!c.end) {
      // A row with no end is on track on any day, here 2030-01-01.
      EXPECT_EQ(roadmap::row_plan(row, file.columns, dates, loaded_, ymd(2030, 1, 1)).state, RowState(OnTrack{}))
          << name;
      continue;
    }
    // The day after the end; Over{1} there means the first step-length past the end has begun.
    const Date after{std::chrono::sys_days{*c.end} + std::chrono::days{1}};
    EXPECT_EQ(roadmap::row_plan(row, file.columns, dates, loaded_, *c.end).state, RowState(OnTrack{})) << name;
    EXPECT_EQ(roadmap::row_plan(row, file.columns, dates, loaded_, after).state, RowState(Over{1})) << name;
  }
  // With no columns passed, the key "a" finds nothing and the row has no end.
  EXPECT_EQ(roadmap::row_plan(Row{.from = "a", .issueId = 1}, {}, dates, loaded_, ymd(2030, 1, 1)).state,
            RowState(OnTrack{}));
}

TEST_F(Roadmap, TheStateFollowsTheLinkedTicketsWork) {
  // Every row is planned for column c, which ends on 2025-03-16 (14-day columns).
  cached(Ticket(10).status(kClosedStatus, "Closed").closed_on("2025-03-01T10:00:00Z"));  // no subtask record
  cached(Ticket(11).status(kClosedStatus, "Closed").closed_on("2025-03-11T10:00:00Z"));
  loaded_.subtasks.emplace(11, subtasks({}));
  loaded_.subtasks.emplace(12, subtasks({}));  // the ticket itself is not known
  fetched(Ticket(13).status(kOpenStatus, "New"));
  loaded_.subtasks.emplace(13, subtasks({}));
  // Ticket 140 closed on 2025-03-10, while 141's closing text does not read, so its update day
  // 2025-03-12 is used. The row's finished day is the later of the two, 2025-03-12.
  loaded_.subtasks.emplace(14, subtasks({Ticket(140).status(kClosedStatus).closed_on("2025-03-10T08:00:00Z"),
                                         Ticket(141).status(kClosedStatus).closed_on("soon").updated("2025-03-12T08:00:00Z")}));
  // Closed on 2025-03-16, the column's last day; the cases show this gives Done{false}, while
  // earlier days give Done{true}.
  loaded_.subtasks.emplace(15, subtasks({Ticket(150).status(kClosedStatus).closed_on("2025-03-16T23:00:00Z")}));
  loaded_.subtasks.emplace(16, subtasks({Ticket(160).status(kClosedStatus).updated("later")}));
  // One open and one closed subtask give 2 items with 1 done, and they are also the children
  // listed at the end.
  loaded_.subtasks.emplace(17, subtasks({Ticket(170).status(kOpenStatus, "New").subject("API").assigned(7, "Ann"),
                                         Ticket(171).status(kClosedStatus, "Closed").subject("UI")}));
  const RoadmapFile file = five_columns();
  const auto dates = roadmap::column_dates(file, weeks(2));

  struct Case {
    std::string name;
    std::optional<std::uint64_t> ticket;
    Date today;
    RowState state;
    std::uint32_t total, done;
    std::optional<Date> finished;
  };
  // Over counts the step-lengths begun past the end. Anything from 1 to 14 days after 2025-03-16
  // gives Over{1}, and 15 days, on 2025-03-31, gives Over{2}.
  const Case cases[] = {
      {"unlinked", std::nullopt, ymd(2025, 4, 1), Unlinked{}, 0, 0, std::nullopt},
      {"no subtask record, whatever the status", 10, ymd(2025, 4, 1), Planned{}, 0, 0, std::nullopt},
      {"no subtasks: the cached ticket", 11, ymd(2025, 4, 1), Done{true}, 1, 1, ymd(2025, 3, 11)},
      {"no subtasks, ticket unknown", 12, ymd(2025, 4, 1), Planned{}, 0, 0, std::nullopt},
      {"no subtasks: the fetched ticket", 13, ymd(2025, 3, 16), OnTrack{}, 1, 0, std::nullopt},
      {"finished early, a closing day that does not read", 14, ymd(2025, 4, 1), Done{true}, 2, 2, ymd(2025, 3, 12)},
      {"finished on the last day", 15, ymd(2025, 4, 1), Done{false}, 1, 1, ymd(2025, 3, 16)},
      {"no day reads", 16, ymd(2025, 4, 1), Done{false}, 1, 1, std::nullopt},
      {"open on the last day", 17, ymd(2025, 3, 16), OnTrack{}, 2, 1, std::nullopt},
      {"open 1 day after", 17, ymd(2025, 3, 17), Over{1}, 2, 1, std::nullopt},
      {"open 14 days after", 17, ymd(2025, 3, 30), Over{1}, 2, 1, std::nullopt},
      {"open 15 days after", 17, ymd(2025, 3, 31), Over{2}, 2, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    const Row row{.id = "r", .from = "c", .issueId = c.ticket};
    const auto plan = roadmap::row_plan(row, file.columns, dates, loaded_, c.today);
    // The plan keeps a copy of the row it was made from.
    EXPECT_EQ(plan.row, row) << c.name;
    EXPECT_EQ(plan.state, c.state) << c.name;
    EXPECT_EQ(plan.total, c.total) << c.name;
    EXPECT_EQ(plan.done, c.done) << c.name;
    EXPECT_EQ(plan.finished, c.finished) << c.name;
  }

  const auto with_children = roadmap::row_plan(Row{.issueId = 17}, file.columns, dates, loaded_, ymd(2025, 3, 5));
  // Each child carries its subject, status name, assignee name if any, id, and whether its status
  // is closed.
  const std::vector<roadmap::PlanChild> children = {
      {.subject = "API", .status = "New", .assignee = "Ann", .id = 170, .done = false},
      {.subject = "UI", .status = "Closed", .assignee = std::nullopt, .id = 171, .done = true},
  };
  EXPECT_EQ(with_children.children, children);
  // Ticket 11 counts as one work item but has no children, since its subtask list is empty.
  EXPECT_TRUE(roadmap::row_plan(Row{.issueId = 11}, file.columns, dates, loaded_, ymd(2025, 3, 5)).children.empty());
}

TEST_F(Roadmap, RowsGroupByTeamAndAddUp) {
  // The subtask records of 14 and 17 stand without cached parent tickets.
  loaded_.subtasks.emplace(14, subtasks({Ticket(140).status(kClosedStatus), Ticket(141).status(kClosedStatus)}));
  loaded_.subtasks.emplace(17, subtasks({Ticket(170).status(kOpenStatus), Ticket(171).status(kClosedStatus)}));
  cached(Ticket(10).status(kOpenStatus));
  RoadmapFile file = five_columns();
  // A team listed twice, or one with no rows, still gets a group of its own.
  file.teams = {"Core", "Web", "Core", "Empty"};
  file.rows = {
      Row{.id = "r1", .team = "Core", .from = "a", .issueId = 17},  // over: 2 items, 1 done
      Row{.id = "r2", .team = "Ops"},                               // unlinked
      Row{.id = "r3", .team = "Web"},                               // unlinked
      Row{.id = "r4", .team = "", .issueId = 10},                   // planned: no subtask record
      Row{.id = "r5", .team = "Core", .issueId = 14},               // done: 2 items
  };
  const auto plan = roadmap::roadmap_rows(file, loaded_, weeks(2), ymd(2025, 3, 5));

  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (const auto& group : plan.groups) {
    std::vector<std::string> ids;
    for (const auto& row : group.rows) ids.push_back(row.row.id);
    groups.emplace_back(group.name, ids);
  }
  // Groups follow file.teams in order, and a repeated name gets the same rows again. Teams used
  // only by rows come after, in row order: "Ops", then the empty team.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"Core", {"r1", "r5"}}, {"Web", {"r3"}}, {"Core", {"r1", "r5"}}, {"Empty", {}}, {"Ops", {"r2"}}, {"", {"r4"}},
  };
  EXPECT_EQ(groups, expected);
  EXPECT_EQ(plan.groups[0], plan.groups[2]);
  EXPECT_EQ(plan.groups[0].rows[0].state, RowState(Over{2}));  // 17 days after 2025-02-16

  // Totals count each row once, though r1 and r5 show up in two groups. Done 3 and total 4 are the
  // work items of r1 (1 of 2) and r5 (2 of 2); r4 adds none.
  EXPECT_EQ(plan.rows, 5u);
  EXPECT_EQ(plan.over, 1u);
  EXPECT_EQ(plan.unlinked, 2u);
  EXPECT_EQ(plan.done, 3u);
  EXPECT_EQ(plan.total, 4u);
}

// Days out of the calendar's reach leave the columns undated; nothing breaks.
TEST_F(Roadmap, AHugeSprintOrAnchorLeavesTheColumnsWithoutDays) {
  cached(Ticket(1).status(kOpenStatus));
  loaded_.subtasks.emplace(1, subtasks({}));
  RoadmapFile file = five_columns();
  file.anchor = ymd(9999, 12, 20);
  file.rows = {Row{.id = "r1", .from = "a", .to = "e", .issueId = 1}};

  // 4294967295 one-week steps from 9999-12-20 run past the calendar, so no column has a from or a
  // to.
  const auto huge = roadmap::roadmap_rows(file, loaded_, weeks(4294967295u), ymd(2025, 3, 5));
  for (const auto& column : huge.columns) {
    EXPECT_FALSE(column.from) << column.key;
    EXPECT_FALSE(column.to) << column.key;
  }
  EXPECT_FALSE(huge.currentEnd);
  // With no dated column the row has no end and stays on track.
  EXPECT_EQ(huge.groups.at(0).rows.at(0).state, RowState(OnTrack{}));

  // One-week columns: c is the last column that ends within 9999; e would not.
  const auto one_week = roadmap::roadmap_rows(file, loaded_, weeks(1), ymd(9999, 12, 31));
  // Column c runs from 9999-12-20 to 9999-12-26; with no holidays its last working day is
  // 9999-12-24.
  EXPECT_EQ(one_week.columns[2].to, ymd(9999, 12, 26));
  EXPECT_EQ(one_week.currentEnd, ymd(9999, 12, 24));
  // Column e would start in the year 10000.
  EXPECT_FALSE(one_week.columns[4].from);
  // The row's span reaches the undated e, so it has no end and is on track even on 9999-12-31.
  EXPECT_EQ(one_week.groups.at(0).rows.at(0).state, RowState(OnTrack{}));

  const roadmap::ColumnDates by_hand{.step = 30064771065u, .starts = {ymd(2025, 3, 3)}};
  // A start built by hand with the huge step still has no end, since start plus step runs past the
  // calendar.
  EXPECT_FALSE(roadmap::column_end(by_hand, 0));
}

}  // namespace
