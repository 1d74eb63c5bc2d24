// The usual load: the median of the newest 20 daily counts, recorded counts
// before rebuilt ones.
#include "cache/usual_load.h"

#include <gtest/gtest.h>

#include "support/data_files.h"

namespace {

using files::CountsByDay;
using testing_support::ymd;

TEST(MedianDays, NeedsFiveValuesAndTakesTheLowerMiddle) {
  struct Case {
    std::vector<std::uint32_t> values;
    std::optional<std::uint32_t> median;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{4, 4, 4, 4}, std::nullopt},
      {{9, 1, 5, 3, 7}, 5},
      {{6, 5, 4, 3, 2, 1}, 3},
      {{0, 0, 0, 0, 0, 0, 0, 9}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(mcp::median_days(c.values), c.median) << ::testing::PrintToString(c.values);
}

// `count` for person 1 on each of `n` days of March 2025 from `first_day` on.
CountsByDay days_from(unsigned first_day, unsigned n, std::uint32_t count) {
  CountsByDay out;
  for (unsigned i = 0; i < n; ++i) out[ymd(2025, 3, first_day + i)][1] = count;
  return out;
}

CountsByDay merged(CountsByDay a, const CountsByDay& b) {
  for (const auto& [date, counts] : b) {
    for (const auto& [person, count] : counts) a[date][person] = count;
  }
  return a;
}

TEST(UsualLoad, NewestTwentyCountsRecordedFirst) {
  CountsByDay ascending;  // 1, 2, ... 25 on March 1 to 25
  for (unsigned i = 1; i <= 25; ++i) ascending[ymd(2025, 3, i)][1] = i;
  CountsByDay other_person_only;
  other_person_only[ymd(2025, 3, 10)][2] = 40;

  struct Case {
    const char* name;
    CountsByDay days;
    CountsByDay estimated;
    std::optional<std::uint32_t> usual;
    std::uint64_t person = 1;
  };
  const Case cases[] = {
      {"four days are too few", days_from(1, 4, 3), {}, std::nullopt},
      {"five counts", CountsByDay{{ymd(2025, 3, 1), {{1, 2}}},
                                  {ymd(2025, 3, 2), {{1, 4}}},
                                  {ymd(2025, 3, 3), {{1, 1}}},
                                  {ymd(2025, 3, 4), {{1, 3}}},
                                  {ymd(2025, 3, 5), {{1, 5}}}},
       {}, 3},
      // Days 6 to 25 hold 6..25: the median of those twenty is 15.
      {"only the newest twenty", ascending, {}, 15},
      // Of 14 ones and 11 sevens only 9 ones are among the newest twenty.
      {"the newest twenty across both tables", days_from(1, 14, 1), days_from(15, 11, 7), 7},
      {"a recorded count wins on its date", days_from(1, 5, 3), days_from(1, 3, 9), 3},
      {"rebuilt counts alone", {}, days_from(1, 5, 6), 6},
      // March 10 is recorded for someone else: the rebuilt count stands.
      {"a recorded date without the person", merged(days_from(1, 4, 2), other_person_only),
       CountsByDay{{ymd(2025, 3, 10), {{1, 8}}}, {ymd(2025, 3, 11), {{1, 8}}}}, 2},
      {"someone else's counts", days_from(1, 6, 5), {}, std::nullopt, 2},
  };
  for (const Case& c : cases) {
    files::LoadFile loads;
    loads.days = c.days;
    loads.estimated = c.estimated;
    EXPECT_EQ(mcp::usual_load(loads, c.person), c.usual) << c.name;
  }
}

}  // namespace
