// Start-up and the message loop of the built program: options, folders,
// exit codes with their standard-error texts, and how input lines are read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

using testing_support::RunOptions;
using testing_support::TempDir;

// Replies are compared byte for byte, so the key order of kPong ("jsonrpc", then the request's id,
// then an empty result) is part of what each test checks.
constexpr const char* kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
constexpr const char* kPong = R"({"jsonrpc":"2.0","id":1,"result":{}})";
// The whole standard error for any refused command line, trailing line feed included; every case
// that prints it also expects exit code 2 and no output.
constexpr const char* kUsage = "usage: w5-mcp [--data <dir>] [--shared <dir>]\n";

TEST(Start, BadCommandLinesPrintUsage) {
  TempDir dir;
  std::string d = dir.path().string();
  // Each case fails in its own way: an option with no value, the "=" form, an unknown short
  // option, a bare path, a trailing option with no value, an unknown option after valid ones, and
  // an option spelled with a capital letter.
  const std::vector<std::vector<std::string>> cases = {
      {"--data"},
      {"--data=x"},
      {"-h"},
      {d},
      {"--data", d, "--shared"},
      {"--data", d, "--shared", d, "--verbose", "1"},
      {"--data", d, "--Shared", d},
  };
  for (const auto& args : cases) {
    RunOptions options;
    options.args = args;
    // A ping is offered on input to show that a refused command line reads and answers nothing.
    options.input = std::string(kPing) + "\n";
    auto result = testing_support::run_program(options);
    // args.front() labels the failing case; every case has at least one argument.
    EXPECT_EQ(result.err, kUsage) << args.front();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.exit_code, 2);
  }
}

// With no options the folders come from the environment: HOME is a fresh empty folder and
// XDG_DATA_HOME is given no value, so only HOME decides, and the program must still start and
// answer although nothing exists there yet.
TEST(Start, DefaultFoldersLiveInTheUserDataFolder) {
  TempDir home;
  RunOptions options;
  options.input = std::string(kPing) + "\n";
  options.env = {{"HOME", home.path().string()}, {"XDG_DATA_HOME", std::nullopt}};
  auto result = testing_support::run_program(options);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, std::string(kPong) + "\n");
}

TEST(Start, TheLastOfARepeatedOptionWins) {
  TempDir first, second, shared;
  // Only the second data folder asks for Polish, so a Polish reply shows that the later --data
  // replaced the earlier one.
  second.write("lang.json", R"({"lang":"pl"})");
  RunOptions options;
  options.args = {"--data", first.path().string(), "--shared", shared.path().string(), "--data",
                  second.path().string()};
  // The request has no "jsonrpc" field and names a tool "x"; only the Polish not-connected text in
  // the reply is checked.
  options.input = R"({"id":1,"method":"tools/call","params":{"name":"x"}})" "\n";
  auto result = testing_support::run_program(options);
  EXPECT_NE(result.out.find("Velloran nie ma połączenia z serwerem Easy8."), std::string::npos) << result.out;
}

// Each test gets two fresh empty folders, passed as explicit options so no default folder is
// touched.
struct Loop : ::testing::Test {
  TempDir data, shared;
  testing_support::RunResult run(const std::string& input) {
    RunOptions options;
    options.args = {"--data", data.path().string(), "--shared", shared.path().string()};
    options.input = input;
    return testing_support::run_program(options);
  }
};

TEST_F(Loop, EmptyInputEndsQuietly) {
  auto result = run("");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST_F(Loop, ALastLineWithoutLineFeedIsAnswered) {
  // The second ping has no line feed after it; its reply still ends with one.
  auto result = run(std::string(kPing) + "\n" + kPing);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, std::string(kPong) + "\n" + kPong + "\n");
}

TEST_F(Loop, InvalidUtf8EndsTheProgramAfterEarlierLines) {
  struct Case {
    const char* what;
    std::string bad_line;
  };
  // Each bad line has a value that is not valid UTF-8 inside an otherwise well-formed request; the
  // last case has no line feed and ends the input.
  const Case cases[] = {
      {"stray byte", "{\"id\":2,\"method\":\"\xff\"}\n"},
      {"overlong slash", "{\"id\":2,\"method\":\"\xc0\xaf\"}\n"},
      {"surrogate", "{\"id\":2,\"method\":\"\xed\xa0\x80\"}\n"},
      {"cut at the end of input", "{\"id\":2,\"method\":\"\xc5"},
  };
  for (const auto& c : cases) {
    // The first ping is answered, the bad line stops the program with exit 1, and the ping after
    // it gets no reply; all four kinds give the same error text.
    auto result = run(std::string(kPing) + "\n" + c.bad_line + kPing + "\n");
    EXPECT_EQ(result.exit_code, 1) << c.what;
    EXPECT_EQ(result.out, std::string(kPong) + "\n") << c.what;
    EXPECT_EQ(result.err, "w5-mcp: reading stdin failed: stream did not contain valid UTF-8\n") << c.what;
  }
}

TEST_F(Loop, FailedReadsAndWritesEndWithCodeOne) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* what;
    const char* redirect;  // applied by the shell that starts the program
    std::string input;
    std::string err;
  };
  const Case cases[] = {
      {"standard input is a folder", "< /", "", "w5-mcp: reading stdin failed: Is a directory (os error 21)\n"},
      {"standard output is full", "> /dev/full", std::string(kPing) + "\n",
       "w5-mcp: writing stdout failed: No space left on device (os error 28)\n"},
  };
  for (const auto& c : cases) {
    RunOptions options;
    // The program path and its arguments follow the command string, so sh sees them as $0 and $@;
    // exec replaces the shell, so the exit code and standard error are the program's own.
    options.prefix = {"/bin/sh", "-c", std::string(R"(exec "$0" "$@" )") + c.redirect};
    options.args = {"--data", data.path().string(), "--shared", shared.path().string()};
    options.input = c.input;
    auto result = testing_support::run_program(options);
    EXPECT_EQ(result.exit_code, 1) << c.what;
    EXPECT_EQ(result.err, c.err) << c.what;
  }
  // A full output that is never written to is no failure.
  RunOptions quiet;
  quiet.prefix = {"/bin/sh", "-c", R"(exec "$0" "$@" > /dev/full)"};
  quiet.args = {"--data", data.path().string(), "--shared", shared.path().string()};
  // A request without an id gets no reply, so nothing is written to the full device and the run
  // ends with 0.
  quiet.input = R"({"method":"ping"})" "\n";
  auto result = testing_support::run_program(quiet);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
}

TEST_F(Loop, LongLinesAndManyLinesInOneRead) {
  // A line far beyond the input buffer, then many short ones at once.
  std::string long_id(50000, 'x');
  std::string input = R"({"id":")" + long_id + R"(","method":"ping"})" "\n";
  std::string expected = R"({"jsonrpc":"2.0","id":")" + long_id + R"(","result":{}})" "\n";
  for (int i = 0; i < 500; ++i) {
    // These lines end in "\r\n" but their replies in "\n" alone; numeric ids come back as numbers,
    // the long string id as a string.
    input += R"({"id":)" + std::to_string(i) + R"(,"method":"ping"})" "\r\n";
    expected += R"({"jsonrpc":"2.0","id":)" + std::to_string(i) + R"(,"result":{}})" "\n";
  }
  auto result = run(input);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, expected);
}

TEST_F(Loop, TextOutsideAsciiIsWrittenAsItIs) {
  auto result = run(R"({"id":"żółw €","method":"zażółć"})" "\n");
  EXPECT_EQ(result.out,
            R"({"jsonrpc":"2.0","id":"żółw €","error":{"code":-32601,"message":"Method not found: zażółć"}})" "\n");
}

}  // namespace
