#include "platform/folders.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Sets or unsets a variable for one scope.
class ScopedEnv {
 public:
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
  const char* name_;
  std::optional<std::string> old_;
};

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
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    auto folder = platform::roaming_app_data_folder();
    SCOPED_TRACE(c.xdg.value_or("(unset)") + " " + c.home.value_or("(unset)"));
    if (c.expected) {
      ASSERT_TRUE(folder);
      EXPECT_EQ(folder->string(), *c.expected);
    } else {
      EXPECT_FALSE(folder);
    }
  }
}

}  // namespace
