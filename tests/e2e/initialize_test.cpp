// `initialize` of the built program: the negotiated version, the server's
// description, the client's name, and the whole instructions text compared
// with one hand-written golden file and the changes that each setting makes
// to it.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace {

using testing_support::RunOptions;
using testing_support::TempDir;

std::string fixture(const std::string& name) { return testing_support::fixture("initialize/" + name); }

// What the instructions depend on; the defaults give the whole golden text.
struct Variant {
  bool redmine = false;
  bool panel = false;
  bool full = false;
  bool polish = false;
};

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Replaces the span from `first` up to (not including) `next` with `by`.
void replace_span(std::string& text, const std::string& first, const std::string& next, const std::string& by) {
  auto from = text.find(first);
  auto to = text.find(next, from);
  ASSERT_NE(from, std::string::npos) << first;
  ASSERT_NE(to, std::string::npos) << next;
  text.replace(from, to - from, by);
}

// The Easy8 text for another client with links, noPeople and English,
// changed as the variant says. The log-comment switch leaves it alone.
std::string instructions(const Variant& v) {
  std::string text = fixture("easy8_agent_nopeople_en.txt");
  if (v.panel) replace_span(text, "When you list ", " Call a propose_ tool only", fixture("panel_paragraph.txt"));
  if (v.full) replace_span(text, " People appear as Person-<number>", " The user reads Velloran in ", "");
  if (v.polish)
    replace_all(text, "The user reads Velloran in English: write comment, text, note and why in English",
                "The user reads Velloran in Polish: write comment, text, note and why in Polish");
  if (v.redmine) {
    replace_all(text, "Easy8 (Easy Redmine)", "Redmine");
    replace_all(text, "an Easy8", "a Redmine");
    replace_all(text, "Easy8", "Redmine");
  }
  return text;
}

// A JSON string literal of a text, as the program's compact writer gives it.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string reply(int id, const std::string& version, const std::string& instructions) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":{"protocolVersion":")" + version +
         R"(","capabilities":{"tools":{"listChanged":false}},"serverInfo":{"name":"w5","version":"0.140.1"},"instructions":)" +
         quoted(instructions) + "}}";
}

struct Initialize : ::testing::Test {
  TempDir data, shared;
  testing_support::RunResult run(const std::string& input, std::optional<std::string> client = std::nullopt) {
    RunOptions options;
    options.args = {"--data", data.path().string(), "--shared", shared.path().string()};
    options.input = input;
    options.env = {{"W5_MCP_CLIENT", client}};
    return testing_support::run_program(options);
  }
};

TEST_F(Initialize, DefaultsGiveTheEasy8TextWithLinksAndPeople) {
  auto result = run(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"claude-code","version":"1.0"}}})" "\n");
  EXPECT_EQ(result.out, reply(1, "2025-06-18", instructions({})) + "\n");
}

TEST_F(Initialize, SettingsChangeTheText) {
  struct Case {
    const char* what;
    Variant variant;
    std::string instance, agents, lang, client_name;
  };
  const Case cases[] = {
      {"redmine panel full pl nocomment", {.redmine = true, .panel = true, .full = true, .polish = true},
       R"({"kind":"redmine"})", R"({"level":"full","logComment":false})", R"({"lang":"pl"})", R"("  W5 Team\t")"},
      {"redmine link metadata en", {.redmine = true}, R"({"url":"https://r.example.com","kind":"redmine"})",
       R"({"level":"metadata"})", R"({"lang":"en"})", R"("claude-code")"},
      {"easy8 panel nopeople pl", {.panel = true, .polish = true}, R"({"kind":"easy8"})",
       R"({"level":"Full","logComment":"no"})", R"({"lang":"pl"})", R"("W5 Team")"},
      {"easy8 agent nopeople en", {}, R"({"kind":"Redmine"})", R"({"level":"noPeople"})", R"({"lang":"PL"})",
       R"("w5 team")"},
      {"easy8 link full en nocomment", {.full = true}, R"({"url":"https://e.example.com"})",
       R"({"logComment":false,"level":"full"})", R"({"lang":null})", R"("claude-code")"},
  };
  for (const auto& c : cases) {
    data.write("agents.json", c.agents);
    data.write("lang.json", c.lang);
    shared.write("instance.json", c.instance);
    auto result = run(R"({"id":2,"method":"initialize","params":{"clientInfo":{"name":)" + c.client_name + "}}}\n");
    EXPECT_EQ(result.out, reply(2, "2025-06-18", instructions(c.variant)) + "\n") << c.what;
  }
}

TEST_F(Initialize, ProtocolVersionIsNegotiated) {
  struct Case {
    std::string params;
    std::string version;
  };
  const Case cases[] = {
      {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
      {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
      {R"({"protocolVersion":"2025-01-01"})", "2025-06-18"},
      {R"({"protocolVersion":20241105})", "2025-06-18"},
      {R"(["2024-11-05"])", "2025-06-18"},
      {"null", "2025-06-18"},
  };
  std::string input, expected;
  int id = 0;
  for (const auto& c : cases) {
    ++id;
    input += R"({"id":)" + std::to_string(id) + R"(,"method":"initialize","params":)" + c.params + "}\n";
    expected += reply(id, c.version, instructions({})) + "\n";
  }
  input += R"({"id":99,"method":"initialize"})" "\n";
  expected += reply(99, "2025-06-18", instructions({})) + "\n";
  EXPECT_EQ(run(input).out, expected);
}

TEST_F(Initialize, ClientNameComesFromTheEnvironmentAndLaterInitializes) {
  const std::string panel = instructions({.panel = true, .polish = true});
  const std::string links = instructions({.polish = true});
  data.write("lang.json", R"({"lang":"pl"})");
  auto init = [](int id, const std::string& client_info) {
    return R"({"id":)" + std::to_string(id) + R"(,"method":"initialize","params":{"clientInfo":)" + client_info +
           "}}\n";
  };
  // W5_MCP_CLIENT names the panel; a blank or missing name keeps it; a real
  // name replaces it; a later panel name brings it back.
  auto result = run(init(1, R"({"name":"   "})") + init(2, R"({"version":"1"})") + init(3, R"({"name":7})") +
                        init(4, R"({"name":"other"})") + init(5, R"({"name":"W5 Team"})"),
                    "W5 Team");
  auto lines = testing_support::lines_of(result.out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], reply(1, "2025-06-18", panel));
  EXPECT_EQ(lines[1], reply(2, "2025-06-18", panel));
  EXPECT_EQ(lines[2], reply(3, "2025-06-18", panel));
  EXPECT_EQ(lines[3], reply(4, "2025-06-18", links));
  EXPECT_EQ(lines[4], reply(5, "2025-06-18", panel));

  // An empty W5_MCP_CLIENT is a name of its own, not the panel.
  auto empty = run(init(1, "{}"), "");
  EXPECT_EQ(empty.out, reply(1, "2025-06-18", links) + "\n");
}

}  // namespace
