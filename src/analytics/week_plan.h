// The week plan of the signed-in user, as the Plan screen shows it: the
// tickets to work on today with the reason for each (picked today, then up
// to five ranked, filled up to five by the learned ordering), the counts of
// the candidates that did not make it, the ticket the user left off on, a
// review of the week on Friday from 14:00 local time, and the user's other
// open tickets with how long each has been in its status.
//
// It reads the call's cache, team settings, the day's habit events,
// reminders, briefing picks and skips, accepted journals and learned store,
// the working-day calendar and the local zone. The learned store changes in
// memory only (today's examples and day record); nothing is written, kept
// between calls, or fails: a value that does not read leaves out only itself.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analytics/learned_order.h"
#include "analytics/plan_entries.h"
#include "analytics/plan_windows.h"
#include "cache/reaction.h"
#include "cache/ticket_view.h"
#include "json/record.h"
#include "platform/clock.h"
#include "velloran/briefing.h"
#include "velloran/cache_records.h"
#include "velloran/habits.h"
#include "velloran/settings.h"
#include "velloran/signals.h"
#include "velloran/ticket_reminders.h"

namespace plan {

// The day's context the Plan screen loads.
struct PlanInputs {
  std::vector<ticket_reminders::Reminder> reminders;  // in file order
  std::vector<briefing::Skip> skips;                 // today's
  std::vector<std::uint64_t> picks;                  // today's, ticket ids
  signals::AcceptedSet accepted;                     // (ticket id, journal id)
  std::vector<habits::Entry> habits;                 // in file order
  std::string view;                                  // the base URL the ticket views link to
  std::map<std::uint64_t, bool> standing_overrides;  // the user's standing marks
};

struct LeftOff {
  std::uint64_t id = 0;
  std::string subject;
  friend bool operator==(const LeftOff&, const LeftOff&) = default;
};

struct WeekReview {
  std::uint64_t planned = 0;        // tickets picked this week
  std::uint64_t moved = 0;          // of those, worked on after the pick
  std::optional<std::int64_t> over; // % the hours of tickets closed this week exceed their estimates
  friend bool operator==(const WeekReview&, const WeekReview&) = default;
};

struct WeekPlan {
  PlanRanking ranking;
  std::optional<WeekReview> week;
  std::vector<AssignedRow> assigned;  // most days in status first
  std::optional<LeftOff> leftOff;
  std::map<std::uint64_t, mcp::Ticket> views;
  std::map<std::uint64_t, std::string> reasons;  // only for tickets of the entries
};

// What plans of one loaded cache share for one user: the reaction each open
// ticket waits for, the costliest part of a plan. A caller that hands the
// same loaded cache to several plans may keep one memo and drops it with the
// cache; a plan for another cache or identity starts it afresh. It holds
// nothing of the day, the store or the clock.
struct PlanMemo {
  const cache::LoadedData* cache = nullptr;
  std::optional<cache::Me> me;
  std::vector<files::RoleRule> roles;
  std::map<std::uint64_t, reaction::Reaction> reactions;  // open tickets waiting for the user, by id
};

// The whole plan as of `now`; `store` is the learned ordering's, changed in
// memory for this call only.
[[nodiscard]] WeekPlan build_week_plan(const files::TeamSettings& team, const cache::LoadedData& cache,
                                       const std::optional<cache::Me>& user, const PlanInputs& day,
                                       platform::Instant now, bool polish, learn::Store& store);
// The same, reading and filling `memo`.
[[nodiscard]] WeekPlan build_week_plan(const files::TeamSettings& team, const cache::LoadedData& cache,
                                       const std::optional<cache::Me>& user, const PlanInputs& day,
                                       platform::Instant now, bool polish, learn::Store& store, PlanMemo& memo);

// Whether a touch at `at` on `ticket_id` may be the left-off one: before
// today, on a cached open ticket.
[[nodiscard]] bool ticket_in_window(const cache::LoadedData& cache, calendar::Timestamp at, std::uint64_t ticket_id,
                                    calendar::Date today);

// The halves-away-from-zero rounding of a percentage into a signed 64-bit
// value, saturating at its ends, not-a-number as 0.
[[nodiscard]] std::int64_t round_percentage(double percentage);

}  // namespace plan

// The written form of the week's review: {"planned": 4, "moved": 3, "over": null}.
template <>
struct json::Record<plan::WeekReview> {
  static constexpr std::string_view name = "WeekReview";
  static constexpr auto fields = std::tuple{json::required("planned", &plan::WeekReview::planned),
                                            json::required("moved", &plan::WeekReview::moved),
                                            json::optional("over", &plan::WeekReview::over)};
};
