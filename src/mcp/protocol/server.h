// The server's JSON-RPC surface.
//
// `handle_message` turns one input line into at most one reply line: it
// parses the message, tells requests from notifications, refreshes the
// process-wide server kind from the instance record, answers `ping`,
// `initialize`, `tools/list` and `tools/call`, and builds every error reply.
// No fault of a message ends the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.h"
#include "mcp/call/state.h"

namespace mcp {

// The reply line for one input line (without its line feed), or none.
[[nodiscard]] std::optional<std::string> handle_message(ServerState& state, std::string_view line);

// The compact text of a JSON-RPC error reply.
[[nodiscard]] std::string error_reply(const json::Value& id, std::int64_t code, std::string_view message);

}  // namespace mcp
