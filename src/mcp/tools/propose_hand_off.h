// The `propose_hand_off` tool: hand one of the team's open tickets to
// someone, optionally with a new status and a note, as a proposal for the
// user to confirm in Velloran.
//
// The person is a Person-<number> token (or "the user", or an id at the
// level full) of a teammate or of someone seen on the team's tickets; the
// status any the cache knows; the note at most 2000 characters with names
// restored, a blank note none. The stored action names the person and the
// status as cached, for the user.
#pragma once

#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace mcp {

[[nodiscard]] ToolOutcome propose_hand_off(CallContext& context, const HandOffArgs& args);

}  // namespace mcp
