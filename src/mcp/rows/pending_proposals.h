// The `proposals` tool: what the assistant proposed that still waits for
// the user, and how the user answered each kind of proposal lately.
//
// It reads `cache.json` with the reader that never fails, so it answers
// before Velloran ever synced; the Proposals screen answers the same reply
// cut to its budget. It writes nothing but the pseudonym table.
#pragma once

#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace mcp {

// The `proposals` tool: the pending proposals' views and how the user
// answered each kind of proposal over the last eight weeks:
//
//   {"fetchedAt": "...", "language": "en", "proposals": [...],
//    "history": {"logTime": {"accepted": 3, "dismissed": 1, "quiet": false}},
//    "hoursRatio": 1.5, "estimateRatio": 1.1}
//
// The ratios appear only when at least three proposals give one. Refuses
// only when Velloran is not connected, the pseudonyms cannot be kept or
// `proposals.json` does not read.
[[nodiscard]] ToolOutcome list_proposals(CallContext& context);

}  // namespace mcp
