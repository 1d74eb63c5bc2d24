// The fewest keys that meet every group of a family: how the Stuck rows
// choose which of their causes explain them.
//
//   groups {1, 2}, {2, 3}, {3}   covers of two keys: {1, 3} and {2, 3}
//                                result 1, 3 (the smaller key list wins)
//
// Up to 12 distinct keys the search is exact (every subset, at most 4096);
// from 13 keys on it is greedy: the key held by the most groups not yet met,
// the smaller key on a tie, until every group is met. Pure.
#pragma once

#include <cstdint>
#include <vector>

namespace stuck {

// The chosen keys, ascending; empty groups are ignored, and no group (or
// only empty ones) chooses nothing.
[[nodiscard]] std::vector<std::uint64_t> rank_rows(const std::vector<std::vector<std::uint64_t>>& groups);

}  // namespace stuck
