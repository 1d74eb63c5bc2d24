/*
 * Tests sprint_window, which gives the start date of a team's current sprint from the sprints set
 * on cached tickets, and split_trailing_number. Each case lists sprints that tickets_with places
 * on tickets 100, 101 and onward, checked against a team of projects 3 and 1 and a given today. A
 * start comes from the two dates in a sprint's name or, for numbered names, from a peer's due date
 * in the same series and project.
 */
#include "velloran/sprint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cache_builder.h"

namespace {

calendar::Date on_day(std::string_view text) { return *calendar::parse_ymd(text); }

// One sprint as a ticket carries it, where due is free text and may be unreadable or absent.
struct OnTicket {
  std::uint64_t project;
  std::uint64_t sprint_id;
  std::string name;
  std::optional<std::string> due;
};

// Ticket ids follow list order from 100, and each ticket gets the sprint described at its place.
std::map<std::uint64_t, cache::Issue> tickets_with(const std::vector<OnTicket>& sprints) {
  std::map<std::uint64_t, cache::Issue> out;
  std::uint64_t id = 100;
  for (const OnTicket& s : sprints) {
    cache::Issue issue = testing_support::Ticket(id).project(s.project);
    issue.easy_sprint = cache::Sprint{s.sprint_id, s.name, s.due};
    out.emplace(id++, std::move(issue));
  }
  return out;
}

TEST(SprintWindow, CurrentSprintStart) {
  struct Case {
    const char* what;
    std::vector<OnTicket> sprints;  // on tickets 100, 101, ... in this order
    const char* today;
    std::optional<calendar::Date> start;
  };
  const std::vector<OnTicket> two = {
      {1, 1, "Sprint 03.03.2025 - 14.03.2025", "2025-03-14"},
      {1, 2, "Sprint 17.03.2025 - 28.03.2025", "2025-03-28"},
  };
  // In two, the later sprint runs fourteen days from 03-17, so it stays current until 03-28 plus
  // twice fourteen, which is 04-25. By numbering, Sprint 12 due 03-14 and Sprint 10 due 02-14 are
  // 28 days apart over two steps, fourteen each, so 12 starts thirteen days before its due date,
  // on 03-01.
  const Case cases[] = {
      {"no sprint in the team's projects", {{2, 1, "Sprint 03.03.2025 - 14.03.2025", "2025-03-14"}}, "2025-03-10",
       std::nullopt},
      {"the one due next", two, "2025-03-20", on_day("2025-03-17")},
      {"due today still counts", two, "2025-03-14", on_day("2025-03-03")},
      {"all past: the one due last", two, "2025-04-02", on_day("2025-03-17")},
      {"two lengths after its due date", two, "2025-04-25", on_day("2025-03-17")},
      {"a day later it has expired", two, "2025-04-26", std::nullopt},
      {"equal due dates: the smaller sprint id",
       {{1, 7, "A 01.03.2025 07.03.2025", "2025-03-07"}, {1, 5, "B 03.03.2025 - 07.03.2025", "2025-03-07"}},
       "2025-03-05", on_day("2025-03-03")},
      {"one week by its dates", {{1, 1, "01.03.2025-07.03.2025", "2025-03-07"}}, "2025-03-05", on_day("2025-03-01")},
      {"three dates", {{1, 1, "01.03.2025 07.03.2025 14.03.2025", "2025-03-14"}}, "2025-03-10", std::nullopt},
      {"five weeks apart", {{1, 1, "03.03.2025 - 04.04.2025", "2025-04-04"}}, "2025-03-10", std::nullopt},
      {"unreadable due dates are passed over",
       {{1, 1, "Sprint 03.03.2025 - 14.03.2025", "14.03.2025"}, {1, 2, "Sprint 17.03.2025 - 28.03.2025", std::nullopt}},
       "2025-03-10", std::nullopt},
      {"two weeks by numbering", {{1, 12, "Sprint 12", "2025-03-14"}, {1, 10, "Sprint 10", "2025-02-14"}},
       "2025-03-10", on_day("2025-03-01")},
      // 11 is 14 days before (two weeks), 13 is 21 days after (three weeks).
      {"the peer below wins a tie",
       {{1, 12, "Sprint 12", "2025-03-14"}, {1, 13, "Sprint 13", "2025-04-04"}, {1, 11, "Sprint 11", "2025-02-28"}},
       "2025-03-10", on_day("2025-03-01")},
      {"a step of ten days", {{1, 12, "Sprint 12", "2025-03-14"}, {1, 11, "Sprint 11", "2025-03-04"}}, "2025-03-10",
       std::nullopt},
      {"another series", {{1, 12, "Sprint 12", "2025-03-14"}, {1, 10, "Team 10", "2025-02-14"}}, "2025-03-10",
       std::nullopt},
      {"a peer of another project", {{1, 12, "Sprint 12", "2025-03-14"}, {3, 10, "Sprint 10", "2025-02-14"}},
       "2025-03-10", std::nullopt},
      {"a number beyond 32 bits",
       {{1, 12, "Sprint 4294967296", "2025-03-14"}, {1, 10, "Sprint 4294967294", "2025-02-14"}}, "2025-03-10",
       std::nullopt},
  };
  files::TeamSettings team;
  team.projects = {3, 1};
  for (const Case& c : cases) {
    EXPECT_EQ(sprint::sprint_window(tickets_with(c.sprints), team, on_day(c.today)), c.start) << c.what;
  }
  // A team with no projects never has a current sprint.
  EXPECT_EQ(sprint::sprint_window(tickets_with(two), files::TeamSettings{}, on_day("2025-03-10")), std::nullopt)
      << "no projects configured";
}

// Only the last digits count, and they must fit 32 bits: 4294967295 splits, while 4294967296 and a
// trailing space do not.
TEST(SprintWindow, TrailingNumbers) {
  using Split = std::optional<std::pair<std::string_view, std::uint32_t>>;
  EXPECT_EQ(sprint::split_trailing_number("Sprint 12"), (Split{{"Sprint ", 12}}));
  EXPECT_EQ(sprint::split_trailing_number("S4294967295"), (Split{{"S", 4294967295u}}));
  EXPECT_EQ(sprint::split_trailing_number("S4294967296"), Split{});
  EXPECT_EQ(sprint::split_trailing_number("Sprint 12 "), Split{});
  EXPECT_EQ(sprint::split_trailing_number(""), Split{});
}

}  // namespace
