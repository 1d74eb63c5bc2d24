/*
 * Builds the History reply. show_history reads the clock once and resolves the team and its sprint
 * for the local date. It has team_history::build_history compute the flow, then turns that into
 * masked rows. Every row builder shares one MaskState, so the order of calls decides the order in
 * which placeholders are made. The long lists also share one budget by reference, so a list fitted
 * earlier can leave nothing for the lists after it. The week rows, the counts and the reason rows
 * are never fitted and always appear whole.
 */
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

// Set as the reply's note only while the history file has no fetched_on.
constexpr std::string_view kNotReadYet =
    "Velloran has not read the team's closed tickets yet; it does on the first sync of a working day.";

}  // namespace

// Keeps the rows flagged older; with `only` set it keeps just that project's rows, and with `only`
// empty every older row passes. The pointers point into `open`, so its storage must outlive their
// use, as `history` does in show_history.
std::vector<const team_history::OpenRow*> older_than_usual(std::span<const team_history::OpenRow> open,
                                                           std::optional<std::uint64_t> only) {
  std::vector<const team_history::OpenRow*> out;
  for (const auto& row : open)
    if (row.older && (!only || row.project == *only)) out.push_back(&row);
  return out;
}

// The project name is shown before the initializer runs, so its mask placeholder, if any, is made
// ahead of the subject's. Subjects use the Name kind and statuses the Vocabulary kind.
HistoryRow history_row(mask::MaskState& mask, const cache::LoadedData& loaded, const team_history::OpenRow& open) {
  auto project = project_name(mask, loaded, open.project);
  return HistoryRow{.id = open.id,
                    .subject = mask::show(mask, TextKind::Name, open.subject),
                    .projectId = open.project,
                    .project = std::move(project),
                    .status = mask::show(mask, TextKind::Vocabulary, open.status),
                    .days = open.days};
}

// Makes one row per week in the given order. closedIds is attached only to the row whose index
// equals `week` and stays unset, so left out of the JSON, everywhere else. With `week` of 2 over
// eight weeks, the third row carries the ids; a position of 8 or more matches no row.
std::vector<HistoryWeek> count_closed_by_week(std::span<const team_history::WeekFlow> weeks,
                                              std::optional<std::uint64_t> week) {
  std::vector<HistoryWeek> rows;
  for (std::size_t i = 0; i < weeks.size(); ++i) {
    const auto& flow = weeks[i];
    rows.push_back(HistoryWeek{.monday = calendar::format_ymd(flow.monday),
                               .created = flow.created,
                               .closed = flow.closed,
                               .openAtEnd = flow.openAtEnd,
                               .closedIds = std::nullopt});
    if (week && *week == i) rows.back().closedIds = flow.closedIds;
  }
  return rows;
}

ProjectClosingRow summarize_project_closing(mask::MaskState& mask, const team_history::ProjectFlow& project) {
  ProjectClosingRow row{.projectId = project.projectId};
  // Without a project name the field stays unset and is left out of the row.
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
  using Kind = sprint_report::Dropped::Kind;
  DroppedRow row{.id = removed.id,
                 .subject = mask::show(mask, TextKind::Name, removed.subject),
                 .on = calendar::format_ymd(removed.on),
                 .to = DroppedElsewhere::None};
  // The row starts as "none"; Other turns it into "other", and Sprint turns it into an object
  // carrying the masked name.
  switch (removed.to.kind) {
    // The sprint it went to is named as the report's own sprint is.
    case Kind::Sprint: row.to = DroppedToSprint{mask::show(mask, TextKind::Name, removed.to.name)}; break;
    case Kind::None: break;
    case Kind::Other: row.to = DroppedElsewhere::Other; break;
  }
  return row;
}

SprintTicketRow sprint_ticket_row(mask::MaskState& mask, const sprint_report::SprintOpenRow& open) {
  return SprintTicketRow{.id = open.id,
                         .subject = mask::show(mask, TextKind::Name, open.subject),
                         .status = mask::show(mask, TextKind::Vocabulary, open.status),
                         .ageDays = open.ageDays,
                         .sprints = open.sprints};
}

// Fits the added rows, then the removed rows, then the open rows against the same budget. A long
// added list can therefore push the other two wholly into their More counts.
HistorySprint sprint_scope_rows(mask::MaskState& mask, std::size_t& budget, const sprint_report::SprintReport& report) {
  Fitted added = fit_each(report.added, budget, [&](const auto& row) { return closed_outside_row(mask, row); });
  Fitted removed = fit_each(report.removed, budget, [&](const auto& row) { return dropped_row(mask, row); });
  Fitted open = fit_each(report.openRows, budget, [&](const auto& row) { return sprint_ticket_row(mask, row); });
  // Named after its rows: placeholders are numbered in the order they are made.
  auto name = mask::show(mask, TextKind::Name, report.name);
  return HistorySprint{.name = std::move(name),
                       .from = calendar::format_ymd(report.from),
                       .to = calendar::format_ymd(report.to),
                       .ended = report.ended,
                       .start = report.start,
                       .closed = report.closed,
                       .open = report.open,
                       .added = std::move(added.rows),
                       .addedMore = added.more,
                       .removed = std::move(removed.rows),
                       .removedMore = removed.more,
                       .openRows = std::move(open.rows),
                       .openRowsMore = open.more};
}

IdleRow detail_row(mask::MaskState& mask, const team_history::IdleItem& ticket) {
  return IdleRow{.id = ticket.id,
                 .subject = mask::show(mask, TextKind::Name, ticket.subject),
                 .projectId = ticket.project,
                 .days = ticket.days,
                 .detail = serialize_detail(ticket.detail)};
}

// Kind and days are always written; only the tickets draw on the budget.
HistoryReason reason_rows(mask::MaskState& mask, std::size_t& budget, const team_history::ReasonGroup& reason) {
  Fitted tickets = fit_each(reason.tickets, budget, [&](const auto& row) { return detail_row(mask, row); });
  return HistoryReason{
      .kind = reason.kind, .days = reason.days, .tickets = std::move(tickets.rows), .ticketsMore = tickets.more};
}

// Every reason gets a row even once the budget is spent, and its tickets are then counted in
// ticketsMore. Earlier reasons take their tickets first.
HistoryIdle open_reason_rows(mask::MaskState& mask, std::size_t& budget, const team_history::IdleSummary& idle) {
  HistoryIdle out{.open = idle.open, .moving = idle.moving, .reasons = {}};
  for (const auto& reason : idle.reasons) out.reasons.push_back(reason_rows(mask, budget, reason));
  return out;
}

HistoryReply show_history(mcp::CallContext& context, const cache::LoadedData& loaded, mask::MaskState& mask,
                          std::size_t& budget, const views::History& view) {
  // One reading of the clock serves both the local date and the instant handed to build_history,
  // so the two agree.
  const platform::Instant now = platform::now();
  const calendar::Date today = platform::local_date(now);
  const files::TeamSettings team = mcp::team_with_sprint(mcp::load_team_settings(context), loaded, today);
  const files::HistoryFile& file = context.history();
  const team_history::TeamHistory history =
      team_history::build_history(file, loaded, context.stuck_inputs(), today, view.projects, team,
                                  std::chrono::time_point_cast<std::chrono::nanoseconds>(now));

  HistoryReply reply;
  reply.usual = history.usual;
  // Fitted first, so these rows get the budget before any other list.
  Fitted older = fit_each(older_than_usual(history.open, view.only), budget,
                          [&](const auto* row) { return history_row(mask, loaded, *row); });
  reply.older = std::move(older.rows);
  reply.olderMore = older.more;
  // Counts every open and every closed ticket of the history, regardless of `only` and of how many
  // older rows fit.
  reply.open = history.open.size();
  reply.closed = history.closed.size();
  std::optional<std::uint64_t> week;
  if (view.week) week = view.week->n;
  reply.week = count_closed_by_week(history.weeks, week);
  Fitted projects =
      fit_each(history.projects, budget, [&](const auto& row) { return summarize_project_closing(mask, row); });
  reply.projects = std::move(projects.rows);
  reply.projectsMore = projects.more;
  // && binds before ?:, so the previous sprint is read only when a sprint is in force and `past`
  // is set. With `past` set and no sprint in force, the empty current report is read and sprint
  // stays null.
  const auto& report = history.sprint && view.past ? history.previousSprint : history.sprint;
  if (report) reply.sprint = sprint_scope_rows(mask, budget, *report);
  // Fitted last, so the idle tickets get whatever budget the lists above left.
  if (history.idle) reply.idle = open_reason_rows(mask, budget, *history.idle);
  if (!file.fetched_on) reply.note = std::string(kNotReadYet);
  return reply;
}

}  // namespace screen
