// The `propose_nudge` tool: a short message about one of the team's open
// tickets that the user can send a teammate from Velloran, as a proposal.
//
// The person follows the hand-off's rule; someone away today (an absence of
// `absence.json` that has begun, weekends inside it included) is not
// nudged, since nobody would read it: the assistant is told to tell the
// user instead. An absence that begins tomorrow or later does not stop it.
// The text is at most 1000 characters with names restored and not blank.
#pragma once

#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace mcp {

[[nodiscard]] ToolOutcome propose_nudge(CallContext& context, const NudgeArgs& args);

}  // namespace mcp
