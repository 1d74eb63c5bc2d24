// `my_tickets` and `search_tickets` through the built program on the
// fixture folders: the replies as the client reads them, placeholders kept
// across the calls of one process, and the pseudonym table written by the
// first call.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"
#include "support/process.h"

namespace {

using testing_support::TempDir;

// A tools/call result of a JSON value, with the expected value written by
// hand: one text item holding it pretty, and the value itself.
std::string value_reply(int id, const std::string& expected) {
  const auto value = json::parse(expected);
  if (!value) {
    ADD_FAILURE() << "the expected text is no JSON";
    return {};
  }
  json::Object item;
  item.push_back("type", "text");
  item.push_back("text", json::write_pretty(*value));
  json::Object result;
  result.push_back("content", json::Array{json::Value(std::move(item))});
  result.push_back("structuredContent", *value);
  json::Object reply;
  reply.push_back("jsonrpc", "2.0");
  reply.push_back("id", id);
  reply.push_back("result", std::move(result));
  return json::write_compact(json::Value(std::move(reply)));
}

std::string call(int id, const std::string& name, const std::string& arguments) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" + name +
         R"(","arguments":)" + arguments + "}}\n";
}

TEST(ReadTools, BothToolsOnTheFixtureInOneProcess) {
  TempDir data, shared;
  testing_support::copy_fixture_folders("read_tools", data, shared);

  testing_support::RunOptions options;
  options.args = {"--data", data.path().string(), "--shared", shared.path().string()};
  testing_support::fix_clock(options.env, "@2025-12-12 10:00:00");
  options.env["TZ"] = "Europe/Warsaw";
  options.input = call(1, "search_tickets", R"({"query":"kontakt"})") + call(2, "my_tickets", "{}") +
                  call(3, "search_tickets", R"({"query":"Zgłoszeń","projectId":10})") +
                  call(4, "my_tickets", R"({"mine":true})");
  const auto result = testing_support::run_program(options);
  const auto lines = testing_support::lines_of(result.out);
  ASSERT_EQ(lines.size(), 4u) << result.out << result.err;

  // Equal change times keep ascending ids. The search numbered the phone
  // first; the later call keeps its number.
  EXPECT_EQ(lines[0], value_reply(1, R"({"fetchedAt": "2025-12-12T08:45:00+01:00", "tickets": [
      {"id": 101, "subject": "Klient prosi o kontakt, tel. [phone 1]", "url": "https://tracker.example.com/issues/101",
       "project": "Portal klienta", "projectId": 10, "status": "W realizacji", "assignee": "the user",
       "estimatedHours": 4.0},
      {"id": 103, "subject": "Zgłoszenia z formularza kontaktowego", "url": "https://tracker.example.com/issues/103",
       "project": "Aplikacja mobilna", "projectId": 11, "status": "W realizacji", "assignee": "the user",
       "estimatedHours": 1.5}]})"));
  EXPECT_EQ(lines[1], value_reply(2, testing_support::fixture("read_tools/my_tickets_reply.json")));
  EXPECT_EQ(lines[2], value_reply(3, R"({"fetchedAt": "2025-12-12T08:45:00+01:00", "tickets": [
      {"id": 107, "subject": "Eksport zgłoszeń do CSV", "url": "https://tracker.example.com/issues/107",
       "project": "Portal klienta", "projectId": 10, "status": "W realizacji", "assignee": "Person-1",
       "estimatedHours": 2.0}]})"));
  EXPECT_EQ(lines[3],
            R"({"jsonrpc":"2.0","id":4,"error":{"code":-32602,"message":"Invalid params: unknown field `mine`, there are no fields"}})");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 0);

  const auto table = json::parse(data.read("pseudonyms.json"));
  ASSERT_TRUE(table);
  EXPECT_EQ(json::write_compact(*table), R"({"next":4,"ids":{"2":1,"3":2,"9":3}})");
}

// The dispatcher's order and the argument records of the two tools, through
// the wire. With no cache.json, arguments that read reach the tool and get
// its not-synced answer.
TEST(ReadTools, RoutingAndArgumentsThroughTheWire) {
  TempDir data, shared;
  shared.write("instance.json", R"({"url":"https://tracker.example.com","kind":"redmine"})");
  const std::string not_synced = "Velloran has not synced yet. Open Velloran once and try again.";
  struct Case {
    std::string name, arguments;  // arguments as written in params; empty: none
    std::string answer;            // "error: " a tool error, else a JSON-RPC -32602 message
  };
  const Case cases[] = {
      {"my_tickets", "{}", "error: " + not_synced},
      {"my_tickets", "[]", "error: " + not_synced},
      {"my_tickets", "", "error: " + not_synced},
      {"my_tickets", "null", "error: " + not_synced},
      {"my_tickets", R"({"x":null})", "Invalid params: unknown field `x`, there are no fields"},
      {"my_tickets", "[1]", "Invalid params: invalid length 1, expected fewer elements in array"},
      {"My_tickets", "{}", "Unknown tool: My_tickets"},
      {"search_tickets ", R"({"query":"raport"})", "Unknown tool: search_tickets "},
      {"propose_estimate", "{}", "Invalid params: missing field `issueId`"},
      {"team_stuck", "{}", "error: " + not_synced},
      {"team_stuck", R"({"kind":"late"})", "error: " + not_synced},
      // The memory mark is unset: the arguments are never read.
      {"remember", R"({"text":"x"})", "Unknown tool: remember"},
      {"forget", R"({"id":"x"})", "Unknown tool: forget"},
      {"search_tickets", R"(["raport",10])", "error: " + not_synced},
      {"search_tickets", R"({"query":"raport","projectId":null})", "error: " + not_synced},
      {"search_tickets", R"(["raport",10,1])", "Invalid params: invalid length 3, expected fewer elements in array"},
      {"search_tickets", "{}", "Invalid params: missing field `query`"},
      {"search_tickets", R"({"query":5})", "Invalid params: invalid type: integer `5`, expected a string"},
      {"search_tickets", R"({"query":null})", "Invalid params: invalid type: null, expected a string"},
      {"search_tickets", R"({"query":"raport","projectId":"10"})",
       R"(Invalid params: invalid type: string "10", expected u64)"},
      {"search_tickets", R"({"query":"raport","projectId":1.5})",
       "Invalid params: invalid type: floating point `1.5`, expected u64"},
      {"search_tickets", R"({"query":"raport","limit":5})",
       "Invalid params: unknown field `limit`, expected `query` or `projectId`"},
      // A repeated key keeps its last value; the tool's own check answers before the cache.
      {"search_tickets", R"({"query":"raport","query":" "})", "error: query needs at least one word"},
  };
  std::string input;
  int id = 0;
  for (const auto& c : cases) {
    input += R"({"jsonrpc":"2.0","id":)" + std::to_string(++id) + R"(,"method":"tools/call","params":{"name":")" +
             c.name + '"' + (c.arguments.empty() ? "" : R"(,"arguments":)" + c.arguments) + "}}\n";
  }
  testing_support::RunOptions options;
  options.args = {"--data", data.path().string(), "--shared", shared.path().string()};
  options.input = input;
  const auto lines = testing_support::lines_of(testing_support::run_program(options).out);
  ASSERT_EQ(lines.size(), std::size(cases));
  id = 0;
  for (const auto& c : cases) {
    const std::string head = R"({"jsonrpc":"2.0","id":)" + std::to_string(++id);
    const bool tool_error = c.answer.starts_with("error: ");
    const std::string text = json::write_compact(json::Value(c.answer.substr(tool_error ? 7 : 0)));
    const std::string expected =
        tool_error ? head + R"(,"result":{"content":[{"type":"text","text":)" + text + R"(}],"isError":true}})"
                   : head + R"(,"error":{"code":-32602,"message":)" + text + "}}";
    EXPECT_EQ(lines[static_cast<std::size_t>(id - 1)], expected) << c.name << " " << c.arguments;
  }

  // A failed server check answers before the name is looked at.
  std::filesystem::remove(shared.path() / "instance.json");
  options.input = call(1, "nope", "{}") + call(2, "remember", R"({"text":"x"})");
  const auto refused = testing_support::lines_of(testing_support::run_program(options).out);
  const std::string not_connected =
      R"(,"result":{"content":[{"type":"text","text":"Velloran is not connected to an Easy8 server. Open Velloran and connect it."}],"isError":true}})";
  EXPECT_EQ(refused, (std::vector<std::string>{R"({"jsonrpc":"2.0","id":1)" + not_connected,
                                               R"({"jsonrpc":"2.0","id":2)" + not_connected}));
}

}  // namespace
