/*
 * Builds the Moved reply. show_moved takes one timestamp and resolves the team with its sprint for
 * that local date. It returns a refusal before any view is built when the period's bounds are
 * rejected. It then fits each person's ticket rows, in the view's order, against the shared budget
 * and mask. A group is kept only when at least one of its rows fits, while the totals and the
 * per-kind counts are taken over every group. Sprint ranges also get the sprint and the period's
 * first and last day.
 */
#include "mcp/screens/moved_screen.h"

#include <chrono>
#include <vector>

#include "analytics/moved.h"
#include "analytics/moved_range.h"
#include "calendar/calendar_types.h"
#include "mcp/screens/budget.h"
#include "mcp/rows/records.h"
#include "mcp/rows/team_sprint.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "json/record.h"
#include "privacy/shown.h"

namespace screen {
namespace {

bool is_sprint_range(Range range) { return range == Range::Sprint || range == Range::PreviousSprint; }

// The period's end is exclusive, so the last day is the day before the end's local date: an end
// that falls on a Monday gives the Sunday before.
MovedSprint sprint_object(const files::Sprint& sprint, const views::Moved& view, calendar::Timestamp now) {
  const moved::PeriodBounds period = moved::period_bounds(view.range, view.step, sprint, now);
  const calendar::Date last{std::chrono::sys_days{platform::local_date(period.end)} - std::chrono::days{1}};
  return MovedSprint{.start = calendar::format_ymd(sprint.start),
                     .weeks = sprint.weeks,
                     .firstDay = calendar::format_ymd(platform::local_date(period.start)),
                     .lastDay = calendar::format_ymd(last)};
}

}  // namespace

// Rows left out are added to `more` even when the whole group is dropped. The person's id and name
// are shown only after the rows, and only for a kept group, so a dropped person makes no
// placeholder.
std::optional<MovedScreenGroup> person_ticket_rows(const view::MovedPerson& group, mask::MaskState& mask,
                                                   const MovedRowContext& rows, std::size_t& budget,
                                                   std::uint64_t& more) {
  Fitted tickets = fit_each(group.rows, budget, [&](const view::MovedRow& ticket) {
    return mcp::moved_ticket_row(mask, rows.loaded, ticket, rows.window, rows.base_url);
  });
  more += tickets.more;
  if (tickets.rows.empty()) return std::nullopt;
  // Labelled after the rows: placeholders are numbered in the order they are made.
  mask::ShownId person_id = mask::show_person_id(mask, group.personId);
  return MovedScreenGroup{.personId = std::move(person_id),
                          .person = mask::show_person(mask, group.personId, group.name),
                          .tickets = std::move(tickets.rows)};
}

std::expected<MovedScreenReply, mcp::ToolError> show_moved(mcp::CallContext& context,
                                                           const cache::LoadedData& loaded, mask::MaskState& mask,
                                                           std::size_t& budget, const views::Moved& view,
                                                           std::string_view base_url) {
  // Truncated to nanoseconds once; the same instant feeds the team's date, the bound check, the
  // view and the sprint object.
  const calendar::Timestamp now = std::chrono::time_point_cast<std::chrono::nanoseconds>(platform::now());
  const files::TeamSettings team =
      mcp::team_with_sprint(mcp::load_team_settings(context), loaded, platform::local_date(now));
  if (auto refusal = mcp::moved_range_bounds(team, view.range, view.step, now))
    return std::unexpected(mcp::ToolError{std::move(*refusal)});

  const view::MovedView moved = view::build_moved_view(team, loaded, view.range, view.step, view.projects, now);
  const mcp::MovedWindow window = mcp::moved_window(moved);
  const MovedRowContext rows{loaded, window, base_url};
  MovedScreenReply reply;
  reply.range = view.range;
  reply.step = view.step;
  reply.from = moved.from;
  reply.to = moved.to;
  reply.count = moved.total;
  for (const auto& group : moved.people)
    if (auto kept = person_ticket_rows(group, mask, rows, budget, reply.more)) reply.people.push_back(std::move(*kept));
  // The counts run over every group in moved.people, including the groups dropped from `people`
  // for lack of budget.
  const mcp::MovedPersonGroups counter(0, mask, loaded, window, std::string(base_url),
                                       mcp::resolved_status_name(loaded));
  std::vector<const view::MovedPerson*> groups;
  for (const view::MovedPerson& group : moved.people) groups.push_back(&group);
  reply.counts = counter.counts(groups);
  // Only a sprint range with a sprint in force gets the sprint object; otherwise the field is left
  // out of the reply.
  if (is_sprint_range(view.range) && team.sprint) reply.sprint = sprint_object(*team.sprint, view, now);
  return reply;
}

}  // namespace screen
