// The History screen: how the team's work flowed over the last eight weeks,
// from the team history (analytics/team_history.h) as rows of one reply.
//
// The long lists share the reply budget in the order the screen fits them:
// the open tickets older than usual, the projects, the sprint's tickets that
// joined, left and stay open, then the idle tickets reason by reason. The
// eight week rows, the counts and the reason rows are always written whole.
//
//   {"usual":{"p50":3,"p85":8,"n":12},"older":[...],"olderMore":0,"open":14,
//    "closed":12,"week":[{"monday":"2025-01-20","created":2,"closed":1,
//    "openAtEnd":9}, ...],"projects":[...],"projectsMore":0,"sprint":null,
//    "idle":{"open":14,"moving":5,"reasons":[...]}}
//
// Subjects, project and sprint names are masked; status names are written
// as stored. Nothing here fails: history.json that does not read counts as
// an empty history, and the note says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analytics/sprint_report.h"
#include "analytics/team_history.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/view.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"

namespace screen {

// The open tickets flagged older than usual, of project `only` when given,
// in the history's order.
[[nodiscard]] std::vector<const team_history::OpenRow*> older_than_usual(std::span<const team_history::OpenRow> open,
                                                                         std::optional<std::uint64_t> only);

// {"id", "subject", "projectId", "project", "status", "days"}.
[[nodiscard]] json::Object history_row(mask::MaskState& mask, const cache::LoadedData& loaded,
                                       const team_history::OpenRow& open);

// {"monday", "created", "closed", "openAtEnd"} per week, oldest first, with
// "closedIds" on the week at position `week` alone.
[[nodiscard]] json::Array count_closed_by_week(std::span<const team_history::WeekFlow> weeks,
                                               std::optional<std::uint64_t> week);

// {"projectId", "project", "closed", "minDays", "maxDays", "open", "older", "perWeek"}.
[[nodiscard]] json::Object summarize_project_closing(mask::MaskState& mask, const team_history::ProjectFlow& project);

// {"id", "subject", "on", "status", "closed", "outside"} of a ticket that joined the sprint.
[[nodiscard]] json::Object closed_outside_row(mask::MaskState& mask, const sprint_report::SprintAddedRow& added);
// {"id", "subject", "on", "to"} of a ticket that left it.
[[nodiscard]] json::Object dropped_row(mask::MaskState& mask, const sprint_report::SprintRemovedRow& removed);
// {"id", "subject", "status", "ageDays", "sprints"} of a ticket still open in it.
[[nodiscard]] json::Object sprint_ticket_row(mask::MaskState& mask, const sprint_report::SprintOpenRow& open);

// {"name", "from", "to", "ended", "start", "closed", "open", "added",
// "addedMore", "removed", "removedMore", "openRows", "openRowsMore"}; the
// three lists are fitted in that order.
[[nodiscard]] json::Object sprint_scope_rows(mask::MaskState& mask, std::size_t& budget,
                                             const sprint_report::SprintReport& report);

// {"id", "subject", "projectId", "days", "detail"} of an idle ticket.
[[nodiscard]] json::Object detail_row(mask::MaskState& mask, const team_history::IdleItem& ticket);
// {"kind", "days", "tickets", "ticketsMore"}, the tickets fitted.
[[nodiscard]] json::Object reason_rows(mask::MaskState& mask, std::size_t& budget,
                                       const team_history::ReasonGroup& reason);
// {"open", "moving", "reasons"}: every reason, their tickets fitted in turn.
[[nodiscard]] json::Object open_reason_rows(mask::MaskState& mask, std::size_t& budget,
                                            const team_history::IdleSummary& idle);

// The reply object: the team history as of now, of the view's projects,
// with the sprint in force (mcp::team_with_sprint), the report of the sprint
// before it with `past`, and the note while Velloran has not read the team's
// closed tickets.
[[nodiscard]] json::Object show_history(mcp::CallContext& context, const cache::LoadedData& loaded,
                                        mask::MaskState& mask, std::size_t& budget, const views::History& view);

}  // namespace screen
