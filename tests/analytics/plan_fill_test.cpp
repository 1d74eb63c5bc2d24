/*
 * Checks workday_window, which proposes further tickets from the cache once ranked entries, skips
 * and excluded ids are taken out. The test loads tickets, logged hours, priorities and habit
 * events for a fixed day. It expects the rows in group order: recent hours, opened on the last
 * working day, priority above the default, then time in status. Each row is tagged Fill at tier 5.
 * Emptying the context's tickets must give no rows.
 */
#include "analytics/plan_fill.h"

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "support/cache_builder.h"

namespace {

using testing_support::Ticket;

calendar::Date date_of(const char* text) { return *calendar::parse_ymd(text); }

// A habit event with no extra detail.
habits::Entry event(habits::HabitKind kind, std::uint64_t ticket, const char* at) {
  return {kind, ticket, *json::DateTime::parse(at), std::nullopt};
}

// Wednesday 2025-03-12, no holidays, UTC: the last working day is Tuesday the
// 11th, the three-day window runs from Friday the 7th.
TEST(WorkdayWindow, GroupsThenDatePriorityAndTimeInStatus) {
  calendar::ScopedCalendar no_holidays{calendar::Calendar{std::nullopt, calendar::NoHolidays{}}};
  platform::ScopedZone utc{"Etc/UTC"};
  const auto now = *calendar::parse_date("2025-03-12T10:00:00Z");

  cache::LoadedData cache;
  cache.lookups.priority_order = {1, 2, 3, 4};  // Low, Normal, High, Urgent
  cache.lookups.default_priority_id = 2;
  auto add = [&](cache::Issue t) { cache.issues[t.id] = std::move(t); };
  // Default-priority tickets in status New, with creation times left to the builder.
  for (std::uint64_t id : {1, 2, 3, 8, 9, 10, 11}) add(Ticket(id).status(1, "New"));
  cache::Issue high = Ticket(4).status(1, "New");
  high.priority = {3, "High"};
  add(high);
  add(Ticket(5).status(1, "New").created("2025-02-03T12:00:00Z"));
  // An unparsable creation time; the ticket still gets a row, with 0 days in status.
  add(Ticket(6).status(1, "New").created("not a time"));
  add(Ticket(7).status(1, "New").created("2025-03-03T10:00:00Z"));
  add(Ticket(12).status(1, "New").created("2025-03-10T10:00:00Z"));
  cache::Issue urgent = Ticket(13).status(1, "New");
  urgent.priority = {4, "Urgent"};
  add(urgent);
  // Logged hours per ticket and day. Ticket 3's half hour today puts it first among the hours
  // rows.
  cache.myDays[1] = {{date_of("2025-03-11"), 2.0}};
  cache.myDays[2] = {{date_of("2025-03-10"), 1.0}};
  cache.myDays[3] = {{date_of("2025-03-11"), 4.0}, {date_of("2025-03-12"), 0.5}};
  cache.myDays[13] = {{date_of("2025-03-11"), 1.0}};

  using K = habits::HabitKind;
  const std::vector<habits::Entry> events{
      event(K::Opened, 1, "2025-03-10T09:00:00Z"),   // not the last working day
      event(K::Opened, 2, "2025-03-11T09:00:00Z"),   // opened after its hours
      event(K::Skipped, 11, "2025-03-02T09:00:00Z"), // skipped 10 and 3 days ago
      event(K::Skipped, 11, "2025-03-09T09:00:00Z"),
      event(K::Skipped, 12, "2025-02-20T09:00:00Z"), // 20 and 3 days ago
      event(K::Skipped, 12, "2025-03-09T09:00:00Z"),
  };
  // The fourth member lists 10, and ticket 10 never appears among the rows.
  plan::PlanContext context{{}, cache, events, {10}};
  for (const auto& [id, t] : cache.issues) context.tickets.push_back(&t);

  plan::PlanRanking ranking;
  // Ticket 8 is already a plan entry and 9 is skipped for today, so neither is proposed.
  ranking.entries.push_back({});
  ranking.entries.back().ticket_id = 8;
  briefing::Skip skip{9, date_of("2025-03-12"), std::nullopt, {}};
  ranking.skips.push_back(skip);

  const std::vector<plan::PlanEntry> rows = plan::workday_window(ranking, context, now);
  struct Row {
    std::uint64_t id;
    plan::FillDetail detail;
    std::uint32_t days;
    bool above_default;
  };
  // 13 comes before 1 on the same hours day because it is Urgent, though 1 logged more. Ticket 11
  // is left out, its two skips falling a week apart. Ticket 12 remains, its skips being 17 days
  // apart.
  const Row expected[] = {
      {3, plan::RecentHours{date_of("2025-03-12"), 0.5}, 7, false},
      {13, plan::RecentHours{date_of("2025-03-11"), 1.0}, 7, true},
      {1, plan::RecentHours{date_of("2025-03-11"), 2.0}, 7, false},
      {2, plan::OpenedLastDay{date_of("2025-03-11")}, 7, false},
      {4, plan::AboveDefault{"High"}, 7, true},
      {6, plan::InStatus{"New", 0}, 0, false},
      {5, plan::InStatus{"New", 27}, 27, false},
      {7, plan::InStatus{"New", 7}, 7, false},
      {12, plan::InStatus{"New", 2}, 2, false},
  };
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].ticket_id, expected[i].id) << i;
    EXPECT_EQ(rows[i].fill, expected[i].detail) << i;
    EXPECT_EQ(rows[i].days, expected[i].days) << i;
    EXPECT_EQ(rows[i].above_default, expected[i].above_default) << i;
    EXPECT_EQ(rows[i].reason, plan::PlanReason::Fill);
    EXPECT_EQ(rows[i].tier, 5);
  }

  // With no tickets in the context the window is empty, whatever the ranking holds.
  context.tickets.clear();
  EXPECT_TRUE(plan::workday_window(ranking, context, now).empty());
}

}  // namespace
