/*
 * Tests the on_screen tool in a ToolWorld over the read_tools fixture. It checks which refusal
 * comes first when no view is passed, and how the fallback view kept in the world's state replaces
 * a missing view. It also checks that pseudonyms handed out while masking a search query are saved
 * to pseudonyms.json.
 */
#include "mcp/tools/on_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mcp/call/screen_view.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::ToolWorld;

constexpr std::string_view kNoView =
    "error: No screen was given. Pass view, the screen and its filters as the hand-off prompt names them.";

TEST(OnScreen, WithoutAViewTheEarlierChecksComeFirst) {
  struct Case {
    std::string_view arguments;
    bool synced;
    std::string reply;
  };
  // A missing or null view is refused only when the cache exists. Without cache.json the sync
  // refusal comes first, even before an unknown view kind is examined.
  const Case cases[] = {
      {"{}", true, std::string(kNoView)},
      {R"({"view":null})", true, std::string(kNoView)},
      {"{}", false, "error: Velloran has not synced yet. Open Velloran once and try again."},
      {R"({"view":{"kind":"nope"}})", false, "error: Velloran has not synced yet. Open Velloran once and try again."},
  };
  for (const auto& c : cases) {
    ToolWorld world("read_tools");
    if (!c.synced) std::filesystem::remove(world.data.path() / "cache.json");
    EXPECT_EQ(world.call("on_screen", c.arguments), c.reply) << c.arguments;
  }
}

TEST(OnScreen, TheFallbackViewStandsInForAMissingOne) {
  ToolWorld world("read_tools");
  // Id 5 is not among the cached tickets, so the reply lists it under notCached.
  world.state.fallback_view = screen::View{screen::views::Search{.query = "", .ids = {5}}};
  const std::string searched =
      compact(R"({"query":"","tickets":[],"notCached":[5],"screen":"search","fetchedAt":"2025-12-12T08:45:00+01:00"})");
  EXPECT_EQ(world.call("on_screen", "{}"), searched);
  // A view that is passed wins.
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"search","ids":[6]}})"),
            compact(R"({"query":"","tickets":[],"notCached":[6],"screen":"search",)"
                    R"("fetchedAt":"2025-12-12T08:45:00+01:00"})"));
}

TEST(OnScreen, PseudonymsHandedOutAreSaved) {
  ToolWorld world("read_tools");
  // The table is removed first, so the file read below can only have been written by this call.
  std::filesystem::remove(world.data.path() / "pseudonyms.json");
  // The name in the query is replaced by a pseudonym before the query is echoed back.
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"search","query":"Ewa Kowalczyk"}})"),
            compact(R"({"query":"Person-2","tickets":[],"notCached":[],"screen":"search",)"
                    R"("fetchedAt":"2025-12-12T08:45:00+01:00"})"));
  EXPECT_NE(world.data.read("pseudonyms.json").find("\"ids\""), std::string::npos);
}

}  // namespace
