// The JSON-RPC surface of the built program: every error reply, requests
// against notifications, and ids echoed exactly as sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"

namespace {

using testing_support::RunOptions;
using testing_support::TempDir;

// Each Folders owns two fresh temporary folders, one passed as --data and one as --shared, so
// files written for one case cannot leak into a case built on another Folders.
struct Folders {
  TempDir data;
  TempDir shared;
  [[nodiscard]] std::vector<std::string> args() const {
    return {"--data", data.path().string(), "--shared", shared.path().string()};
  }
};

// The whole input goes to standard input of one run, and each line is read as one message; the
// result carries standard output, standard error and the exit code.
testing_support::RunResult run_lines(const Folders& folders, const std::string& input) {
  RunOptions options;
  options.args = folders.args();
  options.input = input;
  return testing_support::run_program(options);
}

// The nesting counts the message object too, so deep(3) gives
// {"id":1,"method":"ping","params":[[]]}. The prefix before params' value is 33 characters, so in
// deep(128) the 127th '[' is at column 160. That bracket opens the 128th level, which is where the
// limit case expects the parse error.
std::string deep(int levels) {
  // The message object is the first level; the rest are arrays in params.
  return R"({"id":1,"method":"ping","params":)" + std::string(static_cast<std::size_t>(levels - 1), '[') +
         std::string(static_cast<std::size_t>(levels - 1), ']') + "}";
}

// When no id can be read, either because the line is not JSON or the value is not an object, the
// error carries id null. Once an object is read, its id is echoed even when the request is
// invalid.
TEST(Messages, EachMessageGetsItsExactReply) {
  struct Case {
    const char* what;
    std::string line;
    std::string reply;
  };
  const Case cases[] = {
      {"not JSON", "oops",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: expected value at line 1 column 1"}})"},
      {"text after the value", R"({"id":1,"method":"ping"} x)",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: trailing characters at line 1 column 26"}})"},
      {"an array", "[1,2]", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
      {"a string", R"("ping")", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
      {"no method", R"({"id":7})",
       R"({"jsonrpc":"2.0","id":7,"error":{"code":-32600,"message":"Invalid Request: method must be a string"}})"},
      {"a number as method", R"({"id":"a","method":5})",
       R"({"jsonrpc":"2.0","id":"a","error":{"code":-32600,"message":"Invalid Request: method must be a string"}})"},
      {"an unknown method", R"({"jsonrpc":"2.0","id":3,"method":"notifications/initialized"})",
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32601,"message":"Method not found: notifications/initialized"}})"},
      {"method names match case", R"({"id":4,"method":"Ping"})",
       R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"Method not found: Ping"}})"},
      {"Unicode white space around the message", "\u00a0\u3000" R"({"id":14,"method":"ping"})" "\u2029\r",
       R"({"jsonrpc":"2.0","id":14,"result":{}})"},
      {"ping with params of any kind", R"({"id":5,"method":"ping","params":[1]})",
       R"({"jsonrpc":"2.0","id":5,"result":{}})"},
      {"jsonrpc is not read", R"({"jsonrpc":"1.0","id":6,"method":"ping"})",
       R"({"jsonrpc":"2.0","id":6,"result":{}})"},
      {"tools/call without params", R"({"id":9,"method":"tools/call"})",
       R"({"jsonrpc":"2.0","id":9,"error":{"code":-32602,"message":"Invalid params: missing field `name`"}})"},
      {"tools/call with a number as name", R"({"id":10,"method":"tools/call","params":{"name":5}})",
       R"({"jsonrpc":"2.0","id":10,"error":{"code":-32602,"message":"Invalid params: invalid type: integer `5`, expected a string"}})"},
      {"tools/call with a string as params", R"({"id":11,"method":"tools/call","params":"x"})",
       R"({"jsonrpc":"2.0","id":11,"error":{"code":-32602,"message":"Invalid params: invalid type: string \"x\", expected struct Call"}})"},
      {"an unknown tool", R"({"id":12,"method":"tools/call","params":{"name":"nope","arguments":null}})",
       R"({"jsonrpc":"2.0","id":12,"error":{"code":-32602,"message":"Unknown tool: nope"}})"},
      {"params as an array", R"({"id":13,"method":"tools/call","params":["nope",{}]})",
       R"({"jsonrpc":"2.0","id":13,"error":{"code":-32602,"message":"Unknown tool: nope"}})"},
      {"127 levels", deep(127), R"({"jsonrpc":"2.0","id":1,"result":{}})"},
      {"128 levels", deep(128),
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: recursion limit exceeded at line 1 column 160"}})"},
  };
  // One folder pair serves every case. The instance record has a url, so tool calls get past the
  // not-connected check and reach tool lookup, which the two Unknown tool cases rely on.
  Folders folders;
  folders.shared.write("instance.json", R"({"url":"https://tracker.example.com","kind":"redmine"})");
  for (const auto& c : cases) {
    auto result = run_lines(folders, c.line + "\n");
    EXPECT_EQ(result.out, c.reply + "\n") << c.what;
    EXPECT_EQ(result.err, "") << c.what;
    EXPECT_EQ(result.exit_code, 0) << c.what;
  }
}

// Every id is sent in a single run, one line each, and the replies must come back in the same
// order. Each id must reappear byte for byte: 2^64-1, 1.5, and an object whose keys are not
// sorted. The id is written after method to show that key order in the request does not matter.
TEST(Messages, IdsComeBackAsSent) {
  const std::vector<std::string> ids = {
      R"("text")", "0", "-7", "1.5", "18446744073709551615", "true", "null", R"([1,"a",{"b":null}])",
      R"({"z":1,"a":[2]})", R"("zażółć")",
  };
  Folders folders;
  std::string input, expected;
  for (const auto& id : ids) {
    input += R"({"method":"ping","id":)" + id + "}\n";
    expected += R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":{}})" + "\n";
  }
  auto result = run_lines(folders, input);
  EXPECT_EQ(result.out, expected);
}

// Lines that are empty or hold only white space, including non-ASCII spaces, are skipped. A
// message without an id gets no reply even when its method is unknown, a number, or names an
// unknown tool. The closing ping shows reading went on past them, so a single output line proves
// nothing else was written.
TEST(Messages, NotificationsAndBlankLinesGetNoOutputAtAll) {
  Folders folders;
  // A url is recorded so that the id-less tools/call would otherwise reach tool lookup, not the
  // not-connected refusal.
  folders.shared.write("instance.json", R"({"url":"https://tracker.example.com"})");
  auto result = run_lines(folders,
                          "\n"
                          " \t \n"
                          "\u00a0\u2003\u3000\n"
                          R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n"
                          R"({"method":"tools/call","params":{"name":"nope"}})" "\n"
                          R"({"method":5})" "\n"
                          R"({"id":1,"method":"ping"})" "\n");
  EXPECT_EQ(result.out, R"({"jsonrpc":"2.0","id":1,"result":{}})" "\n");
  EXPECT_EQ(result.exit_code, 0);
}

// The refusal is a tool result with isError true, not a JSON-RPC error. Its wording follows the
// kind, with Easy8 when the kind is absent, and the language. An ftp url counts as not connected
// here.
TEST(Messages, ToolCallRefusedWhileVelloranIsNotConnected) {
  struct Case {
    const char* what;
    std::string instance;
    std::string lang;
    std::string text;
  };
  const Case cases[] = {
      {"no instance record", "", "",
       "Velloran is not connected to an Easy8 server. Open Velloran and connect it."},
      {"Redmine without url", R"({"kind":"redmine"})", R"({"lang":"en"})",
       "Velloran is not connected to a Redmine server. Open Velloran and connect it."},
      {"Polish, Easy8", R"({"url":"ftp://example.com","kind":"easy8"})", R"({"lang":"pl"})",
       "Velloran nie ma połączenia z serwerem Easy8. Otwórz Velloran i połącz się z serwerem."},
      {"Polish, Redmine", R"({"kind":"redmine"})", R"({"lang":"pl"})",
       "Velloran nie ma połączenia z serwerem Redmine. Otwórz Velloran i połącz się z serwerem."},
  };
  // An empty instance or lang string in a case means that file is not written at all, so the
  // defaults apply.
  for (const auto& c : cases) {
    Folders folders;
    if (!c.instance.empty()) folders.shared.write("instance.json", c.instance);
    if (!c.lang.empty()) folders.data.write("lang.json", c.lang);
    auto result = run_lines(folders, R"({"id":1,"method":"tools/call","params":{"name":"my_tickets"}})" "\n");
    EXPECT_EQ(result.out, R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":")" + c.text +
                              R"("}],"isError":true}})" "\n")
        << c.what;
  }
}

// A refused cache shows up as the Easy8 not-connected result. An accepted one reaches tool lookup
// and gets Unknown tool. A cache with no baseUrl, a null baseUrl, or unparsable content is not
// refused.
TEST(Messages, CacheOfAnotherServerIsRefused) {
  struct Case {
    const char* what;
    std::string cache;
    bool refused;
  };
  const Case cases[] = {
      {"same server", R"({"baseUrl":"https://tracker.example.com/redmine"})", false},
      {"no baseUrl", R"({"tickets":{}})", false},
      {"baseUrl null", R"({"baseUrl":null})", false},
      {"broken cache", R"({"baseUrl":)", false},
      {"trailing slash", R"({"baseUrl":"https://tracker.example.com/redmine/"})", true},
      {"other case", R"({"baseUrl":"https://Tracker.example.com/redmine"})", true},
  };
  for (const auto& c : cases) {
    Folders folders;
    folders.shared.write("instance.json", R"({"url":" tracker.example.com/redmine/issues/5 "})");
    folders.data.write("cache.json", c.cache);
    auto result = run_lines(folders, R"({"id":1,"method":"tools/call","params":{"name":"nope"}})" "\n");
    std::string expected =
        c.refused ? R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"Velloran is not connected to an Easy8 server. Open Velloran and connect it."}],"isError":true}})"
                  : R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Unknown tool: nope"}})";
    EXPECT_EQ(result.out, expected + "\n") << c.what;
  }
}

}  // namespace
