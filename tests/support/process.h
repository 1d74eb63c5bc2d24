// Running the built program in tests: lines in, stdout, stderr and the exit
// code out. Also a temporary folder that removes itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/paths.h"

namespace testing_support {

struct RunResult {
  std::string out;
  std::string err;
  int exit_code = -1;  // -1 when killed by a signal or the timeout
};

struct RunOptions {
  std::vector<std::string> args;               // after the program name
  std::string input;                           // written to stdin, then closed
  std::map<std::string, std::optional<std::string>> env;  // set, or unset with nullopt
  std::vector<std::string> prefix;             // e.g. {"/bin/sh", "-c", "exec \"$0\" \"$@\" > /dev/full"}
  std::chrono::milliseconds timeout{20000};
};

// A started child whose standard input, output and error are pipes of ours.
struct Spawned {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
};
// Starts argv[0] (looked up on PATH) with the environment; throws when it
// cannot start.
Spawned spawn_piped(std::vector<std::string> argv, std::vector<std::string> env);

// Forks `count` children at once; child `i` runs `work(i)` and ends with
// what it returns as its exit code (0 for success). No test assertion may
// run in `work`. A failed fork fails the test and starts no more children.
[[nodiscard]] std::vector<pid_t> fork_children(int count, const std::function<int(int)>& work);

// The id of a child that was started, ended and reaped: a process id that
// no process holds now (until the system gives it out again).
[[nodiscard]] pid_t ended_process_id();

// Waits for each child; one that did not end with exit code 0 fails the test
// with `what` and the code.
void expect_clean_exits(const std::vector<pid_t>& children, const std::string& what);

// The process's own environment with `changes` applied: a variable set, or
// unset where the change holds nullopt.
std::vector<std::string> environment_with(const std::map<std::string, std::optional<std::string>>& changes);

// Fixes the clock of the programs started with `env` through libfaketime's
// preload. `faketime` is read as libfaketime reads FAKETIME, in the zone of
// the child's TZ: "2025-12-12 10:00:00" stands still there, "@2025-12-12
// 10:00:00" starts there and runs on. The processes share nothing: unlike
// the faketime wrapper, which keeps a semaphore and a memory file named by
// its process id in /dev/shm, so that one left by a killed run fails a later
// wrapper that gets the same id. Fails the test when the library is missing.
void fix_clock(std::map<std::string, std::optional<std::string>>& env, const std::string& faketime);

// Runs `program` (default: the built w5-mcp) with the options.
RunResult run_program(const RunOptions& options, const std::string& program = mcp_binary());

// The lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);

// The whole text of tests/fixtures/<relative>; a fixture that cannot be read
// fails the test.
[[nodiscard]] std::string fixture(const std::filesystem::path& relative);

// The names of a folder's entries, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // Writes a file below the folder, creating its parents.
  void write(const std::filesystem::path& relative, const std::string& content) const;
  [[nodiscard]] std::string read(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
};

// Sets the last-write time of `path` to whole seconds, also to a year that
// a count of nanoseconds does not reach; false when the system refuses.
[[nodiscard]] bool set_write_seconds(const std::filesystem::path& path, std::chrono::sys_seconds time);

// Copies `data/` and `shared/` of tests/fixtures/<fixture> into the two
// folders.
void copy_fixture_folders(const std::string& fixture, const TempDir& data, const TempDir& shared);

}  // namespace testing_support
