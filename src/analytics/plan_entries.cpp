/*
 * Ranks the day's plan candidates. rank_candidate chooses each candidate's reason and tier in a
 * fixed order of precedence and records waiting reactions and due reminders in the shared RankDay.
 * rank_entries first drops the skips that a later reaction undid, then ranks and sorts the
 * unskipped candidates. It puts the picked tickets in front as tier 0 and keeps at most `limit` of
 * the rest. The counts and the longest wait come from what RankDay gathered.
 */
#include "analytics/plan_entries.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "calendar/calendar.h"
#include "platform/zone.h"

namespace plan {
namespace {

using namespace std::chrono;

// Indexed by PlanReason, so this order must follow the enum's.
constexpr std::array<std::string_view, 7> kReasonNames{"wait", "reminder", "promised", "due",
                                                       "picked", "carried", "fill"};

std::int64_t whole_seconds(calendar::Timestamp t) {
  return floor<seconds>(t).time_since_epoch().count();
}

const PlanCandidate* candidate_of(std::span<const PlanCandidate> candidates, std::uint64_t ticket) {
  const auto it = std::find_if(candidates.begin(), candidates.end(),
                               [&](const PlanCandidate& c) { return c.ticket_id == ticket; });
  return it == candidates.end() ? nullptr : &*it;
}

}  // namespace

std::string plan_reason_name(PlanReason reason) {
  return std::string(kReasonNames[static_cast<std::size_t>(reason)]);
}

std::optional<RankedEntry> rank_candidate(const PlanCandidate& candidate, RankDay& day) {
  PlanEntry entry;
  entry.ticket_id = candidate.ticket_id;
  if (candidate.due_date && *candidate.due_date <= day.second_working_day) entry.due_soon = candidate.due_date;
  entry.carry = {candidate.carry.days, candidate.carry.first_day};

  const bool reminder_due = candidate.reminder_at && *candidate.reminder_at <= day.now;
  // A promise counts from its day until count_working_days from that day to today reaches 6.
  const bool promise_due = candidate.promise && candidate.promise->date <= day.today &&
                           calendar::count_working_days(candidate.promise->date, day.today) < 6;

  RankedEntry ranked;
  auto place = [&](PlanReason reason, std::uint8_t tier, std::optional<calendar::Timestamp> time) {
    entry.reason = reason;
    ranked.tier = tier;
    ranked.timed = time.has_value();
    if (time) ranked.time = whole_seconds(*time);
  };
  auto promised = [&] {
    entry.promise = candidate.promise;
    entry.reason = PlanReason::Promised;
    ranked.tier = 2;
    ranked.timed = true;
    ranked.time = local_midnight(candidate.promise->date);
  };

  // With a reaction the ticket is always ranked: a tier 1 wait at or past the threshold, else a
  // due reminder, else a due promise, else a tier 3 wait; every such candidate also goes into
  // day.waits.
  if (candidate.reaction_at) {
    const std::uint32_t days =
        calendar::count_working_days(platform::local_date(*candidate.reaction_at), day.today);
    day.waits.emplace_back(*candidate.reaction_at, candidate.ticket_id, days);
    if (reminder_due) ++day.due_reminders;
    if (days >= day.waiting_days) {
      place(PlanReason::Wait, 1, candidate.reaction_at);
      entry.days = days;
      entry.over_wait = true;
    } else if (reminder_due) {
      place(PlanReason::Reminder, 2, candidate.reminder_at);
    } else if (promise_due) {
      promised();
    } else {
      place(PlanReason::Wait, 3, candidate.reaction_at);
      entry.days = days;
    }
  } else {
    if (reminder_due) ++day.due_reminders;
    // Without a reaction the order is reminder, promise, carried, then a due date by the second
    // working day; a candidate with none of these stays out.
    if (reminder_due) {
      place(PlanReason::Reminder, 2, candidate.reminder_at);
    } else if (promise_due) {
      promised();
    } else if (candidate.carry.carried) {
      place(PlanReason::Carried, 3, std::nullopt);
    } else if (entry.due_soon) {
      entry.reason = PlanReason::Due;
      ranked.tier = 4;
      ranked.timed = true;
      ranked.time = local_midnight(*entry.due_soon);
    } else {
      return std::nullopt;
    }
  }

  // A due date of today or earlier beats any reason's tier, and the lift below keeps it at 1.
  if (entry.due_soon && *entry.due_soon <= day.today) ranked.tier = 1;
  std::uint64_t lift = 0;
  // A higher index in the priority order is a higher priority: the default at 2 and the ticket at
  // 4 lift by 2, so tier 4 becomes 2 and tier 2 becomes 1.
  if (candidate.default_rank && *candidate.default_rank <= candidate.priority_rank) {
    lift = candidate.priority_rank - *candidate.default_rank;
  }
  ranked.tier = lift >= ranked.tier ? 1 : static_cast<std::uint8_t>(ranked.tier - lift);
  entry.above_default = lift != 0;
  entry.tier = ranked.tier;
  ranked.priority_rank = candidate.priority_rank;
  ranked.entry = std::move(entry);
  return ranked;
}

PlanRanking rank_entries(std::span<const PlanCandidate> candidates, std::span<const briefing::Skip> skips,
                         std::span<const std::uint64_t> picks, platform::Instant now, std::size_t limit,
                         std::uint32_t waiting_days) {
  RankDay day;
  day.today = platform::local_date(now);
  day.second_working_day = calendar::second_working_day_after(day.today);
  day.now = now;
  day.waiting_days = waiting_days;

  PlanRanking out;
  for (const briefing::Skip& skip : skips) {
    const PlanCandidate* candidate = candidate_of(candidates, skip.issueId);
    const auto skipped_at = skip.at ? skip.at->instant() : std::nullopt;
    // A reaction after the skip brings the ticket back.
    const bool undone = candidate && candidate->reaction_at && skipped_at && *candidate->reaction_at > *skipped_at;
    // A skip without a readable time, or of a ticket that is no candidate, always holds.
    if (!undone) out.skips.push_back(skip);
  }
  auto skipped = [&](std::uint64_t ticket) {
    return std::any_of(out.skips.begin(), out.skips.end(),
                       [&](const briefing::Skip& s) { return s.issueId == ticket; });
  };

  std::vector<RankedEntry> ranked;
  for (const PlanCandidate& candidate : candidates) {
    if (skipped(candidate.ticket_id)) continue;
    if (auto entry = rank_candidate(candidate, day)) ranked.push_back(std::move(*entry));
  }
  // Tier, then higher priority index, then untimed before timed, then earlier time, then ticket
  // id, so equal inputs always sort alike.
  std::stable_sort(ranked.begin(), ranked.end(), [](const RankedEntry& a, const RankedEntry& b) {
    if (a.tier != b.tier) return a.tier < b.tier;
    if (a.priority_rank != b.priority_rank) return a.priority_rank > b.priority_rank;
    if (a.timed != b.timed) return !a.timed;
    if (a.time != b.time) return a.time < b.time;
    return a.entry.ticket_id < b.entry.ticket_id;
  });

  // Picks go first in the order given; a pick that was also ranked keeps its wait days and due
  // date, and a pick that is a candidate keeps its carry-over and priority flag.
  for (const std::uint64_t pick : picks) {
    if (skipped(pick)) continue;
    PlanEntry entry;
    entry.ticket_id = pick;
    entry.reason = PlanReason::Picked;
    entry.tier = 0;
    const auto same = std::find_if(ranked.begin(), ranked.end(),
                                   [&](const RankedEntry& r) { return r.entry.ticket_id == pick; });
    if (same != ranked.end()) {
      entry.days = same->entry.days;
      entry.due_soon = same->entry.due_soon;
    }
    if (const PlanCandidate* candidate = candidate_of(candidates, pick)) {
      entry.carry = {candidate->carry.days, candidate->carry.first_day};
      entry.above_default = candidate->default_rank && candidate->priority_rank > *candidate->default_rank;
    }
    out.entries.push_back(std::move(entry));
  }
  // Picked tickets leave the ranked list before the limit applies, so they neither show twice nor
  // take ranked places.
  std::erase_if(ranked, [&](const RankedEntry& r) {
    return std::find(picks.begin(), picks.end(), r.entry.ticket_id) != picks.end();
  });

  for (std::size_t i = 0; i < ranked.size() && i < limit; ++i) out.entries.push_back(ranked[i].entry);
  out.rest = ranked.size() > limit ? ranked.size() - limit : 0;

  // The earliest reaction is the longest wait; ties go to the lower ticket id.
  const auto longest = std::min_element(day.waits.begin(), day.waits.end(), [](const auto& a, const auto& b) {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    return std::get<1>(a) < std::get<1>(b);
  });
  if (longest != day.waits.end()) out.longest_wait = LongestWait{std::get<1>(*longest), std::get<2>(*longest)};
  // These cover every unskipped candidate, including picked ones and those beyond the limit.
  out.waiting = day.waits.size();
  out.reminders = day.due_reminders;
  return out;
}

}  // namespace plan
