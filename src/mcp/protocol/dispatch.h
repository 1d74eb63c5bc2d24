// Routing of `tools/call`: the call's parameters and the dispatcher that
// matches a tool name to its row of the tool table (mcp/protocol/tools.h).
//
// The dispatcher checks the server connection first, whatever the name; then
// it finds the row, applies the memory gate and hands the arguments to the
// row's runner. A name outside the table, a row whose handler is not built,
// and a memory tool while memory is not allowed are refused alike with
// -32602 "Unknown tool: " and the name as received.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "json/record.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "mcp/protocol/tools.h"

namespace mcp {

// The parameters of `tools/call`.
struct Call {
  std::string name;
  json::Value arguments;  // absent reads as null
};

// Runs one tool call to its outcome.
[[nodiscard]] ToolOutcome dispatch_tool_call(CallContext& context, std::string_view name, json::Value arguments);

// The same over a given table.
[[nodiscard]] ToolOutcome dispatch_tool_call(std::span<const ToolRow> table, CallContext& context,
                                             std::string_view name, json::Value arguments);

}  // namespace mcp

template <>
struct json::Record<mcp::Call> {
  static constexpr std::string_view name = "Call";
  static constexpr auto fields = std::tuple{
      json::required("name", &mcp::Call::name),
      json::defaulted("arguments", &mcp::Call::arguments),
  };
};
