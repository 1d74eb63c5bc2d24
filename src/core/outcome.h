// How one tool run ends, as every layer that takes part in a run sees it.
//
// A tool answers a JSON value, a refusal for the assistant, a JSON-RPC error,
// or the news that another process changed the pseudonym table under it (the
// masking's end-of-call save reports that). The server's wrapping of an
// outcome into its reply is mcp/call/tool_reply.h.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/failure.h"
#include "json/value.h"

namespace mcp {

// A refusal or failure, one sentence for the assistant.
using ToolError = failure::Refusal;

struct RpcError {
  std::int64_t code = 0;
  std::string message;
  friend bool operator==(const RpcError&, const RpcError&) = default;
};

// The pseudonym table changed during the run; running again is worthwhile.
struct PseudonymsChanged {
  friend bool operator==(PseudonymsChanged, PseudonymsChanged) = default;
};

using ToolOutcome = std::variant<json::Value, ToolError, RpcError, PseudonymsChanged>;

}  // namespace mcp
