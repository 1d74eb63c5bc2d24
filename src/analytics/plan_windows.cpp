/*
 * Works out the working-day facts the plan ranks by. workday_bounds finds today, the ten working
 * days before it, the last of them and the start of a three-day window. carry_over and
 * workday_span read those bounds. Their overloads taking now compute the bounds anew on each call,
 * while the bounds overloads let a caller compute them once for many tickets. has_recent_repeat
 * spots repeated skips, assigned_rows lists the user's open tickets outside the plan, and
 * local_midnight gives the sort time of a date.
 */
#include "analytics/plan_windows.h"

#include <algorithm>

#include "cache/plan_filters.h"
#include "calendar/calendar.h"
#include "platform/zone.h"

namespace plan {
namespace {

using namespace std::chrono;

constexpr auto kRepeatSpan = days(14);

// None when the event's time cannot be read, so such an event matches no day.
std::optional<calendar::Date> local_day(const habits::Entry& event) {
  const auto at = event.at.instant();
  if (!at) return std::nullopt;
  return platform::local_date(*at);
}

// The `count` latest working days before `today`, newest first.
std::vector<calendar::Date> working_days_before(calendar::Date today, std::size_t count) {
  std::vector<calendar::Date> out;
  sys_days day = sys_days(today);
  // The calendar holds no year without working days; the bound only keeps a
  // broken calendar from looping.
  for (int step = 0; out.size() < count && step < 3660; ++step) {
    day -= days(1);
    if (calendar::is_working_day(calendar::Date(day))) out.emplace_back(day);
  }
  return out;
}

}  // namespace

calendar::Date last_working_day_before(calendar::Date day) {
  const auto days_before = working_days_before(day, 1);
  // With no working day found, this falls back to the calendar day before.
  return days_before.empty() ? calendar::Date(sys_days(day) - days(1)) : days_before.front();
}

WorkdayBounds workday_bounds(platform::Instant now) {
  WorkdayBounds bounds;
  bounds.today = platform::local_date(now);
  // With Monday to Friday working, today Wednesday 2025-01-15 gives look_back 01-14, 01-13, 01-10
  // and so on; last_day is 01-14 and window_start is 01-10.
  bounds.look_back = working_days_before(bounds.today, 10);
  // The scan finds the same days in the same order whatever the count, so
  // the shorter looks are the front of the ten.
  bounds.last_day =
      bounds.look_back.empty() ? calendar::Date(sys_days(bounds.today) - days(1)) : bounds.look_back.front();
  // Fewer than three working days found: the window is today alone.
  bounds.window_start = bounds.look_back.size() >= 3 ? bounds.look_back[2] : bounds.today;
  return bounds;
}

CarryOver carry_over(std::span<const habits::Entry> events, std::uint64_t ticket_id,
                     std::optional<calendar::Timestamp> last_comment, platform::Instant now) {
  return carry_over(events, ticket_id, last_comment, workday_bounds(now));
}

CarryOver carry_over(std::span<const habits::Entry> events, std::uint64_t ticket_id,
                     std::optional<calendar::Timestamp> last_comment, const WorkdayBounds& bounds) {
  const std::vector<calendar::Date>& look_back = bounds.look_back;
  const calendar::Date last_day = bounds.last_day;
  // True for an event with a readable time after the last comment, or for any readable one when
  // there is no comment.
  auto after_comment = [&](const habits::Entry& event) {
    const auto at = event.at.instant();
    return at && (!last_comment || *at > *last_comment);
  };

  std::vector<calendar::Date> dates;
  for (const habits::Entry& event : events) {
    if (event.issueId != ticket_id) continue;
    if (event.kind != habits::HabitKind::Skipped && event.kind != habits::HabitKind::Picked) continue;
    if (!after_comment(event)) continue;
    const auto day = local_day(event);
    // Only days in look_back count, so there are at most ten carry days; duplicates collapse to
    // distinct days below.
    if (day && std::find(look_back.begin(), look_back.end(), *day) != look_back.end()) dates.push_back(*day);
  }
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());

  CarryOver out;
  out.days = static_cast<std::uint32_t>(dates.size());
  if (!dates.empty()) out.first_day = dates.front();
  // carried needs a pick on the last working day after the last comment that is also later than
  // the ticket's newest skip; one such pick is enough.
  const auto latest_skip = habits::find_latest_event(events, habits::HabitKind::Skipped, ticket_id);
  for (const habits::Entry& event : events) {
    if (event.issueId != ticket_id || event.kind != habits::HabitKind::Picked || !after_comment(event)) continue;
    if (local_day(event) != last_day) continue;
    if (latest_skip && !(event.at > latest_skip->at)) continue;
    out.carried = true;
    break;
  }
  return out;
}

WorkdaySpan workday_span(const cache::Issue& ticket, const PlanContext& context, platform::Instant now) {
  return workday_span(ticket, context, workday_bounds(now));
}

WorkdaySpan workday_span(const cache::Issue& ticket, const PlanContext& context, const WorkdayBounds& bounds) {
  const calendar::Date today = bounds.today;
  const calendar::Date last_day = bounds.last_day;
  const calendar::Date window_start = bounds.window_start;

  WorkdaySpan span;
  span.status_since = calendar::parse_date(cache::status_since(ticket));
  // Working days from the local date the ticket entered its status to today; left unset when that
  // date does not parse.
  if (span.status_since) span.days_in_status = calendar::count_working_days(platform::local_date(*span.status_since), today);

  if (const auto hours = context.cache.myDays.find(ticket.id); hours != context.cache.myDays.end()) {
    // myDays maps days to hours in order; this range covers window_start through today inclusive.
    const auto first = hours->second.lower_bound(window_start);
    const auto last = hours->second.upper_bound(today);
    for (auto it = first; it != last; ++it) span.window_hours += it->second;
    // Walks the window backwards to find the latest day with positive hours.
    for (auto it = last; it != first;) {
      --it;
      if (it->second > 0) {
        span.hours_day = it->first;
        span.hours = it->second;
        break;
      }
    }
  }

  const auto& order = context.cache.lookups.priority_order;
  const auto rank_of = [&](std::uint64_t id) -> std::optional<std::uint64_t> {
    const auto at = std::find(order.begin(), order.end(), id);
    if (at == order.end()) return std::nullopt;
    return static_cast<std::uint64_t>(at - order.begin());
  };
  span.priority_rank = rank_of(ticket.priority.id);

  for (const habits::Entry& event : context.habits) {
    if (event.issueId != ticket.id) continue;
    if (event.kind != habits::HabitKind::Opened && event.kind != habits::HabitKind::Picked) continue;
    // An opening or a pick on the last working day sets opened_day; the first match is enough.
    if (local_day(event) == last_day) {
      span.opened_day = last_day;
      break;
    }
  }

  if (const auto& d = context.cache.lookups.default_priority_id) {
    const auto default_rank = rank_of(*d);
    // 1 when the ticket's priority sits after the default in the order, 0 when at or before it;
    // unchanged when either has no place.
    if (default_rank && span.priority_rank) span.priority_class = *default_rank < *span.priority_rank ? 1 : 0;
  }
  return span;
}

bool has_recent_repeat(std::span<const habits::Entry> events, std::uint64_t ticket_id, platform::Instant now) {
  std::vector<json::DateTime::Instant> skips;
  for (const habits::Entry& event : events)
    if (event.issueId == ticket_id && event.kind == habits::HabitKind::Skipped)
      if (const auto at = event.at.instant()) skips.push_back(*at);
  // Needs at least two skips of the ticket with readable times.
  if (skips.size() < 2) return false;
  std::sort(skips.begin(), skips.end());
  // Consecutive skips at most 14 days apart, the later under 14 days before now: skips on 01-01
  // and 01-10 count on 01-20 but not on 01-25.
  for (std::size_t i = 1; i < skips.size(); ++i)
    if (platform::distance(skips[i - 1], skips[i]) <= kRepeatSpan && platform::distance(skips[i], now) < kRepeatSpan)
      return true;
  return false;
}

std::vector<AssignedRow> assigned_rows(const cache::LoadedData& cache, std::span<const std::uint64_t> entries,
                                       std::uint64_t user, const std::set<std::uint64_t>& standing,
                                       platform::Instant now) {
  std::vector<const cache::Issue*> open;
  // Open means the ticket's status id is in openStatusIds.
  for (const auto& [id, ticket] : cache.issues)
    if (cache.openStatusIds.contains(ticket.status.id)) open.push_back(&ticket);
  return assigned_rows(cache, open, entries, user, standing, now);
}

std::vector<AssignedRow> assigned_rows(const cache::LoadedData& cache, std::span<const cache::Issue* const> open,
                                       std::span<const std::uint64_t> entries, std::uint64_t user,
                                       const std::set<std::uint64_t>& standing, platform::Instant now) {
  const calendar::Date today = platform::local_date(now);
  std::vector<AssignedRow> rows;
  for (const cache::Issue* open_ticket : open) {
    const cache::Issue& ticket = *open_ticket;
    const std::uint64_t id = ticket.id;
    // Tickets already among the plan entries, not assigned to the user, or in a closed status are
    // left out.
    if (std::find(entries.begin(), entries.end(), id) != entries.end()) continue;
    if (!ticket.assigned_to || ticket.assigned_to->id != user) continue;
    if (cache::is_closed_status(cache.lookups, ticket.status.id)) continue;
    AssignedRow row;
    if (ticket.parent) row.parent_id = ticket.parent->id;
    // slow takes the usual stay from long_stay_note when it gives one.
    if (auto note = mcp::long_stay_note(cache, now, standing, id)) row.slow = std::move(note->second.usual);
    row.subject = ticket.subject;
    row.status = ticket.status.name;
    row.status_since = std::string(cache::status_since(ticket));
    row.ticket_id = id;
    row.user_id = user;
    row.project_id = ticket.project.id;
    if (const auto since = calendar::parse_date(row.status_since))
      row.days_in_status = calendar::count_working_days(platform::local_date(*since), today);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::int64_t local_midnight(calendar::Date day) {
  const auto start = platform::start_of_day(day);
  // A day the zone gives no start for sorts as 0.
  if (!start) return 0;
  return floor<seconds>(*start).time_since_epoch().count();
}

}  // namespace plan
