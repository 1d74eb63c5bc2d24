/*
 * Finds the tickets blocking a ticket. A "blocks" relation counts when this ticket is the target,
 * and a "blocked" relation counts when it is the source. blocker_ids then sorts the ids and drops
 * repeats.
 */
#include "cache/blockers.h"

#include <algorithm>
#include <string_view>

namespace cache {

namespace {

constexpr std::string_view kBlocks = "blocks";
constexpr std::string_view kBlocked = "blocked";

}  // namespace

std::vector<std::uint64_t> filter_blocking_relations(const Issue& ticket) {
  std::vector<std::uint64_t> ids;
  if (!ticket.relations) return ids;
  for (const Relation& r : *ticket.relations) {
    if (r.relation_type == kBlocks && r.issue_to_id == ticket.id) {
      ids.push_back(r.issue_id);
    } else if (r.relation_type == kBlocked && r.issue_id == ticket.id) {
      ids.push_back(r.issue_to_id);
    }
  }
  return ids;
}

std::vector<std::uint64_t> blocker_ids(const Issue& ticket) {
  std::vector<std::uint64_t> ids = filter_blocking_relations(ticket);
  std::ranges::sort(ids);
  // unique moves repeats to the tail and erase drops them, so [7, 3, 7] becomes [3, 7].
  const auto repeats = std::ranges::unique(ids);
  ids.erase(repeats.begin(), repeats.end());
  return ids;
}

}  // namespace cache
