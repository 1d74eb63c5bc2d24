/*
 * Walks the chain of tickets that block a stuck ticket. Candidates limits every lookup to the
 * memo's id-sorted list minus the sorted left-out ids. open_blocker_ids drops the blockers the
 * cache knows are closed. walk_blockers recurses through the remaining blockers, emitting a slow
 * entry for each ticket that has a usual time and one link entry per blocker. One visited set is
 * shared by the whole walk and grows before each recursive call, so a ticket reached twice, or
 * through a cycle, is entered only once.
 */
#include "analytics/stuck_blockers.h"

#include <algorithm>
#include <utility>

#include "cache/blockers.h"

namespace stuck {

namespace {

// Nothing below the third level is walked.
constexpr std::uint32_t kDeepest = 3;

}  // namespace

Candidates::Candidates(std::span<const reaction::NotesMemo::Noted> tickets, std::vector<std::uint64_t> left_out)
    : tickets_(tickets), left_out_(std::move(left_out)) {
  // Sorted here so that find can test membership with binary_search.
  std::ranges::sort(left_out_);
}

const cache::Issue* Candidates::find(std::uint64_t id) const {
  // lower_bound on the id projection only works because the memo lists tickets ascending by id.
  const auto found = std::ranges::lower_bound(tickets_, id, {}, &reaction::NotesMemo::Noted::id);
  // A left-out ticket is treated exactly like one that is missing, so the walk stops there.
  if (found == tickets_.end() || found->id != id || std::ranges::binary_search(left_out_, id)) return nullptr;
  return found->ticket;
}

std::string blocker_status(std::uint64_t id, const WalkContext& context, const Candidates& candidates) {
  // An empty cached status is no status: fall back to what the cache holds.
  if (const auto known = context.blockers.find(id); known != context.blockers.end() && !known->second.status.empty()) {
    return known->second.status;
  }
  if (const cache::Issue* ticket = candidates.find(id)) return ticket->status.name;
  return {};
}

std::vector<std::uint64_t> open_blocker_ids(const cache::Issue& ticket,
                                            const std::map<std::uint64_t, cache::Blocker>& blockers) {
  std::vector<std::uint64_t> ids = cache::blocker_ids(ticket);
  std::erase_if(ids, [&](std::uint64_t id) {
    const auto known = blockers.find(id);
    return known != blockers.end() && !known->second.open;
  });
  return ids;
}

std::vector<BlockerNode> walk_blockers(std::uint64_t id, std::set<std::uint64_t>& visited, std::uint32_t depth,
                                       const WalkContext& context, const Candidates& candidates) {
  std::vector<BlockerNode> nodes;
  const cache::Issue* found = candidates.find(id);
  if (found == nullptr) return nodes;
  const cache::Issue& ticket = *found;
  if (auto usual = cache::usual_time_in_status(context.norms, ticket, context.now)) {
    nodes.push_back({SlowCause{id, std::move(*usual)}, {}});
  }
  // The depth check comes after the slow entry, so a ticket at the deepest level still reports its
  // own slow stay, but its blockers are not listed.
  if (depth >= kDeepest) return nodes;
  for (const std::uint64_t blocker : open_blocker_ids(ticket, context.blockers)) {
    // The id is marked as visited before the recursion, so a cycle back to it is skipped at any
    // depth below.
    if (!visited.insert(blocker).second) continue;
    std::string status = blocker_status(blocker, context, candidates);
    std::vector<BlockerNode> below = walk_blockers(blocker, visited, depth + 1, context, candidates);
    nodes.push_back({BlockerCause{id, blocker, std::move(status)}, std::move(below)});
  }
  return nodes;
}

}  // namespace stuck
