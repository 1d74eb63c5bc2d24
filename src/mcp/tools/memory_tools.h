// The memory tools: `remember` adds a memory about the user or replaces
// one, `forget` drops one. Both change the server state's working copy of
// the list (mcp/call/state.h), loaded from `ask-memory.json` at the first of
// them, and answer the change (velloran/memory.h); neither writes the file,
// which Velloran owns and shows the user.
//
// A text is masked before it is kept: people become `Person-<number>`,
// secrets their labels and personal numbers their plain kind ("[phone]"),
// since a numbered placeholder means something only within one process.
// The tools are offered only while mcp::memory_allowed says so.
#pragma once

#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace memory {

[[nodiscard]] mcp::ToolOutcome remember(mcp::CallContext& context, const mcp::RememberArgs& args);
[[nodiscard]] mcp::ToolOutcome forget(mcp::CallContext& context, const mcp::ForgetArgs& args);

}  // namespace memory
