// The tool `propose_quiet`: stop raising a ticket. Accepted, Velloran marks
// it as noted, so the user's waiting and quiet rows on it stay out of what
// waits for the user until the ticket changes again. Only the why is
// checked; the proposal has no member but its kind.
#pragma once

#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace mcp {

[[nodiscard]] ToolOutcome propose_quiet(CallContext& context, const QuietArgs& args);

}  // namespace mcp
