// `tools/list` of the built program: the whole reply line compared with
// hand-written golden files, worded by the instance record and agents.json
// read afresh for each request. The clock is fixed at Tuesday 2025-03-11
// 10:20 in Warsaw, which fixes the reminder menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "json/reader.h"
#include "json/writer.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/session.h"
#include "support/tool_world.h"

namespace {

using testing_support::RunOptions;
using testing_support::TempDir;

// Golden files are compacted so that they match the one-line JSON of the reply.
std::string golden_result(const std::string& name) {
  return testing_support::compact(testing_support::fixture("catalogue/" + name));
}

// The reply is compared as text, so its keys must come in exactly this order.
std::string reply(int id, const std::string& golden) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":)" + golden_result(golden) + "}";
}

constexpr const char* kTuesdayMorning = "2025-03-11 10:20:00";

struct ToolsList : ::testing::Test {
  TempDir data, shared;
  // Starts a new program for each call, with the two folders as options, the clock fixed and TZ
  // set, feeds it the input and returns what it printed.
  testing_support::RunResult run(const std::string& input) {
    RunOptions options;
    options.args = {"--data", data.path().string(), "--shared", shared.path().string()};
    options.input = input;
    testing_support::fix_clock(options.env, std::string("@") + kTuesdayMorning);
    options.env["TZ"] = "Europe/Warsaw";
    return testing_support::run_program(options);
  }
};

TEST_F(ToolsList, SettingsChangeTheWording) {
  struct Case {
    const char* what;
    std::string instance, agents;  // empty: no file
    const char* golden;
  };
  const Case cases[] = {
      {"no files", "", "", "easy8_log_comment.json"},
      {"redmine without log comment", R"({"kind":"redmine"})", R"({"level":"full","logComment":false})",
       "redmine_no_log_comment.json"},
      {"a switch that is no boolean counts as on", R"({"kind":"easy8"})", R"({"logComment":"no"})",
       "easy8_log_comment.json"},
      {"broken files give their defaults", "{", "[", "easy8_log_comment.json"},
  };
  for (const auto& c : cases) {
    // The two folders outlive each case, so any file left by an earlier case is removed first.
    std::filesystem::remove(shared.path() / "instance.json");
    std::filesystem::remove(data.path() / "agents.json");
    if (!c.instance.empty()) shared.write("instance.json", c.instance);
    if (!c.agents.empty()) data.write("agents.json", c.agents);
    // The cursor makes no difference: the whole golden list comes back in a single reply.
    auto result = run(R"({"jsonrpc":"2.0","id":3,"method":"tools/list","params":{"cursor":"x"}})" "\n");
    EXPECT_EQ(result.out, reply(3, c.golden) + "\n") << c.what;
    // Broken or odd settings files give their defaults without printing anything to stderr.
    EXPECT_EQ(result.err, "") << c.what;
  }
}

TEST_F(ToolsList, EachRequestReadsTheSettingsAgain) {
  ::setenv("TZ", "Europe/Warsaw", 1);
  // The clock settings go in a map for the session, while TZ is set on this process itself.
  std::map<std::string, std::optional<std::string>> clock;
  testing_support::fix_clock(clock, std::string("@") + kTuesdayMorning);
  testing_support::Session session(testing_support::mcp_binary(),
                                   {"--data", data.path().string(), "--shared", shared.path().string()}, clock);
  // A request without the jsonrpc field still gets a full JSON-RPC reply.
  session.write(R"({"id":1,"method":"tools/list"})" "\n");
  EXPECT_EQ(session.read_line(), reply(1, "easy8_log_comment.json"));
  // Files written between two requests to the same running program change the wording of the
  // second reply.
  shared.write("instance.json", R"({"kind":"redmine"})");
  data.write("agents.json", R"({"logComment":false})");
  session.write(R"({"id":2,"method":"tools/list"})" "\n");
  EXPECT_EQ(session.read_line(), reply(2, "redmine_no_log_comment.json"));
  // The session must end with status 0.
  EXPECT_EQ(session.finish(), 0);
}

}  // namespace
