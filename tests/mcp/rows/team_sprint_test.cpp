// The sprint in force: a sprint team.json sets, else the one the team's
// cached tickets are in, else none.
#include "mcp/rows/team_sprint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/cache_builder.h"
#include "support/data_files.h"

namespace {

using testing_support::Ticket;
using testing_support::ymd;

TEST(TeamWithSprint, SettlesTheSprintInForce) {
  // Tickets of project 1 in two two-week sprints named by their dates, and
  // one of project 2 in a one-week sprint.
  cache::LoadedData loaded;
  // Sprint names in loaded carry their date spans; the last argument matches each name's closing
  // day.
  for (cache::Issue ticket : {cache::Issue(Ticket(1).project(1).sprint(7, "Sprint 03.03.2025 - 14.03.2025", "2025-03-14")),
                              cache::Issue(Ticket(2).project(1).sprint(8, "Sprint 17.03.2025 - 28.03.2025", "2025-03-28")),
                              cache::Issue(Ticket(3).project(2).sprint(9, "Week 10.03.2025 - 14.03.2025", "2025-03-14"))})
    loaded.issues.emplace(ticket.id, ticket);
  cache::LoadedData numbered;
  // Numbered names carry no dates, so the length has to come from the series. Sprints 10 and 12
  // end four weeks apart, which gives two weeks each, so sprint 12 starts 13 days before its end.
  for (cache::Issue ticket : {cache::Issue(Ticket(1).project(1).sprint(12, "Sprint 12", "2025-03-14")),
                              cache::Issue(Ticket(2).project(1).sprint(10, "Sprint 10", "2025-02-14"))})
    numbered.issues.emplace(ticket.id, ticket);

  const files::Sprint set{ymd(2025, 1, 6), 3};
  struct Case {
    std::string name;
    std::optional<files::Sprint> in_file;
    bool no_sprints;
    std::vector<std::uint64_t> projects;
    const cache::LoadedData* cache;
    calendar::Date today;
    std::optional<files::Sprint> expected;
  };
  const cache::LoadedData empty;
  // A sprint's end day is still inside it. The latest cached sprint stays in force for two of its
  // lengths after it ends: 28 days after a two-week sprint ends still holds it, and the day after
  // gives none.
  const Case cases[] = {
      {"team.json's sprint stands", set, false, {1}, &loaded, ymd(2025, 3, 20), set},
      {"even with noSprints", set, true, {1}, &loaded, ymd(2025, 3, 20), set},
      {"noSprints", std::nullopt, true, {1}, &loaded, ymd(2025, 3, 20), std::nullopt},
      {"the tickets' current sprint", std::nullopt, false, {1}, &loaded, ymd(2025, 3, 20),
       files::Sprint{ymd(2025, 3, 17), 2}},
      {"due today", std::nullopt, false, {1}, &loaded, ymd(2025, 3, 14), files::Sprint{ymd(2025, 3, 3), 2}},
      {"another project's sprint", std::nullopt, false, {2}, &loaded, ymd(2025, 3, 12),
       files::Sprint{ymd(2025, 3, 10), 1}},
      {"no projects", std::nullopt, false, {}, &loaded, ymd(2025, 3, 20), std::nullopt},
      {"two lengths after its end", std::nullopt, false, {1}, &loaded, ymd(2025, 4, 25),
       files::Sprint{ymd(2025, 3, 17), 2}},
      {"past that", std::nullopt, false, {1}, &loaded, ymd(2025, 4, 26), std::nullopt},
      {"weeks from the series", std::nullopt, false, {1}, &numbered, ymd(2025, 3, 10),
       files::Sprint{ymd(2025, 3, 1), 2}},
      {"no sprints cached", std::nullopt, false, {1}, &empty, ymd(2025, 3, 20), std::nullopt},
  };
  for (const Case& c : cases) {
    files::TeamSettings team;
    team.projects = c.projects;
    team.sprint = c.in_file;
    team.noSprints = c.no_sprints;
    // A non-default quietDays makes the equality check below catch any other field being reset.
    team.quietDays = 9;
    const files::TeamSettings settled = mcp::team_with_sprint(team, *c.cache, c.today);
    EXPECT_EQ(settled.sprint, c.expected) << c.name;
    // With the expected sprint written into the input, the input must equal the result in every
    // field.
    team.sprint = c.expected;
    EXPECT_EQ(settled, team) << c.name << ": only the sprint changes";
  }
}

}  // namespace
