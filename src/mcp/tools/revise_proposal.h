// The `revise_proposal` tool: changes a pending proposal in place before the
// user answers it, keeping its id, place and creation time:
//
//   {"id": 4, "why": "Person-2 asked for less", "hours": 2}
//   -> {"fetchedAt": "...", "id": 4, "message": "Waiting for the user in Velloran."}
//
// It walks the propose frame without a ticket (cache, settings, mask state,
// the new `why`), then hands the fields to the proposal store's revision,
// which checks each of them as the matching propose tool does, inside one
// locked read-change-write of `proposals.json`. A revised reminder answers
// the local time now and its time; a revised time entry the hour context of
// its day, the revision itself left out of the day's sums.
//
// Like every propose tool it saves no pseudonyms at its end.
#pragma once

#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace mcp {

[[nodiscard]] ToolOutcome revise_proposal(CallContext& context, ReviseArgs args);

}  // namespace mcp
