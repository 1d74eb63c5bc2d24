/*
 * Tests next_estimate_ratio, which walks an EstimateRatioWalk made of signals, a kind, an earliest
 * day and cached tickets. It returns one ratio per qualifying signal, in signal order, and an
 * empty optional once the signals are used up.
 */
#include "mcp/rows/estimate_ratio.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

signals::Signal estimate(std::uint64_t issue, std::optional<double> value, std::string_view at = "2025-03-01T10:00:00Z",
                         signals::Feature feature = signals::Feature::Proposal, std::string kind = "estimate") {
  signals::Signal s;
  s.feature = feature;
  s.kind = std::move(kind);
  s.outcome = signals::Outcome::Dismissed;
  s.issueId = issue;
  // The time must parse, since the result is dereferenced.
  s.at = *json::DateTime::parse(at);
  s.value = value;
  return s;
}

std::vector<double> all_ratios(const std::vector<signals::Signal>& signals,
                               const std::map<std::uint64_t, cache::Issue>& tickets) {
  // The earliest day is 2025-01-13. The loop drains the walk until it returns nothing.
  mcp::EstimateRatioWalk walk{signals, "estimate", calendar::Date{year{2025}, month{1}, day{13}}, tickets};
  std::vector<double> out;
  while (auto ratio = mcp::next_estimate_ratio(walk)) out.push_back(*ratio);
  return out;
}

// A ratio is the cached estimate over the proposed value: 8/4 = 2.0, 8/16 = 0.5, 0/4 = 0. A
// proposed 0 gives nothing, so there is no division by zero. 00:30 at +01:00 still counts for the
// 13th, so the day is taken in the offset as written.
TEST(EstimateRatio, OneRatioPerQualifyingSignalInSignalOrder) {
  std::map<std::uint64_t, cache::Issue> tickets;
  auto add = [&](std::uint64_t id, std::optional<double> hours) {
    tickets[id].id = id;
    if (hours) tickets[id].estimated_hours.emplace(*hours);
  };
  add(1, 8);
  add(2, 0);
  add(3, std::nullopt);
  struct Case {
    const char* what;
    signals::Signal signal;
    std::vector<double> ratios;
  };
  const Case cases[] = {
      {"cached estimate over the proposed one", estimate(1, 4), {2.0}},
      {"an estimate of 0 gives 0", estimate(2, 4), {0.0}},
      {"the earliest day, in the written offset", estimate(1, 16, "2025-01-13T00:30:00+01:00"), {0.5}},
      {"the day before", estimate(1, 16, "2025-01-12T23:30:00Z"), {}},
      {"no value", estimate(1, std::nullopt), {}},
      {"a value of 0", estimate(1, 0), {}},
      {"a ticket that is not cached", estimate(9, 4), {}},
      {"a ticket without an estimate", estimate(3, 4), {}},
      {"another feature", estimate(1, 4, "2025-03-01T10:00:00Z", signals::Feature::Notice), {}},
      {"another kind", estimate(1, 4, "2025-03-01T10:00:00Z", signals::Feature::Proposal, "Estimate"), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(all_ratios({c.signal}, tickets), c.ratios) << c.what;

  // Mixed input keeps signal order and skips the uncached ticket: 8/2 = 4.0, then 8/16 = 0.5.
  EXPECT_EQ(all_ratios({estimate(1, 2), estimate(9, 4), estimate(1, 16)}, tickets), (std::vector<double>{4.0, 0.5}));
}

}  // namespace
