// propose_roadmap: finding the row, column and team the assistant names as
// the Roadmap screen shows them, and the PM rule.
#include "mcp/tools/propose_roadmap.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "privacy/people/name_index.h"
#include "privacy/secrets.h"
#include "support/cache_builder.h"
#include "support/mask_world.h"
#include "support/propose_cache_world.h"

namespace {

using roadmap::Row;

// Jan Kowalski (7) and Anna Nowak (3) in the team, the user Piotr Zieliński
// (5); Katarzyna Wiśniewska (9) known from a ticket only.
mask::MaskState propose_roadmap_mask() {
  // The first pseudonym argument is the user's id, shown as the user token. Each pair maps a
  // person's id to the number in their Person-N token, so Person-2 below resolves to id 3.
  return testing_support::mask_state(
      {.team = {{"Jan Kowalski", "jkowalski", 7}, {"Anna Nowak", "anowak", 3}, {"Piotr Zieliński", "pzielinski", 5}},
       .outsiders = {{9, "Katarzyna Wiśniewska"}},
       .pseudonyms = {5, {{7, 1}, {3, 2}, {9, 4}}}});
}

files::TeamSettings propose_roadmap_team() {
  files::TeamSettings team;
  // Only ids 7 and 3 are team members here; the user, id 5, and id 9 are not.
  team.people = {{.id = 7, .name = "Jan Kowalski", .login = "jkowalski", .roles = {}},
                 {.id = 3, .name = "Anna Nowak", .login = "anowak", .roles = {}}};
  return team;
}

// Teams "Core" (listed twice), "Team of Jan Kowalski" and the unlisted "Web".
roadmap::RoadmapPlan propose_roadmap_plan() {
  roadmap::RoadmapPlan plan;
  plan.columns = {{.key = "c1"}, {.key = "c2"}, {.key = "c3"}};
  // Wraps a row in a RowPlan with nothing else set, since only the row fields matter to these
  // lookups.
  const auto row_plan = [](Row row) { return roadmap::RowPlan{.row = std::move(row)}; };
  // The second Core group repeats the first and Web reuses id r1. The context must keep duplicates
  // in order, and row lookup must pick the first match.
  plan.groups = {
      {"Core", {row_plan({.id = "r1", .team = "Core", .pm = "Ola Roadmap"}), row_plan({.id = "r2", .team = "Core"})}},
      {"Team of Jan Kowalski", {row_plan({.id = "r3", .team = "Team of Jan Kowalski", .pmBackup = "Ewa Backup"})}},
      {"Core", {row_plan({.id = "r1", .team = "Core", .pm = "Ola Roadmap"}), row_plan({.id = "r2", .team = "Core"})}},
      {"Web", {row_plan({.id = "r1", .team = "Web"})}},
  };
  return plan;
}

TEST(ProposeRoadmap, TheContextListsWhatTheScreenShows) {
  mask::MaskState mask = propose_roadmap_mask();
  mcp::RoadmapContext context;
  // build_roadmap_context fills context from the plan, passing team names through the mask;
  // context.rows is read below through Row pointers.
  mcp::build_roadmap_context(context, propose_roadmap_plan(), mask);
  EXPECT_EQ(context.columns, (std::vector<std::string>{"c1", "c2", "c3"}));
  // Each team pairs the name shown to the assistant with the stored name. The teammate named in a
  // team name appears as Person-1, other names are unchanged, and the repeated Core stays.
  const std::vector<mcp::RoadmapTeam> teams = {
      {"Core", "Core"}, {"Team of Person-1", "Team of Jan Kowalski"}, {"Core", "Core"}, {"Web", "Web"}};
  EXPECT_EQ(context.teams, teams);
  std::vector<std::string> rows;
  // Rows are flattened across groups in group order, duplicates included.
  for (const Row* row : context.rows) rows.push_back(row->id + "/" + row->team);
  EXPECT_EQ(rows, (std::vector<std::string>{"r1/Core", "r2/Core", "r3/Team of Jan Kowalski", "r1/Core", "r2/Core",
                                            "r1/Web"}));
}

TEST(ProposeRoadmap, RowsColumnsAndTeamsAreFoundAsPassed) {
  mask::MaskState mask = propose_roadmap_mask();
  mcp::RoadmapContext context;
  mcp::build_roadmap_context(context, propose_roadmap_plan(), mask);

  struct Case {
    std::string what;
    std::string got;
    std::string expected;
  };
  // Each helper folds a lookup into one string, either the found value or the error text, so every
  // case compares with one EXPECT_EQ.
  const auto row = [&](std::optional<std::string> id) {
    const auto found = mcp::find_roadmap_row(id, context.rows);
    return found ? (*found)->id + "/" + (*found)->team : found.error();
  };
  const auto column = [&](std::span<const std::string> columns, std::string_view key) {
    const auto found = mcp::find_roadmap_column(columns, key);
    // A found column comes back as its zero-based index, so c3 gives 2.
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
  // Lookups are exact: an id with a leading space or an empty id is reported as given, not
  // trimmed, and columns match case-sensitively. An empty column list names no choices; from is
  // checked before to, and an equal from and to passes. A team matches by its shown name only, so
  // its stored name is refused, and the choices list the shown names, duplicates included.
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

// roadmap_person decides who may fill a PM field. It resolves pseudonyms through the mask and
// accepts names from the team, the cache's project members or names already on roadmap rows.
TEST(ProposeRoadmap, APmIsSomeoneTheTeamOrTheRoadmapKnows) {
  mask::MaskState mask = propose_roadmap_mask();
  const files::TeamSettings team = propose_roadmap_team();
  cache::LoadedData loaded;
  // The user is id 5, matching the mask's user, so the user token resolves to this name.
  loaded.me = cache::Me{.id = 5, .login = "pzielinski", .name = "Piotr Zieliński"};
  // The assignees of these two tickets make ids 9 and 5 known from the cache.
  loaded.issues.emplace(1, testing_support::Ticket(1).assigned(9, "Katarzyna Wiśniewska"));
  loaded.issues.emplace(2, testing_support::Ticket(2).assigned(5, "Piotr Zieliński"));
  // Project 1 has id 9 inactive and one active member who is neither in the team nor in the mask;
  // project 2 has only an inactive member.
  loaded.members["1"] = {{.id = 9, .name = "Katarzyna Wiśniewska", .active = false},
                         {.id = 11, .name = "Marek Active", .active = true}};
  loaded.members["2"] = {{.id = 12, .name = "Zofia Gone", .active = false}};
  mcp::RoadmapContext context;
  roadmap::RoadmapPlan plan = propose_roadmap_plan();
  // Group 3 is Web. Giving its only row a 255-character PM makes that name one already on a row,
  // so the 255 case below is accepted, while 256 hits the length limit.
  plan.groups[3].rows[0].row.pm = std::string(255, 'a');
  // The plan is moved in only after the edit, so the context sees the long PM name.
  mcp::build_roadmap_context(context, std::move(plan), mask);

  struct Case {
    std::string value;
    std::string expected;  // the stored name, or the refusal
  };
  // The refusal for a person the mask knows who is neither an active project member nor already
  // named on a row.
  const std::string not_known = " is not an active member of the team's projects or a name already on a roadmap "
                                "row, so it cannot be a PM.";
  // Person-2 resolves to id 3's stored name, and the user token, trimmed, to the user. Person-4 is
  // known only from a ticket and inactive in project 1, so it is refused, and an unknown token
  // gets a different refusal. Plain names pass when active in a project, already a row's PM or
  // backup, or a team member. Matching is case-sensitive. Empty or blank input gives an empty
  // name.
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
    // The label PM ends the not-known refusal and starts the length refusal.
    const auto name = mcp::roadmap_person(mask, team, loaded, context.rows, "PM", c.value);
    EXPECT_EQ(name ? *name : name.error(), c.expected) << c.value;
  }
}

// Columns c1, c2 and the later c3; row r1 of Core planned c1-c2 and linked
// to #7 with Anna Nowak as PM, r2 of Core from c2 alone, r3 of a team named
// after Jan Kowalski, unplanned and unlinked.
constexpr std::string_view kProposedRoadmapFile = R"({
  "version": 1,
  "columns": [{"key": "c1", "label": "March", "later": false}, {"key": "c2", "label": "April", "later": false},
              {"key": "c3", "label": "Later", "later": true}],
  "current": "c1", "anchor": "2025-03-03",
  "teams": ["Core", "Team Jan Kowalski"],
  "rows": [
    {"id": "r1", "team": "Core", "title": "Sign-in", "from": "c1", "to": "c2", "issueId": 7, "pm": "Anna Nowak"},
    {"id": "r2", "team": "Core", "title": "Search", "from": "c2", "info": "Find tickets"},
    {"id": "r3", "team": "Team Jan Kowalski", "title": "Billing", "pmBackup": "Ewa Backup"}
  ]
})";

// A cache world with tickets 7 and 8 cached and the roadmap file written into its data directory.
// Tickets not cached, such as 99, cannot be linked.
struct ProposeRoadmapWorld : testing_support::ProposeCacheWorld {
  ProposeRoadmapWorld() {
    tickets({testing_support::Ticket(7).subject("Sign-in flow"), testing_support::Ticket(8).subject("Search API")});
    data.write("roadmap.json", std::string(kProposedRoadmapFile));
  }
  // The call's error, or the one proposal it stored as the file writes it.
  std::string propose(std::string_view arguments) {
    // Removing the proposals file before each call makes every accepted proposal id 1 with
    // replaced false and leaves at most that one pending, so cases cannot affect each other.
    std::filesystem::remove(shared.path() / "proposals.json");
    const std::string answer = call("propose_roadmap", arguments);
    // Refusals come back as the reply text, so they return before the success reply is checked.
    if (answer.starts_with("error: ")) return answer;
    // This fetchedAt is the fixture cache's and is the same for every call.
    EXPECT_EQ(answer, testing_support::compact(R"({"fetchedAt": "2025-03-10T08:00:00Z", "id": 1, "replaced": false,
                                                   "message": "Waiting for the user in Velloran."})"))
        << arguments;
    const auto stored = pending();
    // Any count other than one is returned as text, so the case fails with the count visible.
    return stored.size() == 1 ? stored[0] : "stored " + std::to_string(stored.size());
  }
};

// One stored roadmap proposal: the ticket, the row's title as subject and
// the change, why "w".
std::string stored_roadmap_proposal(std::uint64_t ticket, std::string_view row_id, std::string_view row,
                           std::string_view change) {
  // fmt::format needs doubled braces for the JSON's literal braces. The row's title fills both
  // subject and row, and the ticket is the one the proposal concerns, 0 when there is none.
  return testing_support::compact(fmt::format(
      R"({{"id": 1, "createdAt": "2025-03-10T09:00:00Z", "source": "agent", "issueId": {}, "subject": "{}",
          "why": "w", "kind": "roadmap", "rowId": "{}", "row": "{}", "change": {}, "masked": {{"why": "w"}}}})",
      ticket, row, row_id, row, change));
}

std::string propose_roadmap_args(std::string_view row_id, std::string_view change) {
  // row_id comes already written as JSON, quotes included. An empty row_id leaves rowId out, while
  // a two-quote string sends an empty rowId.
  return fmt::format(R"({{{}"change": {}, "why": "w"}})",
                     row_id.empty() ? std::string() : fmt::format(R"("rowId": {}, )", row_id), change);
}

// A move needs a rowId naming an existing row, known columns in order, and a plan different from
// the row's. A row with from but no to counts as planned from that column to itself, as the c2-c2
// refusal shows. The stored move adds wasFrom and wasTo from the row, null for an unplanned row,
// and its ticket is the row's link, 0 when unlinked.
TEST(ProposeRoadmap, EachChangeIsCheckedAgainstTheRoadmapAndStoredWithWhatTheRowHeld) {
  ProposeRoadmapWorld world;
  // Ends with the field's label, which each case appends, such as PM backup.
  const std::string not_known = " is not an active member of the team's projects or a name already on a roadmap "
                                "row, so it cannot be a ";
  // A reorder names its team by the shown name and is stored with the stored name. before must be
  // another row of that team, or null for the team's end; the row itself or a row of a different
  // team is refused. A link must name a cached ticket other than the row's. It is stored with was
  // holding the old link or null, and the proposal's ticket is the new one.
  struct Case {
    std::string what;
    std::string arguments;
    // An add must leave rowId out, and this is checked before the team, so an empty rowId is
    // refused even with an unknown team and an empty title. The title is trimmed, non-empty and at
    // most 255 characters, and to needs from. A stored add has an empty rowId, the title as
    // subject, and missing from, to and issueId as null; pseudonyms in its title become the
    // teammate's first name alone.
    std::string expected;  // "error: ..." or the stored proposal
  };
  // An edit trims its value and refuses one equal to what the row holds. A PM token resolves to
  // the stored name before that comparison, and a blank description equals a missing one. Title
  // may not be empty, description and acceptance criteria allow 8000 characters, and PM and PM
  // backup follow the PM rule under their own labels. The stored edit carries was with the old
  // value, an empty string where there was none, and clearing is accepted.
  const Case cases[] = {
      // move
      {"move without rowId", propose_roadmap_args("", R"({"kind": "move", "from": "c1", "to": "c2"})"),
       "error: Pass rowId of the row to change, as on_screen shows it on the Roadmap screen."},
      {"move of a row not there", propose_roadmap_args(R"("r9")", R"({"kind": "move", "from": "c1", "to": "c2"})"),
       "error: Row r9 is not on the roadmap. Take rowId from on_screen on the Roadmap screen."},
      {"move backwards", propose_roadmap_args(R"("r1")", R"({"kind": "move", "from": "c3", "to": "c1"})"),
       "error: c3 comes after c1; pass the earlier column as from."},
      {"move to a column not there", propose_roadmap_args(R"("r1")", R"({"kind": "move", "from": "x", "to": "c2"})"),
       "error: Column x is not on the roadmap. Use one of: c1, c2, c3."},
      {"move to the same plan", propose_roadmap_args(R"("r1")", R"({"kind": "move", "from": "c1", "to": "c2"})"),
       "error: Row r1 is already planned for c1-c2."},
      {"a plan of one column", propose_roadmap_args(R"("r2")", R"({"kind": "move", "from": "c2", "to": "c2"})"),
       "error: Row r2 is already planned for c2-c2."},
      {"move of a planned row", propose_roadmap_args(R"("r1")", R"({"kind": "move", "from": "c2", "to": "c3"})"),
       stored_roadmap_proposal(7, "r1", "Sign-in", R"({"kind": "move", "from": "c2", "to": "c3", "wasFrom": "c1", "wasTo": "c2"})")},
      {"move of an unplanned row", propose_roadmap_args(R"("r3")", R"({"kind": "move", "from": "c1", "to": "c1"})"),
       stored_roadmap_proposal(0, "r3", "Billing", R"({"kind": "move", "from": "c1", "to": "c1", "wasFrom": null, "wasTo": null})")},
      // reorder
      {"reorder into a team not there", propose_roadmap_args(R"("r1")", R"({"kind": "reorder", "team": "Web"})"),
       "error: Team Web is not on the roadmap. Use one of: Core, Team Person-2."},
      {"reorder by the team's stored name", propose_roadmap_args(R"("r3")", R"({"kind": "reorder", "team": "Team Jan Kowalski"})"),
       "error: Team Team Jan Kowalski is not on the roadmap. Use one of: Core, Team Person-2."},
      {"reorder above itself", propose_roadmap_args(R"("r1")", R"({"kind": "reorder", "team": "Core", "before": "r1"})"),
       "error: Row r1 is not another row of team Core. before takes the id of the row to go above, or null for the "
       "end of the team."},
      {"reorder above a row of another team",
       propose_roadmap_args(R"("r1")", R"({"kind": "reorder", "team": "Core", "before": "r3"})"),
       "error: Row r3 is not another row of team Core. before takes the id of the row to go above, or null for the "
       "end of the team."},
      {"reorder to the end", propose_roadmap_args(R"("r2")", R"({"kind": "reorder", "team": "Core", "before": null})"),
       stored_roadmap_proposal(0, "r2", "Search", R"({"kind": "reorder", "team": "Core", "before": null})")},
      {"reorder into another team, by its shown name",
       propose_roadmap_args(R"("r1")", R"({"kind": "reorder", "team": "Team Person-2", "before": "r3"})"),
       stored_roadmap_proposal(7, "r1", "Sign-in", R"({"kind": "reorder", "team": "Team Jan Kowalski", "before": "r3"})")},
      // link
      {"link to a ticket not cached", propose_roadmap_args(R"("r1")", R"({"kind": "link", "issueId": 99})"),
       "error: #99 isn't one of your team's open tickets, so a roadmap link isn't available for it."},
      {"link to the same ticket", propose_roadmap_args(R"("r1")", R"({"kind": "link", "issueId": 7})"),
       "error: Row r1 is already linked to #7."},
      {"link of a linked row", propose_roadmap_args(R"("r1")", R"({"kind": "link", "issueId": 8})"),
       stored_roadmap_proposal(8, "r1", "Sign-in", R"({"kind": "link", "issueId": 8, "was": 7})")},
      {"link of an unlinked row", propose_roadmap_args(R"("r2")", R"({"kind": "link", "issueId": 8})"),
       stored_roadmap_proposal(8, "r2", "Search", R"({"kind": "link", "issueId": 8, "was": null})")},
      // add (a teammate named in a text goes back by the first name alone)
      {"add with a rowId, even empty", propose_roadmap_args(R"("")", R"({"kind": "add", "team": "Nope", "title": ""})"),
       "error: A new row has no rowId yet; leave rowId out for add."},
      {"add to a team not there", propose_roadmap_args("", R"({"kind": "add", "team": "Web", "title": "T"})"),
       "error: Team Web is not on the roadmap. Use one of: Core, Team Person-2."},
      {"add without a title", propose_roadmap_args("", R"({"kind": "add", "team": "Core", "title": "  "})"),
       "error: title must not be empty"},
      {"add a title too long", propose_roadmap_args("", R"({"kind": "add", "team": "Core", "title": ")" + std::string(256, 'x') + "\"}"),
       "error: title must be at most 255 characters"},
      {"add to without from", propose_roadmap_args("", R"({"kind": "add", "team": "Core", "title": "T", "to": "c2"})"),
       "error: to needs from: pass from too, or leave both out for an unplanned row."},
      {"add backwards", propose_roadmap_args("", R"({"kind": "add", "team": "Core", "title": "T", "from": "c2", "to": "c1"})"),
       "error: c2 comes after c1; pass the earlier column as from."},
      {"add from a column not there", propose_roadmap_args("", R"({"kind": "add", "team": "Core", "title": "T", "from": "c9"})"),
       "error: Column c9 is not on the roadmap. Use one of: c1, c2, c3."},
      {"add linked to a ticket not cached",
       propose_roadmap_args("", R"({"kind": "add", "team": "Core", "title": "T", "issueId": 99})"),
       "error: #99 isn't one of your team's open tickets, so a roadmap link isn't available for it."},
      {"add of an unplanned row", propose_roadmap_args("", R"({"kind": "add", "team": "Core", "title": " Export "})"),
       stored_roadmap_proposal(0, "", "Export",
                      R"({"kind": "add", "team": "Core", "title": "Export", "from": null, "to": null, "issueId": null})")},
      {"add from one column, linked, named after a teammate",
       propose_roadmap_args("", R"({"kind": "add", "team": "Team Person-2", "title": "For Person-1", "from": "c2", "issueId": 8})"),
       stored_roadmap_proposal(8, "", "For Anna",
                      R"({"kind": "add", "team": "Team Jan Kowalski", "title": "For Anna", "from": "c2",
                          "to": null, "issueId": 8})")},
      // edit
      {"edit of a row not there", propose_roadmap_args(R"("r9")", R"({"kind": "edit", "field": "title", "value": "T"})"),
       "error: Row r9 is not on the roadmap. Take rowId from on_screen on the Roadmap screen."},
      {"an empty title", propose_roadmap_args(R"("r1")", R"({"kind": "edit", "field": "title", "value": ""})"),
       "error: title must not be empty"},
      {"the same title", propose_roadmap_args(R"("r1")", R"({"kind": "edit", "field": "title", "value": " Sign-in "})"),
       "error: Row r1 already has this title."},
      {"an empty description already empty", propose_roadmap_args(R"("r1")", R"({"kind": "edit", "field": "info", "value": " "})"),
       "error: Row r1 already has this description."},
      {"a description too long",
       propose_roadmap_args(R"("r1")", R"({"kind": "edit", "field": "info", "value": ")" + std::string(8001, 'x') + "\"}"),
       "error: description must be at most 8000 characters"},
      {"acceptance criteria too long",
       propose_roadmap_args(R"("r1")", R"({"kind": "edit", "field": "ac", "value": ")" + std::string(8001, 'x') + "\"}"),
       "error: acceptance criteria must be at most 8000 characters"},
      {"the same PM by token", propose_roadmap_args(R"("r1")", R"({"kind": "edit", "field": "pm", "value": "Person-1"})"),
       "error: Row r1 already has this PM."},
      {"a PM backup nobody knows",
       propose_roadmap_args(R"("r2")", R"({"kind": "edit", "field": "pmBackup", "value": " Zofia Nikt "})"),
       "error: Zofia Nikt" + not_known + "PM backup."},
      {"a PM name too long",
       propose_roadmap_args(R"("r2")", R"({"kind": "edit", "field": "pm", "value": ")" + std::string(256, 'x') + "\"}"),
       "error: PM must be at most 255 characters"},
      {"a title, names restored", propose_roadmap_args(R"("r1")", R"({"kind": "edit", "field": "title", "value": "Sign-in for Person-1"})"),
       stored_roadmap_proposal(7, "r1", "Sign-in",
                      R"({"kind": "edit", "field": "title", "value": "Sign-in for Anna", "was": "Sign-in"})")},
      {"a description cleared", propose_roadmap_args(R"("r2")", R"({"kind": "edit", "field": "info", "value": "  "})"),
       stored_roadmap_proposal(0, "r2", "Search", R"({"kind": "edit", "field": "info", "value": "", "was": "Find tickets"})")},
      {"8000 characters of criteria",
       propose_roadmap_args(R"("r2")", R"({"kind": "edit", "field": "ac", "value": ")" + std::string(8000, 'x') + "\"}"),
       stored_roadmap_proposal(0, "r2", "Search",
                      R"({"kind": "edit", "field": "ac", "value": ")" + std::string(8000, 'x') + R"(", "was": ""})")},
      {"a teammate as PM by token", propose_roadmap_args(R"("r2")", R"({"kind": "edit", "field": "pm", "value": "Person-2"})"),
       stored_roadmap_proposal(0, "r2", "Search", R"({"kind": "edit", "field": "pm", "value": "Jan Kowalski", "was": ""})")},
      {"a PM backup already on a row", propose_roadmap_args(R"("r2")", R"({"kind": "edit", "field": "pmBackup", "value": "Ewa Backup"})"),
       stored_roadmap_proposal(0, "r2", "Search", R"({"kind": "edit", "field": "pmBackup", "value": "Ewa Backup", "was": ""})")},
      {"a PM cleared", propose_roadmap_args(R"("r1")", R"({"kind": "edit", "field": "pm", "value": ""})"),
       stored_roadmap_proposal(7, "r1", "Sign-in", R"({"kind": "edit", "field": "pm", "value": "", "was": "Anna Nowak"})")},
  };
  // The label names the failing case; the expected text, refusal or stored proposal, is compared
  // whole.
  for (const Case& c : cases) EXPECT_EQ(world.propose(c.arguments), c.expected) << c.what;
}

// A roadmap.json that is there but does not read is named with its error,
// not taken for an empty roadmap; a missing one is the empty roadmap.
TEST(ProposeRoadmap, AnUnreadableRoadmapIsToldFromAMissingOne) {
  ProposeRoadmapWorld world;
  // r1 is planned c1-c2, so against a readable file this move would be accepted; here it only
  // probes how the file is read.
  const std::string move = propose_roadmap_args(R"("r1")", R"({"kind": "move", "from": "c2", "to": "c2"})");
  // An add consults the team list, so it probes the file's teams rather than its rows.
  const std::string add = propose_roadmap_args("", R"({"kind": "add", "team": "Core", "title": "T"})");

  // Inserting at index 1, just after the opening brace, adds a second rows field. The reader
  // refuses it with a line and column rather than keeping either list.
  world.data.write("roadmap.json", std::string(kProposedRoadmapFile).replace(1, 0, R"("rows": [],)"));
  EXPECT_EQ(world.propose(move), "error: The roadmap file can't be read: duplicate field `rows` at line 7 column 8");
  // A date with a day the month lacks is also a read error, not an empty roadmap.
  world.data.write("roadmap.json", R"({"anchor": "2025-02-30"})");
  EXPECT_EQ(world.propose(add), "error: The roadmap file can't be read: invalid value: string \"2025-02-30\", "
                                "expected a date written %Y-%m-%d at line 1 column 23");
  // Neither refusal wrote any proposal.
  EXPECT_EQ(world.proposals_file(), "");

  // With the file gone the roadmap is empty: there are no rows to find and the team list offers
  // nothing.
  std::filesystem::remove(world.data.path() / "roadmap.json");
  EXPECT_EQ(world.propose(move), "error: Row r1 is not on the roadmap. Take rowId from on_screen on the Roadmap screen.");
  EXPECT_EQ(world.propose(add), "error: Team Core is not on the roadmap. Use one of: .");
  // An empty object reads as an empty roadmap, and an edit without rowId gets the missing rowId
  // refusal.
  world.data.write("roadmap.json", "{}");
  EXPECT_EQ(world.propose(propose_roadmap_args("", R"({"kind": "edit", "field": "pm", "value": "x"})")),
            "error: Pass rowId of the row to change, as on_screen shows it on the Roadmap screen.");

  // The frame's refusals come first.
  world.data.write("roadmap.json", "[");
  // The file is now unreadable, yet the blank why is refused first, so this check runs before the
  // roadmap is read.
  EXPECT_EQ(world.propose(R"({"rowId": "r1", "change": {"kind": "move", "from": "c1", "to": "c1"}, "why": " "})"),
            "error: why must not be empty");
}

}  // namespace
