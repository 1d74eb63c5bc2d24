// The tool `subtasks`: a ticket's subtasks as Velloran fetched them on
// demand, each from the newer of its fetched and cached copies, in
// ascending id.
//
// When the cache holds no subtasks list for the ticket, Velloran is asked to
// fetch it and the call waits (mcp/call/fresh_cache.h). An empty list of a ticket
// that is not cached is checked once more by asking for the ticket itself,
// so that a ticket the server refuses answers the refusal, not an empty list.
#pragma once

#include <cstdint>

#include "mcp/call/context.h"
#include "mcp/call/outcome.h"

namespace mcp {

// {"fetchedAt", "id", "subtasks"}.
[[nodiscard]] ToolOutcome subtasks(CallContext& context, std::uint64_t id);

}  // namespace mcp
