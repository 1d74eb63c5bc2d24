// A tool call as the message loop makes it, for the benchmarks of the tools
// and screens: a server on generated folders, one call through the
// dispatcher on a fresh call context, and a later call of the same process
// repeated on the unchanged folders.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <variant>

#include "generate.h"
#include "json/reader.h"
#include "mcp/protocol/dispatch.h"
#include "mcp/call/state.h"

namespace bench_tools {

// A server on the folders, as a new process starts it.
inline mcp::ServerState server_on(const bench_data::Folders& folders) {
  mcp::ServerState server;
  server.data = folders.data();
  server.shared = folders.shared();
  server.placeholders = mcp::make_placeholder_table();
  return server;
}

// One call of `tool` with the arguments' JSON text.
inline mcp::ToolOutcome call(mcp::ServerState& server, std::string_view tool, std::string_view arguments) {
  mcp::CallContext context(server);
  auto outcome = mcp::dispatch_tool_call(context, tool, *json::parse(arguments));
  benchmark::DoNotOptimize(outcome);
  return outcome;
}

// Whether the call answered a value rather than a refusal.
inline bool answers(mcp::ServerState& server, std::string_view tool, std::string_view arguments) {
  return std::holds_alternative<json::Value>(call(server, tool, arguments));
}

// The call once before the timing, then in the loop: a later call of the
// process on the unchanged folders. A call that answers no value ends the
// benchmark, with the refusal's text when it is one.
inline void repeat_call(benchmark::State& state, mcp::ServerState& server, std::string_view tool,
                        std::string_view arguments) {
  const auto failed = [&] {
    auto outcome = call(server, tool, arguments);
    if (std::holds_alternative<json::Value>(outcome)) return false;
    const auto* refusal = std::get_if<mcp::ToolError>(&outcome);
    state.SkipWithError(refusal ? refusal->text.c_str() : "the tool did not answer a value");
    return true;
  };
  if (failed()) return;
  for (auto _ : state)
    if (failed()) break;
}

// Several calls as one, once before the timing and then in the loop; one
// that answers no value ends the benchmark.
inline void repeat_calls(benchmark::State& state, mcp::ServerState& server,
                         std::initializer_list<std::pair<std::string_view, std::string_view>> calls) {
  const auto all = [&] {
    return std::ranges::all_of(calls, [&](const auto& c) { return answers(server, c.first, c.second); });
  };
  if (!all()) {
    state.SkipWithError("a tool did not answer a value");
    return;
  }
  for (auto _ : state)
    if (!all()) break;
}

}  // namespace bench_tools
