/*
 * Tests the per-ticket helpers behind the plan, using the Warsaw zone and the default calendar so
 * working days and day boundaries follow local time. carry_over counts recent skips and picks not
 * yet answered by a comment. workday_span summarises a ticket's hours, opening, priority and time
 * in status over the working-day window. has_recent_repeat detects repeated skips. assigned_rows
 * lists a user's other open tickets and their time in status. local_midnight finds where a local
 * day starts.
 */
#include "analytics/plan_windows.h"

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/data_files.h"

namespace {

using habits::HabitKind;
using testing_support::Journal;
using testing_support::Ticket;
using testing_support::ymd;

// Converts an ISO literal to an Instant; the literals used here all parse.
platform::Instant window_at(std::string_view text) { return *json::DateTime::parse(text)->instant(); }

habits::Entry window_event(HabitKind kind, std::uint64_t ticket, std::string_view when) {
  return habits::Entry{kind, ticket, *json::DateTime::parse(when), std::nullopt};
}

class PlanWindows : public ::testing::Test {
 protected:
  platform::ScopedZone zone_{"Europe/Warsaw"};
  calendar::ScopedCalendar calendar_{calendar::Calendar{}};  // Polish holidays
};

TEST_F(PlanWindows, CarryOverCountsUncommentedSkipsAndPicks) {
  // Wednesday 12 March 2025; the last working day is Tuesday the 11th.
  const platform::Instant now = window_at("2025-03-12T09:00:00Z");
  const auto skip_mon = window_event(HabitKind::Skipped, 1, "2025-03-10T09:00:00Z");
  const auto pick_tue = window_event(HabitKind::Picked, 1, "2025-03-11T09:00:00Z");
  struct Case {
    const char* name;
    std::vector<habits::Entry> events;
    std::optional<const char*> last_comment;
    plan::CarryOver expected;
  };
  // The count is of distinct days with a skip or pick after the last comment, and the date is the
  // earliest such day. The flag is true when the latest of these events is a pick: two events on
  // Tuesday count once, and a skip after the pick turns the flag off. The window reaches back ten
  // working days, to 26 February.
  const Case cases[] = {
      {"skipped Monday, picked Tuesday, commented before", {skip_mon, pick_tue}, "2025-03-10T07:00:00Z",
       {2, ymd(2025, 3, 10), true}},
      {"commented after the pick", {skip_mon, pick_tue}, "2025-03-11T12:00:00Z", {0, std::nullopt, false}},
      {"never commented, two events one day",
       {pick_tue, window_event(HabitKind::Skipped, 1, "2025-03-11T06:00:00Z")}, std::nullopt,
       {1, ymd(2025, 3, 11), true}},
      {"a skip after the pick", {pick_tue, window_event(HabitKind::Skipped, 1, "2025-03-11T13:00:00Z")}, std::nullopt,
       {1, ymd(2025, 3, 11), false}},
      {"today and other tickets and kinds do not count",
       {window_event(HabitKind::Picked, 1, "2025-03-12T08:00:00Z"),
        window_event(HabitKind::Picked, 2, "2025-03-11T08:00:00Z"),
        window_event(HabitKind::Opened, 1, "2025-03-11T08:00:00Z")},
       std::nullopt, {0, std::nullopt, false}},
      {"the tenth working day back counts, the eleventh not",
       {window_event(HabitKind::Skipped, 1, "2025-02-26T09:00:00Z"),
        window_event(HabitKind::Skipped, 1, "2025-02-25T09:00:00Z")},
       std::nullopt, {1, ymd(2025, 2, 26), false}},
  };
  for (const Case& c : cases) {
    std::optional<calendar::Timestamp> comment;
    if (c.last_comment) comment = window_at(*c.last_comment);
    // A missing comment means every counted event is unanswered.
    EXPECT_EQ(plan::carry_over(c.events, 1, comment, now), c.expected) << c.name;
  }
}

TEST_F(PlanWindows, WorkdaySpanOnAMondayLooksBackToWednesday) {
  // Monday 10 March 2025: the window is Wednesday the 5th to Monday.
  const platform::Instant now = window_at("2025-03-10T09:00:00Z");
  cache::LoadedData cache;
  cache.lookups.priority_order = {1, 2, 3, 4};
  cache.lookups.default_priority_id = 2;
  // Hours on the 4th fall before the window and zero-hour days are passed over, leaving Saturday's
  // 1.5 as both the hours day and the window total.
  cache.myDays[1] = {{ymd(2025, 3, 4), 5.0}, {ymd(2025, 3, 8), 1.5}, {ymd(2025, 3, 10), 0.0}};
  // Inside the window 1.0 + 2.0 + 0.0 sums to 3.0, and the 6th with 2.0 is reported as the hours
  // day.
  cache.myDays[2] = {{ymd(2025, 3, 5), 1.0}, {ymd(2025, 3, 6), 2.0}, {ymd(2025, 3, 7), 0.0}};
  const std::vector<habits::Entry> events{
      window_event(HabitKind::Opened, 2, "2025-03-07T10:00:00Z"),
      window_event(HabitKind::Picked, 3, "2025-03-07T23:30:00Z"),  // Saturday 00:30, locally
      window_event(HabitKind::Skipped, 4, "2025-03-07T10:00:00Z"),
  };
  const plan::PlanContext context{{}, cache, events, {}};

  // The status changed on Wednesday the 5th. The working days after it up to Monday, the 6th, 7th
  // and 10th, give 3 days in status.
  cache::Issue saturday = Ticket(1).status(2).journal(Journal(5).at("2025-03-05T10:00:00Z").status_change(1, 2));
  // Urgent sits at index 3 of priority_order, above the default, which gives class 1.
  saturday.priority = {4, "Urgent"};
  plan::WorkdaySpan expected;
  expected.priority_rank = 3;
  expected.hours_day = ymd(2025, 3, 8);
  expected.hours = 1.5;
  expected.window_hours = 1.5;
  expected.status_since = window_at("2025-03-05T10:00:00Z");
  expected.days_in_status = 3;
  expected.priority_class = 1;
  EXPECT_EQ(plan::workday_span(saturday, context, now), expected);

  // Default priority gives rank 1 and class 0. The Opened event on the 7th sets opened_day, and
  // the unparsable creation time leaves the status fields at their defaults.
  cache::Issue opened = Ticket(2).created("not a time");
  plan::WorkdaySpan expected_opened;
  expected_opened.priority_rank = 1;
  expected_opened.hours_day = ymd(2025, 3, 6);
  expected_opened.hours = 2.0;
  expected_opened.window_hours = 3.0;
  expected_opened.opened_day = ymd(2025, 3, 7);
  expected_opened.priority_class = 0;
  EXPECT_EQ(plan::workday_span(opened, context, now), expected_opened);

  // An id missing from priority_order has no rank and class 2. Created this morning, it has 0 days
  // in status, and its pick neither opens it nor adds hours.
  cache::Issue unlisted = Ticket(3).created("2025-03-10T08:00:00Z");
  unlisted.priority = {9, "Odd"};
  const plan::WorkdaySpan span = plan::workday_span(unlisted, context, now);
  EXPECT_EQ(span.priority_rank, std::nullopt);
  EXPECT_EQ(span.priority_class, 2);
  EXPECT_EQ(span.opened_day, std::nullopt);
  EXPECT_EQ(span.days_in_status, 0u);
  EXPECT_EQ(span.window_hours, 0.0);
}

TEST_F(PlanWindows, RecentRepeatsAreTwoSkipsWithinTwoWeeks) {
  const platform::Instant now = window_at("2025-03-20T12:00:00Z");
  struct Case {
    const char* name;
    std::vector<const char*> skips;
    bool expected;
  };
  // A repeat needs two of the ticket's skips at most 14 days apart, the later one less than 14
  // days before now. Their order in the file does not matter, and skips from 1677 never count.
  const Case cases[] = {
      {"14 days apart, the later 13 days ago", {"2025-02-24T12:00:00Z", "2025-03-10T12:00:00Z"}, true},
      {"15 days apart", {"2025-02-23T12:00:00Z", "2025-03-10T12:00:00Z"}, false},
      {"1 day apart, the later exactly 14 days ago", {"2025-03-05T12:00:00Z", "2025-03-06T12:00:00Z"}, false},
      {"a single skip", {"2025-03-19T12:00:00Z"}, false},
      {"out of order in the file", {"2025-03-19T12:00:00Z", "2025-01-01T12:00:00Z", "2025-03-18T12:00:00Z"}, true},
      {"a day apart in 1677", {"1677-09-22T12:00:00Z", "1677-09-23T12:00:00Z"}, false},
  };
  for (const Case& c : cases) {
    // Each case also carries a pick of ticket 1 and a skip of ticket 2 from yesterday; neither may
    // count as a skip of ticket 1.
    std::vector<habits::Entry> events{window_event(HabitKind::Picked, 1, "2025-03-19T12:00:00Z"),
                                      window_event(HabitKind::Skipped, 2, "2025-03-19T12:00:00Z")};
    for (const char* skip : c.skips) events.push_back(window_event(HabitKind::Skipped, 1, skip));
    EXPECT_EQ(plan::has_recent_repeat(events, 1, now), c.expected) << c.name;
  }
}

TEST_F(PlanWindows, AssignedRowsAreTheUsersOtherOpenTickets) {
  // Wednesday 12 March 2025.
  const platform::Instant now = window_at("2025-03-12T10:00:00Z");
  cache::LoadedData cache;
  cache.openStatusIds = {1, 3};
  cache.lookups.resolved_status_id = 3;
  // Stays of 1 and 2 working days: usually 1, slow after 2.
  cache.status_norms[{1, 1}] = cache::StatusNorm{8, {1, 1, 1, 1, 2, 2, 2, 2}, {}, {}, {}, {}, 0};
  auto mine = [](std::uint64_t id, const char* since) {
    return Ticket(id).status(1).assigned(9).created(since);
  };
  for (cache::Issue t : std::vector<cache::Issue>{
           mine(1, "2025-03-07T09:00:00Z"),                    // 3 days: longer than usual
           mine(2, "2025-03-10T09:00:00Z"),                    // 2 days: within
           mine(3, "2025-03-07T09:00:00Z"),                    // standing
           mine(4, "2025-03-07T09:00:00Z"),                    // a plan entry
           Ticket(5).status(1).assigned(8),                    // someone else's
           Ticket(6).status(1),                                // nobody's
           mine(7, "2025-03-07T09:00:00Z").status(3),          // resolved
           mine(8, "2025-03-07T09:00:00Z").status(4),          // not open
           mine(10, "yesterday"),
       })
    cache.issues[t.id] = t;
  // The parent's id is copied into the row as parent_id.
  cache.issues[1].parent = cache::Named{50, ""};

  const std::vector<std::uint64_t> entries{4};
  // For user 9, ticket 4 is a plan entry and is left out. Ticket 3 is listed as standing, which
  // keeps it from being marked slow despite its 3 days.
  const auto rows = plan::assigned_rows(cache, entries, 9, {3}, now);
  // Builds an expected row from the values the cache builder gives every ticket; status_since
  // keeps the stored text, even when it does not parse.
  auto row = [](std::uint64_t id, const char* since, std::uint32_t days) {
    plan::AssignedRow r;
    r.subject = "Ticket " + std::to_string(id);
    r.status = "Status";
    r.status_since = since;
    r.ticket_id = id;
    r.user_id = 9;
    r.project_id = 1;
    r.days_in_status = days;
    return r;
  };
  std::vector<plan::AssignedRow> expected{row(1, "2025-03-07T09:00:00Z", 3), row(2, "2025-03-10T09:00:00Z", 2),
                                          row(3, "2025-03-07T09:00:00Z", 3), row(10, "yesterday", 0)};
  expected[0].parent_id = 50;
  // Only ticket 1, at 3 days past the slow mark of 2, gets a Usual built from the norm's 1, 2 and
  // 8 and its own 3 days.
  expected[0].slow = cache::Usual{"Status", 1, 2, 8, 3};
  EXPECT_EQ(rows, expected);
}

// Expects epoch seconds of the first local instant of each date. When midnight is skipped the day
// starts just after the gap, and when it repeats the earlier one counts.
TEST(PlanDay, LocalMidnightIsTheFirstInstantOfTheDay) {
  struct Case {
    const char* zone;
    calendar::Date day;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"America/Santiago", ymd(2025, 9, 6), 1757131200},  // 00:00 -04
      // The clock skips from 00:00 to 01:00: the day starts at 01:00 -03,
      // after the day before, not at 0.
      {"America/Santiago", ymd(2025, 9, 7), 1757217600},
      // Midnight comes twice, at -04 and at -05: the earlier.
      {"America/Havana", ymd(2025, 11, 2), 1762056000},
      {"Europe/Warsaw", ymd(2025, 3, 30), 1743289200},
  };
  for (const Case& c : cases) {
    // Switches the zone for this case only, until the iteration ends.
    platform::ScopedZone zone(c.zone);
    EXPECT_EQ(plan::local_midnight(c.day), c.expected) << c.zone;
  }
}

}  // namespace
