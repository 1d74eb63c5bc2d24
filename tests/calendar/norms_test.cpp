/*
 * Checks percentile, which picks one value from a list of counts by nearest rank and gives nothing
 * when there is no value to pick.
 */
#include "calendar/norms.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace norms {
namespace {

TEST(Percentile, NearestRank) {
  const std::vector<std::uint32_t> four{1, 2, 3, 4};
  const std::vector<std::uint32_t> ten{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  const std::vector<std::uint32_t> eleven{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  struct Case {
    const std::vector<std::uint32_t>* values;
    std::uint32_t p;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {&four, 50, 2},   {&four, 85, 4},   {&four, 0, 1},    {&four, 100, 4}, {&four, 25, 1},
      {&four, 26, 2},   {&ten, 50, 50},   {&ten, 85, 90},   {&ten, 80, 80},  {&ten, 1, 10},
      {&eleven, 50, 6}, {&eleven, 100, 11},
  };
  // The cases fit a rank of p times the size over 100, rounded up and at least 1. Four values at
  // 85 give 3.4, so rank 4 and value 4. At 26 they give 1.04, so rank 2 and value 2.
  for (const Case& c : cases) EXPECT_EQ(percentile(*c.values, c.p), c.expected) << c.p;

  const std::vector<std::uint32_t> one{7};
  for (std::uint32_t p = 0; p <= 100; ++p) EXPECT_EQ(percentile(one, p), 7u) << p;
}

// An empty list or a percent above 100 has no value to give.
TEST(Percentile, NothingToTake) {
  const std::vector<std::uint32_t> none;
  const std::vector<std::uint32_t> some{1, 2, 3};
  EXPECT_EQ(percentile(none, 50), std::nullopt);
  EXPECT_EQ(percentile(none, 0), std::nullopt);
  EXPECT_EQ(percentile(some, 101), std::nullopt);
  // The largest uint32 percent is refused just like 101.
  EXPECT_EQ(percentile(some, 4294967295u), std::nullopt);
}

}  // namespace
}  // namespace norms
