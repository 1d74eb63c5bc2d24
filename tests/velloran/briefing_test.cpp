#include "velloran/briefing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dates.h"
#include "support/process.h"

namespace {

using testing_support::TempDir;

using testing_support::ymd;

TEST(Briefing, SkipsInForceAndTodaysPicks) {
  TempDir shared;
  const calendar::Date today = ymd("2025-03-11");
  auto no_skips = briefing::load_skips(shared.path(), today);
  ASSERT_TRUE(no_skips);
  EXPECT_TRUE(no_skips->empty());

  shared.write("briefing.json", R"({"version":1,"skips":[
      {"issueId":1,"until":"2025-03-11"},
      {"issueId":2,"until":"2025-03-12","at":"2025-03-10T08:00:00+01:00","why":"later"},
      {"issueId":3,"until":"2025-03-10"},
      {"issueId":4,"until":"2026-01-01","at":null}],
    "picks":[{"issueId":5,"on":"2025-03-10"},{"issueId":6,"on":"2025-03-11"},{"issueId":7,"on":"2025-03-12"},
      {"issueId":6,"on":"2025-03-11"}]})");
  auto skips = briefing::load_skips(shared.path(), today);
  ASSERT_TRUE(skips) << skips.error().message;
  ASSERT_EQ(skips->size(), 2u);
  EXPECT_EQ((*skips)[0].issueId, 2u);
  EXPECT_EQ((*skips)[0].at, json::DateTime::parse("2025-03-10T07:00:00Z"));
  EXPECT_NE((*skips)[0].otherKeys.find("why"), nullptr);
  EXPECT_EQ((*skips)[1].issueId, 4u);
  EXPECT_FALSE((*skips)[1].at);
  EXPECT_EQ(briefing::load_picks(shared.path(), today), (std::vector<std::uint64_t>{6, 6}));

  shared.write("briefing.json", R"({"version":1})");
  EXPECT_EQ(briefing::load_picks(shared.path(), today), std::vector<std::uint64_t>{});
}

TEST(Briefing, OneBadElementSpoilsTheFile) {
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"no version", R"({"skips":[]})", "missing field `version` at line 1 column 12"},
      {"a skip at that is no date and time", R"({"version":1,"skips":[{"issueId":1,"until":"2025-03-12","at":"soon"}]})",
       "input contains invalid characters at line 1 column 67"},
      {"a pick as an array", R"({"version":1,"picks":[[1,"2025-03-11"]]})",
       "invalid type: sequence, expected struct Pick at line 1 column 22"},
  };
  for (const Case& c : cases) {
    TempDir shared;
    shared.write("briefing.json", c.text);
    auto skips = briefing::load_skips(shared.path(), ymd("2025-03-11"));
    ASSERT_FALSE(skips) << c.what;
    EXPECT_EQ(skips.error().message, c.error) << c.what;
    auto picks = briefing::load_picks(shared.path(), ymd("2025-03-11"));
    ASSERT_FALSE(picks) << c.what;
    EXPECT_EQ(picks.error().message, c.error) << c.what;
  }
}

}  // namespace
