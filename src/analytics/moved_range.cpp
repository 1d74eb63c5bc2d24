/*
 * Decides whether a Moved period is too old to read. The oldest kept instant is the earlier of the
 * starts of last week and of the previous sprint, both at step 0, and the requested period must
 * not start before it. A sprint range without a usable sprint gets its own refusal.
 */
#include "analytics/moved_range.h"

#include <chrono>
#include <fmt/format.h>

#include "platform/zone.h"

namespace mcp {
namespace {

constexpr std::string_view kNoSprint = "No sprint is set in Velloran, so there is no sprint to read; use another range.";
constexpr std::string_view kTooOld =
    "This period starts before {}, the oldest day Velloran keeps on this computer; it can be read only on the Moved "
    "screen in Velloran.";

bool is_sprint_range(moved::Range range) {
  return range == moved::Range::Sprint || range == moved::Range::PreviousSprint;
}

std::int64_t day_number(calendar::Date d) { return std::chrono::sys_days{d}.time_since_epoch().count(); }

}  // namespace

std::optional<std::string> moved_range_bounds(const files::TeamSettings& team, moved::Range range, std::uint32_t step,
                                              calendar::Timestamp now) {
  const calendar::Date today = platform::local_date(now);
  // A sprint too long for any date is no sprint either.
  const bool has_sprint = team.sprint && moved::sprint_bounds(*team.sprint, today, 0);
  if (is_sprint_range(range) && !has_sprint) return std::string(kNoSprint);

  const moved::PeriodBounds last_week = moved::week_period_bounds(moved::Range::LastWeek, 0, now);
  const moved::PeriodBounds previous_sprint =
      moved::period_bounds(moved::Range::PreviousSprint, 0, has_sprint ? team.sprint : std::nullopt, now);
  // Without a usable sprint, previous_sprint falls back to last week, so the minimum is last
  // week's start.
  const calendar::Timestamp oldest = std::min(last_week.start, previous_sprint.start);
  const calendar::Date oldest_day = platform::local_date(oldest);
  const auto refuse = [&] { return fmt::format(fmt::runtime(kTooOld), calendar::format_ymd(oldest_day)); };

  // Step s starts on or before today - s, so this much is already too old.
  if (std::int64_t{step} > day_number(today) - day_number(oldest_day)) return refuse();
  const moved::PeriodBounds period = moved::period_bounds(range, step, team.sprint, now);
  // Compared as instants, so a period that starts exactly at the oldest kept midnight is still
  // allowed.
  if (period.start < oldest) return refuse();
  return std::nullopt;
}

}  // namespace mcp
