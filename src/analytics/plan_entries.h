// Plan entries: the day's candidates ranked into the short list the Plan
// screen opens with. The tickets the user picked today come first (tier 0),
// then at most `limit` ranked candidates, each with the reason it is there
// and an urgency tier from 1 (most urgent) to 5:
//
//   reason    | tier | sort time
//   wait      | 1    | the reaction, when it waited the team's threshold or more
//   reminder  | 2    | the reminder
//   promised  | 2    | the local start of the promised day
//   wait      | 3    | the reaction, under the threshold
//   carried   | 3    | none: sorts before timed entries of its tier
//   due       | 4    | the local start of the due day
//   fill      | 5    | (fill rows, added later by the learned ordering)
//
// A due date of today or earlier makes any entry tier 1; a priority v steps
// above the default lifts the tier by v, to 1 at most.
//
// Pure computation over the candidates, the working-day calendar in force
// and the local zone; nothing is read, kept or fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "analytics/learned_order.h"
#include "analytics/plan_windows.h"
#include "analytics/promise_phrases.h"
#include "calendar/calendar_types.h"
#include "platform/clock.h"
#include "velloran/briefing.h"

namespace plan {

enum class PlanReason : std::uint8_t { Wait, Reminder, Promised, Due, Picked, Carried, Fill };

// "wait", "reminder", "promised", "due", "picked", "carried", "fill".
[[nodiscard]] std::string plan_reason_name(PlanReason reason);

// One ticket that may go into today's plan.
struct PlanCandidate {
  std::optional<std::uint64_t> default_rank;  // the default priority's index in priority_order
  std::optional<Promise> promise;
  std::uint64_t ticket_id = 0;
  std::optional<calendar::Timestamp> reaction_at;  // the journal waiting for the user
  std::optional<calendar::Timestamp> reminder_at;
  std::uint64_t priority_rank = 0;  // the ticket's priority's index; 0 when not listed
  CarryOver carry;
  std::optional<calendar::Date> due_date;
};

// Why a fill row fills the plan.
struct RecentHours {
  calendar::Date day;
  double hours = 0;
  friend bool operator==(const RecentHours&, const RecentHours&) = default;
};
struct OpenedLastDay {
  calendar::Date day;
  friend bool operator==(const OpenedLastDay&, const OpenedLastDay&) = default;
};
struct AboveDefault {
  std::string priority;
  friend bool operator==(const AboveDefault&, const AboveDefault&) = default;
};
struct InStatus {
  std::string status;
  std::uint32_t days = 0;
  friend bool operator==(const InStatus&, const InStatus&) = default;
};
using FillDetail = std::variant<RecentHours, OpenedLastDay, AboveDefault, InStatus>;

// The carry-over facts an entry shows.
struct Carry {
  std::uint32_t days = 0;
  std::optional<calendar::Date> first_day;
  friend bool operator==(const Carry&, const Carry&) = default;
};

// One row of the day's plan; also a fill row.
struct PlanEntry {
  std::optional<Promise> promise;  // reason promised: the phrase, its comment and the promised day
  std::optional<FillDetail> fill;  // fill rows only
  std::optional<learn::PickReason> learned;  // fill rows the model placed
  std::uint64_t ticket_id = 0;
  std::uint32_t days = 0;  // wait: working days since the reaction; picked: the ranked entry's
  std::optional<calendar::Date> due_soon;  // due by the second working day after today
  Carry carry;
  bool over_wait = false;
  bool above_default = false;
  PlanReason reason = PlanReason::Wait;
  std::uint8_t tier = 0;  // 0 picked, 1 most urgent to 5
  friend bool operator==(const PlanEntry&, const PlanEntry&) = default;
};

// A candidate placed, with what it sorts by.
struct RankedEntry {
  std::uint64_t priority_rank = 0;
  bool timed = false;
  std::int64_t time = 0;  // seconds since 1970, the fraction dropped
  std::uint8_t tier = 0;
  PlanEntry entry;
};

struct LongestWait {
  std::uint64_t ticket_id = 0;
  std::uint32_t days = 0;
  friend bool operator==(const LongestWait&, const LongestWait&) = default;
};

struct PlanRanking {
  std::optional<LongestWait> longest_wait;
  std::vector<PlanEntry> entries;     // picked first, then at most `limit` ranked
  std::vector<briefing::Skip> skips;  // the day's skips that still hold
  std::uint64_t rest = 0;             // ranked entries beyond `limit`
  std::uint64_t waiting = 0;          // candidates waiting for the user's reaction
  std::uint64_t reminders = 0;        // candidates whose reminder has come
};

// What rank_candidate reads of the day and adds to.
struct RankDay {
  calendar::Date today;
  calendar::Date second_working_day;  // after today
  calendar::Timestamp now;
  std::uint32_t waiting_days = 2;
  // (reaction time, ticket id, working days) of every waiting candidate.
  std::vector<std::tuple<calendar::Timestamp, std::uint64_t, std::uint32_t>> waits;
  std::uint64_t due_reminders = 0;
};

// The reason, tier and sort time of one candidate, or none when nothing
// puts it in today's plan.
[[nodiscard]] std::optional<RankedEntry> rank_candidate(const PlanCandidate& candidate, RankDay& day);

// Skips that a later reaction undid are dropped; skipped tickets are neither
// ranked nor picked; a picked ticket shows once, as picked.
[[nodiscard]] PlanRanking rank_entries(std::span<const PlanCandidate> candidates,
                                       std::span<const briefing::Skip> skips, std::span<const std::uint64_t> picks,
                                       platform::Instant now, std::size_t limit, std::uint32_t waiting_days);

}  // namespace plan
