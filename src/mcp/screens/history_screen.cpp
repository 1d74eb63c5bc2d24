#include "mcp/screens/history_screen.h"

#include "calendar/calendar_types.h"
#include "json/record.h"
#include "mcp/screens/budget.h"
#include "mcp/rows/records.h"
#include "mcp/screens/team_screen.h"
#include "mcp/rows/team_sprint.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "privacy/shown.h"

namespace screen {
namespace {

using mask::TextKind;

constexpr std::string_view kNotReadYet =
    "Velloran has not read the team's closed tickets yet; it does on the first sync of a working day.";

}  // namespace

std::vector<const team_history::OpenRow*> older_than_usual(std::span<const team_history::OpenRow> open,
                                                           std::optional<std::uint64_t> only) {
  std::vector<const team_history::OpenRow*> out;
  for (const auto& row : open)
    if (row.older && (!only || row.project == *only)) out.push_back(&row);
  return out;
}

HistoryRow history_row(mask::MaskState& mask, const cache::LoadedData& loaded, const team_history::OpenRow& open) {
  auto project = project_name(mask, loaded, open.project);
  return HistoryRow{.id = open.id,
                    .subject = mask::show(mask, TextKind::Name, open.subject),
                    .projectId = open.project,
                    .project = std::move(project),
                    .status = mask::show(mask, TextKind::Vocabulary, open.status),
                    .days = open.days};
}

json::Array count_closed_by_week(std::span<const team_history::WeekFlow> weeks, std::optional<std::uint64_t> week) {
  json::Array rows;
  for (std::size_t i = 0; i < weeks.size(); ++i) {
    const auto& flow = weeks[i];
    json::Object row;
    row.push_back("monday", calendar::format_ymd(flow.monday));
    row.push_back("created", flow.created);
    row.push_back("closed", flow.closed);
    row.push_back("openAtEnd", flow.openAtEnd);
    if (week && *week == i) row.push_back("closedIds", json::to_value(flow.closedIds));
    rows.push_back(std::move(row));
  }
  return rows;
}

ProjectClosingRow summarize_project_closing(mask::MaskState& mask, const team_history::ProjectFlow& project) {
  ProjectClosingRow row{.projectId = project.projectId};
  if (project.project) row.project = mask::show(mask, TextKind::Name, *project.project);
  row.closed = project.closed;
  row.minDays = json::to_value(project.minDays);
  row.maxDays = json::to_value(project.maxDays);
  row.open = project.open;
  row.older = project.older;
  row.perWeek = json::to_value(project.perWeek);
  return row;
}

JoinedRow closed_outside_row(mask::MaskState& mask, const sprint_report::SprintAddedRow& added) {
  return JoinedRow{.id = added.id,
                   .subject = mask::show(mask, TextKind::Name, added.subject),
                   .on = calendar::format_ymd(added.on),
                   .status = mask::show(mask, TextKind::Vocabulary, added.status),
                   .closed = added.closed,
                   .outside = added.outside};
}

DroppedRow dropped_row(mask::MaskState& mask, const sprint_report::SprintRemovedRow& removed) {
  DroppedRow row{.id = removed.id,
                 .subject = mask::show(mask, TextKind::Name, removed.subject),
                 .on = calendar::format_ymd(removed.on),
                 .to = {}};
  // The sprint it went to is named as the report's own sprint is.
  row.to = removed.to.kind == sprint_report::Dropped::Kind::Sprint
               ? json::Value(json::Object{{"sprint", json::to_value(mask::show(mask, TextKind::Name, removed.to.name))}})
               : serialize_dropped(removed.to);
  return row;
}

SprintTicketRow sprint_ticket_row(mask::MaskState& mask, const sprint_report::SprintOpenRow& open) {
  return SprintTicketRow{.id = open.id,
                         .subject = mask::show(mask, TextKind::Name, open.subject),
                         .status = mask::show(mask, TextKind::Vocabulary, open.status),
                         .ageDays = open.ageDays,
                         .sprints = open.sprints};
}

json::Object sprint_scope_rows(mask::MaskState& mask, std::size_t& budget, const sprint_report::SprintReport& report) {
  FittedList added =
      fit_each(report.added, budget, [&](const auto& row) { return json::to_value(closed_outside_row(mask, row)); });
  FittedList removed =
      fit_each(report.removed, budget, [&](const auto& row) { return json::to_value(dropped_row(mask, row)); });
  FittedList open =
      fit_each(report.openRows, budget, [&](const auto& row) { return json::to_value(sprint_ticket_row(mask, row)); });
  json::Object sprint;
  sprint.push_back("name", json::to_value(mask::show(mask, TextKind::Name, report.name)));
  sprint.push_back("from", calendar::format_ymd(report.from));
  sprint.push_back("to", calendar::format_ymd(report.to));
  sprint.push_back("ended", report.ended);
  sprint.push_back("start", report.start);
  sprint.push_back("closed", report.closed);
  sprint.push_back("open", report.open);
  sprint.push_back("added", std::move(added.rows));
  sprint.push_back("addedMore", added.more);
  sprint.push_back("removed", std::move(removed.rows));
  sprint.push_back("removedMore", removed.more);
  sprint.push_back("openRows", std::move(open.rows));
  sprint.push_back("openRowsMore", open.more);
  return sprint;
}

IdleRow detail_row(mask::MaskState& mask, const team_history::IdleItem& ticket) {
  return IdleRow{.id = ticket.id,
                 .subject = mask::show(mask, TextKind::Name, ticket.subject),
                 .projectId = ticket.project,
                 .days = ticket.days,
                 .detail = serialize_detail(ticket.detail)};
}

json::Object reason_rows(mask::MaskState& mask, std::size_t& budget, const team_history::ReasonGroup& reason) {
  FittedList tickets =
      fit_each(reason.tickets, budget, [&](const auto& row) { return json::to_value(detail_row(mask, row)); });
  json::Object row;
  row.push_back("kind", serialize_reason_kind(reason.kind));
  row.push_back("days", reason.days);
  row.push_back("tickets", std::move(tickets.rows));
  row.push_back("ticketsMore", tickets.more);
  return row;
}

json::Object open_reason_rows(mask::MaskState& mask, std::size_t& budget, const team_history::IdleSummary& idle) {
  json::Array reasons;
  for (const auto& reason : idle.reasons) reasons.push_back(reason_rows(mask, budget, reason));
  json::Object object;
  object.push_back("open", idle.open);
  object.push_back("moving", idle.moving);
  object.push_back("reasons", std::move(reasons));
  return object;
}

json::Object show_history(mcp::CallContext& context, const cache::LoadedData& loaded, mask::MaskState& mask,
                          std::size_t& budget, const views::History& view) {
  const platform::Instant now = platform::now();
  const calendar::Date today = platform::local_date(now);
  const files::TeamSettings team = mcp::team_with_sprint(mcp::load_team_settings(context), loaded, today);
  const files::HistoryFile& file = context.history();
  const team_history::TeamHistory history =
      team_history::build_history(file, loaded, context.stuck_inputs(), today, view.projects, team,
                                  std::chrono::time_point_cast<std::chrono::nanoseconds>(now));

  FittedList older = fit_each(older_than_usual(history.open, view.only), budget,
                              [&](const auto* row) { return json::to_value(history_row(mask, loaded, *row)); });
  std::optional<std::uint64_t> week;
  if (view.week) week = view.week->n;
  json::Array weeks = count_closed_by_week(history.weeks, week);
  FittedList projects = fit_each(history.projects, budget,
                                 [&](const auto& row) { return json::to_value(summarize_project_closing(mask, row)); });
  const auto& report = history.sprint && view.past ? history.previousSprint : history.sprint;
  json::Value sprint = report ? json::Value(sprint_scope_rows(mask, budget, *report)) : json::Value();
  json::Value idle = history.idle ? json::Value(open_reason_rows(mask, budget, *history.idle)) : json::Value();

  json::Object reply;
  reply.push_back("usual", json::to_value(history.usual));
  reply.push_back("older", std::move(older.rows));
  reply.push_back("olderMore", older.more);
  reply.push_back("open", history.open.size());
  reply.push_back("closed", history.closed.size());
  reply.push_back("week", std::move(weeks));
  reply.push_back("projects", std::move(projects.rows));
  reply.push_back("projectsMore", projects.more);
  reply.push_back("sprint", std::move(sprint));
  reply.push_back("idle", std::move(idle));
  if (!file.fetched_on) reply.push_back("note", std::string(kNotReadYet));
  return reply;
}

}  // namespace screen
