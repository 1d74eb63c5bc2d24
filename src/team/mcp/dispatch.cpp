/*
 * Routes one `tools/call` through a table of `Route` entries; an entry's run can be an instance of
 * the `run` template, which pairs an argument reader with a handler. The overload without a table
 * uses the built-in `kRoutes`.
 */
#include "team/mcp/dispatch.h"

#include <array>

#include "team/mcp/arguments.h"
#include "team/mcp/context.h"

namespace mcp {

namespace {

// Reads the tool's record, then hands it to the handler.
template <auto parse, auto handler>
ToolOutcome run(ServerState& state, const json::Value& arguments) {
  // A failed read ends the call with the reader's error as the outcome, so the handler never sees
  // arguments that didn't read.
  auto record = parse(arguments);
  if (!record) return std::move(record.error());
  return handler(state, std::move(*record));
}

// Memory is allowed only while the server state's memory mark is set, and
// nothing sets it yet.
bool memory_allowed(const ServerState& state) { return state.memory_mark; }

// Names are matched exactly and in this order; only `remember` and `forget` set the memory flag.
constexpr std::array kRoutes{
    Route{"team_stuck"},
    Route{"my_tickets"},
    Route{"ticket"},
    Route{"person"},
    Route{"search_tickets"},
    Route{"subtasks"},
    Route{"team_load"},
    Route{"team_history"},
    Route{"on_screen"},
    Route{"moved_this_week"},
    Route{"my_notes"},
    Route{"my_day"},
    Route{"proposals"},
    Route{"propose_log_time"},
    Route{"propose_estimate"},
    Route{"propose_story_points"},
    Route{"propose_hand_off"},
    Route{"propose_nudge"},
    Route{"propose_reminder"},
    Route{"propose_note"},
    Route{"propose_quiet"},
    Route{"propose_comment"},
    Route{"propose_issue"},
    Route{"propose_field"},
    Route{"propose_roadmap"},
    Route{"revise_proposal"},
    Route{"withdraw_proposal"},
    Route{"remember", true},
    Route{"forget", true},
};

}  // namespace

std::span<const Route> routes() { return kRoutes; }

ToolOutcome dispatch_tool_call(ServerState& state, std::string_view name, json::Value arguments) {
  return dispatch_tool_call(state, name, arguments, kRoutes);
}

ToolOutcome dispatch_tool_call(ServerState& state, std::string_view name, const json::Value& arguments,
                               std::span<const Route> table) {
  // The server check comes first, so a disconnected server refuses even an unknown tool name.
  auto server = check_server(state);
  if (!server) return ToolError{std::move(server.error())};
  for (const Route& route : table) {
    if (route.name != name) continue;
    // This `break`, like the one for a route without a run, falls through to the same unknown-tool
    // error as a name not in the table.
    if (route.memory && !memory_allowed(state)) break;
    if (route.run == nullptr) break;
    return route.run(state, arguments);
  }
  return RpcError{kInvalidParams, "Unknown tool: " + std::string(name)};
}

}  // namespace mcp
