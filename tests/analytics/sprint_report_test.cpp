#include "analytics/sprint_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache/cache.h"
#include "calendar/calendar.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/dates.h"

namespace {

using sprint_report::Dropped;
using testing_support::Journal;
using testing_support::Ticket;

constexpr std::uint64_t kSprint = 7;
constexpr std::uint64_t kNew = 1, kDoing = 2, kClosed = 5;

calendar::Timestamp instant_at(std::string_view text) { return *calendar::parse_date(text); }
using testing_support::ymd;

Journal sprint_change(std::uint64_t id, std::string when, std::optional<std::string> from,
                     std::optional<std::string> to) {
  return std::move(Journal(id).at(std::move(when)).attr("easy_sprint_id", std::move(from), std::move(to)));
}

// Sprint 7 runs two weeks, Monday 2025-03-03 to Sunday 2025-03-16, in Warsaw
// (start moment 2025-03-03T22:59:59Z, end moment 2025-03-16T22:59:59Z).
class SprintReportTest : public testing::Test {
 protected:
  SprintReportTest() {
    loaded_.openStatusIds = {kNew, kDoing};
    loaded_.lookups.statuses = {{kNew, "New"}, {kDoing, "In progress"}, {kClosed, "Closed"}};
    loaded_.me = cache::Me{};
    loaded_.me->id = 42;
    const std::vector<cache::Issue> tickets = {
        // In from before the sprint, still open.
        Ticket(1).created("2025-02-20T10:00:00Z").sprint(kSprint, "Sprint 7").status(kDoing, "In progress"),
        // Put in during the first day, closed during the sprint.
        Ticket(2).created("2025-02-25T10:00:00Z").sprint(kSprint, "Sprint 7").status(kClosed, "Closed")
            .journal(sprint_change(20, "2025-03-03T15:00:00Z", std::nullopt, "7"))
            .journal(Journal(21).at("2025-03-10T10:00:00Z").status_change(kDoing, kClosed)),
        // Joined, then went to sprint 8; its status changed only after the end.
        Ticket(3).created("2025-02-27T10:00:00Z").author(500).sprint(8, "Sprint 8").status(kDoing, "In progress")
            .journal(sprint_change(31, "2025-03-10T11:00:00Z", "7", "8"))
            .journal(sprint_change(30, "2025-03-05T09:00:00Z", "", "7"))
            .journal(Journal(32).at("2025-03-18T09:00:00Z").status_change(kNew, kDoing)),
        // Left for sprint 9, which after the end became sprint 10: no ticket carries 9.
        Ticket(4).created("2025-02-20T10:00:00Z").sprint(10, "Sprint 10").status(kNew, "New")
            .journal(sprint_change(40, "2025-03-11T08:00:00Z", "7", "9"))
            .journal(sprint_change(41, "2025-03-18T08:00:00Z", "9", "10")),
        // Created straight into the sprint by a teammate.
        Ticket(5).created("2025-03-12T10:00:00Z").author(10).sprint(kSprint, "Sprint 7").status(kNew, "New"),
        // Taken out of any sprint.
        Ticket(7).created("2025-02-20T10:00:00Z").status(kNew, "New")
            .journal(sprint_change(70, "2025-03-07T12:00:00Z", " +7 ", "")),
        // Left and came back: in from the start, listed only among the open rows.
        Ticket(8).created("2025-03-03T08:00:00Z").sprint(kSprint, "Sprint 7").status(kNew, "New")
            .journal(sprint_change(80, "2025-03-06T10:00:00Z", "7", "8"))
            .journal(sprint_change(81, "2025-03-09T10:00:00Z", "8", "7")),
        // Never in the sprint.
        Ticket(9).created("2025-02-20T10:00:00Z").sprint(8, "Sprint 8"),
        // Its creation time does not read; it joined through a change by the user's ticket.
        Ticket(10).created("yesterday").author(42).sprint(kSprint, "Sprint 7").status(kNew, "New")
            .journal(sprint_change(100, "2025-03-04T10:00:00Z", std::nullopt, "7")),
        // Put in exactly at the start moment: the starting scope.
        Ticket(11).created("2025-02-20T10:00:00Z").sprint(kSprint, "Sprint 7").status(kClosed, "Closed")
            .journal(sprint_change(110, "2025-03-03T22:59:59Z", std::nullopt, "7")),
        // Put in exactly at the end moment: inside the window.
        Ticket(12).created("2025-03-01T10:00:00Z").sprint(kSprint, "Sprint 7").status(kNew, "New")
            .journal(sprint_change(120, "2025-03-16T22:59:59Z", std::nullopt, "7")),
    };
    for (const cache::Issue& t : tickets) loaded_.issues.emplace(t.id, t);
    for (const auto& [id, ticket] : loaded_.issues) candidates_.push_back(&ticket);
    people_ = {{10, "Ala", "ala", {}}, {11, "Olek", "olek", {}}};
  }

  std::optional<sprint_report::SprintReport> report(std::string_view now, std::uint32_t weeks = 2) {
    const sprint_report::ReportedSprint reported{{kSprint, "Sprint 7", "2025-03-16"}, ymd("2025-03-16"), 3};
    return sprint_report::build_sprint_report(loaded_, people_, candidates_, reported, weeks, instant_at(now));
  }

  calendar::ScopedCalendar no_days_off_{{.holidays = calendar::NoHolidays{}}};
  platform::ScopedZone warsaw_{"Europe/Warsaw"};
  cache::LoadedData loaded_;
  std::vector<const cache::Issue*> candidates_;
  std::vector<files::Teammate> people_;
};

TEST_F(SprintReportTest, FinishedSprintWithTicketsJoiningAndLeavingOnSeveralDays) {
  const auto got = report("2025-03-20T10:00:00Z");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->name, "Sprint 7");
  EXPECT_EQ(got->projectId, 3u);
  EXPECT_EQ(got->from, ymd("2025-03-03"));
  EXPECT_EQ(got->to, ymd("2025-03-16"));
  EXPECT_TRUE(got->ended);
  EXPECT_EQ(got->start, 6u);  // 1, 2, 4, 7, 8, 11
  EXPECT_EQ(got->closed, 2u);  // 2, 11
  EXPECT_EQ(got->open, 5u);

  const std::vector<sprint_report::SprintAddedRow> added = {
      {10, "Ticket 10", ymd("2025-03-04"), "New", false, false},
      {3, "Ticket 3", ymd("2025-03-05"), "New", false, true},
      {5, "Ticket 5", ymd("2025-03-12"), "New", false, false},
      {12, "Ticket 12", ymd("2025-03-16"), "New", false, true},
  };
  EXPECT_EQ(got->added, added);

  const std::vector<sprint_report::SprintRemovedRow> removed = {
      {7, "Ticket 7", ymd("2025-03-07"), {Dropped::Kind::None, ""}},
      {3, "Ticket 3", ymd("2025-03-10"), {Dropped::Kind::Sprint, "Sprint 8"}},
      {4, "Ticket 4", ymd("2025-03-11"), {Dropped::Kind::Other, ""}},
  };
  EXPECT_EQ(got->removed, removed);

  // Ages run to Sunday 2025-03-16, the cut-off.
  const std::vector<sprint_report::SprintOpenRow> open = {
      {1, "Ticket 1", "In progress", 16, 1},
      {12, "Ticket 12", "New", 10, 1},
      {8, "Ticket 8", "New", 9, 2},
      {5, "Ticket 5", "New", 2, 1},
      {10, "Ticket 10", "New", 0, 1},
  };
  EXPECT_EQ(got->openRows, open);
}

TEST_F(SprintReportTest, RunningSprintIsReadAsItIsNow) {
  const auto got = report("2025-03-12T12:00:00Z");
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->ended);
  EXPECT_EQ(got->start, 6u);
  EXPECT_EQ(got->closed, 2u);
  EXPECT_EQ(got->open, 4u);  // 12 has not joined yet
  std::vector<std::uint64_t> added, removed;
  for (const auto& row : got->added) added.push_back(row.id);
  for (const auto& row : got->removed) removed.push_back(row.id);
  EXPECT_EQ(added, (std::vector<std::uint64_t>{10, 3, 5}));
  EXPECT_EQ(removed, (std::vector<std::uint64_t>{7, 3, 4}));
  // Ticket 4 is in sprint 9 at the cut-off: no cached ticket carries it.
  EXPECT_EQ(got->removed.back().to, (Dropped{Dropped::Kind::Other, ""}));
}

TEST_F(SprintReportTest, OneWeekSprintAndOneTooLongForAnyDate) {
  const auto week = report("2025-03-20T10:00:00Z", 1);
  ASSERT_TRUE(week);
  EXPECT_EQ(week->from, ymd("2025-03-10"));
  EXPECT_FALSE(report("2025-03-20T10:00:00Z", 4'000'000'000U));
}

TEST(SprintReportHistory, ValueAtAMomentComesFromTheEarliestLaterChange) {
  const cache::Issue ticket =
      Ticket(1)
          .journal(Journal(20).at("2025-03-05T10:00:00Z").status_change(3, 4))
          .journal(Journal(10).at("2025-03-05T10:00:00Z").attr("status_id", "1", "3").attr("status_id", "8", "3"))
          .journal(Journal(30).at("not a time").status_change(9, 9))
          .journal(Journal(40).at("2025-03-07T10:00:00Z").attr("status_id", std::nullopt, "4"));
  const auto journals = cache::journals_in_order(ticket);
  struct Case {
    std::string t;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"2025-03-04T00:00:00Z", 1},             // same moment twice: the lower journal id, its first detail
      {"2025-03-05T10:00:00Z", std::nullopt},  // only the change with no old value is later
      {"2025-03-07T10:00:00Z", 99},            // nothing later: the current value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(sprint_report::attr_value_at(journals, "status_id", 99, instant_at(c.t)), c.expected);
  }
}

}  // namespace
