// The end of one tool run and its wrapping into the `tools/call` reply.
//
// A tool answers a JSON value, an error text for the assistant, or a
// JSON-RPC error. A value becomes a result with one text item holding the
// value as pretty JSON and the value itself as `structuredContent`; an error
// text a result with one text item and `isError` true; a JSON-RPC error the
// error reply.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "json/value.h"

namespace mcp {

// A refusal or failure, one sentence for the assistant.
struct ToolError {
  std::string text;
};

struct RpcError {
  std::int64_t code = 0;
  std::string message;
};

// The tool's answer, its error text, or a JSON-RPC error.
using ToolOutcome = std::variant<json::Value, ToolError, RpcError>;

inline constexpr std::int64_t kInvalidParams = -32602;

// The error text of a tool whose pseudonyms another process changed
// meanwhile; the call is worth running again.
inline constexpr std::string_view kPseudonymsChangedText =
    "Velloran's pseudonyms changed during this call; call the tool again.";

// Runs a tool, and again while it reports changed pseudonyms, four runs at
// most; the last outcome stands.
[[nodiscard]] ToolOutcome run_until_pseudonyms_settle(const std::function<ToolOutcome()>& run_once);

// The `result` of a tool error.
[[nodiscard]] json::Value tool_error_result(std::string text);

// The compact reply line for an outcome.
[[nodiscard]] std::string outcome_reply(const json::Value& id, ToolOutcome outcome);

// The compact success reply with a result.
[[nodiscard]] std::string success_reply(const json::Value& id, json::Value result);

}  // namespace mcp
