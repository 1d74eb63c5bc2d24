#include "analytics/stuck_cover.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace stuck {
namespace {

using Groups = std::vector<std::vector<std::uint64_t>>;
using Keys = std::vector<std::uint64_t>;

TEST(RankRows, FewestKeysAndTheSmallerKeyListOnATie) {
  struct Case {
    const char* name;
    Groups groups;
    Keys expected;
  };
  const Case cases[] = {
      {"no groups", {}, {}},
      {"only empty groups", {{}, {}}, {}},
      {"an empty group is ignored", {{5}, {}}, {5}},
      {"one group: its smallest key", {{9, 4, 6}}, {4}},
      {"one group among empty ones", {{}, {7, 3, 7}, {}}, {3}},
      {"one group of thirteen keys", {{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}}, {1}},
      {"two-key covers {1,3} and {2,3} tie", {{1, 2}, {2, 3}, {3}}, {1, 3}},
      {"three two-key covers, 1 and 4 first", {{4, 1}, {1, 9}, {9, 4}}, {1, 4}},
      {"one key meets all", {{3, 7}, {7}, {1, 7, 9}}, {7}},
      {"repeated keys inside a group", {{2, 2}, {2, 5}}, {2}},
      // A large key late in the list must not beat a smaller one: {2, 9} and {3, 4} both
      // cover {2,3} {9,4}; 2 < 3 decides.
      {"the first differing key decides", {{2, 3}, {9, 4}}, {2, 4}},
      {"disjoint singletons need every key", {{8}, {6}, {7}}, {6, 7, 8}},
      // Twelve keys is still exact: six pairs {k, 100+k} and a group of the large keys.
      // Every cover of six keys takes one large key; taking 106 keeps 1 to 5 first.
      {"twelve keys searched exactly",
       {{1, 101}, {2, 102}, {3, 103}, {4, 104}, {5, 105}, {6, 106}, {101, 102, 103, 104, 105, 106}},
       {1, 2, 3, 4, 5, 106}},
  };
  for (const Case& c : cases) EXPECT_EQ(rank_rows(c.groups), c.expected) << c.name;
}

TEST(RankRows, ThirteenKeysOrMoreAreChosenGreedily) {
  struct Case {
    const char* name;
    Groups groups;
    Keys expected;
  };
  const Case cases[] = {
      {"every key counts 1 at each step", {{1, 101}, {2, 102}, {3, 103}, {4, 104}, {5, 105}, {6, 106}, {7, 107}},
       {1, 2, 3, 4, 5, 6, 7}},
      // 50 is held by three groups and goes first; the rest tie at 1 and go by key.
      {"the key held by most groups first",
       {{1, 50}, {2, 50}, {3, 50}, {1, 11}, {2, 12}, {4, 13}, {5, 14}, {6, 15}, {7, 16}},
       {1, 2, 4, 5, 6, 7, 50}},
  };
  for (const Case& c : cases) EXPECT_EQ(rank_rows(c.groups), c.expected) << c.name;
}

}  // namespace
}  // namespace stuck
