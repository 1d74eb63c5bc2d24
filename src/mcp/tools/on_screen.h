// The tool `on_screen`: what the user sees on one of Velloran's screens,
// rebuilt from the saved files, so that the user can hand a screen to the
// assistant and talk about it.
//
// The road of one call, each step's refusal being the answer: the server
// check; the loaded cache; the mask state (numbering placeholders in the
// server's process-wide table, so a `[phone 1]` keeps its number from call
// to call); the view, read by screen::resolve_view, or else the server
// state's fallback view, or else the refusal that no screen was given; then
// the screen's builder, with a reply budget of 14336 bytes shared by every
// list it fits; last `screen` (the view's kind) and `fetchedAt` are set in
// the builder's object, and the pseudonyms handed out are saved.
//
//   {"view":{"kind":"team","section":"people"}}
//     -> {"section":"people","projects":[...],...,"screen":"team","fetchedAt":"..."}
//
// Every one of the twelve screens has its builder.
#pragma once

#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace screen {

[[nodiscard]] mcp::ToolOutcome on_screen(mcp::CallContext& context, const mcp::ScreenArgs& args);

}  // namespace screen
