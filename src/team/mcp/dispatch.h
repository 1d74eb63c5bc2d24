// Routing of `tools/call`: the call's parameters and the dispatcher that
// matches a tool name to its argument reader and handler.
//
// One call goes, in this order: the server check (whatever the name), the
// exact name match against the catalogue's tools, the memory gate for
// `remember` and `forget`, the reading of the tool's argument record, and
// the handler. A name outside the catalogue, a memory tool while memory is
// not allowed, and a tool whose handler is not built yet all answer
// -32602 "Unknown tool: " with the name as sent. The dispatcher itself
// changes no file.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "json/record.h"
#include "json/value.h"
#include "team/mcp/outcome.h"
#include "team/mcp/server.h"

namespace mcp {

// The parameters of `tools/call`.
struct Call {
  std::string name;
  json::Value arguments;  // absent reads as null
};

// One tool of the routing table: its name, whether it is a memory tool, and
// the run that reads its arguments and calls its handler (none while the
// handler is not built).
struct Route {
  std::string_view name;
  bool memory = false;
  ToolOutcome (*run)(ServerState& state, const json::Value& arguments) = nullptr;
};

// The routing table, in the catalogue's order.
[[nodiscard]] std::span<const Route> routes();

// Runs one tool call to its outcome.
[[nodiscard]] ToolOutcome dispatch_tool_call(ServerState& state, std::string_view name, json::Value arguments);

// The same over a given table.
[[nodiscard]] ToolOutcome dispatch_tool_call(ServerState& state, std::string_view name, const json::Value& arguments,
                                             std::span<const Route> table);

}  // namespace mcp

template <>
struct json::Record<mcp::Call> {
  static constexpr std::string_view name = "Call";
  static constexpr auto fields = std::tuple{
      json::required("name", &mcp::Call::name),
      json::defaulted("arguments", &mcp::Call::arguments),
  };
};
