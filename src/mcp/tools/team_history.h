// The tool `team_history`: how the team's work usually flows, per project,
// from the closed tickets Velloran keeps in history.json: the usual working
// days to close a ticket (median and 80th percentile), the tickets closed
// this week and the open tickets older than usual. Nothing per person.
//
//   {"fetchedAt": ..., "projects": [{"projectId": 3, "project": "Portal",
//    "medianDays": 4, "p80Days": 9, "closedThisWeek": 2, "olderThanUsual": 1}]}
//
// Until Velloran has read the closed tickets (no `fetched_on`), a `note`
// says so last. The tool writes no ticket links and takes no server check
// of its own.
#pragma once

#include <cstdint>
#include <map>

#include "analytics/history_rows.h"
#include "json/value.h"
#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/outcome.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"

namespace mcp {

// One project: its name (masked) from the lowest cached ticket of the
// project, null when none is cached, then its four values.
[[nodiscard]] json::Object history_project_row(mask::MaskState& mask, const cache::LoadedData& loaded,
                                               std::uint64_t project, const team_history::ProjectCloseTimes& values);

[[nodiscard]] ToolOutcome team_history(CallContext& context);

}  // namespace mcp
