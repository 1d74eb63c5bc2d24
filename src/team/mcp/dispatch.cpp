#include "team/mcp/dispatch.h"

#include "team/mcp/context.h"

namespace mcp {

ToolOutcome dispatch_tool_call(ServerState& state, std::string_view name, json::Value /*arguments*/) {
  auto server = check_server(state);
  if (!server) return ToolError{std::move(server.error())};
  return RpcError{kInvalidParams, "Unknown tool: " + std::string(name)};
}

}  // namespace mcp
