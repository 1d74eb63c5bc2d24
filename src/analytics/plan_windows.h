// Plan windows: the short looks back at one ticket that the week plan and
// the learned ordering of the day's tickets take, and the start of a plan
// day in the local zone.
//
// - carry_over: on how many of the last 10 working days the user skipped or
//   picked the ticket without commenting since, and whether it was picked on
//   the last working day and left as it was;
// - workday_span: where the ticket's priority stands, the user's hours on it
//   in the three-day window, how long it has been in its status, whether it
//   was opened or picked on the last working day;
// - has_recent_repeat: skipped twice within two weeks, recently;
// - assigned_rows: the user's other open tickets, with their days in status
//   and, when they stay longer than usual, the usual time.
//
// The three-day window runs from the third working day before today through
// today, calendar days in between included: on a Monday after an ordinary
// week, Wednesday to Monday, so hours logged on Saturday count.
//
// Pure computation over the loaded cache, the habit events, the working-day
// calendar in force and the instant passed as now; today is the local date
// of now. Nothing here reads a file, keeps state or fails.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "cache/status_facts.h"
#include "calendar/calendar_types.h"
#include "platform/clock.h"
#include "velloran/cache_records.h"
#include "velloran/habits.h"

namespace plan {

// What the week plan hands to the learned ordering of the day.
struct PlanContext {
  std::vector<const cache::Issue*> tickets;  // the user's open tickets, in the plan's order
  const cache::LoadedData& cache;            // lookups and myDays
  std::span<const habits::Entry> habits;
  std::set<std::uint64_t> standing;  // standing ticket ids
};

struct CarryOver {
  std::uint32_t days = 0;  // distinct look-back days skipped or picked since the last comment
  std::optional<calendar::Date> first_day;
  bool carried = false;  // picked on the last working day, uncommented and not skipped since
  friend bool operator==(const CarryOver&, const CarryOver&) = default;
};

// The facts of one ticket that the fill rows and the learned ordering read.
struct WorkdaySpan {
  std::optional<std::uint64_t> priority_rank;  // index in priority_order
  std::optional<calendar::Date> hours_day;     // latest date of the window with hours above 0
  double hours = 0;                            // the hours of hours_day
  double window_hours = 0;                     // all hours of the window
  std::optional<calendar::Timestamp> status_since;
  std::uint32_t days_in_status = 0;
  std::optional<calendar::Date> opened_day;  // the last working day, when opened or picked then
  std::uint8_t priority_class = 2;           // 0 default or below, 1 above, 2 unknown
  friend bool operator==(const WorkdaySpan&, const WorkdaySpan&) = default;
};

// The working day before `day` (holidays and weekends skipped).
[[nodiscard]] calendar::Date last_working_day_before(calendar::Date day);

// The working days one plan day looks back on, the same for every ticket:
// a plan finds them once and hands them to carry_over and workday_span.
struct WorkdayBounds {
  calendar::Date today;
  std::vector<calendar::Date> look_back;  // the ten latest working days before today, newest first
  calendar::Date last_day;                // last_working_day_before(today)
  calendar::Date window_start;            // the first day of the three-day window
};

[[nodiscard]] WorkdayBounds workday_bounds(platform::Instant now);

[[nodiscard]] CarryOver carry_over(std::span<const habits::Entry> events, std::uint64_t ticket_id,
                                   std::optional<calendar::Timestamp> last_comment, platform::Instant now);
[[nodiscard]] CarryOver carry_over(std::span<const habits::Entry> events, std::uint64_t ticket_id,
                                   std::optional<calendar::Timestamp> last_comment, const WorkdayBounds& bounds);

[[nodiscard]] WorkdaySpan workday_span(const cache::Issue& ticket, const PlanContext& context, platform::Instant now);
[[nodiscard]] WorkdaySpan workday_span(const cache::Issue& ticket, const PlanContext& context,
                                       const WorkdayBounds& bounds);

// Two skips of the ticket at most 14 days apart, the later less than 14 days
// before now.
[[nodiscard]] bool has_recent_repeat(std::span<const habits::Entry> events, std::uint64_t ticket_id,
                                     platform::Instant now);

// One of the user's other open tickets on the Plan screen.
struct AssignedRow {
  std::optional<std::uint64_t> parent_id;
  std::optional<cache::Usual> slow;  // only when it stays longer than usual and is not standing
  std::string subject;
  std::string status;
  std::string status_since;  // as cached
  std::uint64_t ticket_id = 0;
  std::uint64_t user_id = 0;
  std::uint64_t project_id = 0;
  std::uint32_t days_in_status = 0;
  friend bool operator==(const AssignedRow&, const AssignedRow&) = default;
};

// The user's open tickets that are not among `entries`, assigned to the user
// and not in a closed status, in ascending id; the caller sorts them.
[[nodiscard]] std::vector<AssignedRow> assigned_rows(const cache::LoadedData& cache,
                                                     std::span<const std::uint64_t> entries, std::uint64_t user,
                                                     const std::set<std::uint64_t>& standing, platform::Instant now);
// The same from `open`, the cache's open tickets in ascending id, for a
// caller that has gathered them already.
[[nodiscard]] std::vector<AssignedRow> assigned_rows(const cache::LoadedData& cache,
                                                     std::span<const cache::Issue* const> open,
                                                     std::span<const std::uint64_t> entries, std::uint64_t user,
                                                     const std::set<std::uint64_t>& standing, platform::Instant now);

// Seconds since 1970 at which `day` starts locally: the earlier instant when
// midnight comes twice, and the first instant of the day (01:00 in
// America/Santiago in September) when the clock skips midnight, so such a
// day still sorts by its date.
[[nodiscard]] std::int64_t local_midnight(calendar::Date day);

}  // namespace plan
