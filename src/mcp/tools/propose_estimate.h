// The `propose_estimate` tool: an estimate in hours for one of the team's
// open tickets, written as a proposal for the user to confirm in Velloran.
//
// The propose frame (mcp/call/propose_frame.h) with one check: the hours are more
// than 0 and at most 1000. The stored action keeps the hours as passed and
// the ticket's estimate of the moment (null without one); an estimate equal
// to the current one is proposed all the same.
#pragma once

#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace mcp {

[[nodiscard]] ToolOutcome propose_estimate(CallContext& context, const EstimateArgs& args);

}  // namespace mcp
