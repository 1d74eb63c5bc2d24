/*
 * Builds the fill rows from the context's tickets. Tickets already in the plan, skipped today,
 * standing or repeatedly skipped are left out. Each other ticket gets a fill reason and sort keys
 * in a Keyed record, and the records are stably sorted by fill_before. Rows and spans are then
 * split into two vectors in the same order, so spans[i] belongs to rows[i].
 */
#include "analytics/plan_fill.h"

#include <algorithm>

namespace plan {
namespace {

struct Keyed {
  WorkdaySpan span;
  int group = 0;
  std::optional<calendar::Date> day;
  std::optional<std::uint64_t> priority_rank;
  std::optional<calendar::Timestamp> status_since;
  PlanEntry row;
};

// Lower group first; then a row with a day before one without, the later day first; then a row
// with a priority rank before one without, the higher rank first; then a row without a status
// time; then the earliest status time; then ticket id.
bool fill_before(const Keyed& a, const Keyed& b) {
  if (a.group != b.group) return a.group < b.group;
  if (a.day.has_value() != b.day.has_value()) return a.day.has_value();
  if (a.day && *a.day != *b.day) return *a.day > *b.day;
  if (a.priority_rank.has_value() != b.priority_rank.has_value()) return a.priority_rank.has_value();
  if (a.priority_rank && *a.priority_rank != *b.priority_rank) return *a.priority_rank > *b.priority_rank;
  if (a.status_since.has_value() != b.status_since.has_value()) return !a.status_since.has_value();
  if (a.status_since && *a.status_since != *b.status_since) return *a.status_since < *b.status_since;
  return a.row.ticket_id < b.row.ticket_id;
}

}  // namespace

std::vector<PlanEntry> workday_window(const PlanRanking& ranking, const PlanContext& context, platform::Instant now) {
  return workday_window_spans(ranking, context, now).rows;
}

FillWindow workday_window_spans(const PlanRanking& ranking, const PlanContext& context, platform::Instant now) {
  // Worked out once and shared by every ticket's span.
  const WorkdayBounds bounds = workday_bounds(now);
  std::vector<Keyed> rows;
  for (const cache::Issue* ticket : context.tickets) {
    const std::uint64_t id = ticket->id;
    if (std::any_of(ranking.entries.begin(), ranking.entries.end(),
                    [&](const PlanEntry& e) { return e.ticket_id == id; })) {
      continue;
    }
    if (std::any_of(ranking.skips.begin(), ranking.skips.end(),
                    [&](const briefing::Skip& s) { return s.issueId == id; })) {
      continue;
    }
    if (context.standing.contains(id) || has_recent_repeat(context.habits, id, now)) continue;

    const WorkdaySpan span = workday_span(*ticket, context, bounds);
    Keyed keyed;
    keyed.status_since = span.status_since;
    keyed.priority_rank = span.priority_rank;
    // Hours win over an opening unless the opening is later: hours on 2025-01-13 and an opening on
    // the last working day 2025-01-14 give OpenedLastDay.
    if (span.hours_day && (!span.opened_day || *span.opened_day <= *span.hours_day)) {
      keyed.row.fill = RecentHours{*span.hours_day, span.hours};
      keyed.day = span.hours_day;
    } else if (span.opened_day) {
      keyed.row.fill = OpenedLastDay{*span.opened_day};
      keyed.day = span.opened_day;
    } else if (span.priority_class == 1) {
      keyed.row.fill = AboveDefault{ticket->priority.name};
      keyed.group = 1;
    } else {
      keyed.row.fill = InStatus{ticket->status.name, span.days_in_status};
      keyed.group = 2;
      // Cleared so that these rows sort by how long they have been in their status.
      keyed.priority_rank.reset();
    }
    keyed.row.ticket_id = id;
    keyed.row.reason = PlanReason::Fill;
    keyed.row.tier = 5;
    keyed.row.days = span.days_in_status;
    keyed.row.above_default = span.priority_class == 1;
    keyed.span = span;
    rows.push_back(std::move(keyed));
  }
  std::stable_sort(rows.begin(), rows.end(), fill_before);
  FillWindow out;
  out.rows.reserve(rows.size());
  out.spans.reserve(rows.size());
  for (Keyed& keyed : rows) {
    out.rows.push_back(std::move(keyed.row));
    out.spans.push_back(std::move(keyed.span));
  }
  return out;
}

}  // namespace plan
