/*
 * Drives dispatch_tool_call through a four-row table of its own, whose handlers record in `handed`
 * what they were given. The tests check the order of its answers: the server check first, then the
 * exact tool name, then parsing of the arguments, then the handler. Memory-gated rows behave as
 * unknown until the server state's memory mark is set, and a row with no handler is unknown too.
 * The last test holds the real tool_table to the catalogue's names and order.
 */
#include "mcp/protocol/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"
#include "mcp/call/arguments.h"
#include "mcp/protocol/catalogue.h"
#include "mcp/protocol/tools.h"
#include "support/process.h"

namespace {

using testing_support::TempDir;

// What a handler of the test table was given, for the test to look at.
std::string handed;

// Each handler stores what it received, so a case can tell whether it ran and with what.
mcp::ToolOutcome answer_id(mcp::CallContext&, mcp::IdArgs args) {
  handed = "id " + std::to_string(args.id);
  return json::Value(json::Object{});
}
mcp::ToolOutcome answer_nothing(mcp::CallContext&, mcp::NoArgs) {
  handed = "nothing";
  return json::Value(json::Object{});
}
// Returns a ToolError so that path of the outcome is exercised too.
mcp::ToolOutcome answer_forget(mcp::CallContext&, mcp::ForgetArgs args) {
  handed = "forget " + std::to_string(args.id);
  return mcp::ToolError{"forgotten"};
}

// The person row is left without a handler. The true on forget marks it as memory gated, the flag
// the last test reads as memory_gated.
const mcp::ToolRow kDispatchTable[] = {
    {"my_tickets", mcp::entries::my_tickets, false, mcp::read_with<mcp::parse_no_args, answer_nothing>},
    {"ticket", mcp::entries::ticket, false, mcp::read_with<mcp::parse_id_args, answer_id>},
    {"person", mcp::entries::person},  // not built
    {"forget", mcp::entries::forget, true, mcp::read_with<mcp::parse_forget_args, answer_forget>},
};

// The outcome as one line: the reply value, "error: <text>" or
// "<code>: <message>".
std::string show(const mcp::ToolOutcome& outcome) {
  // A ToolOutcome is a reply value, a ToolError or an RpcError. Each gets its own form so the
  // cases can compare one string.
  if (const auto* value = std::get_if<json::Value>(&outcome)) return json::write_compact(*value);
  if (const auto* error = std::get_if<mcp::ToolError>(&outcome)) return "error: " + error->text;
  const auto& rpc = std::get<mcp::RpcError>(outcome);
  return std::to_string(rpc.code) + ": " + rpc.message;
}

struct Dispatch : ::testing::Test {
  TempDir data, shared;
  mcp::ServerState state;
  // An instance.json naming a Redmine server lets the server check pass. Without it every call is
  // refused first, as FailedServerCheckAnswersBeforeTheName shows.
  void SetUp() override {
    state.data = data.path();
    state.shared = shared.path();
    shared.write("instance.json", R"({"url":"https://tracker.example.com","kind":"redmine"})");
    handed.clear();
  }
  std::string call(std::string_view name, std::string_view arguments) {
    // Each call gets a fresh CallContext over the shared state, and the argument text is taken to
    // be valid JSON.
    mcp::CallContext context(state);
    return show(mcp::dispatch_tool_call(kDispatchTable, context, name, *json::parse(arguments)));
  }
};

TEST_F(Dispatch, NameThenArgumentsThenHandler) {
  struct Case {
    std::string_view name, arguments, reply, handed;
  };
  // Arguments come as an object or as a positional array, where [7] gives id 7. An unknown or
  // missing field is -32602 Invalid params. A name is matched exactly, case and trailing space
  // included. In every refused case handed stays empty.
  const Case cases[] = {
      {"ticket", R"({"id":42})", "{}", "id 42"},
      {"ticket", R"([7])", "{}", "id 7"},
      {"my_tickets", R"({})", "{}", "nothing"},
      {"my_tickets", R"([])", "{}", "nothing"},
      {"my_tickets", R"({"limit":3})", "-32602: Invalid params: unknown field `limit`, there are no fields", ""},
      {"ticket", R"({})", "-32602: Invalid params: missing field `id`", ""},
      {"Ticket", R"({"id":42})", "-32602: Unknown tool: Ticket", ""},
      {"ticket ", R"({"id":42})", "-32602: Unknown tool: ticket ", ""},
      {"", R"({})", "-32602: Unknown tool: ", ""},
      // A tool of the catalogue whose handler is not built yet.
      {"person", R"({"personId":1})", "-32602: Unknown tool: person", ""},
      // While the memory mark is unset the arguments are never read.
      {"forget", R"({"id":"x"})", "-32602: Unknown tool: forget", ""},
      {"forget", R"({"id":3})", "-32602: Unknown tool: forget", ""},
  };
  for (const auto& c : cases) {
    // Cleared per case so that a handler run in an earlier case cannot show up in this one's
    // check.
    handed.clear();
    EXPECT_EQ(call(c.name, c.arguments), c.reply) << c.name << " " << c.arguments;
    EXPECT_EQ(handed, c.handed) << c.name << " " << c.arguments;
  }
}

TEST_F(Dispatch, MemoryToolsRunWhileTheMarkIsSet) {
  state.memory_mark = true;
  // With the mark set, forget is found and its arguments are parsed, so a string id fails at
  // parsing, before the handler.
  EXPECT_EQ(call("forget", R"({"id":"x"})"), R"(-32602: Invalid params: invalid type: string "x", expected u32)");
  EXPECT_EQ(handed, "");
  EXPECT_EQ(call("forget", R"({"id":3})"), "error: forgotten");
  EXPECT_EQ(handed, "forget 3");
}

TEST_F(Dispatch, FailedServerCheckAnswersBeforeTheName) {
  std::filesystem::remove(shared.path() / "instance.json");
  // The refusal is a ToolError, not an RpcError, and it comes even for an unknown name or a gated
  // tool.
  const std::string refusal = "error: Velloran is not connected to an Easy8 server. Open Velloran and connect it.";
  for (std::string_view name : {"ticket", "nope", "forget"}) {
    EXPECT_EQ(call(name, R"({"id":"x"})"), refusal) << name;
  }
  EXPECT_EQ(handed, "");
}

TEST(Routes, FollowTheCatalogue) {
  std::vector<std::string> catalogue;
  // The catalogue with the memory tools, so every row of tool_table has an entry to match.
  for (const auto& entry : mcp::list_tools("", true, true)) catalogue.push_back(*entry.find("name")->as_string());
  std::vector<std::string> routed;
  for (const auto& row : mcp::tool_table()) routed.emplace_back(row.name);
  // The same names in the same order.
  EXPECT_EQ(routed, catalogue);
  for (const auto& row : mcp::tool_table())
    EXPECT_EQ(row.memory_gated, row.name == "remember" || row.name == "forget") << row.name;
}

}  // namespace
