// Each person's load: open tickets now, the usual count and the recorded
// days, for the team load and for the Daily screen.
#include "analytics/team_people.h"

#include <gtest/gtest.h>

#include "support/cache_builder.h"
#include "support/data_files.h"

namespace {

using plan::PersonLoad;
using testing_support::Ticket;
using testing_support::ymd;

constexpr std::uint64_t kOpenStatus = 1;

struct TeamPeopleTest : ::testing::Test {
  cache::LoadedData loaded;
  files::LoadFile loads;

  void SetUp() override {
    loaded.openStatusIds = {kOpenStatus};
    for (const cache::Issue& t : {cache::Issue(Ticket(1).status(kOpenStatus).assigned(4)),
                                  cache::Issue(Ticket(2).status(kOpenStatus).assigned(4)),
                                  cache::Issue(Ticket(3).status(9).assigned(4)),  // not open
                                  cache::Issue(Ticket(4).status(kOpenStatus).assigned(1)),
                                  cache::Issue(Ticket(5).status(kOpenStatus))}) {
      loaded.issues.emplace(t.id, t);
    }
    // Person 1: five recorded counts 2, 4, 1, 3, 5. Person 2: rebuilt counts only.
    const std::uint32_t counts[] = {2, 4, 1, 3, 5};
    for (unsigned i = 0; i < 5; ++i) {
      loads.days[ymd(2025, 3, 3 + i)][1] = counts[i];
      loads.estimated[ymd(2025, 2, 3 + i)][2] = 6;
    }
    loads.days[ymd(2025, 3, 3)][2] = 1;  // a recorded day for person 2 too
    loads.active[ymd(2025, 3, 3)][3] = 7;  // person 3 is only active: nobody asks for them
  }
};

TEST_F(TeamPeopleTest, TeamLoadHoldsEveryoneCountedAndEveryTeammate) {
  const files::Teammate team[] = {{4, "Ola", "ola", {}}};
  const std::map<std::uint64_t, PersonLoad> expected = {
      {1, {3, 5, 1}},
      // Five rebuilt dates and one recorded: 1, 6, 6, 6, 6, 6.
      {2, {6, 1, 0}},
      {4, {std::nullopt, 0, 2}},
  };
  EXPECT_EQ(plan::team_people_for_load(loaded, loads, team), expected);
}

TEST_F(TeamPeopleTest, StandupHoldsEveryoneCountedAndThePagesPerson) {
  const std::map<std::uint64_t, PersonLoad> expected = {
      {1, {3, 5, 1}},
      {2, {6, 1, 0}},
      {8, {std::nullopt, 0, 0}},
  };
  EXPECT_EQ(plan::team_people_for_standup(loaded, loads, 8), expected);
}

TEST_F(TeamPeopleTest, NoLoadsAndNoTeam) {
  const files::LoadFile empty;
  EXPECT_TRUE(plan::team_people_for_load(loaded, empty, {}).empty());
  EXPECT_EQ(plan::team_people_for_standup(loaded, empty, 4),
            (std::map<std::uint64_t, PersonLoad>{{4, {std::nullopt, 0, 2}}}));
}

}  // namespace
