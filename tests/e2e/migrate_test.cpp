// Start-up with default folders: the copy of the earlier version's data and
// its lines on standard error, seen from outside the program.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunOptions;
using testing_support::TempDir;
using testing_support::lines_of;
using testing_support::run_program;
using Strings = std::vector<std::string>;

const std::string kUnknown = "w5-mcp: the user data dir is unknown; pass both --data <dir> and --shared <dir>";

// Both entries are written on every call, as std::nullopt or as a string, so every test states
// both variables; the first test's cases tell std::nullopt apart from an empty string.
RunOptions with_env(std::optional<std::string> home, std::optional<std::string> xdg, Strings args = {}) {
  RunOptions options;
  options.env["HOME"] = std::move(home);
  options.env["XDG_DATA_HOME"] = std::move(xdg);
  options.args = std::move(args);
  return options;
}

// Without a user folder, four starts each fail with exit code 2, the single kUnknown line on
// standard error and nothing on standard output: both variables absent, both empty, only --data,
// or only --shared.
TEST(StartFolders, WithoutAUserFolderBothOptionsAreNeeded) {
  TempDir dir;
  auto d = (dir.path() / "d").string();
  auto s = (dir.path() / "s").string();
  struct Case {
    std::optional<std::string> home;
    std::optional<std::string> xdg;
    Strings args;
  };
  // The second case shows that empty HOME and XDG_DATA_HOME count as no user folder, like absent
  // ones.
  const Case cases[] = {
      {std::nullopt, std::nullopt, {}},
      {"", "", {}},
      {std::nullopt, std::nullopt, {"--data", d}},
      {std::nullopt, std::nullopt, {"--shared", s}},
  };
  for (const auto& c : cases) {
    auto result = run_program(with_env(c.home, c.xdg, c.args));
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(lines_of(result.err), Strings{kUnknown});
    EXPECT_EQ(result.out, "");
  }
  // The folders are made only after the loop, because the passing run below must find them; the
  // loop's message does not depend on them.
  fs::create_directory(d);
  fs::create_directory(s);
  auto both_options = with_env(std::nullopt, std::nullopt, {"--data", d, "--shared", s});
  // One ping line is the whole input, so one reply line is the whole output before the exit with
  // 0.
  both_options.input = R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n";
  auto both = run_program(both_options);
  EXPECT_EQ(both.exit_code, 0);
  EXPECT_EQ(both.err, "");
  EXPECT_EQ(both.out, R"({"jsonrpc":"2.0","id":1,"result":{}})" "\n");
}

// HOME set with XDG_DATA_HOME absent puts the folders under HOME/.local/share, where
// quimbro.qmteam goes to quimbro.w5team and quimbro.qm-shared to quimbro.w5-shared, each with a
// .migrated marker.
TEST(StartFolders, TheEarlierFoldersAreCopiedUnderHome) {
  TempDir dir;
  dir.write(".local/share/quimbro.qmteam/cache.json", "{}");
  dir.write(".local/share/quimbro.qmteam/pseudonyms.lock", "");
  dir.write(".local/share/quimbro.qm-shared/proposals.json", "{\"next\": 0, \"list\": []}");
  auto result = run_program(with_env(dir.path().string(), std::nullopt));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  auto share = dir.path() / ".local/share";
  EXPECT_EQ(dir.read(".local/share/quimbro.w5team/cache.json"), "{}");
  EXPECT_TRUE(fs::exists(share / "quimbro.w5team/.migrated"));
  // The lock file of the earlier data folder is left behind, while cache.json is carried over.
  EXPECT_FALSE(fs::exists(share / "quimbro.w5team/pseudonyms.lock"));
  EXPECT_EQ(dir.read(".local/share/quimbro.w5-shared/proposals.json"), "{\"next\": 0, \"list\": []}");
  EXPECT_TRUE(fs::exists(share / "quimbro.w5-shared/.migrated"));
}

// The earlier folders under XDG_DATA_HOME exist here, yet with both options given, no new folder
// appears beside them.
TEST(StartFolders, OptionsTakeNoPartInTheCopy) {
  TempDir dir;
  fs::create_directory(dir.path() / "d");
  fs::create_directory(dir.path() / "s");
  dir.write("xdg/quimbro.qmteam/cache.json", "{}");
  dir.write("xdg/quimbro.qm-shared/a.json", "{}");
  auto result = run_program(with_env(std::nullopt, (dir.path() / "xdg").string(),
                                     {"--data", (dir.path() / "d").string(), "--shared", (dir.path() / "s").string()}));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(fs::exists(dir.path() / "xdg/quimbro.w5team"));
  EXPECT_FALSE(fs::exists(dir.path() / "xdg/quimbro.w5-shared"));
}

// A plain file named quimbro.w5team blocks the copy, but the start still ends with exit code 0.
TEST(StartFolders, AFailedCopyIsReportedAndStartGoesOn) {
  TempDir dir;
  dir.write("xdg/quimbro.qmteam/cache.json", "{}");
  dir.write("xdg/quimbro.w5team", "a file where the data folder belongs");
  auto result = run_program(with_env(std::nullopt, (dir.path() / "xdg").string()));
  EXPECT_EQ(result.exit_code, 0);
  const auto xdg = dir.path() / "xdg";
  // The copy error comes first, then the check of the data folder, then that of the shared folder;
  // the shared one is missing because the run had no earlier shared folder to copy.
  EXPECT_EQ(lines_of(result.err),
            (Strings{"w5-mcp: copying the data of the previous version failed: Not a directory (os error 20)",
                     "w5-mcp: the data folder " + (xdg / "quimbro.w5team").string() + " is not a folder",
                     "w5-mcp: the shared folder " + (xdg / "quimbro.w5-shared").string() + " does not exist"}));
}

TEST(StartFolders, TheSharedFolderFollowsTheEarlierOneAndNamesFilesBothChanged) {
  TempDir dir;
  auto xdg = dir.path() / "xdg";
  dir.write("xdg/quimbro.qm-shared/a.json", "earlier a");
  dir.write("xdg/quimbro.qm-shared/b.json", "earlier b");
  // Made by hand because there is no earlier data folder to copy; without it the first run would
  // report a missing data folder and its standard error would not be empty.
  fs::create_directory(xdg / "quimbro.w5team");
  auto first = run_program(with_env(std::nullopt, xdg.string()));
  ASSERT_EQ(first.exit_code, 0);
  ASSERT_EQ(first.err, "");
  // The marker's write time is the instant of the copy, against which the second run judges which
  // side changed a file.
  auto marker = *platform::last_write_time(xdg / "quimbro.w5-shared/.migrated");

  // Both versions change a.json after the copy; only the earlier one changes b.json.
  auto later = marker + std::chrono::seconds(5);
  // Times are set explicitly below, since writes this soon after the copy could share the marker's
  // time: earlier a and b get marker+5s, current a gets marker+6s, and current b gets marker-5s,
  // so it counts as unchanged.
  dir.write("xdg/quimbro.qm-shared/a.json", "earlier a, changed");
  dir.write("xdg/quimbro.qm-shared/b.json", "earlier b, changed");
  dir.write("xdg/quimbro.w5-shared/a.json", "current a, changed");
  for (auto name : {"quimbro.qm-shared/a.json", "quimbro.qm-shared/b.json"}) {
    ASSERT_TRUE(platform::set_last_write_time(xdg / name, later));
  }
  ASSERT_TRUE(platform::set_last_write_time(xdg / "quimbro.w5-shared/a.json", later + std::chrono::seconds(1)));
  ASSERT_TRUE(platform::set_last_write_time(xdg / "quimbro.w5-shared/b.json", marker - std::chrono::seconds(5)));

  auto second = run_program(with_env(std::nullopt, xdg.string()));
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(lines_of(second.err),
            Strings{fmt::format("w5-mcp: kept {}; the previous version changed it too",
                                (xdg / "quimbro.w5-shared/a.json").string())});
  EXPECT_EQ(dir.read("xdg/quimbro.w5-shared/a.json"), "current a, changed");
  EXPECT_EQ(dir.read("xdg/quimbro.w5-shared/b.json"), "earlier b, changed");
  // The replaced b.json keeps the earlier file's write time, marker+5s, rather than the time of
  // the second run.
  EXPECT_EQ(*platform::last_write_time(xdg / "quimbro.w5-shared/b.json"), later);
}

}  // namespace

namespace {

// The marker holds the time of the copy in UTC, whatever the local zone: a
// start at 10:00 local time one hour east of UTC is marked 09:00 UTC.
TEST(StartFolders, TheMarkerHoldsTheCopyTimeInUtc) {
  // An empty library path means the clock cannot be faked, so the test is skipped rather than
  // failed.
  if (*testing_support::faketime_library() == '\0') GTEST_SKIP() << "libfaketime is not installed";
  TempDir dir;
  dir.write("xdg/quimbro.qmteam/cache.json", "{}");
  // Made beforehand so that the missing earlier shared folder gives no line on standard error.
  fs::create_directory(dir.path() / "xdg/quimbro.w5-shared");
  auto options = with_env(std::nullopt, (dir.path() / "xdg").string());
  options.env["TZ"] = "CET-1CEST,M3.5.0,M10.5.0/3";
  testing_support::fix_clock(options.env, "@2026-03-01 10:00:00");
  auto result = run_program(options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  auto marker = dir.read("xdg/quimbro.w5team/.migrated");
  // The faked clock runs on from its start, so the fraction is not fixed;
  // it has 0, 3, 6 or 9 digits, the fewest that show the time exactly.
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(marker, parts, std::regex(R"(2026-03-01T09:00:0\d(\.(\d{3}|\d{6}|\d{9}))?\+00:00)")))
      << marker;
  // parts[2] is the fraction's digits, empty when there is none; ".120" passes, while ".120000"
  // fails because three digits already show it exactly.
  EXPECT_FALSE(parts[2].str().ends_with("000")) << marker;
}

}  // namespace
