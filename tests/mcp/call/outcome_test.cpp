/*
 * Tests how a tool's outcome becomes a JSON-RPC reply and how run_until_pseudonyms_settle reruns a
 * tool. A plain value gives a reply whose text content is the value pretty-printed with a
 * two-space indent, beside structuredContent holding the same value in compact form. A ToolError
 * becomes text content flagged isError, and an RpcError becomes a top-level error object. The
 * retry loop reruns the tool only while it reports PseudonymsChanged, stops after four runs, and
 * then answers with an isError text asking for the call again.
 */
#include "mcp/call/tool_reply.h"

#include <gtest/gtest.h>

namespace {

using mcp::ToolOutcome;

TEST(Outcome, ValuesAreWrappedWithPrettyTextAndStructuredContent) {
  struct Case {
    const char* what;
    json::Value value;
    std::string reply;
  };
  const Case cases[] = {
      {"object", json::Object{{"a", 1}, {"b", json::Array{true, json::Object{}}}, {"c", json::Array{}}},
       R"({"jsonrpc":"2.0","id":3,"result":{"content":[{"type":"text","text":"{\n  \"a\": 1,\n  \"b\": [\n    true,\n    {}\n  ],\n  \"c\": []\n}"}],"structuredContent":{"a":1,"b":[true,{}],"c":[]}}})"},
      {"array", json::Array{1, "x"},
       R"({"jsonrpc":"2.0","id":3,"result":{"content":[{"type":"text","text":"[\n  1,\n  \"x\"\n]"}],"structuredContent":[1,"x"]}})"},
      {"string", json::Value("żółw"),
       R"({"jsonrpc":"2.0","id":3,"result":{"content":[{"type":"text","text":"\"żółw\""}],"structuredContent":"żółw"}})"},
  };
  // The id goes into the reply as given: a number here, then a string and null in the next test.
  for (const auto& c : cases) EXPECT_EQ(mcp::outcome_reply(3, ToolOutcome{c.value}), c.reply) << c.what;
}

TEST(Outcome, ErrorsAreWrapped) {
  EXPECT_EQ(mcp::outcome_reply("a", mcp::ToolError{"No such ticket."}),
            R"({"jsonrpc":"2.0","id":"a","result":{"content":[{"type":"text","text":"No such ticket."}],"isError":true}})");
  EXPECT_EQ(mcp::outcome_reply(nullptr, mcp::RpcError{-32602, "Unknown tool: x"}),
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32602,"message":"Unknown tool: x"}})");
}

TEST(Outcome, ChangedPseudonymsRunTheToolAgainFourTimesAtMost) {
  struct Case {
    const char* what;
    int changed_runs;  // runs that report the change before an answer
    int expected_runs;
    bool answered;
  };
  const Case cases[] = {
      {"answer at once", 0, 1, true},
      {"answer on the fourth run", 3, 4, true},
      {"never settles", 10, 4, false},
  };
  for (const auto& c : cases) {
    int runs = 0;
    // The lambda counts its runs through the captured counter, so the test can see how often the
    // loop called it.
    ToolOutcome outcome = mcp::run_until_pseudonyms_settle([&]() -> ToolOutcome {
      ++runs;
      if (runs <= c.changed_runs) return mcp::PseudonymsChanged{};
      return json::Value(runs);
    });
    EXPECT_EQ(runs, c.expected_runs) << c.what;
    if (c.answered) {
      EXPECT_EQ(std::get<json::Value>(outcome), json::Value(runs)) << c.what;
    } else {
      EXPECT_EQ(mcp::outcome_reply(1, std::move(outcome)),
                R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"Velloran's pseudonyms changed during this call; call the tool again."}],"isError":true}})")
          << c.what;
    }
  }
  // A refusal is never repeated, not even one with the same words.
  int runs = 0;
  (void)mcp::run_until_pseudonyms_settle([&]() -> ToolOutcome {
    ++runs;
    // The retry keys on the PseudonymsChanged alternative, not on the message, so this ToolError
    // is returned after the first run.
    return mcp::ToolError{"Velloran's pseudonyms changed during this call; call the tool again."};
  });
  EXPECT_EQ(runs, 1);
}

}  // namespace
