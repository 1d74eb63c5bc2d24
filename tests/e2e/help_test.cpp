// --help and --version of the built program: their text on standard output
// and exit code 0, as a client's user types them; a wrong option still gets
// the usage line on standard error and exit code 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"

namespace {

using testing_support::RunOptions;
using testing_support::TempDir;

constexpr const char* kUsageLine = "usage: w5-mcp [--data <dir>] [--shared <dir>]\n";
constexpr const char* kVersionLine = "w5-mcp 0.140.1\n";

// The version `initialize` reports, cut from its reply.
std::string initialize_version(const TempDir& folder) {
  RunOptions options;
  options.args = {"--data", folder.path().string(), "--shared", folder.path().string()};
  options.input = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})" "\n";
  auto result = testing_support::run_program(options);
  const std::string key = R"("serverInfo":{"name":"w5","version":")";
  auto from = result.out.find(key);
  if (from == std::string::npos) return "no serverInfo in " + result.out;
  from += key.size();
  return result.out.substr(from, result.out.find('"', from) - from);
}

TEST(HelpAndVersion, PrintOnStandardOutputAndExitZero) {
  TempDir dir;
  const std::string d = dir.path().string();
  enum class Shows { Help, Version, Usage };
  struct Case {
    std::vector<std::string> args;
    Shows shows;
  };
  const Case cases[] = {
      {{"--help"}, Shows::Help},
      {{"--version"}, Shows::Version},
      // Read from the left: what comes first decides.
      {{"--data", d, "--shared", d, "--help"}, Shows::Help},
      {{"--version", "--help"}, Shows::Version},
      {{"--help", "--bogus"}, Shows::Help},
      {{"--bogus", "--help"}, Shows::Usage},
      {{"--data", d, "--version", "--data"}, Shows::Version},
      {{"--help=yes"}, Shows::Usage},
      {{"--Version"}, Shows::Usage},
      {{"-v"}, Shows::Usage},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.args = c.args;
    options.input = R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n";
    auto result = testing_support::run_program(options);
    SCOPED_TRACE(testing::PrintToString(c.args));
    switch (c.shows) {
      case Shows::Help:
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(result.out.starts_with(kUsageLine)) << result.out;
        for (const char* named : {"--data <dir>", "--shared <dir>", "--help", "--version", "quimbro.w5team",
                                  "quimbro.w5-shared", "XDG_DATA_HOME", "W5_MCP_CLIENT"})
          EXPECT_NE(result.out.find(named), std::string::npos) << named;
        EXPECT_EQ(result.out.find("jsonrpc"), std::string::npos) << "a message was answered";
        break;
      case Shows::Version:
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, kVersionLine);
        break;
      case Shows::Usage:
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.err, kUsageLine);
        EXPECT_EQ(result.out, "");
        break;
    }
  }
}

TEST(HelpAndVersion, TheVersionIsTheOneInitializeReports) {
  TempDir dir;
  EXPECT_EQ("w5-mcp " + initialize_version(dir) + "\n", kVersionLine);
}

// An option's value is never read as an option: the data folder may be
// named --help, and the server then starts on it.
TEST(HelpAndVersion, AValueNamedLikeAnOptionIsAFolder) {
  TempDir dir;
  RunOptions options;
  options.prefix = {"/bin/sh", "-c", R"(cd "$W5_TEST_DIR" && exec "$0" "$@")"};
  options.env["W5_TEST_DIR"] = dir.path().string();
  dir.write("--help/lang.json", R"({"lang":"pl"})");
  options.args = {"--data", "--help", "--shared", dir.path().string()};
  options.input = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"x"}})" "\n";
  auto result = testing_support::run_program(options);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("Velloran nie ma połączenia"), std::string::npos) << result.out;
}

}  // namespace
