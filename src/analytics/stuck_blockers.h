// The causes of a Stuck row and the walk down a chain of blocking tickets.
//
// A row is explained by its causes: the tickets that block it, a stay in
// the status longer than usual, the row's own waiting or quiet days, and its
// due date. A blocker cause carries the chain below it: the blocker's own
// slow stay and its blockers, at most three levels deep from the stuck
// ticket's blocker, each ticket listed once (under the first path, depth
// first, ascending id), so cycles end.
//
//   #10 blocked by #20, #20 by #30, #30 by #40 and by #10:
//   walk(20, visited {10, 20}, depth 1)
//     link 20 -> 30 [ slow of 30?, link 30 -> 40 [ slow of 40? ] ]
//
// Tickets are looked up only among the candidates of the Stuck computation
// (cached, not standing, not noted); a blocker known closed is never walked.
// Pure: reads the loaded cache of the call and the working-day calendar.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "cache/reaction.h"
#include "cache/status_facts.h"
#include "calendar/calendar_types.h"
#include "velloran/cache_records.h"

namespace stuck {

// A blocking ticket: `parent` is blocked by `blocker`, whose status text is
// `status` (empty when known nowhere).
struct BlockerCause {
  std::uint64_t parent = 0;
  std::uint64_t blocker = 0;
  std::string status;
  friend bool operator==(const BlockerCause&, const BlockerCause&) = default;
};

// The ticket has a usual time in its status (in a row: and stayed past `slow`).
struct SlowCause {
  std::uint64_t ticket = 0;
  cache::Usual usual;
  friend bool operator==(const SlowCause&, const SlowCause&) = default;
};

// The row's own days: waiting on a teammate, or quiet (blocked rows too).
struct RowCause {
  enum class Kind { Waiting, Quiet };
  Kind kind = Kind::Waiting;
  std::uint64_t ticket = 0;
  std::uint32_t days = 0;
  friend bool operator==(const RowCause&, const RowCause&) = default;
};

// Past the due date by `days_over` working days.
struct OverdueCause {
  std::uint32_t days_over = 0;
  friend bool operator==(const OverdueCause&, const OverdueCause&) = default;
};

// Due on `date`, not yet past.
struct DueCause {
  calendar::Date date;
  friend bool operator==(const DueCause&, const DueCause&) = default;
};

using Cause = std::variant<BlockerCause, SlowCause, RowCause, OverdueCause, DueCause>;

// A cause with what lies below it: a blocker's own walk, empty otherwise.
struct BlockerNode {
  Cause cause;
  std::vector<BlockerNode> below;
  friend bool operator==(const BlockerNode&, const BlockerNode&) = default;
};

// What the walk reads, unchanged all the way down.
struct WalkContext {
  const std::unordered_map<cache::IdPair, cache::StatusNorm, cache::IdPairHash>& norms;
  const std::map<std::uint64_t, cache::Blocker>& blockers;
  calendar::Timestamp now;
};

// The candidate tickets of the Stuck computation: the cache's tickets, less
// those left out (noted, or standing). Looked up in the notes memo's list
// of the tickets, so that a call lists only what it leaves out.
class Candidates {
 public:
  Candidates() = default;
  // `tickets` ascending by id, as the memo lists them.
  Candidates(std::span<const reaction::NotesMemo::Noted> tickets, std::vector<std::uint64_t> left_out);
  // None when the ticket is not a candidate.
  [[nodiscard]] const cache::Issue* find(std::uint64_t id) const;

 private:
  std::span<const reaction::NotesMemo::Noted> tickets_;
  std::vector<std::uint64_t> left_out_;  // ascending
};

// The cached `blockers` entry's status when it has one, else the candidate's
// status name, else empty.
[[nodiscard]] std::string blocker_status(std::uint64_t id, const WalkContext& context,
                                         const Candidates& candidates);

// The ids of the tickets blocking `ticket` that are not known to be closed
// (a blocker without a `blockers` entry counts as open), ascending.
[[nodiscard]] std::vector<std::uint64_t> open_blocker_ids(const cache::Issue& ticket,
                                                          const std::map<std::uint64_t, cache::Blocker>& blockers);

// The walk from `ticket` at `depth` (the Stuck computation starts at 1): its
// slow entry when it has a usual time, then one link entry per open blocker
// not yet visited, each with its own walk. Empty when `ticket` is not a
// candidate. `visited` grows by every blocker entered.
[[nodiscard]] std::vector<BlockerNode> walk_blockers(std::uint64_t ticket, std::set<std::uint64_t>& visited,
                                                     std::uint32_t depth, const WalkContext& context,
                                                     const Candidates& candidates);

}  // namespace stuck
