// The Proposals screen: the reply of the `proposals` tool, its list of
// pending proposals fitted into the reply budget, with the count left out
// and the proposal the user has open said back. Its refusals are the tool's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>

#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace screen {

// {"fetchedAt", "language", "proposals", "history", ..., "proposalsMore",
// "viewing"}, or the tool's outcome when it answers no value.
[[nodiscard]] std::expected<json::Object, mcp::ToolOutcome> show_proposals(mcp::CallContext& context,
                                                                           std::size_t& budget,
                                                                           std::optional<std::uint64_t> viewing);

}  // namespace screen
