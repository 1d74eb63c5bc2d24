#include "analytics/stuck_cover.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace stuck {

namespace {

// The most keys searched exactly.
constexpr std::size_t kExactKeys = 12;

std::vector<std::uint64_t> exact_cover(const std::vector<std::uint64_t>& keys,
                                       const std::vector<std::vector<std::uint64_t>>& groups) {
  // Each group as the bits of the keys it holds (bit j: the j-th smallest key).
  std::vector<std::uint32_t> group_bits;
  group_bits.reserve(groups.size());
  for (const auto& group : groups) {
    std::uint32_t bits = 0;
    for (const std::uint64_t key : group) {
      bits |= 1U << static_cast<unsigned>(std::ranges::lower_bound(keys, key) - keys.begin());
    }
    group_bits.push_back(bits);
  }
  // Comparing two subsets of one size by their ascending key lists is
  // comparing them by their lowest differing bit: the set that has it wins.
  const auto smaller_list = [](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t differ = a ^ b;
    return differ != 0 && (a & differ & (~differ + 1)) != 0;
  };
  const std::uint32_t subsets = 1U << keys.size();
  std::uint32_t best = subsets - 1;
  for (std::uint32_t mask = 0; mask < subsets; ++mask) {
    if (!std::ranges::all_of(group_bits, [mask](std::uint32_t bits) { return (bits & mask) != 0; })) continue;
    const int size = std::popcount(mask);
    const int best_size = std::popcount(best);
    if (size < best_size || (size == best_size && smaller_list(mask, best))) best = mask;
  }
  std::vector<std::uint64_t> chosen;
  for (std::size_t j = 0; j < keys.size(); ++j) {
    if ((best >> j) & 1U) chosen.push_back(keys[j]);
  }
  return chosen;
}

std::vector<std::uint64_t> greedy_cover(const std::vector<std::uint64_t>& keys,
                                        const std::vector<std::vector<std::uint64_t>>& groups) {
  std::vector<bool> met(groups.size(), false);
  std::vector<std::uint64_t> chosen;
  for (;;) {
    std::vector<std::size_t> counts(keys.size(), 0);
    bool any_unmet = false;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (met[g]) continue;
      any_unmet = true;
      std::vector<std::uint64_t> held = groups[g];
      std::ranges::sort(held);
      const auto repeats = std::ranges::unique(held);
      held.erase(repeats.begin(), repeats.end());
      for (const std::uint64_t key : held) ++counts[std::ranges::lower_bound(keys, key) - keys.begin()];
    }
    if (!any_unmet) break;
    // max_element keeps the first of equal counts: the smallest key.
    const std::size_t pick = std::ranges::max_element(counts) - counts.begin();
    chosen.push_back(keys[pick]);
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (!met[g] && std::ranges::find(groups[g], keys[pick]) != groups[g].end()) met[g] = true;
    }
  }
  std::ranges::sort(chosen);
  return chosen;
}

}  // namespace

std::vector<std::uint64_t> rank_rows(const std::vector<std::vector<std::uint64_t>>& family) {
  // Most rows have a single group: any one of its keys meets it, and the
  // smallest is the smaller list.
  const auto held = [](const std::vector<std::uint64_t>& group) { return !group.empty(); };
  if (std::ranges::count_if(family, held) == 1) return {std::ranges::min(*std::ranges::find_if(family, held))};
  std::vector<std::vector<std::uint64_t>> groups;
  for (const auto& group : family) {
    if (!group.empty()) groups.push_back(group);
  }
  if (groups.empty()) return {};
  std::vector<std::uint64_t> keys;
  for (const auto& group : groups) keys.insert(keys.end(), group.begin(), group.end());
  std::ranges::sort(keys);
  const auto repeats = std::ranges::unique(keys);
  keys.erase(repeats.begin(), repeats.end());
  return keys.size() <= kExactKeys ? exact_cover(keys, groups) : greedy_cover(keys, groups);
}

}  // namespace stuck
