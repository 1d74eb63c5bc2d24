/*
 * Exercises the tool table machinery through a small local table, then checks the real table. The
 * fixture points ServerState at two temporary directories and writes instance.json into the shared
 * one, which the server check needs before any tool name is looked up. list_tools turns rows into
 * catalogue entries. dispatch_tool_call finds the row, reads the arguments through the row's
 * adapter and runs the handler. outcome_reply wraps the outcome as a JSON-RPC reply with id 1. The
 * memory allowance decides whether memory-gated rows exist at all; list_tools takes it as an
 * argument and dispatch reads it from state.memory_mark.
 */
#include "mcp/protocol/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "json/writer.h"
#include "mcp/protocol/catalogue.h"
#include "mcp/protocol/dispatch.h"
#include "platform/files.h"
#include "support/process.h"

namespace {

using mcp::CallContext;
using mcp::ToolOutcome;
using testing_support::TempDir;

// The catalogue's tools, in their fixed order.
const std::vector<std::string> kCatalogue{
    "team_stuck",       "my_tickets",        "ticket",           "person",           "search_tickets",
    "subtasks",         "team_load",         "team_history",     "on_screen",        "moved_this_week",
    "my_notes",         "my_day",            "proposals",        "propose_log_time", "propose_estimate",
    "propose_story_points", "propose_hand_off", "propose_nudge",  "propose_reminder", "propose_note",
    "propose_quiet",    "propose_comment",   "propose_issue",    "propose_field",    "propose_roadmap",
    "revise_proposal",  "withdraw_proposal", "remember",         "forget"};

// Record for tools that take only an id. with_id hands the bare id to the handler, and the
// by-position case shows that an array such as [9] reaches it too.
struct IdArgs {
  std::uint64_t id = 0;
};
// Empty record: because unknown fields are denied, any key at all is refused with "there are no
// fields".
struct NoArgs {};
// Arguments for the gated row. Both fields are required, so leaving out text gives "missing field
// `text`".
struct NoteArgs {
  std::uint64_t issueId = 0;
  std::string text;
};

}  // namespace

// Each Record specialisation gives the JSON reader the record's name, whether unknown keys are an
// error, and the tuple of field bindings. A missing required field becomes an Invalid params
// reply.
template <>
struct json::Record<IdArgs> {
  static constexpr std::string_view name = "IdArgs";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto fields = std::tuple{json::required("id", &IdArgs::id)};
};
template <>
struct json::Record<NoArgs> {
  static constexpr std::string_view name = "NoArgs";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto fields = std::tuple{};
};
template <>
struct json::Record<NoteArgs> {
  static constexpr std::string_view name = "NoteArgs";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto fields = std::tuple{
      json::required("issueId", &NoteArgs::issueId),
      json::required("text", &NoteArgs::text),
  };
};

namespace {

// The only entry that goes through shared.text, so its {server} placeholder is filled from the
// wording given to list_tools. input_schema({}, {}) gives the closed, empty object schema seen in
// the listing test.
mcp::CatalogueEntry first_entry(const mcp::CatalogueShared& shared) {
  return {shared.text("First on {server}."), mcp::input_schema({}, {})};
}
mcp::CatalogueEntry second_entry(const mcp::CatalogueShared&) { return {"Second.", json::Object{}}; }
mcp::CatalogueEntry unbuilt_entry(const mcp::CatalogueShared&) { return {"Unbuilt.", json::Object{}}; }
mcp::CatalogueEntry gated_entry(const mcp::CatalogueShared&) { return {"Gated.", json::Object{}}; }

// Handlers return a json::Value. outcome_reply writes it both as JSON text content, hence the
// escaped quotes, and as structuredContent.
ToolOutcome first(CallContext&) { return json::Value("first ran"); }
ToolOutcome second(CallContext&, std::uint64_t id) { return json::Value("second got " + std::to_string(id)); }
ToolOutcome gated(CallContext&, const NoteArgs& args) {
  return json::Value("gated got " + std::to_string(args.issueId) + " " + args.text);
}

// Each row gives a name, an entry builder, a memory-gated flag and an argument adapter, in listing
// order. The unbuilt row has no handler: it is listed, but dispatch answers Unknown tool for it.
// The gated row is left out of the list, and treated as unknown, unless memory is allowed.
constexpr mcp::ToolRow kTable[] = {
    {"first", first_entry, false, mcp::without_arguments<NoArgs, first>},
    {"second", second_entry, false, mcp::with_id<IdArgs, second>},
    {"unbuilt", unbuilt_entry, false, nullptr},
    {"gated", gated_entry, true, mcp::with_record<NoteArgs, gated>},
};

// Each test gets fresh directories. Removing instance.json, as one test does, makes every call
// refused.
struct Tools : ::testing::Test {
  TempDir data, shared;
  mcp::ServerState state;
  void SetUp() override {
    state.data = data.path();
    state.shared = shared.path();
    shared.write("instance.json", R"({"url":"https://t.example.com"})");
  }
  // Each call gets its own CallContext, so what one call reads does not carry into the next.
  std::string call(std::string_view name, json::Value arguments) {
    CallContext context(state);
    return mcp::outcome_reply(1, mcp::dispatch_tool_call(kTable, context, name, std::move(arguments)));
  }
};

// Every entry must have a string name, since find and as_string are dereferenced without a check.
std::vector<std::string> names_of(const json::Array& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(*entry.find("name")->as_string());
  return names;
}

// The third argument of list_tools is the memory allowance. False drops only the gated row; true
// keeps it in its table position.
TEST_F(Tools, TheListFollowsTheTableAndHidesTheMemoryToolsUnlessAllowed) {
  const mcp::CatalogueWording redmine{true, "", true};
  EXPECT_EQ(names_of(mcp::list_tools(kTable, redmine, false)),
            (std::vector<std::string>{"first", "second", "unbuilt"}));
  auto allowed = mcp::list_tools(kTable, redmine, true);
  EXPECT_EQ(names_of(allowed), (std::vector<std::string>{"first", "second", "unbuilt", "gated"}));
  EXPECT_EQ(json::write_compact(allowed[0]),
            R"({"name":"first","description":"First on Redmine.","inputSchema":{"type":"object","properties":{},"required":[],"additionalProperties":false}})");
}

// Names must match exactly, so a different case or a trailing blank is unknown, as is a row
// without a handler. With memory off, the gated row is refused by name before its bad arguments
// are read; with memory on, its arguments are read and checked.
TEST_F(Tools, TheDispatcherRoutesTheRowsOfTheTable) {
  struct Case {
    const char* what;
    bool memory_mark;
    std::string name;
    json::Value arguments;
    std::string reply;
  };
  // Unknown tool shares code -32602 with Invalid params. Each case appends the tool name and the
  // closing quote and braces.
  const std::string unknown = R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Unknown tool: )";
  const Case cases[] = {
      {"no arguments", false, "first", json::Object{},
       R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"\"first ran\""}],"structuredContent":"first ran"}})"},
      {"the id alone", false, "second", json::Object{{"id", 7}},
       R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"\"second got 7\""}],"structuredContent":"second got 7"}})"},
      {"the id by position", false, "second", json::Array{9},
       R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"\"second got 9\""}],"structuredContent":"second got 9"}})"},
      {"a key that the empty record refuses", false, "first", json::Object{{"x", 1}},
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Invalid params: unknown field `x`, there are no fields"}})"},
      {"a missing id", false, "second", json::Object{},
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Invalid params: missing field `id`"}})"},
      {"a row without a handler", false, "unbuilt", json::Object{}, unknown + R"(unbuilt"}})"},
      {"a name outside the table", false, "nope", json::Object{}, unknown + R"(nope"}})"},
      {"another case", false, "First", json::Object{}, unknown + R"(First"}})"},
      {"a trailing blank", false, "first ", json::Object{}, unknown + R"(first "}})"},
      {"gated while memory is not allowed, bad arguments unread", false, "gated", json::Object{{"x", 1}},
       unknown + R"(gated"}})"},
      {"gated while memory is allowed", true, "gated", json::Object{{"issueId", 3}, {"text", "hi"}},
       R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"\"gated got 3 hi\""}],"structuredContent":"gated got 3 hi"}})"},
      {"gated while memory is allowed, bad arguments", true, "gated", json::Object{{"issueId", 3}},
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Invalid params: missing field `text`"}})"},
  };
  // state outlives each iteration, so every case must set memory_mark itself.
  for (const auto& c : cases) {
    state.memory_mark = c.memory_mark;
    EXPECT_EQ(call(c.name, c.arguments), c.reply) << c.what;
  }
}

// Without instance.json the refusal comes before the name lookup. A known and an unknown name
// therefore get the same isError result rather than a JSON-RPC error.
TEST_F(Tools, TheServerCheckComesBeforeTheName) {
  std::filesystem::remove(shared.path() / "instance.json");
  const std::string refused =
      R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"Velloran is not connected to an Easy8 server. Open Velloran and connect it."}],"isError":true}})";
  EXPECT_EQ(call("first", json::Object{}), refused);
  EXPECT_EQ(call("nope", json::Object{}), refused);
}

// A body that checks the server again, as the ticket tools do, after
// cache.json changed: the call keeps what it read first.
ToolOutcome check_again(CallContext& context) {
  // Lets the test assert that the body ran.
  context.state().memory_mark = true;  // marks the run
  // Rewrites cache.json with another baseUrl. The following check_server still yields the url this
  // context read earlier, so the outcome is the first url.
  if (!platform::write_file_atomic(context.state().data / "cache.json", R"({"baseUrl":"https://other.example.com"})"))
    return mcp::ToolError{"cannot write"};
  auto server = mcp::check_server(context);
  if (!server) return std::move(server.error());
  return json::Value(*server);
}

// The first call reuses what its context read first. A second call, in a fresh context, reads the
// rewritten cache and ends in the not-connected error.
TEST_F(Tools, OneCallReadsTheCacheOnce) {
  static constexpr mcp::ToolRow table[] = {
      {"check_again", first_entry, false, mcp::without_arguments<NoArgs, check_again>},
  };
  data.write("cache.json", R"({"baseUrl":"https://t.example.com"})");
  CallContext context(state);
  auto outcome = mcp::dispatch_tool_call(table, context, "check_again", json::Object{});
  ASSERT_TRUE(state.memory_mark);
  EXPECT_EQ(std::get<json::Value>(outcome), json::Value("https://t.example.com"));

  CallContext next(state);
  EXPECT_EQ(std::get<mcp::ToolError>(mcp::dispatch_tool_call(table, next, "check_again", json::Object{})).text,
            "Velloran is not connected to an Easy8 server. Open Velloran and connect it.");
}

// Checks the real table. Every row has an entry builder, only remember and forget are
// memory-gated, the order matches kCatalogue, and list_tools with memory allowed lists the same
// names.
TEST(ToolTable, NamesFollowTheCatalogueAndAgreeWithTheList) {
  std::vector<std::string> table_names;
  for (const auto& row : mcp::tool_table()) {
    table_names.push_back(std::string(row.name));
    EXPECT_NE(row.entry, nullptr) << row.name;
    EXPECT_EQ(row.memory_gated, row.name == "remember" || row.name == "forget") << row.name;
  }
  EXPECT_EQ(table_names, kCatalogue);
  EXPECT_EQ(names_of(mcp::list_tools("", true, true)), table_names);
}

}  // namespace
