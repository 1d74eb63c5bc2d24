/*
 * Builds one user's plan from the loaded cache and the day's inputs. It collects the open tickets
 * once, then derives the left-off ticket and the Friday review from them. Each open ticket with a
 * reaction, a due date, a carry-over or a promise becomes a candidate, and reminders are merged
 * into the candidates. The candidates are ranked, the learned ordering reorders the result, and
 * days in status, views, reasons and assigned rows are filled in for the entries. Reactions are
 * cached in a PlanMemo keyed by the cache object and the identity. Without a user, only reminders
 * make candidates.
 */
#include "analytics/week_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "analytics/plan_fill.h"
#include "analytics/promise_phrases.h"
#include "analytics/standing.h"
#include "cache/plan_filters.h"
#include "cache/reaction.h"
#include "cache/status_facts.h"
#include "calendar/calendar.h"
#include "platform/zone.h"

namespace plan {
namespace {

using namespace std::chrono;
using habits::HabitKind;

// The limit handed to both the ranking and the learned ordering.
constexpr std::uint32_t kLimit = 5;
// The time after local midnight on a Friday from which the review is given.
constexpr auto kReviewFrom = hours(14);

// Gives nullopt for a time that does not read, and nullopt never compares equal to a date, so such
// events never count as today.
std::optional<calendar::Date> local_day(const json::DateTime& at) {
  const auto instant = at.instant();
  if (!instant) return std::nullopt;
  return platform::local_date(*instant);
}

bool assigned_to(const cache::Issue& ticket, std::uint64_t user) {
  return ticket.assigned_to && ticket.assigned_to->id == user;
}

bool is_open(const cache::LoadedData& cache, const cache::Issue& ticket) {
  return cache.openStatusIds.contains(ticket.status.id);
}

// The open tickets in id order: every pass of a plan walks only these, so
// the cache's map is walked once.
using OpenTickets = std::vector<const cache::Issue*>;

// The pointers point into cache.issues and stay valid only while that cache is alive and
// unchanged.
OpenTickets open_tickets(const cache::LoadedData& cache) {
  OpenTickets open;
  for (const auto& [id, ticket] : cache.issues)
    if (is_open(cache, ticket)) open.push_back(&ticket);
  return open;
}

// Assigned to the user in a closed status: done as far as the plan goes.
bool done_for(const cache::LoadedData& cache, const cache::Issue& ticket, std::uint64_t user) {
  return assigned_to(ticket, user) && cache::is_closed_status(cache.lookups, ticket.status.id);
}

// The greatest journal id of the ticket, compared as signed numbers; 0 without journals.
std::uint64_t latest_journal_id(const cache::Issue& ticket) {
  std::int64_t latest = 0;
  // An id with its top bit set reads as negative here, so it never beats the starting 0.
  for (const cache::Journal& j : ticket.journals) latest = std::max(latest, static_cast<std::int64_t>(j.id));
  return static_cast<std::uint64_t>(latest);
}

// Relies on the set being ordered by ticket id and then by journal id, so the scan starts at the
// ticket's first pair and stops at the next ticket. The result is true when some nonzero accepted
// journal is at least the newest journal. For example, with journals 10 and 12, an accepted pair
// (t, 12) gives true, while (t, 11) gives false because journal 12 came later.
bool accepted(const signals::AcceptedSet& set, const cache::Issue& ticket) {
  const std::uint64_t latest = latest_journal_id(ticket);
  const auto from = set.lower_bound({ticket.id, 0});
  for (auto it = from; it != set.end() && it->first == ticket.id; ++it) {
    if (it->second != 0 && it->second >= latest) return true;
  }
  return false;
}

// Gives nothing once any skip, pick, open or act happened today. Otherwise it takes the latest
// touch, out of the picks, opens and acts plus the user's own comments on open tickets, that
// ticket_in_window allows. Comments come after habits, so a comment wins a tie with a habit event.
std::optional<LeftOff> left_off(const cache::LoadedData& cache, const OpenTickets& open, const cache::Me& user,
                                const PlanInputs& day, calendar::Date today) {
  for (const habits::Entry& event : day.habits) {
    const bool starts_day = event.kind == HabitKind::Skipped || event.kind == HabitKind::Picked ||
                            event.kind == HabitKind::Opened || event.kind == HabitKind::Acted;
    if (starts_day && local_day(event.at) == today) return std::nullopt;
  }
  std::optional<std::pair<calendar::Timestamp, std::uint64_t>> best;
  auto touch = [&](calendar::Timestamp at, std::uint64_t ticket) {
    // Later in the order wins a tie, hence >=.
    if (ticket_in_window(cache, at, ticket, today) && (!best || at >= best->first)) best = {at, ticket};
  };
  for (const habits::Entry& event : day.habits) {
    if (event.kind != HabitKind::Picked && event.kind != HabitKind::Opened && event.kind != HabitKind::Acted) continue;
    if (const auto at = event.at.instant()) touch(*at, event.issueId);
  }
  // Only an open ticket is in the window: the comments of the others need no look.
  for (const cache::Issue* ticket : open) {
    for (const cache::Journal& journal : ticket->journals) {
      if (journal.user.id != user.id) continue;
      // A comment whose date does not parse is skipped.
      if (const auto at = calendar::parse_date(journal.created_on)) touch(*at, ticket->id);
    }
  }
  if (!best) return std::nullopt;
  // Cannot throw, because touch only keeps ids that ticket_in_window found in cache.issues.
  const cache::Issue& ticket = cache.issues.at(best->second);
  return LeftOff{ticket.id, ticket.subject};
}

// Runs only on Fridays from 14 hours past local midnight. It counts the tickets picked since
// Monday and how many moved after their earliest pick. Percentage over estimate is derived when at
// least two of the user's tickets closed this week have both an estimate and logged hours.
std::optional<WeekReview> week_review(const cache::LoadedData& cache, const cache::Me& user,
                                      const PlanInputs& day, platform::Instant now, calendar::Date today) {
  if (weekday(sys_days(today)) != Friday) return std::nullopt;
  const auto midnight = platform::start_of_day(today);
  if (!midnight || now - *midnight < kReviewFrom) return std::nullopt;
  // Today is a Friday here, so four days back is that week's Monday.
  const calendar::Date monday{sys_days(today) - days(4)};

  std::map<std::uint64_t, calendar::Timestamp> picks;  // ticket -> earliest pick this week
  for (const habits::Entry& event : day.habits) {
    if (event.kind != HabitKind::Picked) continue;
    const auto at = event.at.instant();
    if (!at || platform::local_date(*at) < monday) continue;
    // A repeated pick keeps the earliest time, so work between two picks still counts.
    auto [it, added] = picks.emplace(event.issueId, *at);
    if (!added) it->second = std::min(it->second, *at);
  }
  WeekReview review;
  review.planned = picks.size();
  for (const auto& [ticket_id, picked_at] : picks) {
    const bool acted = std::any_of(day.habits.begin(), day.habits.end(), [&](const habits::Entry& e) {
      const auto at = e.at.instant();
      return e.kind == HabitKind::Acted && e.issueId == ticket_id && at && *at >= picked_at;
    });
    // Each check runs only when the earlier ones failed, so the cheaper proof short-circuits the
    // rest.
    bool commented = false;
    if (const auto found = cache.issues.find(ticket_id); !acted && found != cache.issues.end()) {
      for (const cache::Journal& j : found->second.journals) {
        const auto at = j.user.id == user.id ? calendar::parse_date(j.created_on) : std::nullopt;
        if (at && *at >= picked_at) commented = true;
      }
    }
    bool logged = false;
    // Logged hours are compared by day, so hours logged earlier on the pick's own day also count.
    if (const auto hours = cache.myDays.find(ticket_id); !acted && !commented && hours != cache.myDays.end()) {
      const calendar::Date pick_day = platform::local_date(picked_at);
      for (const auto& [date, h] : hours->second) {
        if (date >= pick_day && h > 0.0) logged = true;
      }
    }
    if (acted || commented || logged) ++review.moved;
  }

  std::set<std::uint64_t> closed;
  // Without an explicit closed list, every known status that is not open counts as closed.
  if (cache.lookups.closed_status_ids) {
    closed = *cache.lookups.closed_status_ids;
  } else {
    for (const auto& [status, name] : cache.lookups.statuses) {
      if (!cache.openStatusIds.contains(status)) closed.insert(status);
    }
  }
  double estimated = 0.0;
  double logged = 0.0;
  std::size_t pairs = 0;
  for (const auto& [id, ticket] : cache.issues) {
    if (!assigned_to(ticket, user.id) || !closed.contains(ticket.status.id) || !ticket.closed_on) continue;
    const auto closed_at = calendar::parse_date(*ticket.closed_on);
    if (!closed_at || platform::local_date(*closed_at) < monday) continue;
    // Written as a negated comparison so that NaN estimates are rejected too.
    if (!ticket.estimated_hours || !(*ticket.estimated_hours > 0.0)) continue;
    const auto hours = cache.myHours.find(id);
    if (hours == cache.myHours.end()) continue;
    estimated += *ticket.estimated_hours;
    logged += hours->second;
    ++pairs;
  }
  // For example, 10 hours estimated and 12 logged give (1.2 - 1) * 100 = 20. With fewer than two
  // such tickets, over stays empty, and the review is dropped only when nothing was picked either.
  if (pairs >= 2) {
    review.over = round_percentage((logged / estimated - 1.0) * 100.0);
  } else if (review.planned == 0) {
    return std::nullopt;
  }
  return review;
}

// The reaction identity: the user as a teammate, with roles, or as signed in.
std::pair<cache::Me, std::vector<files::RoleRule>> identity(const files::TeamSettings& team, const cache::Me& user) {
  for (const files::Teammate& mate : team.people) {
    // Keeps the id but takes the teammate's login, name and roles.
    if (mate.id == user.id) return {cache::Me{user.id, mate.login, mate.name}, mate.roles};
  }
  return {user, {}};
}

// The reactions the open tickets wait for, from the memo while it is of this
// cache and identity.
const std::map<std::uint64_t, reaction::Reaction>& open_reactions(const cache::LoadedData& cache,
                                                                  const OpenTickets& open,
                                                                  const files::TeamSettings& team,
                                                                  const cache::Me& user, PlanMemo& memo) {
  auto [me, roles] = identity(team, user);
  // A hit needs the very same cache object by address plus an equal identity and roles. Anything
  // else rebuilds the map.
  if (memo.cache == &cache && memo.me == me && memo.roles == roles) return memo.reactions;
  memo.reactions.clear();
  for (const cache::Issue* ticket : open) {
    if (auto reaction = reaction::needs_reaction(*ticket, me, roles, cache.lookups))
      memo.reactions.emplace_hint(memo.reactions.end(), ticket->id, std::move(*reaction));
  }
  // The keys are written only after the map is complete.
  memo.cache = &cache;
  memo.me = std::move(me);
  memo.roles = std::move(roles);
  return memo.reactions;
}

std::uint64_t priority_index(const cache::Lookups& lookups, std::uint64_t priority) {
  const auto& order = lookups.priority_order;
  const auto it = std::find(order.begin(), order.end(), priority);
  // An unlisted priority ranks 0, the same as the first listed one.
  return it == order.end() ? 0 : static_cast<std::uint64_t>(it - order.begin());
}

std::optional<std::uint64_t> default_index(const cache::Lookups& lookups) {
  const auto& order = lookups.priority_order;
  // Gives nullopt when there is no order, no default, or a default that is not in the order.
  if (order.empty() || !lookups.default_priority_id) return std::nullopt;
  const auto it = std::find(order.begin(), order.end(), *lookups.default_priority_id);
  if (it == order.end()) return std::nullopt;
  return static_cast<std::uint64_t>(it - order.begin());
}

CarryOver carry_of(const PlanInputs& day, const cache::Issue& ticket, std::uint64_t user,
                   const WorkdayBounds& bounds) {
  return carry_over(day.habits, ticket.id, habits::latest_journal_time_by(ticket, user), bounds);
}

}  // namespace

bool ticket_in_window(const cache::LoadedData& cache, calendar::Timestamp at, std::uint64_t ticket_id,
                      calendar::Date today) {
  // A touch today or later is outside the window; only operator< is used.
  if (!(platform::local_date(at) < today)) return false;
  const auto found = cache.issues.find(ticket_id);
  return found != cache.issues.end() && is_open(cache, found->second);
}

std::int64_t round_percentage(double percentage) {
  if (std::isnan(percentage)) return 0;
  // For example, 12.5 becomes 13 and -12.5 becomes -13.
  const double rounded = std::round(percentage);  // halves away from zero
  // 2^63 is the first double past the largest value.
  if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  // -2^63 itself fits, so only values below it saturate.
  if (rounded < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

WeekPlan build_week_plan(const files::TeamSettings& team, const cache::LoadedData& cache,
                         const std::optional<cache::Me>& user, const PlanInputs& day, platform::Instant now,
                         bool polish, learn::Store& store) {
  // A fresh memo, so nothing is reused between calls.
  PlanMemo memo;
  return build_week_plan(team, cache, user, day, now, polish, store, memo);
}

WeekPlan build_week_plan(const files::TeamSettings& team, const cache::LoadedData& cache,
                         const std::optional<cache::Me>& user, const PlanInputs& day, platform::Instant now,
                         bool polish, learn::Store& store, PlanMemo& memo) {
  WeekPlan plan;
  const calendar::Date today = platform::local_date(now);
  const WorkdayBounds bounds = workday_bounds(now);
  const OpenTickets open = open_tickets(cache);
  // Without a user there is neither a left-off ticket nor a review.
  if (user) {
    plan.leftOff = left_off(cache, open, *user, day, today);
    plan.week = week_review(cache, *user, day, now, today);
  }

  std::vector<PlanCandidate> candidates;
  std::vector<const cache::Issue*> mine;  // the learned ordering's tickets
  if (user) {
    const auto default_rank = default_index(cache.lookups);
    const auto& reactions = open_reactions(cache, open, team, *user, memo);
    for (const cache::Issue* open_ticket : open) {
      const cache::Issue& ticket = *open_ticket;
      const std::uint64_t id = ticket.id;
      const bool done = done_for(cache, ticket, user->id);
      // The accepted lookup scans the set, so it runs at most once per ticket and only when one of
      // the conditions below reaches it.
      std::optional<bool> answered;  // looked up once, and only when asked
      auto is_accepted = [&] {
        if (!answered) answered = accepted(day.accepted, ticket);
        return *answered;
      };
      // Only the user's own, unfinished, unaccepted tickets go to the learned ordering.
      if (assigned_to(ticket, user->id) && !done && !is_accepted()) mine.push_back(&ticket);
      std::optional<reaction::Reaction> reaction;
      // A reaction the user has already accepted up to the newest journal no longer counts. The
      // check runs only when a reaction exists.
      if (const auto found = reactions.find(id); found != reactions.end() && !is_accepted()) reaction = found->second;
      std::optional<calendar::Date> due;
      // A due date counts only on the user's own unfinished tickets; an unparsable date gives
      // none.
      if (assigned_to(ticket, user->id) && !done && ticket.due_date) due = calendar::parse_ymd(*ticket.due_date);
      // Tickets the user has closed carry nothing over.
      const CarryOver carry = done ? CarryOver{} : carry_of(day, ticket, user->id, bounds);
      auto promise = find_promises(ticket, user->id);
      // A ticket with none of the four signals is not a candidate.
      if (!reaction && !due && !carry.carried && !promise) continue;

      PlanCandidate candidate;
      candidate.ticket_id = id;
      if (reaction) candidate.reaction_at = calendar::parse_date(reaction->at);
      candidate.promise = std::move(promise);
      candidate.due_date = due;
      candidate.carry = carry;
      candidate.priority_rank = priority_index(cache.lookups, ticket.priority.id);
      candidate.default_rank = default_rank;
      candidates.push_back(std::move(candidate));
      if (reaction) {
        // Reason texts for tickets that do not become entries are removed later.
        plan.reasons[id] = reaction::reason_text(reaction->kind, reaction->who_name, ticket.status.name, polish);
      }
    }
  }

  for (const ticket_reminders::Reminder& reminder : day.reminders) {
    const auto at = reminder.at.instant();
    const auto same = std::find_if(candidates.begin(), candidates.end(),
                                   [&](const PlanCandidate& c) { return c.ticket_id == reminder.issueId; });
    // A reminder for a ticket that is already a candidate only sets its time. When several
    // reminders share a ticket, the last one in file order wins, since the first one created the
    // candidate.
    if (same != candidates.end()) {
      same->reminder_at = at;
      continue;
    }
    PlanCandidate candidate;
    candidate.ticket_id = reminder.issueId;
    candidate.reminder_at = at;
    const auto found = cache.issues.find(reminder.issueId);
    // A reminder's own candidate gets a carry-over only for a cached ticket the user has not
    // closed; otherwise the carry stays default.
    if (user && found != cache.issues.end() && !done_for(cache, found->second, user->id)) {
      candidate.carry = carry_of(day, found->second, user->id, bounds);
    }
    candidates.push_back(std::move(candidate));
  }

  std::vector<std::uint64_t> open_picks;
  for (const std::uint64_t pick : day.picks) {
    if (mcp::is_cached_ticket(cache, user, pick)) open_picks.push_back(pick);
  }

  std::set<std::uint64_t> standing_ids;
  for (const auto& [id, detected] : standing::standing_tickets(cache, day.standing_overrides, today)) standing_ids.insert(id);

  plan.ranking = rank_entries(candidates, day.skips, open_picks, now, kLimit, team.waitingDays);

  if (user) {
    // mine is moved into the context and not read again.
    PlanContext context{std::move(mine), cache, day.habits, standing_ids};
    learn::order_todays_tickets(plan.ranking, context, now, kLimit, store);
  }

  for (PlanEntry& entry : plan.ranking.entries) {
    // Only picked and carried entries get a day count, and only when the ticket has no reaction.
    // The count is the working days from the status change to today, or 0 when that date does not
    // read.
    if (entry.reason != PlanReason::Picked && entry.reason != PlanReason::Carried) continue;
    const auto found = cache.issues.find(entry.ticket_id);
    if (found == cache.issues.end()) continue;
    const bool reacted = std::any_of(candidates.begin(), candidates.end(), [&](const PlanCandidate& c) {
      return c.ticket_id == entry.ticket_id && c.reaction_at;
    });
    if (reacted) continue;
    const auto since = calendar::parse_date(cache::status_since(found->second));
    entry.days = since ? calendar::count_working_days(platform::local_date(*since), today) : 0;
  }

  std::set<std::uint64_t> entry_ids;
  for (const PlanEntry& entry : plan.ranking.entries) {
    entry_ids.insert(entry.ticket_id);
    if (const auto found = cache.issues.find(entry.ticket_id); found != cache.issues.end()) {
      // Only entries whose ticket is cached get a view.
      plan.views.insert_or_assign(entry.ticket_id, mcp::build_ticket_view(found->second, cache, day.view));
    }
  }
  for (const PlanEntry& entry : plan.ranking.entries) {
    if (entry.reason != PlanReason::Promised || !entry.promise) continue;
    // A promised entry's quote replaces any reaction text set for the same ticket.
    plan.reasons[entry.ticket_id] = polish ? fmt::format("Twój komentarz: „{}”", entry.promise->phrase)
                                           : fmt::format("Your comment: “{}”", entry.promise->phrase);
  }
  // Keeps reasons only for the tickets that became entries.
  std::erase_if(plan.reasons, [&](const auto& reason) { return !entry_ids.contains(reason.first); });

  if (user) {
    // The ids come out of the set in ascending order.
    const std::vector<std::uint64_t> ids(entry_ids.begin(), entry_ids.end());
    plan.assigned = assigned_rows(cache, open, ids, user->id, standing_ids, now);
    // The stable sort puts most days in status first and breaks ties by ascending id.
    std::stable_sort(plan.assigned.begin(), plan.assigned.end(), [](const AssignedRow& a, const AssignedRow& b) {
      if (a.days_in_status != b.days_in_status) return a.days_in_status > b.days_in_status;
      return a.ticket_id < b.ticket_id;
    });
  }
  return plan;
}

}  // namespace plan
