// A teammate's absence as a range of days: is the person away today, until
// when, or when does the next absence begin.
//
// Velloran stores absences as single days (absence.json). The days are
// joined into ranges that run on across weekends and holidays: a range
// grows only by the first working day after its end, so a missing working
// day splits it, and weekend days or holidays inside a range belong to it
// only when they are listed themselves.
//
//   days Thu 2025-03-06, Mon 2025-03-10, Wed 2025-03-12; today Fri 03-07
//   ranges (03-06, 03-10) and (03-12, 03-12); answer from 03-07 to 03-10
//
// The days are taken in date order with repeats dropped, whatever order the
// file lists them in. Pure: reads only the shared working-day calendar.
#pragma once

#include <optional>
#include <span>

#include "calendar/calendar_types.h"
#include "json/record.h"

namespace absence {

// A person's current or next absence; `from` is never before today.
struct Absent {
  calendar::Date from;
  calendar::Date until;
  friend bool operator==(const Absent&, const Absent&) = default;
};

// The first range that has not ended before `today` and starts at most 7
// calendar days after it, with `from` raised to `today`; none otherwise.
[[nodiscard]] std::optional<Absent> next_absence(std::span<const calendar::Date> days, calendar::Date today);

}  // namespace absence

template <>
struct json::Record<absence::Absent> {
  static constexpr std::string_view name = "Absent";
  static constexpr auto fields = std::tuple{json::required("from", &absence::Absent::from),
                                            json::required("until", &absence::Absent::until)};
};
