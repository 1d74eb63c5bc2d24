/*
 * Turns a range and a step back into the two local-midnight instants that bound a period. Dates
 * are handled as signed day numbers so that stepping back never wraps, and a number is clamped
 * into the span an instant can hold only when it becomes a date again. The week ranges step back
 * from this week's Monday in sevens, and the day ranges walk back over the working-day calendar.
 * period_bounds tries the team's sprint windows first and falls back to the weeks.
 */
#include "analytics/moved.h"

#include <algorithm>
#include <chrono>

#include "calendar/calendar.h"
#include "platform/zone.h"

namespace moved {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Days are counted from 1970-01-01 in 64 bits.
using DayNumber = std::int64_t;

DayNumber day_number(calendar::Date d) { return sys_days{d}.time_since_epoch().count(); }

// The days whose midnight an instant holds in every zone (offsets below 24
// hours): 1677-09-22 to 2262-04-10.
constexpr DayNumber kFirstDay = -106'751;
constexpr DayNumber kLastDay = 106'750;

// The clamp keeps a step of billions from producing a date an instant cannot hold; both bounds of
// such a far-back period land on the same first day.
calendar::Date to_date(DayNumber n) { return calendar::Date{sys_days{days{std::clamp(n, kFirstDay, kLastDay)}}}; }

calendar::Timestamp local_midnight(DayNumber n) {
  const calendar::Date d = to_date(n);
  if (const auto first = platform::start_of_day(d)) return *first;
  // When the zone gives no start for the day, the bound is the date's midnight in UTC.
  return sys_days{d};
}

bool is_working_day(DayNumber n) { return calendar::is_working_day(to_date(n)); }

// The nearest working day strictly before `n`; past the first day an
// instant holds, the day before it (held there by the clamp).
DayNumber previous_working_day(DayNumber n) {
  do {
    --n;
  } while (n >= kFirstDay && !is_working_day(n));
  return n;
}

DayNumber working_days_back(DayNumber n, std::uint32_t step) {
  for (std::uint32_t i = 0; i < step && n >= kFirstDay; ++i) n = previous_working_day(n);
  return n;
}

// Rounds toward minus infinity.
DayNumber floor_div(DayNumber a, DayNumber b) {
  const DayNumber q = a / b;
  // For example −1 / 7 truncates to 0 with remainder −1; the signs differ, so the result is −1.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

PeriodBounds bounds(DayNumber first, DayNumber after) { return {local_midnight(first), local_midnight(after)}; }

}  // namespace

PeriodBounds week_period_bounds(Range range, std::uint32_t step, calendar::Timestamp now) {
  const DayNumber today = day_number(platform::local_date(now));
  const DayNumber s = step;
  // c_encoding counts Sunday as 0, so adding 6 modulo 7 gives days since Monday: Wednesday 3 → 2,
  // Sunday 0 → 6.
  const DayNumber past_monday = (std::chrono::weekday{sys_days{days{today}}}.c_encoding() + 6) % 7;
  const DayNumber monday = today - past_monday;
  switch (range) {
    case Range::Today: {
      const DayNumber d = working_days_back(today, step);
      return bounds(d, d + 1);
    }
    case Range::Yesterday: {
      const DayNumber y = working_days_back(today - 1, step);
      return bounds(y, y + 1);
    }
    case Range::ThisWeek:
    case Range::Sprint:
      return bounds(monday - 7 * s, monday - 7 * s + 7);
    case Range::LastWeek:
    case Range::PreviousSprint:
      return bounds(monday - 7 * (s + 1), monday - 7 * s);
    case Range::TwoWeeks:
      return bounds(monday - 14 * s - 7, monday - 14 * s + 7);
    case Range::SinceLastWorkday: {
      const DayNumber d = working_days_back(today, step);
      // From the working day before d to the end of d: at step 0 on a Monday, with Saturday and
      // Sunday off, that is Friday through Monday.
      return bounds(previous_working_day(d), d + 1);
    }
  }
  return bounds(today, today + 1);
}

std::optional<std::pair<calendar::Date, calendar::Date>> sprint_bounds(const files::Sprint& sprint,
                                                                        calendar::Date today, std::uint64_t back) {
  const DayNumber length = 7 * static_cast<DayNumber>(std::max<std::uint32_t>(sprint.weeks, 1));
  if (length > kLastDay - kFirstDay) return std::nullopt;
  const DayNumber start = day_number(sprint.start);
  // The sprint that holds today, floored so that a today before `start` falls in a negative
  // sprint: start 2025-01-06, two weeks, today 2025-01-03 gives n = −1 and the window 2024-12-23
  // .. 2025-01-06.
  const DayNumber n = floor_div(day_number(today) - start, length);
  // |n - back| stays below 2^33 and `length` below 2^18: no overflow.
  const DayNumber first = start + (n - static_cast<DayNumber>(back)) * length;
  return std::pair{to_date(first), to_date(first + length)};
}

PeriodBounds period_bounds(Range range, std::uint32_t step, const std::optional<files::Sprint>& sprint,
                           calendar::Timestamp now) {
  if (sprint && (range == Range::Sprint || range == Range::PreviousSprint)) {
    // PreviousSprint is one sprint further back than Sprint at the same step; a sprint with no
    // window leaves the answer to the weeks.
    const std::uint64_t back = std::uint64_t{step} + (range == Range::PreviousSprint ? 1 : 0);
    if (const auto window = sprint_bounds(*sprint, platform::local_date(now), back))
      return bounds(day_number(window->first), day_number(window->second));
  }
  return week_period_bounds(range, step, now);
}

}  // namespace moved
