/*
 * Runs one `tools/call`: checks the server connection, finds the tool's row by name, refuses
 * unknown, unbuilt or memory-gated tools with -32602, runs the row's handler, then flushes the
 * pseudonym writes, whose failure replaces the tool's outcome.
 */
#include "mcp/protocol/dispatch.h"

namespace mcp {

ToolOutcome dispatch_tool_call(CallContext& context, std::string_view name, json::Value arguments) {
  return dispatch_tool_call(tool_table(), context, name, std::move(arguments));
}

ToolOutcome dispatch_tool_call(std::span<const ToolRow> table, CallContext& context, std::string_view name,
                               json::Value arguments) {
  if (auto server = check_server(context); !server) return std::move(server.error());
  const ToolRow* row = nullptr;
  // The scan does not stop at a match, so if two rows share a name the later row is the one run.
  for (const ToolRow& candidate : table)
    if (candidate.name == name) row = &candidate;
  if (row == nullptr || row->bound.run == nullptr || (row->memory_gated && !memory_allowed(context)))
    return RpcError{kInvalidParams, "Unknown tool: " + std::string(name)};
  ToolOutcome outcome = row->bound.run(context, std::move(arguments));
  // The numbers the reply may show are on disk before it goes out.
  if (auto saved = context.finish_pseudonyms_writes(); !saved) return std::move(saved.error());
  return outcome;
}

}  // namespace mcp
