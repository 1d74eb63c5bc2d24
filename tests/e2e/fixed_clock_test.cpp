// The clock the end-to-end tests fix for the programs they start
// (testing_support::fix_clock): the two forms the tests write, and a start
// beside the files a killed run of the faketime wrapper leaves in /dev/shm,
// which a later wrapper with the same process id refused to start beside.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunOptions;
using testing_support::TempDir;

TEST(FixedClock, StandsStillOrRunsOnFromItsStart) {
  struct Case {
    const char* faketime;
    const char* shown;  // the start of what date prints
  };
  const Case cases[] = {
      {"2025-12-12 10:00:00", "2025-12-12 10:00:00\n"},
      {"@2025-03-11 10:20:00", "2025-03-11 10:20:0"},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.args = {"+%F %T"};
    options.env["TZ"] = "Europe/Warsaw";
    testing_support::fix_clock(options.env, c.faketime);
    const auto result = testing_support::run_program(options, "/bin/date");
    EXPECT_EQ(result.exit_code, 0) << c.faketime;
    EXPECT_TRUE(result.out.starts_with(c.shown)) << c.faketime << ": " << result.out;
  }
}

TEST(FixedClock, StartsBesideTheFilesOfAKilledRunWithItsProcessId) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
  TempDir dir;
  const fs::path pid_file = dir.path() / "pid";
  fs::create_directories(dir.path() / "data");
  fs::create_directories(dir.path() / "shared");
  RunOptions options;
  options.args = {"--data", (dir.path() / "data").string(), "--shared", (dir.path() / "shared").string()};
  options.input = R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n";
  options.env["W5_PID_FILE"] = pid_file.string();
  testing_support::fix_clock(options.env, "@2025-12-12 10:00:00");
  // The shell, itself without the preload, leaves the two files as a killed
  // wrapper would, named by its own process id, and the program then runs
  // under that id with the preload.
  options.env["W5_PRELOAD"] = options.env["LD_PRELOAD"];
  options.env["LD_PRELOAD"] = std::nullopt;
  options.prefix = {"/bin/sh", "-c",
                    R"(echo $$ > "$W5_PID_FILE"; : > /dev/shm/faketime_shm_$$; : > /dev/shm/sem.faketime_sem_$$; )"
                    R"(exec env LD_PRELOAD="$W5_PRELOAD" "$0" "$@")"};
  const auto result = testing_support::run_program(options);
  std::string pid = dir.read("pid");
  pid.erase(std::min(pid.find('\n'), pid.size()));
  EXPECT_TRUE(fs::exists("/dev/shm/faketime_shm_" + pid));
  fs::remove("/dev/shm/faketime_shm_" + pid);
  fs::remove("/dev/shm/sem.faketime_sem_" + pid);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, R"({"jsonrpc":"2.0","id":1,"result":{}})" "\n");
}

}  // namespace
