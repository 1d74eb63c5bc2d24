// The end of one tool run (core/outcome.h) and its wrapping into the
// `tools/call` reply.
//
// A value becomes a result with one text item holding the value as
// pretty JSON and the value itself as `structuredContent`; a refusal a
// result with one text item and `isError` true; a JSON-RPC error the error
// reply. Changed pseudonyms make the server run the tool again; when they
// never settle, the last run answers with a sentence saying so, as a
// refusal would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/outcome.h"
#include "json/error.h"
#include "json/value.h"

namespace mcp {

inline constexpr std::int64_t kInvalidParams = -32602;

// -32602 with "Invalid params: " and the reader's message.
[[nodiscard]] RpcError invalid_params(const json::Error& error);

// Runs a tool, and again while it reports changed pseudonyms, four runs at
// most; the last outcome stands.
[[nodiscard]] ToolOutcome run_until_pseudonyms_settle(const std::function<ToolOutcome()>& run_once);

// The `result` of a tool error.
[[nodiscard]] json::Value tool_error_result(std::string text);

// The compact reply line for an outcome.
[[nodiscard]] std::string outcome_reply(const json::Value& id, ToolOutcome outcome);

// The compact success reply with a result.
[[nodiscard]] std::string success_reply(const json::Value& id, json::Value result);

// The compact text of a JSON-RPC error reply.
[[nodiscard]] std::string error_reply(const json::Value& id, std::int64_t code, std::string_view message);

}  // namespace mcp
