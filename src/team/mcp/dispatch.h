// Routing of `tools/call`: the call's parameters, the outcome of one tool
// run, and the dispatcher that matches a tool name to its handler.
//
// A tool run ends in a `ToolOutcome`; the message handler wraps it into the
// reply. The dispatcher knows only the tools of the catalogue; any other
// name is refused with a JSON-RPC error.
#pragma once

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

// Runs one tool call to its outcome.
[[nodiscard]] ToolOutcome dispatch_tool_call(ServerState& state, std::string_view name, json::Value arguments);

}  // namespace mcp

template <>
struct json::Record<mcp::Call> {
  static constexpr std::string_view name = "Call";
  static constexpr auto fields = std::tuple{
      json::required("name", &mcp::Call::name),
      json::defaulted("arguments", &mcp::Call::arguments),
  };
};
