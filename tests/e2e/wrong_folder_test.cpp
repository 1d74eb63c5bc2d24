// A data or shared folder that cannot be read: one line on standard error
// names its path and what is wrong, and the server answers as it does on an
// empty folder, so that a typo in a client's settings is told apart from a
// Velloran that is not connected.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunOptions;
using testing_support::TempDir;
using testing_support::lines_of;

// initialize, then a tool.
constexpr const char* kInitializeAndCall =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})" "\n"
    R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"my_tickets","arguments":{}}})" "\n";

// The shell changes into cwd before exec, so relative --data and --shared paths resolve against
// it; cwd travels in W5_TEST_DIR so a path with spaces needs no quoting inside the command string.
testing_support::RunResult run_in(const fs::path& cwd, const std::string& data, const std::string& shared) {
  RunOptions options;
  options.prefix = {"/bin/sh", "-c", R"(cd "$W5_TEST_DIR" && exec "$0" "$@")"};
  options.env["W5_TEST_DIR"] = cwd.string();
  options.args = {"--data", data, "--shared", shared};
  options.input = kInitializeAndCall;
  return testing_support::run_program(options);
}

TEST(WrongFolder, IsNamedOnStandardErrorAndTheServerStillAnswers) {
  TempDir dir;
  const fs::path root = dir.path();
  // Writing a file into each makes the data and shared folders exist as real folders.
  dir.write("data/.keep", "");
  dir.write("shared/.keep", "");
  dir.write("a file", "not a folder");
  // The two links point at each other, so following either one fails with too many levels of
  // links.
  fs::create_symlink(root / "loop b", root / "loop a");
  fs::create_symlink(root / "loop a", root / "loop b");
  const std::string data = (root / "data").string(), shared = (root / "shared").string();
  const std::string empty = (root / "empty").string();
  fs::create_directory(empty);

  struct Case {
    const char* what;
    std::string data, shared;
    std::vector<std::string> err;
  };
  // Relative paths, including one that begins with "~", are reported joined to the working folder;
  // a path below a regular file counts as missing, not as "not a folder"; with both folders wrong,
  // two lines come out, data first.
  const Case cases[] = {
      {"a missing data folder", (root / "dta").string(), shared,
       {"w5-mcp: the data folder " + (root / "dta").string() + " does not exist"}},
      {"a file as the shared folder", data, (root / "a file").string(),
       {"w5-mcp: the shared folder " + (root / "a file").string() + " is not a folder"}},
      {"a relative path is named from where the client started the program", "dta", shared,
       {"w5-mcp: the data folder " + (root / "dta").string() + " does not exist"}},
      {"a home folder typed into a client's settings is not expanded", "~/.local/share/quimbro.w5team", shared,
       {"w5-mcp: the data folder " + (root / "~/.local/share/quimbro.w5team").string() + " does not exist"}},
      {"below a file", (root / "a file/data").string(), shared,
       {"w5-mcp: the data folder " + (root / "a file/data").string() + " does not exist"}},
      {"a link that cannot be followed", data, (root / "loop a").string(),
       {"w5-mcp: the shared folder " + (root / "loop a").string() +
        " cannot be read: Too many levels of symbolic links (os error 40)"}},
      {"both wrong, the data folder first", (root / "a file").string(), (root / "shrd").string(),
       {"w5-mcp: the data folder " + (root / "a file").string() + " is not a folder",
        "w5-mcp: the shared folder " + (root / "shrd").string() + " does not exist"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto wrong = run_in(root, c.data, c.shared);
    // Wrong folders never change the exit code.
    EXPECT_EQ(wrong.exit_code, 0);
    EXPECT_EQ(lines_of(wrong.err), c.err);
    // The same replies as with an empty folder in the wrong one's place.
    auto with_empty = run_in(root, c.data == data ? data : empty, c.shared == shared ? shared : empty);
    EXPECT_EQ(with_empty.err, "");
    EXPECT_EQ(wrong.out, with_empty.out);
    auto replies = lines_of(wrong.out);
    // Two replies are expected: the initialize result, which echoes the requested protocol
    // version, then the tool's not-connected answer.
    ASSERT_EQ(replies.size(), 2u) << wrong.out;
    EXPECT_TRUE(replies[0].starts_with(R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-06-18",)"))
        << replies[0];
    EXPECT_NE(replies[1].find("Velloran is not connected"), std::string::npos) << replies[1];
  }
}

}  // namespace
