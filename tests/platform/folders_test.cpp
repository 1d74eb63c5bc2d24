/*
 * Tests two folder helpers through tables of cases: the roaming data folder chosen from
 * XDG_DATA_HOME and HOME, and folder_problem's verdict on paths in a real temporary tree.
 * ScopedEnv sets each variable for one loop pass and puts the prior value back in its destructor,
 * so one case cannot leak into the next or into later tests. Each case compares the whole
 * FolderProblem, kind and message together. The permissions test changes modes, checks them, then
 * gives the owner full rights again so TempDir can remove the tree.
 */
#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/process.h"

namespace {

// Sets or unsets a variable for one scope.
class ScopedEnv {
 public:
  // The old value is read before anything changes so the destructor can restore it exactly. A
  // variable that was unset before is unset again, not left set to an empty string.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the caller's pointer is kept, so the name string must outlive this object; the tests pass
  // string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// XDG_DATA_HOME wins only when it is a non-empty absolute path. An empty or relative value falls
// back to HOME plus ".local/share", so {"relative/xdg", "/home/u"} gives "/home/u/.local/share".
// With neither variable usable there is no folder, and an absolute XDG value works even with HOME
// unset.
TEST(RoamingAppDataFolder, FollowsXdgDataHomeThenHome) {
  struct Case {
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/home/u", "/data/xdg"},
      {std::nullopt, "/home/u", "/home/u/.local/share"},
      {"", "/home/u", "/home/u/.local/share"},
      {"relative/xdg", "/home/u", "/home/u/.local/share"},
      {"", "", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
      {"/data/xdg", std::nullopt, "/data/xdg"},
  };
  for (const auto& c : cases) {
    // Both guards end with this loop pass, so each case sees only its own two values.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    auto folder = platform::roaming_app_data_folder();
    // Failures are labelled with both inputs, with "(unset)" standing for a missing variable.
    SCOPED_TRACE(c.xdg.value_or("(unset)") + " " + c.home.value_or("(unset)"));
    if (c.expected) {
      ASSERT_TRUE(folder);
      EXPECT_EQ(folder->string(), *c.expected);
    } else {
      EXPECT_FALSE(folder);
    }
  }
}

// Symlinks are followed: a link to a folder passes, a dangling link counts as Missing, and a link
// to a file counts as NotAFolder. Missing and NotAFolder carry an empty message; only Unreadable
// carries the system's error text.
TEST(FolderProblem, TellsWhatKeepsAFolderFromBeingRead) {
  namespace fs = std::filesystem;
  using Kind = platform::FolderProblem::Kind;
  testing_support::TempDir dir;
  const fs::path& root = dir.path();
  dir.write("folder/cache.json", "{}");
  dir.write("file", "not a folder");
  fs::create_directory_symlink(root / "folder", root / "link to folder");
  fs::create_symlink(root / "file", root / "link to file");
  fs::create_symlink(root / "gone", root / "dangling link");
  // These two links point at each other, so resolving either one never ends and the system reports
  // a loop.
  fs::create_symlink(root / "loop b", root / "loop a");
  fs::create_symlink(root / "loop a", root / "loop b");
  struct Case {
    fs::path path;
    std::optional<platform::FolderProblem> expected;
  };
  const Case cases[] = {
      {root / "folder", std::nullopt},
      {root / "link to folder", std::nullopt},
      {root / "gone", platform::FolderProblem{Kind::Missing, ""}},
      {root / "dangling link", platform::FolderProblem{Kind::Missing, ""}},
      // A file where a parent folder belongs: nothing is at the path.
      {root / "file/data", platform::FolderProblem{Kind::Missing, ""}},
      {root / "file", platform::FolderProblem{Kind::NotAFolder, ""}},
      {root / "link to file", platform::FolderProblem{Kind::NotAFolder, ""}},
      {"/dev/null", platform::FolderProblem{Kind::NotAFolder, ""}},
      {root / "loop a",
       platform::FolderProblem{Kind::Unreadable, "Too many levels of symbolic links (os error 40)"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::folder_problem(c.path), c.expected) << c.path;
  }
}

TEST(FolderProblem, AFolderWithoutPermissionsCannotBeRead) {
  // Root ignores mode bits, so both folders would still be readable and the checks would fail.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  testing_support::TempDir dir;
  dir.write("closed/cache.json", "{}");
  dir.write("listed only/cache.json", "{}");
  ::chmod((dir.path() / "closed").c_str(), 0);
  ::chmod((dir.path() / "listed only").c_str(), S_IRUSR);
  // A folder with mode 0 and one with read permission but no execute bit (its entries can be
  // listed but not reached) are both expected to be Unreadable with the same permission error.
  const platform::FolderProblem denied{platform::FolderProblem::Kind::Unreadable, "Permission denied (os error 13)"};
  EXPECT_EQ(platform::folder_problem(dir.path() / "closed"), denied);
  EXPECT_EQ(platform::folder_problem(dir.path() / "listed only"), denied);
  ::chmod((dir.path() / "closed").c_str(), S_IRWXU);
  ::chmod((dir.path() / "listed only").c_str(), S_IRWXU);
}

}  // namespace
