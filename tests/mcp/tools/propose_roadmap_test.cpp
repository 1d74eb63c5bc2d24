// propose_roadmap: finding the row, column and team the assistant names as
// the Roadmap screen shows them, and the PM rule.
#include "mcp/tools/propose_roadmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "privacy/name_index.h"
#include "privacy/secrets.h"
#include "support/cache_builder.h"

namespace {

using roadmap::Row;

// Jan Kowalski (7) and Anna Nowak (3) in the team, the user Piotr Zieliński
// (5); Katarzyna Wiśniewska (9) known from a ticket only.
mask::MaskState roadmap_mask(files::Level level = files::Level::NoPeople) {
  mask::MaskState state;
  state.level = level;
  state.signed_in_user = 5;
  state.people = {{"Jan Kowalski", "jkowalski", 7}, {"Anna Nowak", "anowak", 3}, {"Piotr Zieliński", "pzielinski", 5}};
  state.names = {{9, "Katarzyna Wiśniewska"}};
  std::vector<mask::PersonName> named = {{9, "Katarzyna Wiśniewska"}};
  state.tables = mask::build_name_tables(state.people, state.names, named, {});
  state.pseudonyms = {5, {{7, 1}, {3, 2}, {9, 4}}};
  state.placeholders = std::make_shared<secrets::PlaceholderTable>();
  return state;
}

files::TeamSettings roadmap_team() {
  files::TeamSettings team;
  team.people = {{.id = 7, .name = "Jan Kowalski", .login = "jkowalski", .roles = {}},
                 {.id = 3, .name = "Anna Nowak", .login = "anowak", .roles = {}}};
  return team;
}

// Teams "Core" (listed twice), "Team of Jan Kowalski" and the unlisted "Web".
roadmap::RoadmapPlan roadmap_plan() {
  roadmap::RoadmapPlan plan;
  plan.columns = {{.key = "c1"}, {.key = "c2"}, {.key = "c3"}};
  const auto row_plan = [](Row row) { return roadmap::RowPlan{.row = std::move(row)}; };
  plan.groups = {
      {"Core", {row_plan({.id = "r1", .team = "Core", .pm = "Ola Roadmap"}), row_plan({.id = "r2", .team = "Core"})}},
      {"Team of Jan Kowalski", {row_plan({.id = "r3", .team = "Team of Jan Kowalski", .pmBackup = "Ewa Backup"})}},
      {"Core", {row_plan({.id = "r1", .team = "Core", .pm = "Ola Roadmap"}), row_plan({.id = "r2", .team = "Core"})}},
      {"Web", {row_plan({.id = "r1", .team = "Web"})}},
  };
  return plan;
}

TEST(ProposeRoadmap, TheContextListsWhatTheScreenShows) {
  mask::MaskState mask = roadmap_mask();
  mcp::RoadmapContext context;
  mcp::build_roadmap_context(context, roadmap_plan(), mask);
  EXPECT_EQ(context.columns, (std::vector<std::string>{"c1", "c2", "c3"}));
  const std::vector<mcp::RoadmapTeam> teams = {
      {"Core", "Core"}, {"Team of Person-1", "Team of Jan Kowalski"}, {"Core", "Core"}, {"Web", "Web"}};
  EXPECT_EQ(context.teams, teams);
  std::vector<std::string> rows;
  for (const Row* row : context.rows) rows.push_back(row->id + "/" + row->team);
  EXPECT_EQ(rows, (std::vector<std::string>{"r1/Core", "r2/Core", "r3/Team of Jan Kowalski", "r1/Core", "r2/Core",
                                            "r1/Web"}));
}

TEST(ProposeRoadmap, RowsColumnsAndTeamsAreFoundAsPassed) {
  mask::MaskState mask = roadmap_mask();
  mcp::RoadmapContext context;
  mcp::build_roadmap_context(context, roadmap_plan(), mask);

  struct Case {
    std::string what;
    std::string got;
    std::string expected;
  };
  const auto row = [&](std::optional<std::string> id) {
    const auto found = mcp::find_roadmap_row(id, context.rows);
    return found ? (*found)->id + "/" + (*found)->team : found.error();
  };
  const auto column = [&](std::span<const std::string> columns, std::string_view key) {
    const auto found = mcp::find_roadmap_column(columns, key);
    return found ? std::to_string(*found) : found.error();
  };
  const auto order = [&](std::string_view from, std::string_view to) {
    const auto checked = mcp::check_column_order(context.columns, from, to);
    return checked ? std::string("ok") : checked.error();
  };
  const auto team = [&](std::string_view name) {
    const auto found = mcp::find_roadmap_team(context.teams, name);
    return found ? *found : found.error();
  };
  const Case cases[] = {
      {"the first row of an id", row("r1"), "r1/Core"},
      {"no rowId", row(std::nullopt), "Pass rowId of the row to change, as on_screen shows it on the Roadmap screen."},
      {"an id not there", row("r9"), "Row r9 is not on the roadmap. Take rowId from on_screen on the Roadmap screen."},
      {"an id untrimmed", row(" r2"), "Row  r2 is not on the roadmap. Take rowId from on_screen on the Roadmap screen."},
      {"an empty id", row(""), "Row  is not on the roadmap. Take rowId from on_screen on the Roadmap screen."},
      {"a column", column(context.columns, "c3"), "2"},
      {"a column in another case", column(context.columns, "C1"),
       "Column C1 is not on the roadmap. Use one of: c1, c2, c3."},
      {"no columns", column({}, "c1"), "Column c1 is not on the roadmap. Use one of: ."},
      {"one column", order("c2", "c2"), "ok"},
      {"in order", order("c1", "c3"), "ok"},
      {"reversed", order("c3", "c1"), "c3 comes after c1; pass the earlier column as from."},
      {"from unknown first", order("x", "y"), "Column x is not on the roadmap. Use one of: c1, c2, c3."},
      {"to unknown", order("c1", "y"), "Column y is not on the roadmap. Use one of: c1, c2, c3."},
      {"a team", team("Web"), "Web"},
      {"a team by its shown name", team("Team of Person-1"), "Team of Jan Kowalski"},
      {"a team by its stored name", team("Team of Jan Kowalski"),
       "Team Team of Jan Kowalski is not on the roadmap. Use one of: Core, Team of Person-1, Core, Web."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(ProposeRoadmap, APmIsSomeoneTheTeamOrTheRoadmapKnows) {
  mask::MaskState mask = roadmap_mask();
  const files::TeamSettings team = roadmap_team();
  cache::LoadedData loaded;
  loaded.me = cache::Me{.id = 5, .login = "pzielinski", .name = "Piotr Zieliński"};
  loaded.issues.emplace(1, testing_support::Ticket(1).assigned(9, "Katarzyna Wiśniewska"));
  loaded.issues.emplace(2, testing_support::Ticket(2).assigned(5, "Piotr Zieliński"));
  loaded.members["1"] = {{.id = 9, .name = "Katarzyna Wiśniewska", .active = false},
                         {.id = 11, .name = "Marek Active", .active = true}};
  loaded.members["2"] = {{.id = 12, .name = "Zofia Gone", .active = false}};
  mcp::RoadmapContext context;
  roadmap::RoadmapPlan plan = roadmap_plan();
  plan.groups[3].rows[0].row.pm = std::string(255, 'a');
  mcp::build_roadmap_context(context, std::move(plan), mask);

  struct Case {
    std::string value;
    std::string expected;  // the stored name, or the refusal
  };
  const std::string not_known = " is not an active member of the team's projects or a name already on a roadmap "
                                "row, so it cannot be a PM.";
  const Case cases[] = {
      {"Person-2", "Anna Nowak"},
      {" the user ", "Piotr Zieliński"},
      {"Person-4", "Person-4" + not_known},
      {"Person-77", "Person-77 is not known to Velloran."},
      {" Marek Active ", "Marek Active"},
      {"Zofia Gone", "Zofia Gone" + not_known},
      {"Ola Roadmap", "Ola Roadmap"},
      {"Ewa Backup", "Ewa Backup"},
      {"Jan Kowalski", "Jan Kowalski"},
      {"marek active", "marek active" + not_known},
      {"", ""},
      {"   ", ""},
      {std::string(255, 'a'), std::string(255, 'a')},
      {std::string(256, 'a'), "PM must be at most 255 characters"},
  };
  for (const Case& c : cases) {
    const auto name = mcp::roadmap_person(mask, team, loaded, context.rows, "PM", c.value);
    EXPECT_EQ(name ? *name : name.error(), c.expected) << c.value;
  }
}

}  // namespace
