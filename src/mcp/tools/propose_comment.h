// The tools `propose_comment` and `propose_note`: a text on a ticket for
// the user to confirm. Accepted, a comment goes to the ticket server in the
// user's name, where everyone on the ticket reads it; a note joins the
// user's own note on the ticket and stays in Velloran.
//
// One body for both: the why and the text, each with its people's names
// restored and at most 2000 characters, and the proposal of the tool's kind.
// A new one replaces only a pending proposal of the same kind on the ticket.
#pragma once

#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace mcp {

[[nodiscard]] ToolOutcome propose_comment(CallContext& context, const NoteArgs& args);
[[nodiscard]] ToolOutcome propose_note(CallContext& context, const NoteArgs& args);

}  // namespace mcp
