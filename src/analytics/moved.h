// The periods of the Moved view: a range (today, this week, the sprint...)
// and a step of whole periods back turn into the instants that bound the
// period, from the working-day calendar, the team's sprint and the local
// zone of the process.
//
// Bounds are local midnights in UTC: a Monday in Warsaw starts at 23:00Z on
// the Sunday. A midnight that the clock skips (America/Santiago in
// September) is the first instant of that day; one that it shows twice is
// the earlier. `today` and `yesterday` step back in working days, the weeks
// in weeks, the sprint in sprints:
//
//   Wednesday 2025-01-15, step 0:  thisWeek  2025-01-13 .. 2025-01-20
//                                  lastWeek  2025-01-06 .. 2025-01-13
//                                  twoWeeks  2025-01-06 .. 2025-01-20
//
// Day counts are 64-bit, so no step wraps around; a date beyond what an
// instant holds (1677 to 2262) is held at the nearest day it can hold. A
// step of billions therefore answers at once for the week and sprint ranges
// and after one walk over at most the days down to 1677 for the working-day
// ones. Nothing here reads a file or fails.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "calendar/calendar_types.h"
#include "json/record.h"
#include "velloran/settings.h"

namespace moved {

// In the order the tools' arguments and the views list them.
enum class Range { Today, Yesterday, ThisWeek, LastWeek, TwoWeeks, SinceLastWorkday, Sprint, PreviousSprint };

// The first instant of the period and the first instant after it.
struct PeriodBounds {
  calendar::Timestamp start;
  calendar::Timestamp end;
  friend bool operator==(const PeriodBounds&, const PeriodBounds&) = default;
};

// The calendar periods; `Sprint` counts as `ThisWeek` and `PreviousSprint`
// as `LastWeek`. Today is the local date of `now`.
[[nodiscard]] PeriodBounds week_period_bounds(Range range, std::uint32_t step, calendar::Timestamp now);

// The window of the team's sprint `back` sprints before the one that holds
// `today`: its first day and the day after its last. Windows of 7 × `weeks`
// days (a `weeks` of 0 is one week) repeat both ways from `start`. None when
// one sprint would be longer than every date an instant can hold.
[[nodiscard]] std::optional<std::pair<calendar::Date, calendar::Date>> sprint_bounds(const files::Sprint& sprint,
                                                                                      calendar::Date today,
                                                                                      std::uint64_t back);

// The period of `range` and `step`: the sprint windows when `range` is
// `Sprint` or `PreviousSprint` and the team has a sprint, else the calendar
// periods.
[[nodiscard]] PeriodBounds period_bounds(Range range, std::uint32_t step, const std::optional<files::Sprint>& sprint,
                                         calendar::Timestamp now);

}  // namespace moved

template <>
struct json::Words<moved::Range> {
  static constexpr std::array<std::string_view, 8> words{
      "today", "yesterday", "thisWeek", "lastWeek", "twoWeeks", "sinceLastWorkday", "sprint", "previousSprint"};
};
