// History rows brought up to date by the cache, the project flow and the
// loads rebuilt for people with few recorded days, in Warsaw time on a
// calendar without holidays.
#include "analytics/history_rows.h"

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/data_files.h"

namespace files {
void PrintTo(const Closed& c, std::ostream* os) {
  *os << "{#" << c.id << " by " << c.assignee << " in " << c.project << ", " << calendar::format_ymd(c.created)
      << " to " << calendar::format_ymd(c.closed) << "}";
}
}  // namespace files

namespace team_history {
void PrintTo(const ProjectCloseTimes& t, std::ostream* os) {
  auto opt = [](std::optional<std::uint32_t> v) { return v ? std::to_string(*v) : std::string("-"); };
  *os << "{median " << opt(t.medianDays) << ", p80 " << opt(t.p80Days) << ", older " << opt(t.olderThanUsual)
      << ", this week " << t.closedThisWeek << "}";
}
}  // namespace team_history

namespace {

using files::Closed;
using testing_support::Journal;
using testing_support::Ticket;
using testing_support::ymd;

constexpr std::uint64_t kOpen = 1;

// One line per date, for readable failures.
std::string text(const files::CountsByDay& table) {
  std::string out;
  for (const auto& [date, counts] : table) {
    out += calendar::format_ymd(date);
    for (const auto& [person, count] : counts) out += " " + std::to_string(person) + ":" + std::to_string(count);
    out += "\n";
  }
  return out;
}
constexpr std::uint64_t kDone = 5;

class HistoryRowsTest : public ::testing::Test {
 protected:
  platform::ScopedZone zone_{"Europe/Warsaw"};
  calendar::ScopedCalendar calendar_{calendar::Calendar{std::nullopt, calendar::NoHolidays{}}};
  cache::LoadedData loaded_;

  void SetUp() override { loaded_.openStatusIds = {kOpen}; }
  void add(const cache::Issue& ticket) { loaded_.issues.insert_or_assign(ticket.id, ticket); }
};

Closed row(std::uint64_t id, std::uint64_t assignee, std::uint64_t project, calendar::Date created,
           calendar::Date closed) {
  return Closed{id, assignee, project, created, closed, std::nullopt, std::nullopt};
}

TEST_F(HistoryRowsTest, CacheBringsTheHistoryUpToDate) {
  files::HistoryFile history;
  history.people = {7, 8};
  history.closed = {
      row(1, 7, 3, ymd(2025, 1, 20), ymd(2025, 2, 3)),   // 56 days before: stays
      row(2, 7, 3, ymd(2025, 1, 20), ymd(2025, 2, 2)),   // 57 days before: out
      row(3, 7, 3, ymd(2025, 3, 30), ymd(2025, 4, 2)),   // after the as-of date: stays
      row(4, 7, 3, ymd(2025, 3, 1), ymd(2025, 3, 10)),   // reopened since
      row(5, 7, 3, ymd(2025, 3, 1), ymd(2025, 3, 10)),   // the cache knows better
      row(6, 7, 3, ymd(2025, 3, 1), ymd(2025, 3, 11)),   // closed in the cache by an outsider
      row(9, 8, 3, ymd(2025, 3, 1), ymd(2025, 3, 12)),   // the cache has no closing time
      row(10, 7, 3, ymd(2025, 3, 1), ymd(2025, 3, 5)),
      row(10, 8, 4, ymd(2025, 3, 2), ymd(2025, 3, 6)),   // the later record of an id wins
  };
  add(Ticket(4).status(kOpen).assigned(7));
  // Created and closed late in the UTC evening: the next day in Warsaw.
  add(Ticket(5).status(kDone).project(6).assigned(8).created("2025-03-02T23:30:00Z").closed_on("2025-03-19T23:30:00Z")
          .estimate(4.5).points(3));
  add(Ticket(6).status(kDone).assigned(99).created("2025-03-01T09:00:00Z").closed_on("2025-03-20T09:00:00Z"));
  add(Ticket(9).status(kDone).assigned(8));
  add(Ticket(11).status(kDone).project(6).assigned(7).created("2025-03-03T09:00:00Z").closed_on("2025-03-04T09:00:00Z"));
  add(Ticket(12).status(kDone).assigned(99).created("2025-03-03T09:00:00Z").closed_on("2025-03-04T09:00:00Z"));
  add(Ticket(13).status(kDone).created("2025-03-03T09:00:00Z").closed_on("2025-03-04T09:00:00Z"));  // nobody's
  add(Ticket(14).status(kDone).assigned(7).created("2025-03-03").closed_on("2025-03-04T09:00:00Z"));  // no time

  const std::vector<Closed> expected = {
      row(1, 7, 3, ymd(2025, 1, 20), ymd(2025, 2, 3)),
      row(3, 7, 3, ymd(2025, 3, 30), ymd(2025, 4, 2)),
      Closed{5, 8, 6, ymd(2025, 3, 3), ymd(2025, 3, 20), 4.5, 3.0},
      row(6, 7, 3, ymd(2025, 3, 1), ymd(2025, 3, 11)),
      row(9, 8, 3, ymd(2025, 3, 1), ymd(2025, 3, 12)),
      row(10, 8, 4, ymd(2025, 3, 2), ymd(2025, 3, 6)),
      row(11, 7, 6, ymd(2025, 3, 3), ymd(2025, 3, 4)),
  };
  EXPECT_EQ(team_history::history_rows(history, loaded_, ymd(2025, 3, 31)), expected);
}

TEST_F(HistoryRowsTest, NoOpenStatusesMeansNothingWasReopened) {
  loaded_.openStatusIds.clear();
  files::HistoryFile history;
  history.people = {7};
  history.closed = {row(4, 7, 3, ymd(2025, 3, 1), ymd(2025, 3, 10))};
  add(Ticket(4).status(kOpen).assigned(7));
  EXPECT_EQ(team_history::history_rows(history, loaded_, ymd(2025, 3, 31)), history.closed);
}

TEST_F(HistoryRowsTest, ProjectFlow) {
  // As of Wednesday 2025-03-26; this week's Monday is 2025-03-24.
  const calendar::Date as_of = ymd(2025, 3, 26);
  std::vector<Closed> rows = {
      // Project 1: seven rows, so only the closes of this week.
      row(1, 7, 1, ymd(2025, 3, 3), ymd(2025, 3, 24)),  // this Monday
      row(2, 7, 1, ymd(2025, 3, 3), ymd(2025, 3, 23)),  // the Sunday before
      row(3, 7, 1, ymd(2025, 3, 3), ymd(2025, 3, 26)),  // the as-of date
      row(4, 7, 1, ymd(2025, 3, 3), ymd(2025, 3, 27)),  // after it
      row(5, 7, 1, ymd(2025, 3, 3), ymd(2025, 3, 4)),
      row(6, 7, 1, ymd(2025, 3, 3), ymd(2025, 3, 5)),
      row(7, 7, 1, ymd(2025, 3, 3), ymd(2025, 3, 6)),
      // Project 2: eight rows of 1, 0, 1, 2, 3, 5, 8 and 10 working days.
      row(20, 7, 2, ymd(2025, 3, 7), ymd(2025, 3, 10)),  // Friday to Monday
      row(21, 7, 2, ymd(2025, 3, 10), ymd(2025, 3, 10)),
      row(22, 7, 2, ymd(2025, 3, 10), ymd(2025, 3, 11)),
      row(23, 7, 2, ymd(2025, 3, 10), ymd(2025, 3, 12)),
      row(24, 7, 2, ymd(2025, 3, 10), ymd(2025, 3, 13)),
      row(25, 7, 2, ymd(2025, 3, 10), ymd(2025, 3, 17)),
      row(26, 7, 2, ymd(2025, 3, 10), ymd(2025, 3, 20)),
      row(27, 7, 2, ymd(2025, 3, 10), ymd(2025, 3, 24)),
  };
  // Open tickets of project 2, aged 8 (equal to p80), 9 and 12 working days.
  add(Ticket(40).project(2).status(kOpen).created("2025-03-14T10:00:00Z"));
  add(Ticket(41).project(2).status(kOpen).created("2025-03-13T10:00:00Z"));
  add(Ticket(42).project(2).status(kOpen).created("2025-03-10T10:00:00Z"));
  add(Ticket(43).project(2).status(kOpen).created("yesterday"));
  add(Ticket(44).project(2).status(kDone).created("2025-01-02T10:00:00Z"));
  add(Ticket(45).project(1).status(kOpen).created("2025-01-02T10:00:00Z"));

  const std::map<std::uint64_t, team_history::ProjectCloseTimes> expected = {
      {1, {std::nullopt, std::nullopt, std::nullopt, 2}},
      // Sorted 0, 1, 1, 2, 3, 5, 8, 10: the 4th is the median, the 7th the 80th percentile.
      {2, {2, 8, 2, 1}},
  };
  EXPECT_EQ(team_history::history_by_date(rows, loaded_, as_of), expected);

  rows.pop_back();  // seven rows left in project 2
  EXPECT_EQ(team_history::history_by_date(rows, loaded_, as_of).at(2),
            (team_history::ProjectCloseTimes{std::nullopt, std::nullopt, std::nullopt, 0}));
}

TEST_F(HistoryRowsTest, LoadsRebuiltForPeopleWithFewRecordedDays) {
  // As of Monday 2025-03-31: the twenty working days are March 3 to 28.
  const calendar::Date as_of = ymd(2025, 3, 31);
  files::HistoryFile history;
  history.people = {7, 8, 9};
  history.closed = {row(50, 7, 1, ymd(2025, 3, 5), ymd(2025, 3, 19))};  // held March 5 to 18

  files::LoadFile loads;
  for (unsigned day : {3u, 4u, 5u, 6u}) loads.days[ymd(2025, 3, day)][8] = 6;          // four recorded days
  for (unsigned day : {3u, 4u, 5u, 6u, 7u}) loads.days[ymd(2025, 3, day)][9] = 4;      // five: no estimate
  loads.active[ymd(2025, 3, 3)][7] = 1;

  // 7 held it until the hand-over to 8 on March 12 (late on the 11th in UTC).
  add(Ticket(60).status(kOpen).assigned(8).created("2025-03-03T09:00:00Z")
          .journal(Journal(600).at("2025-03-11T23:30:00Z").assign(7, 8)));
  add(Ticket(61).status(kOpen).assigned(7).created("2025-03-20T09:00:00Z"));
  add(Ticket(62).status(kOpen).assigned(7).created("2025-03-25T09:00:00Z"));
  // Given up by 7 on March 17; nobody holds it after.
  add(Ticket(63).status(kOpen).created("2025-03-10T09:00:00Z").journal(Journal(630).at("2025-03-17T09:00:00Z").assign(7, std::nullopt)));
  add(Ticket(64).status(kDone).assigned(7).created("2025-03-03T09:00:00Z"));  // not open, not in history

  files::LoadFile expected = loads;
  const std::pair<unsigned, std::uint32_t> seven[] = {
      {3, 1},  {4, 1},  {5, 2},  {6, 2},  {7, 2},  {10, 3}, {11, 3}, {12, 2}, {13, 2}, {14, 2},
      {17, 1}, {18, 1}, {19, 0}, {20, 1}, {21, 1}, {24, 1}, {25, 2}, {26, 2}, {27, 2}, {28, 2},
  };
  for (const auto& [day, count] : seven) expected.estimated[ymd(2025, 3, day)][7] = count;
  for (unsigned day : {7u, 10u, 11u}) expected.estimated[ymd(2025, 3, day)][8] = 0;
  for (unsigned day : {12u, 13u, 14u, 17u, 18u, 19u, 20u, 21u, 24u, 25u, 26u, 27u, 28u})
    expected.estimated[ymd(2025, 3, day)][8] = 1;

  team_history::history_with_loads(loads, history, loaded_, as_of);
  EXPECT_EQ(text(loads.estimated), text(expected.estimated));
  EXPECT_EQ(loads, expected);
}

}  // namespace
