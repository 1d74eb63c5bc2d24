#include "mcp/screens/team_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::ToolWorld;

constexpr std::string_view kTail = R"("screen":"team","fetchedAt":"2025-12-12T08:45:00+01:00"})";

TEST(TeamScreen, WithoutTeamFileTheDefaultsShow) {
  ToolWorld world("read_tools");
  std::filesystem::remove(world.data.path() / "team.json");
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"team","section":"people"}})"),
            compact(std::string(R"({"section":"people","projects":[],"backlog":[],"sprint":null,"noSprints":false,)"
                                R"("waitingDays":2,"quietDays":5,"dragDays":5,)") +
                    std::string(kTail)));
}

TEST(TeamScreen, ShowsTheSettingsWithProjectNamesFromTheLowestTicket) {
  ToolWorld world("read_tools");
  // 11 is named by 103, its lowest ticket; no cached ticket has 99.
  world.data.write("team.json", R"({"projects":[11,10,99],"backlog":[7,3],"sprint":{"start":"2026-01-05","weeks":2},)"
                                R"("noSprints":true,"waitingDays":3,"quietDays":4,"dragDays":6,"people":[]})");
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"team","section":{"agents":null}}})"),
            compact(std::string(R"({"section":"agents","projects":[{"id":11,"name":"Aplikacja mobilna"},)"
                                R"({"id":10,"name":"Portal klienta"},{"id":99,"name":null}],"backlog":[7,3],)"
                                R"("sprint":{"start":"2026-01-05","weeks":2},"noSprints":true,)"
                                R"("waitingDays":3,"quietDays":4,"dragDays":6,)") +
                    std::string(kTail)));
}

}  // namespace
