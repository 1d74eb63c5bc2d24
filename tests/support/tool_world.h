// A data folder and a shared folder copied from a fixture, a server state
// on them, and tool calls through the dispatcher with their outcome as one
// line of text:
//
//   ToolWorld world("read_tools");
//   world.data.write("agents.json", R"({"level":"full"})");
//   EXPECT_EQ(world.call("my_tickets"), compact(R"({ ... written by hand ... })"));
//
// Header-only, for the test programs that link the team layer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "json/reader.h"
#include "json/writer.h"
#include "mcp/protocol/dispatch.h"
#include "mcp/call/state.h"
#include "support/process.h"

namespace testing_support {

// A JSON text written by hand, in the compact form the writer gives.
inline std::string compact(std::string_view text) {
  auto value = json::parse(text);
  if (!value) {
    ADD_FAILURE() << "the expected text is no JSON: " << value.error().message();
    return {};
  }
  return json::write_compact(*value);
}

// The reply value in compact JSON, "error: <text>" or "<code>: <message>".
inline std::string show(const mcp::ToolOutcome& outcome) {
  if (const auto* value = std::get_if<json::Value>(&outcome)) return json::write_compact(*value);
  if (const auto* error = std::get_if<mcp::ToolError>(&outcome)) return "error: " + error->text;
  if (std::holds_alternative<mcp::PseudonymsChanged>(outcome)) return "pseudonyms changed";
  const auto& rpc = std::get<mcp::RpcError>(outcome);
  return std::to_string(rpc.code) + ": " + rpc.message;
}

struct ToolWorld {
  TempDir data, shared;
  mcp::ServerState state;

  // `fixture` names tests/fixtures/<fixture>/ with `data/` and `shared/`;
  // empty for two empty folders.
  explicit ToolWorld(const std::string& fixture = "") {
    state.data = data.path();
    state.shared = shared.path();
    state.placeholders = mcp::make_placeholder_table();
    if (!fixture.empty()) copy_fixture_folders(fixture, data, shared);
  }

  // One run of a tool, as the message loop makes it.
  std::string call(std::string_view name, std::string_view arguments = "{}") {
    auto args = json::parse(arguments);
    if (!args) {
      ADD_FAILURE() << "arguments are no JSON: " << arguments;
      return {};
    }
    mcp::CallContext context(state);
    return show(mcp::dispatch_tool_call(context, name, std::move(*args)));
  }
};

}  // namespace testing_support
