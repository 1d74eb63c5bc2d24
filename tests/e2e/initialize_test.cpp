// `initialize` of the built program: the negotiated version, the server's
// description, the client's name, and the whole instructions text compared
// with hand-written golden files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/process.h"

namespace {

using testing_support::RunOptions;
using testing_support::TempDir;

std::string golden(const std::string& name) {
  std::ifstream in(std::string(W5_FIXTURES) + "/initialize/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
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
  EXPECT_EQ(result.out, reply(1, "2025-06-18", golden("easy8_agent_nopeople_en.txt")) + "\n");
}

TEST_F(Initialize, SettingsChangeTheText) {
  struct Case {
    const char* golden;
    std::string instance, agents, lang, client_name;
  };
  const Case cases[] = {
      {"redmine_panel_full_pl_nocomment.txt", R"({"kind":"redmine"})", R"({"level":"full","logComment":false})",
       R"({"lang":"pl"})", R"("  W5 Team\t")"},
      {"redmine_link_metadata_en.txt", R"({"url":"https://r.example.com","kind":"redmine"})",
       R"({"level":"metadata"})", R"({"lang":"en"})", R"("claude-code")"},
      {"easy8_panel_nopeople_pl.txt", R"({"kind":"easy8"})", R"({"level":"Full","logComment":"no"})",
       R"({"lang":"pl"})", R"("W5 Team")"},
      {"easy8_agent_nopeople_en.txt", R"({"kind":"Redmine"})", R"({"level":"noPeople"})", R"({"lang":"PL"})",
       R"("w5 team")"},
      {"easy8_link_full_en_nocomment.txt", R"({"url":"https://e.example.com"})",
       R"({"logComment":false,"level":"full"})", R"({"lang":null})", R"("claude-code")"},
  };
  for (const auto& c : cases) {
    data.write("agents.json", c.agents);
    data.write("lang.json", c.lang);
    shared.write("instance.json", c.instance);
    auto result = run(R"({"id":2,"method":"initialize","params":{"clientInfo":{"name":)" + c.client_name + "}}}\n");
    EXPECT_EQ(result.out, reply(2, "2025-06-18", golden(c.golden)) + "\n") << c.golden;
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
    expected += reply(id, c.version, golden("easy8_agent_nopeople_en.txt")) + "\n";
  }
  input += R"({"id":99,"method":"initialize"})" "\n";
  expected += reply(99, "2025-06-18", golden("easy8_agent_nopeople_en.txt")) + "\n";
  EXPECT_EQ(run(input).out, expected);
}

TEST_F(Initialize, ClientNameComesFromTheEnvironmentAndLaterInitializes) {
  const std::string panel = golden("easy8_panel_nopeople_pl.txt");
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
  EXPECT_NE(lines[3], reply(4, "2025-06-18", panel));
  EXPECT_EQ(lines[4], reply(5, "2025-06-18", panel));

  // An empty W5_MCP_CLIENT is a name of its own, not the panel.
  auto empty = run(init(1, "{}"), "");
  EXPECT_NE(empty.out, reply(1, "2025-06-18", panel) + "\n");
}

}  // namespace
