// The My plan screen: the user's week plan for today as the Plan screen of
// Velloran lays it out. The plan's rows (why each ticket is there), the
// counts of what stayed out, the ticket the user left off on, the week's
// review on Friday afternoon, and the user's other open tickets.
//
// The day's inputs come from the shared folder's store files (reminders,
// today's briefing skips and picks, accepted journals, habits, the team's
// learned ordering) and from team.json; the plan quotes its texts in English
// whatever lang.json says. The plan rows are fitted into the reply budget
// first, the other open tickets after them:
//
//   {"entries":[{"id":7,"subject":"...","kind":"wait","tier":1,"days":3,
//     "due":null,"reason":"..."}],"entriesMore":0,"rest":0,"waiting":1,
//    "reminders":0,"leftOff":null,"week":null,"assigned":[...],
//    "assignedMore":0,"newestFirst":false}
//
// A reminders or briefing file that does not read refuses the screen (the
// plan would leave out what the user set for today); a habits file that
// does not read counts as no habits.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string_view>

#include "analytics/week_plan.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/outcome.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"

namespace screen {

// {"id", "subject", "kind", "tier", "days", "due", "reason"} of one plan row.
// The subject is the plan's ticket view's, else the cached ticket's.
[[nodiscard]] json::Object plan_row(const plan::PlanEntry& entry, const plan::WeekPlan& week,
                                    const cache::LoadedData& loaded, mask::MaskState& mask);

// {"id", "subject", "status", "days"} of one of the user's other open tickets.
[[nodiscard]] json::Object plan_waiting_row(const plan::AssignedRow& ticket, mask::MaskState& mask);

// The plan's other open tickets in screen order: fewest days in status first
// with `newest_first`, else the reverse (most days first, ties in the
// reverse of the plan's order).
[[nodiscard]] std::vector<const plan::AssignedRow*> assigned_in_screen_order(std::span<const plan::AssignedRow> rows,
                                                                             bool newest_first);

// The reply object, or the refusal of an input that does not read.
[[nodiscard]] std::expected<json::Object, mcp::ToolError> show_plan(
    mcp::CallContext& context, const std::shared_ptr<const cache::LoadedData>& loaded, mask::MaskState& mask,
    std::size_t& budget, bool newest_first, std::string_view base_url);

}  // namespace screen
