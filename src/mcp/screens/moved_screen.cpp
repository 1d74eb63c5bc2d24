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
#include "privacy/labels.h"
#include "json/record.h"
#include "privacy/shown.h"

namespace screen {
namespace {

bool is_sprint_range(Range range) { return range == Range::Sprint || range == Range::PreviousSprint; }

json::Object sprint_object(const files::Sprint& sprint, const views::Moved& view, calendar::Timestamp now) {
  const moved::PeriodBounds period = moved::period_bounds(view.range, view.step, sprint, now);
  const calendar::Date last{std::chrono::sys_days{platform::local_date(period.end)} - std::chrono::days{1}};
  json::Object object;
  object.push_back("start", calendar::format_ymd(sprint.start));
  object.push_back("weeks", sprint.weeks);
  object.push_back("firstDay", calendar::format_ymd(platform::local_date(period.start)));
  object.push_back("lastDay", calendar::format_ymd(last));
  return object;
}

}  // namespace

std::optional<json::Object> person_ticket_rows(const view::MovedPerson& group, mask::MaskState& mask,
                                               const MovedRowContext& rows, std::size_t& budget,
                                               std::uint64_t& more) {
  FittedList tickets = fit_each(group.rows, budget, [&](const view::MovedRow& ticket) {
    return json::to_value(mcp::moved_ticket_row(mask, rows.loaded, ticket, rows.window, rows.base_url));
  });
  more += tickets.more;
  if (tickets.rows.empty()) return std::nullopt;
  json::Object object;
  object.push_back("personId", mask::person_id_json(mask, group.personId));
  object.push_back("person", json::to_value(mask::show_person(mask, group.personId, group.name)));
  object.push_back("tickets", std::move(tickets.rows));
  return object;
}

std::expected<json::Object, mcp::ToolError> show_moved(mcp::CallContext& context, const cache::LoadedData& loaded,
                                                       mask::MaskState& mask, std::size_t& budget,
                                                       const views::Moved& view, std::string_view base_url) {
  const calendar::Timestamp now = std::chrono::time_point_cast<std::chrono::nanoseconds>(platform::now());
  const files::TeamSettings team =
      mcp::team_with_sprint(mcp::load_team_settings(context), loaded, platform::local_date(now));
  if (auto refusal = mcp::moved_range_bounds(team, view.range, view.step, now))
    return std::unexpected(mcp::ToolError{std::move(*refusal)});

  const view::MovedView moved = view::build_moved_view(team, loaded, view.range, view.step, view.projects, now);
  const mcp::MovedWindow window = mcp::moved_window(moved);
  const MovedRowContext rows{loaded, window, base_url};
  json::Array people;
  std::uint64_t more = 0;
  for (const auto& group : moved.people)
    if (auto object = person_ticket_rows(group, mask, rows, budget, more)) people.push_back(std::move(*object));
  const mcp::MovedPersonGroups counter(0, mask, loaded, window, std::string(base_url),
                                       mcp::resolved_status_name(loaded));

  json::Object reply;
  reply.push_back("range", files::write_range_name(view.range));
  reply.push_back("step", view.step);
  reply.push_back("from", moved.from);
  reply.push_back("to", moved.to);
  reply.push_back("count", moved.total);
  std::vector<const view::MovedPerson*> groups;
  for (const view::MovedPerson& group : moved.people) groups.push_back(&group);
  reply.push_back("counts", counter.counts(groups));
  reply.push_back("people", std::move(people));
  reply.push_back("more", more);
  if (is_sprint_range(view.range) && team.sprint) reply.push_back("sprint", sprint_object(*team.sprint, view, now));
  return reply;
}

}  // namespace screen
