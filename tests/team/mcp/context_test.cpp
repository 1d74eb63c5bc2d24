#include "team/mcp/context.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/process.h"
#include "team/mask_text.h"

namespace {

using testing_support::TempDir;

struct Context : ::testing::Test {
  TempDir data, shared;
  mcp::ServerState state;
  void SetUp() override {
    state.data = data.path();
    state.shared = shared.path();
  }
};

TEST_F(Context, LogCommentIsOnUnlessFalse) {
  struct Case {
    std::string agents;
    bool on;
  };
  const Case cases[] = {
      {R"({"logComment":false})", false},
      {R"({"level":"Nonsense","logComment":false})", false},
      {R"({"logComment":true})", true},
      {R"({"logComment":"no"})", true},
      {R"({"logComment":0})", true},
      {R"({})", true},
      {R"([false])", true},
      {R"({"logComment":false)", true},
  };
  for (const auto& c : cases) {
    data.write("agents.json", c.agents);
    EXPECT_EQ(mcp::is_log_comment_on(state), c.on) << c.agents;
  }
  std::filesystem::remove(data.path() / "agents.json");
  EXPECT_TRUE(mcp::is_log_comment_on(state));
}

TEST_F(Context, ExecutableChanged) {
  EXPECT_FALSE(mcp::executable_changed(state));  // no stamp

  data.write("program", "x");
  auto path = data.path() / "program";
  auto written = platform::last_write_time(path);
  ASSERT_TRUE(written);
  state.stamp = mcp::ProgramStamp{path, *written};
  EXPECT_FALSE(mcp::executable_changed(state));
  ASSERT_TRUE(platform::set_last_write_time(path, *written + std::chrono::nanoseconds{1}));
  EXPECT_TRUE(mcp::executable_changed(state));
  std::filesystem::remove(path);
  EXPECT_TRUE(mcp::executable_changed(state));
}

TEST_F(Context, TeamSettingsComeFromTheDataFolder) {
  EXPECT_EQ(mcp::load_team_settings(state), files::TeamSettings{});
  data.write("team.json", R"({"quietDays":8})");
  EXPECT_EQ(mcp::load_team_settings(state).quietDays, 8u);
}

TEST_F(Context, PrepareMaskingNumbersPeopleAndSharesTheServerPlaceholders) {
  state.placeholders = mcp::make_placeholder_table();
  files::TeamSettings team;
  team.people = {{7, "Jan Kowalski", "jkowalski", {}}};
  cache::LoadedData loaded;

  data.write("agents.json", R"({"level":"full"})");
  auto full = mcp::prepare_masking(state, team, loaded);
  ASSERT_TRUE(full) << full.error();
  EXPECT_FALSE(full->masking());
  EXPECT_FALSE(std::filesystem::exists(data.path() / "pseudonyms.json"));

  std::filesystem::remove(data.path() / "agents.json");
  auto first = mcp::prepare_masking(state, team, loaded);
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(first->masking());
  EXPECT_EQ(first->placeholders, state.placeholders);
  EXPECT_EQ(first->pseudonyms.ids.at(7), 1u);
  EXPECT_EQ(mask::mask_text_own_table(*first, "Jan: tel. 600700800"), "Person-1: tel. [phone 1]");
  auto second = mcp::prepare_masking(state, team, loaded);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(mask::mask_text_own_table(*second, "tel. 500600700, tel. 600700800"), "tel. [phone 2], tel. [phone 1]");
}

}  // namespace
