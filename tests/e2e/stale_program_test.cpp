// A program file replaced while the server runs: tool calls are refused with
// the reconnect text, and everything else goes on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/paths.h"
#include "support/process.h"
#include "support/session.h"

namespace {

using testing_support::Session;
using testing_support::TempDir;

// The line has no jsonrpc field and names an unknown tool, so before any change it gets
// kUnknownTool, which shows calls are answered normally.
constexpr const char* kCall = R"({"id":1,"method":"tools/call","params":{"name":"nope"}})" "\n";
constexpr const char* kUnknownTool = R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Unknown tool: nope"}})";
constexpr const char* kUpdated =
    R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"Velloran was updated. Reconnect the w5 server (in Claude Code: /mcp, then reconnect w5) and call the tool again."}],"isError":true}})";

// Each test runs its own copy of the built program, so changing or deleting the file touches no
// other test; owner_all keeps it executable.
struct StaleProgram : ::testing::Test {
  TempDir dir;
  std::filesystem::path program;
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "data");
    // With instance.json present, the server check passes and "nope" reaches the tool lookup.
    dir.write("shared/instance.json", R"({"url":"https://tracker.example.com"})");
    program = dir.path() / "w5-mcp";
    std::filesystem::copy_file(testing_support::mcp_binary(), program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }
  std::vector<std::string> args() const {
    return {"--data", (dir.path() / "data").string(), "--shared", (dir.path() / "shared").string()};
  }
};

TEST_F(StaleProgram, ANewLastWriteTimeRefusesToolCalls) {
  Session session(program.string(), args());
  session.write(kCall);
  EXPECT_EQ(session.read_line(), kUnknownTool);

  // One nanosecond later is a change too.
  struct stat info {};
  ASSERT_EQ(stat(program.c_str(), &info), 0);
  timespec times[2] = {info.st_atim, info.st_mtim};
  // The access time is kept and the nanoseconds of the write time go up by one; at 999999999 they
  // wrap to 0, which is still a different time.
  times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
  ASSERT_EQ(utimensat(AT_FDCWD, program.c_str(), times, 0), 0);

  session.write(kCall);
  EXPECT_EQ(session.read_line(), kUpdated);
  // A ping is still answered as before the change.
  session.write(R"({"id":2,"method":"ping"})" "\n");
  EXPECT_EQ(session.read_line(), R"({"jsonrpc":"2.0","id":2,"result":{}})");
  // Even a call the server would refuse otherwise gets the reconnect text.
  session.write(R"({"id":1,"method":"tools/call"})" "\n");
  EXPECT_EQ(session.read_line(), kUpdated);
  // The reconnect answers do not end the server early; it ends with exit code 0.
  EXPECT_EQ(session.finish(), 0);
}

TEST_F(StaleProgram, ADeletedProgramFileRefusesToolCalls) {
  Session session(program.string(), args());
  session.write(kCall);
  EXPECT_EQ(session.read_line(), kUnknownTool);
  // Removing the file the server was started from counts as an update, like a new write time.
  std::filesystem::remove(program);
  session.write(kCall);
  EXPECT_EQ(session.read_line(), kUpdated);
  EXPECT_EQ(session.finish(), 0);
}

}  // namespace
