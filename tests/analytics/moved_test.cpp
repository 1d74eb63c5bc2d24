/*
 * Tests how a named period (today, yesterday, weeks, since the last working day, current or
 * previous sprint) stepped back a number of times becomes a start and end instant at local
 * midnights. Each test sets the time zone and holiday calendar for its scope, and bounds are
 * compared as UTC text. Sprint windows repeat every sprint length from the sprint's start date, in
 * both directions. A last test checks the message given for an unset sprint or for a period that
 * starts before the oldest kept day.
 */
#include "analytics/moved.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "analytics/moved_range.h"
#include "calendar/calendar.h"
#include "json/datetime.h"
#include "platform/zone.h"
#include "support/dates.h"

namespace {

using moved::Range;

// Dereferences the parsed result, so the text must be a valid date-time.
calendar::Timestamp instant_at(std::string_view text) { return *calendar::parse_date(text); }
std::string utc(calendar::Timestamp t) { return json::DateTime::from_utc(t).to_string(); }
using testing_support::ymd;

struct Bounds {
  std::string start;
  std::string end;
};

// Both bounds become UTC text, so a failing case prints readable times.
Bounds written(const moved::PeriodBounds& b) { return {utc(b.start), utc(b.end)}; }

// Friday 2026-01-02 in Warsaw, after a week with Christmas and New Year's Day
// off. Working days back from it: 12-31, 12-30, 12-29, 12-24, 12-23, 12-22.
calendar::Calendar holiday_weeks() {
  // Designated-initializer form: only the holidays are set, leaving the calendar's other fields at
  // their defaults.
  return {.holidays = calendar::Dates{{ymd("2025-12-25"), ymd("2025-12-26"), ymd("2026-01-01")}}};
}

TEST(PeriodBounds, EveryRangeAndStepAroundAYearEndWithHolidays) {
  const calendar::ScopedCalendar days_off(holiday_weeks());
  const platform::ScopedZone warsaw("Europe/Warsaw");
  const calendar::Timestamp now = instant_at("2026-01-02T09:00:00Z");
  const std::optional<files::Sprint> no_sprint;
  // A sprint that starts in the future: windows repeat backwards from it.
  const std::optional<files::Sprint> future_sprint = files::Sprint{ymd("2026-01-12"), 2};
  // Starts on a Wednesday with weeks 0; the cases below show that this gives one-week windows.
  const std::optional<files::Sprint> one_week = files::Sprint{ymd("2025-12-03"), 0};

  struct Case {
    Range range;
    std::uint32_t step;
    const std::optional<files::Sprint>* sprint;
    Bounds expected;  // local midnights: 23:00Z the day before in winter, 22:00Z in summer
  };
  // Today steps back by working days, so step 5 is 23 December, skipping the holidays. Week ranges
  // start on Monday and step back whole weeks. Since-last-workday runs from the working day before
  // the stepped day to the end of that day.
  const Case cases[] = {
      {Range::Today, 0, &no_sprint, {"2026-01-01T23:00:00Z", "2026-01-02T23:00:00Z"}},
      {Range::Today, 1, &no_sprint, {"2025-12-30T23:00:00Z", "2025-12-31T23:00:00Z"}},
      {Range::Today, 5, &no_sprint, {"2025-12-22T23:00:00Z", "2025-12-23T23:00:00Z"}},
      // Yesterday is the calendar day before, a holiday here; steps go by working days.
      {Range::Yesterday, 0, &no_sprint, {"2025-12-31T23:00:00Z", "2026-01-01T23:00:00Z"}},
      {Range::Yesterday, 1, &no_sprint, {"2025-12-30T23:00:00Z", "2025-12-31T23:00:00Z"}},
      {Range::Yesterday, 5, &no_sprint, {"2025-12-22T23:00:00Z", "2025-12-23T23:00:00Z"}},
      {Range::ThisWeek, 0, &no_sprint, {"2025-12-28T23:00:00Z", "2026-01-04T23:00:00Z"}},
      {Range::ThisWeek, 1, &no_sprint, {"2025-12-21T23:00:00Z", "2025-12-28T23:00:00Z"}},
      {Range::ThisWeek, 5, &no_sprint, {"2025-11-23T23:00:00Z", "2025-11-30T23:00:00Z"}},
      {Range::LastWeek, 0, &no_sprint, {"2025-12-21T23:00:00Z", "2025-12-28T23:00:00Z"}},
      {Range::LastWeek, 1, &no_sprint, {"2025-12-14T23:00:00Z", "2025-12-21T23:00:00Z"}},
      {Range::LastWeek, 5, &no_sprint, {"2025-11-16T23:00:00Z", "2025-11-23T23:00:00Z"}},
      {Range::TwoWeeks, 0, &no_sprint, {"2025-12-21T23:00:00Z", "2026-01-04T23:00:00Z"}},
      {Range::TwoWeeks, 1, &no_sprint, {"2025-12-07T23:00:00Z", "2025-12-21T23:00:00Z"}},
      // 13 October is still summer time, 27 October winter time.
      {Range::TwoWeeks, 5, &no_sprint, {"2025-10-12T22:00:00Z", "2025-10-26T23:00:00Z"}},
      {Range::SinceLastWorkday, 0, &no_sprint, {"2025-12-30T23:00:00Z", "2026-01-02T23:00:00Z"}},
      {Range::SinceLastWorkday, 1, &no_sprint, {"2025-12-29T23:00:00Z", "2025-12-31T23:00:00Z"}},
      {Range::SinceLastWorkday, 5, &no_sprint, {"2025-12-21T23:00:00Z", "2025-12-23T23:00:00Z"}},
      // Without a team sprint the sprint ranges are this week and last week.
      {Range::Sprint, 1, &no_sprint, {"2025-12-21T23:00:00Z", "2025-12-28T23:00:00Z"}},
      {Range::PreviousSprint, 0, &no_sprint, {"2025-12-21T23:00:00Z", "2025-12-28T23:00:00Z"}},
      // Two-week sprints from 2026-01-12: today is 10 days before, in the window from 2025-12-29.
      {Range::Sprint, 0, &future_sprint, {"2025-12-28T23:00:00Z", "2026-01-11T23:00:00Z"}},
      {Range::Sprint, 1, &future_sprint, {"2025-12-14T23:00:00Z", "2025-12-28T23:00:00Z"}},
      {Range::Sprint, 5, &future_sprint, {"2025-10-19T22:00:00Z", "2025-11-02T23:00:00Z"}},
      {Range::PreviousSprint, 0, &future_sprint, {"2025-12-14T23:00:00Z", "2025-12-28T23:00:00Z"}},
      {Range::PreviousSprint, 1, &future_sprint, {"2025-11-30T23:00:00Z", "2025-12-14T23:00:00Z"}},
      {Range::PreviousSprint, 5, &future_sprint, {"2025-10-05T22:00:00Z", "2025-10-19T22:00:00Z"}},
      // `weeks` 0 is one week, from Wednesday to Wednesday.
      {Range::Sprint, 0, &one_week, {"2025-12-30T23:00:00Z", "2026-01-06T23:00:00Z"}},
      {Range::PreviousSprint, 0, &one_week, {"2025-12-23T23:00:00Z", "2025-12-30T23:00:00Z"}},
      {Range::PreviousSprint, 5, &one_week, {"2025-11-18T23:00:00Z", "2025-11-25T23:00:00Z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "range " << static_cast<int>(c.range) << " step " << c.step
                                    << (*c.sprint ? " with a sprint" : ""));
    // period_bounds takes the sprint as optional; without one, the sprint ranges fall back to the
    // week ranges.
    const Bounds got = written(moved::period_bounds(c.range, c.step, *c.sprint, now));
    EXPECT_EQ(got.start, c.expected.start);
    EXPECT_EQ(got.end, c.expected.end);
  }
}

TEST(PeriodBounds, SprintWindowsBeforeAndAfterTheirStart) {
  // A sprint of two weeks that starts on a Monday.
  const files::Sprint sprint{ymd("2025-01-06"), 2};
  struct Case {
    std::string today;
    std::uint64_t back;
    std::string first, after;
  };
  const Case cases[] = {
      {"2025-01-22", 0, "2025-01-20", "2025-02-03"},
      {"2025-01-22", 1, "2025-01-06", "2025-01-20"},
      {"2025-01-06", 0, "2025-01-06", "2025-01-20"},  // the start day itself
      {"2025-01-05", 0, "2024-12-23", "2025-01-06"},  // the day before: one window back
      {"2025-01-01", 0, "2024-12-23", "2025-01-06"},
      {"2024-12-22", 0, "2024-12-09", "2024-12-23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    // The result holds the window's first day and the day after it ends. `back` moves the window
    // one sprint length earlier per step.
    const auto window = moved::sprint_bounds(sprint, ymd(c.today), c.back);
    ASSERT_TRUE(window);
    EXPECT_EQ(calendar::format_ymd(window->first), c.first);
    EXPECT_EQ(calendar::format_ymd(window->second), c.after);
  }
  // Longer than every date an instant can hold: no sprint at all.
  EXPECT_FALSE(moved::sprint_bounds(files::Sprint{ymd("2025-01-06"), 4'000'000'000U}, ymd("2025-01-22"), 0));
}

// The lost hour makes Sunday 23 hours long. Its start is 01:00 local, which is 04:00Z at UTC-3,
// the same instant as the old midnight at UTC-4, and it ends at the next midnight, 03:00Z.
TEST(PeriodBounds, MidnightThatTheClockSkipsStartsWhereTheDayBegins) {
  // Santiago moves its clocks from 00:00 to 01:00 on Sunday 2025-09-07.
  const calendar::ScopedCalendar no_days_off({.holidays = calendar::NoHolidays{}});
  const platform::ScopedZone santiago("America/Santiago");
  const calendar::Timestamp sunday_noon = instant_at("2025-09-07T15:00:00Z");
  struct Case {
    Range range;
    Bounds expected;
  };
  const Case cases[] = {
      {Range::Today, {"2025-09-07T04:00:00Z", "2025-09-08T03:00:00Z"}},
      {Range::Yesterday, {"2025-09-06T04:00:00Z", "2025-09-07T04:00:00Z"}},
      {Range::ThisWeek, {"2025-09-01T04:00:00Z", "2025-09-08T03:00:00Z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.range));
    // week_period_bounds takes no sprint, since only week-based ranges are checked here.
    const Bounds got = written(moved::week_period_bounds(c.range, 0, sunday_noon));
    EXPECT_EQ(got.start, c.expected.start);
    EXPECT_EQ(got.end, c.expected.end);
  }
}

TEST(PeriodBounds, HugeStepsStopAtTheFirstDayAnInstantHolds) {
  const calendar::ScopedCalendar no_days_off({.holidays = calendar::NoHolidays{}});
  const platform::ScopedZone utc_zone("UTC");
  const calendar::Timestamp now = instant_at("2025-01-15T12:00:00Z");
  const std::optional<files::Sprint> sprint = files::Sprint{ymd("2025-01-06"), 4};
  for (const Range range : {Range::Today, Range::LastWeek, Range::TwoWeeks, Range::SinceLastWorkday,
                            Range::PreviousSprint}) {
    SCOPED_TRACE(static_cast<int>(range));
    // UINT32_MAX steps go back far past any representable day, so the start is clamped rather than
    // overflowing.
    const moved::PeriodBounds got = moved::period_bounds(range, UINT32_MAX, sprint, now);
    EXPECT_EQ(utc(got.start), "1677-09-22T00:00:00Z");
    // Even when clamped, the start never falls after the end.
    EXPECT_LE(got.start, got.end);
  }
}

// Wednesday 2025-01-15 in Warsaw: last week's Monday is 2025-01-06.
TEST(MovedRangeBounds, RefusesSprintsThatAreNotSetAndPeriodsBeforeTheOldestKeptDay) {
  const calendar::ScopedCalendar no_days_off({.holidays = calendar::NoHolidays{}});
  const platform::ScopedZone warsaw("Europe/Warsaw");
  const calendar::Timestamp now = instant_at("2025-01-15T10:00:00Z");
  const std::string no_sprint = "No sprint is set in Velloran, so there is no sprint to read; use another range.";
  // Builds the expected message for a period that starts before the given oldest kept day.
  const auto too_old = [](std::string day) {
    return "This period starts before " + day +
           ", the oldest day Velloran keeps on this computer; it can be read only on the Moved screen in Velloran.";
  };
  files::TeamSettings plain;
  // With a sprint that began on 30 December, the oldest kept day moves back from Monday 6 January
  // to that date.
  files::TeamSettings two_weeks;  // the previous sprint began on 2024-12-30
  two_weeks.sprint = files::Sprint{ymd("2024-12-30"), 2};
  files::TeamSettings endless;
  // A sprint length too large for any date reads as no sprint, and the oldest kept day stays 6
  // January.
  endless.sprint = files::Sprint{ymd("2025-01-01"), 4'000'000'000U};

  struct Case {
    const files::TeamSettings* team;
    Range range;
    std::uint32_t step;
    std::optional<std::string> expected;
  };
  // Today step 7 counts back working days with no holidays: 14, 13, 10, 9, 8, 7, 6 January,
  // landing exactly on the limit, so step 8 is refused. A result of nullopt means the period is
  // allowed.
  const Case cases[] = {
      {&plain, Range::ThisWeek, 0, std::nullopt},
      {&plain, Range::ThisWeek, 1, std::nullopt},
      {&plain, Range::LastWeek, 0, std::nullopt},
      {&plain, Range::TwoWeeks, 0, std::nullopt},
      {&plain, Range::Today, 7, std::nullopt},  // 2025-01-06: exactly the oldest day
      {&plain, Range::Today, 8, too_old("2025-01-06")},
      {&plain, Range::LastWeek, 1, too_old("2025-01-06")},
      {&plain, Range::ThisWeek, 2, too_old("2025-01-06")},
      {&plain, Range::TwoWeeks, 1, too_old("2025-01-06")},
      {&plain, Range::LastWeek, 4'000'000'000U, too_old("2025-01-06")},
      {&plain, Range::Today, UINT32_MAX, too_old("2025-01-06")},
      {&plain, Range::Sprint, 0, no_sprint},
      {&plain, Range::PreviousSprint, 0, no_sprint},
      {&two_weeks, Range::LastWeek, 1, std::nullopt},
      {&two_weeks, Range::Sprint, 1, std::nullopt},
      {&two_weeks, Range::PreviousSprint, 0, std::nullopt},
      {&two_weeks, Range::LastWeek, 2, too_old("2024-12-30")},
      {&two_weeks, Range::PreviousSprint, 1, too_old("2024-12-30")},
      {&two_weeks, Range::SinceLastWorkday, 4'000'000'000U, too_old("2024-12-30")},
      {&endless, Range::Sprint, 0, no_sprint},
      {&endless, Range::ThisWeek, 0, std::nullopt},
      {&endless, Range::LastWeek, 1, too_old("2025-01-06")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "range " << static_cast<int>(c.range) << " step " << c.step);
    // The check is run against each case's team settings, with the same `now` for every case.
    EXPECT_EQ(mcp::moved_range_bounds(*c.team, c.range, c.step, now), c.expected);
  }
}

}  // namespace
