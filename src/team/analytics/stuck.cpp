/*
 * Builds the report of tickets that wait too long: for each open, non-standing, un-noted ticket it
 * drafts rows for teammates who owe a reaction, for a quiet or blocked assignee, and for due dates
 * that are passed, near or at risk. build_stuck walks the tickets once to find candidates and each
 * teammate's usual reply delay, then ticket_rows fills one flat list of drafts, row_causes ranks
 * each draft's causes, and the drafts are sorted by days and finished into report rows. A World
 * built per call holds the shared lookups and working-day cache; unassigned open tickets in the
 * team's projects are listed separately.
 */
#include "team/analytics/stuck.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <unordered_map>
#include <span>
#include <utility>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "core/calendar.h"
#include "core/norms.h"
#include "platform/zone.h"
#include "team/analytics/absence.h"
#include "team/analytics/standing.h"
#include "team/analytics/stuck_cover.h"
#include "team/analytics/stuck_texts.h"
#include "team/cache.h"
#include "team/replies.h"

namespace stuck {

namespace {

using std::chrono::days;

// How far back reply delays are measured.
constexpr days kReplyWindow{56};
// The fewest delays that make a usual reply time.
constexpr std::size_t kMinReplies = 5;
// An at-risk ticket has fewer working days left than this.
constexpr std::uint32_t kRiskWindow = 6;
// Filled with the tracker's base address and the ticket id.
constexpr std::string_view kIssueLink = "{}/issues/{}";
constexpr std::string_view kBlockerRef = "#{}";

// Waiting and Quiet come from owed reactions and silence, Blocked is Quiet with an open blocker,
// and the last three come from the due date.
enum class Kind { Waiting, Quiet, Blocked, Overdue, DueNear, AtRisk };

// A row while the tickets are walked: the row, its kind, whether its days
// reached the threshold, and for a Waiting row the reaction's actor.
struct Draft {
  // Set by TicketDrafts::push_back, so every draft points at the ticket it was made for.
  const cache::Issue* ticket = nullptr;
  StuckRow row;
  Kind kind = Kind::Waiting;
  // Decides the row's stuck flag; a draft may be listed without having reached it.
  bool reached = false;
  std::string actor;
};

// The shared empty list of days off; its fixed address lets everyone without days off share one
// cache entry per date.
const std::vector<calendar::Date> kNoDays;

calendar::Date local_date(calendar::Timestamp t) {
  return platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(t));
}

// Unreadable text gives none, and callers pick their fallback: zero days or today.
std::optional<calendar::Date> local_date_of(std::string_view text) {
  const auto moment = calendar::parse_date(text);
  if (!moment) return std::nullopt;
  return local_date(*moment);
}

// Working days from a date to today leaving out a list of days off, each
// counted once per call: many rows count from the same date, and people
// without days off share the empty list.
class WorkingDaysToToday {
 public:
  explicit WorkingDaysToToday(calendar::Date today) : today_(today) {}
  std::uint32_t from(calendar::Date day, std::span<const calendar::Date> skip) {
    // Example: two teammates waiting since the same date with no days off hit one entry, so the
    // working days are counted once.
    const auto [found, fresh] = counted_.try_emplace(Key{std::chrono::sys_days{day}.time_since_epoch().count(), skip.data()});
    if (fresh) found->second = calendar::count_working_days_except(day, today_, skip);
    return found->second;
  }

 private:
  // A list of days off is known by where it lies: it stays put for the call.
  struct Key {
    std::int64_t day = 0;
    const calendar::Date* skip = nullptr;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<std::int64_t>{}(key.day) ^ (std::hash<const void*>{}(key.skip) << 1);
    }
  };
  calendar::Date today_;
  std::unordered_map<Key, std::uint32_t, KeyHash> counted_;
};

template <class Map>
const typename Map::mapped_type* find_in(const Map& map, std::uint64_t id) {
  const auto found = map.find(id);
  return found == map.end() ? nullptr : &found->second;
}

// The usual time of each open candidate, added in ascending id.
class UsualById {
 public:
  // Returns a reference into the vector, which the next add may invalidate.
  const std::optional<cache::Usual>& add(std::uint64_t id, std::optional<cache::Usual> usual) {
    return items_.emplace_back(id, std::move(usual)).second;
  }
  [[nodiscard]] const std::optional<cache::Usual>* find(std::uint64_t id) const {
    // The binary search needs ids added in ascending order, which holds because ticket_rows runs
    // over World::open in its order.
    const auto found = std::ranges::lower_bound(items_, id, {}, &Item::first);
    return found != items_.end() && found->first == id ? &found->second : nullptr;
  }

 private:
  using Item = std::pair<std::uint64_t, std::optional<cache::Usual>>;
  std::vector<Item> items_;
};

// The everything of one call that the per-ticket steps read.
struct World {
  const files::TeamSettings& team;
  const cache::LoadedData& loaded;
  calendar::Timestamp now;
  calendar::Date today;
  Language language;
  std::map<std::uint64_t, absence::Absent> absences;
  std::map<std::uint64_t, std::string> logins;
  std::map<std::uint64_t, std::uint32_t> usual_reply;
  Candidates candidates;
  // The candidates in an open status with their notes, ascending by id: the
  // only tickets whose records a call reads.
  std::vector<std::pair<const cache::Issue*, reaction::TicketNotes*>> open;
  UsualById usual;  // per candidate that was open
  reaction::NotesMemo& notes;
  cache::UsualTimes usual_times;
  std::vector<std::size_t> askers;  // each teammate's place in `notes`, in team order
  // One cache for the whole call, so counts are shared across tickets and people.
  WorkingDaysToToday working_days;

  // Working days from the local date of `text` to today, leaving out the
  // person's days off; 0 when the text does not read.
  [[nodiscard]] std::uint32_t days_since(std::string_view text, std::uint64_t person) {
    const auto from = local_date_of(text);
    return from ? working_days.from(*from, days_off(person)) : 0;
  }

  [[nodiscard]] std::span<const calendar::Date> days_off(std::uint64_t person) const {
    const auto* listed = find_in(loaded.absences, person);
    // A person with no listed days off gets the shared empty list, keeping the cache key the same
    // for all such people.
    return listed ? std::span<const calendar::Date>(*listed) : std::span<const calendar::Date>(kNoDays);
  }
  [[nodiscard]] std::optional<calendar::Date> away_until(std::uint64_t person) const {
    const auto* range = find_in(absences, person);
    // An absence that starts after today does not count yet; one that has begun gives its last
    // day.
    if (range == nullptr || range->from > today) return std::nullopt;
    return range->until;
  }
  [[nodiscard]] bool is_teammate(std::uint64_t person) const {
    return std::ranges::any_of(team.people, [person](const files::Teammate& p) { return p.id == person; });
  }
  [[nodiscard]] WalkContext walk_context() const { return {loaded.status_norms, loaded.blockers, now}; }
};

// A not-delayed mark holds only while the ticket's update time still equals the one stored with
// the mark; any later update lifts it.
bool is_noted(const cache::LoadedData& loaded, const reaction::NotesMemo::Noted& noted) {
  const auto* mark = find_in(loaded.not_delayed, noted.id);
  return mark != nullptr && *mark == noted.ticket->updated_on;
}

std::optional<cache::StayNote> slower_than_usual(const std::optional<cache::Usual>& usual) {
  return usual ? cache::stay_note(*usual, false) : std::nullopt;
}

// The cached status of a blocker, none when the cache has none or an empty one.
std::optional<std::string_view> cached_status(const cache::LoadedData& loaded, std::uint64_t blocker) {
  const auto* known = find_in(loaded.blockers, blocker);
  if (known == nullptr || known->status.empty()) return std::nullopt;
  return known->status;
}

// ---- The rows of one ticket -----------------------------------------------------

// One ticket's rows at the end of the call's list of drafts, so that a draft
// is made in its place and moved once more only into the report.
class TicketDrafts {
 public:
  // Remembers where this ticket's rows begin in the shared list; clear and the iterators touch
  // only that tail, so earlier tickets' drafts stay.
  TicketDrafts(std::vector<Draft>& all, const cache::Issue& ticket)
      : all_(all), first_(all.size()), ticket_(&ticket) {}
  void push_back(Draft draft) {
    draft.ticket = ticket_;
    all_.push_back(std::move(draft));
  }
  void clear() { all_.erase(all_.begin() + static_cast<std::ptrdiff_t>(first_), all_.end()); }
  [[nodiscard]] bool empty() const { return all_.size() == first_; }
  [[nodiscard]] auto begin() { return all_.begin() + static_cast<std::ptrdiff_t>(first_); }
  [[nodiscard]] auto end() { return all_.end(); }

 private:
  std::vector<Draft>& all_;
  std::size_t first_;
  const cache::Issue* ticket_;
};

void ticket_rows(World& world, const cache::Issue& ticket, reaction::TicketNotes& notes, std::vector<Draft>& drafts) {
  const files::TeamSettings& team = world.team;
  const cache::LoadedData& loaded = world.loaded;
  // The ticket's usual time is worked out from when its status began and kept in world.usual for
  // row_causes and unowned_rows.
  const std::optional<cache::Usual>& usual =
      world.usual.add(ticket.id, world.usual_times.of(ticket, notes.status_since()));

  TicketDrafts rows(drafts, ticket);
  for (std::size_t i = 0; i < team.people.size(); ++i) {
    const files::Teammate& person = team.people[i];
    // world.askers[i] is teammate i's place in the memo, matched by index because both follow team
    // order.
    const auto waits = world.notes.needs_reaction(ticket, notes, world.askers[i]);
    if (!waits) continue;
    Draft draft{.kind = Kind::Waiting, .actor = waits->who_name};
    draft.row.ticket = ticket.id;
    draft.row.person = person.id;
    // Days are working days from the request to today, leaving out this teammate's days off.
    draft.row.days = world.days_since(waits->at, person.id);
    draft.reached = draft.row.days >= team.waitingDays;
    draft.row.line = waiting_reason(*waits, ticket.status.name, world.language);
    draft.row.dateText = waits->at;
    draft.row.usualNote = slower_than_usual(usual);
    rows.push_back(std::move(draft));
  }

  // Every remaining row kind is about the assignee, so tickets with none or with an outsider get
  // only Waiting rows.
  if (!ticket.assigned_to || !world.is_teammate(ticket.assigned_to->id)) return;
  const std::uint64_t assignee = ticket.assigned_to->id;
  const auto& [since, assigner] = notes.assignment(assignee);
  const std::uint32_t since_days = world.days_since(since, assignee);

  std::optional<calendar::Date> due;
  // A closed ticket's due date is ignored, so due stays empty.
  if (ticket.due_date && !cache::is_closed_status(loaded.lookups, ticket.status.id)) {
    due = calendar::parse_ymd(*ticket.due_date);
  }

  bool at_risk = false;
  std::optional<DueFacts> facts;
  if (due) {
    const std::uint32_t left = calendar::count_working_days(world.today, *due);
    const auto resolved = cache::resolved_status(loaded.lookups);
    // Example: median 9, now 3 and 4 working days left give 9 > 7, so a ticket still before its
    // due date, under 6 working days away and not in the resolved status is at risk.
    at_risk = usual && usual->median > usual->now + left && world.today < *due && left < kRiskWindow &&
              (!resolved || *resolved != ticket.status.id);
    // The due facts are kept when the date has passed, or when it falls within two working days
    // and the assignee has already waited the waiting limit.
    if (world.today > *due ||
        (calendar::second_working_day_after(world.today) >= *due && since_days >= team.waitingDays)) {
      facts = date_label(*due, since, assigner, world.now, world.language);
    }
  }

  // all_of is true for no rows, so a ticket whose only rows are the assignee's own unreached ones,
  // or none, may become quiet.
  const auto about_assignee_below = [&](const Draft& d) { return d.row.person == assignee && !d.reached; };
  if (std::ranges::all_of(rows, about_assignee_below) && since_days >= team.quietDays) {
    // A usual slow time above quietDays raises the limit: with quietDays 5 and slow 8, 6 days
    // still makes the row, but not reached.
    const std::uint32_t limit = usual ? std::max(team.quietDays, usual->slow) : team.quietDays;
    const std::vector<std::uint64_t> blockers = open_blocker_ids(ticket, loaded.blockers);
    Draft draft;
    if (!blockers.empty()) {
      draft.kind = Kind::Blocked;
      draft.row.line = waits_on_line(blockers.front(), blockers.size() - 1, cached_status(loaded, blockers.front()),
                                     world.language);
      draft.row.firstBlocker = blockers.front();
    } else {
      draft.kind = Kind::Quiet;
      draft.row.line = no_update_line(world.language);
    }
    draft.row.ticket = ticket.id;
    draft.row.person = assignee;
    draft.row.days = since_days;
    draft.row.dateText = since;
    draft.reached = since_days >= limit;
    draft.row.usualNote = usual ? cache::stay_note(*usual, limit > team.quietDays) : std::nullopt;
    // The quiet or blocked row replaces the assignee's unreached Waiting rows.
    rows.clear();
    rows.push_back(std::move(draft));
  }

  const auto holds = [](const Draft& d) { return d.reached || d.kind == Kind::Blocked; };
  // An at-risk row stands in only when nothing else is reached or blocked, and it carries the due
  // facts itself, so the return skips the attaching below.
  if (at_risk && std::ranges::none_of(rows, holds)) {
    Draft draft{.kind = Kind::AtRisk};
    draft.row.ticket = ticket.id;
    draft.row.person = assignee;
    draft.row.days = since_days;
    draft.row.dateText = since;
    draft.row.dueFacts = date_label(*due, since, assigner, world.now, world.language);
    draft.row.line = draft.row.dueFacts->line;
    draft.row.usualNote = slower_than_usual(usual);
    rows.clear();
    rows.push_back(std::move(draft));
    return;
  }

  if (facts) {
    if (!rows.empty()) {
      // Existing rows keep their kind and get the due facts as context.
      for (Draft& d : rows) d.row.dueFacts = facts;
    } else {
      Draft draft;
      draft.kind = facts->overdue ? Kind::Overdue : Kind::DueNear;
      // A near due date alone never reaches the threshold; only an overdue one does, counting its
      // working days over.
      draft.reached = facts->overdue;
      draft.row.ticket = ticket.id;
      draft.row.person = assignee;
      draft.row.days = facts->overdue ? facts->daysOver : since_days;
      draft.row.dateText = since;
      draft.row.line = facts->line;
      draft.row.usualNote = slower_than_usual(usual);
      draft.row.dueFacts = std::move(facts);
      rows.push_back(std::move(draft));
    }
  }
}

// ---- Causes --------------------------------------------------------------------------

std::vector<BlockerNode> row_causes(const World& world, const Draft& draft) {
  const cache::Issue& ticket = *draft.ticket;
  const WalkContext context = world.walk_context();

  std::vector<Cause> causes;
  for (const std::uint64_t blocker : open_blocker_ids(ticket, world.loaded.blockers)) {
    // Blocker causes come first, so their indices run from 0 to blocker_count - 1, which
    // by_blockers lists.
    causes.emplace_back(BlockerCause{ticket.id, blocker, blocker_status(blocker, context, world.candidates)});
  }
  const std::size_t blocker_count = causes.size();
  std::optional<std::size_t> slow;
  // A slow cause is added only when `now` exceeds `slow` in the ticket's usual record.
  if (const auto* usual = world.usual.find(ticket.id); usual != nullptr && *usual && (*usual)->now > (*usual)->slow) {
    slow = causes.size();
    causes.emplace_back(SlowCause{ticket.id, **usual});
  }

  std::vector<std::vector<std::uint64_t>> groups;
  const auto explained = [&](std::vector<std::uint64_t> group) {
    // A group with nothing to explain the row stands for the cause just appended, the row's own or
    // the due cause.
    if (group.empty()) group.push_back(causes.size() - 1);
    groups.push_back(std::move(group));
  };
  std::vector<std::uint64_t> by_blockers(blocker_count);
  for (std::size_t i = 0; i < blocker_count; ++i) by_blockers[i] = i;

  if (draft.kind == Kind::Waiting || draft.kind == Kind::Quiet || draft.kind == Kind::Blocked) {
    // Blocked rows are recorded as a Quiet row cause.
    causes.emplace_back(RowCause{draft.kind == Kind::Waiting ? RowCause::Kind::Waiting : RowCause::Kind::Quiet,
                                 ticket.id, draft.row.days});
    // Example: two blockers and a slow cause give causes [blocker, blocker, slow, row] and the
    // group {0, 1, 2}; with neither, the group is {0}, the row cause.
    std::vector<std::uint64_t> group = by_blockers;
    if (slow) group.push_back(*slow);
    explained(std::move(group));
  }
  if (draft.row.dueFacts) {
    // A date that does not parse adds no due cause and no group.
    if (const auto date = calendar::parse_ymd(draft.row.dueFacts->date)) {
      if (draft.row.dueFacts->overdue) {
        causes.emplace_back(OverdueCause{draft.row.dueFacts->daysOver});
      } else {
        causes.emplace_back(DueCause{*date});
      }
      explained(by_blockers);
    }
  }

  // Chosen causes come first in rank_rows' order, the rest follow in their original order;
  // binary_search needs chosen in ascending order.
  const std::vector<std::uint64_t> chosen = rank_rows(groups);
  std::vector<Cause> ranked;
  ranked.reserve(causes.size());
  for (const std::uint64_t i : chosen) ranked.push_back(causes[i]);
  for (std::size_t i = 0; i < causes.size(); ++i) {
    if (!std::ranges::binary_search(chosen, i)) ranked.push_back(causes[i]);
  }
  return start_blocker_walk(ranked, ticket.id, context, world.candidates);
}

// ---- Final rows ------------------------------------------------------------------------

void sort_rows(std::vector<StuckRow>& rows) {
  // Most days first, ties by lower ticket id.
  std::ranges::stable_sort(rows, [](const StuckRow& a, const StuckRow& b) {
    if (a.days != b.days) return a.days > b.days;
    return a.ticket < b.ticket;
  });
}

std::string issue_link(std::string_view base_url, std::uint64_t id) {
  return fmt::format(FMT_COMPILE(kIssueLink), base_url, id);
}

void finish_row(const World& world, Draft& draft, std::string_view base_url) {
  StuckRow& row = draft.row;
  row.subject = draft.ticket->subject;
  row.awayUntil = world.away_until(row.person);

  // Reminder texts are made only when the row is not Blocked and its person is not away; an away
  // person's row is also never marked stuck.
  if (draft.kind != Kind::Blocked && !row.awayUntil) {
    const auto* login_ptr = find_in(world.logins, row.person);
    const std::string_view login = login_ptr ? std::string_view(*login_ptr) : std::string_view();
    const std::string link = issue_link(base_url, row.ticket);
    const bool dated = draft.kind == Kind::Overdue || draft.kind == Kind::DueNear || draft.kind == Kind::AtRisk;
    const auto due = dated && row.dueFacts ? calendar::parse_ymd(row.dueFacts->date) : std::nullopt;
    if (due) {
      // An unreadable assignment date counts from today.
      const calendar::Date since = local_date_of(row.dueFacts->since).value_or(world.today);
      // Reminder texts are always built in Polish, whatever world.language is.
      const DuePhrases phrases = due_phrase(*due, since, world.today, Language::Pl);
      row.textA = waiting_line(login, row.ticket, row.subject, phrases.plain, link);
      row.textB = waiting_line(login, row.ticket, row.subject, phrases.still, link);
    } else {
      row.textA = waiting_line_pl(login, row.ticket, row.subject, row.days, link);
      row.textB = still_waiting_line_pl(login, row.ticket, row.subject, row.days, link);
    }
  }

  if (draft.kind == Kind::Waiting && !draft.actor.empty()) row.ref = draft.actor;
  if (draft.kind == Kind::Blocked) row.ref = fmt::format(FMT_COMPILE(kBlockerRef), row.firstBlocker);

  row.replyLimit = world.team.waitingDays;
  if (const auto* usual = find_in(world.usual_reply, row.person)) {
    // Example: waitingDays 3 and a usual reply of 4 days give a limit of 5; a usual reply of 1
    // leaves 3.
    row.replyLimit = std::max(world.team.waitingDays, *usual + 1);
  }
  row.stuck = draft.reached && !row.awayUntil;
  row.blocked = draft.kind == Kind::Blocked;
  row.quiet = draft.kind == Kind::Quiet;
  row.due = draft.kind == Kind::Overdue || draft.kind == Kind::DueNear || draft.kind == Kind::AtRisk;
  row.atRisk = draft.kind == Kind::AtRisk;
}

std::vector<StuckRow> unowned_rows(World& world) {
  const files::TeamSettings& team = world.team;
  const cache::LoadedData& loaded = world.loaded;
  const auto listed = [](const std::vector<std::uint64_t>& ids, std::uint64_t id) {
    return std::ranges::find(ids, id) != ids.end();
  };
  std::vector<StuckRow> rows;
  // Candidates are the tickets neither standing nor noted.
  for (const auto& [ticket_ptr, _] : world.open) {
    const cache::Issue& ticket = *ticket_ptr;
    // Only unassigned tickets in an open status, in one of the team's projects and not in a
    // backlog project, are listed.
    if (ticket.assigned_to ||
        !loaded.openStatusIds.contains(ticket.status.id) || !listed(team.projects, ticket.project.id) ||
        listed(team.backlog, ticket.project.id)) {
      continue;
    }
    StuckRow row;
    row.ticket = ticket.id;
    const auto created = local_date_of(ticket.created_on);
    // Days are working days since creation, with no days off left out; an unreadable date gives 0.
    row.days = created ? calendar::count_working_days(*created, world.today) : 0;
    row.replyLimit = team.waitingDays;
    // The usual time kept by ticket_rows is reused when present; otherwise it is worked out from
    // the ticket alone.
    const auto* usual = world.usual.find(ticket.id);
    row.usualNote = usual != nullptr ? slower_than_usual(*usual)
                                     : slower_than_usual(world.usual_times.of(ticket));
    row.subject = ticket.subject;
    row.dateText = ticket.created_on;
    row.line = unowned_line(ticket.project.name, ticket.author.name, world.language);
    row.ref = ticket.author.name;
    rows.push_back(std::move(row));
  }
  sort_rows(rows);
  return rows;
}

}  // namespace

// ---- Entry points ---------------------------------------------------------------------------

std::optional<TeammateReaction> teammate_reaction(const cache::Issue& ticket, const files::Teammate& teammate,
                                                  const cache::LoadedData& loaded) {
  reaction::TicketNotes notes(ticket);
  return teammate_reaction(ticket, teammate, loaded, notes);
}

std::optional<TeammateReaction> teammate_reaction(const cache::Issue& ticket, const files::Teammate& teammate,
                                                  const cache::LoadedData& loaded, reaction::TicketNotes& notes) {
  const cache::Me as_user{teammate.id, teammate.login, teammate.name};
  // may_concern is checked first; needs_reaction runs only for tickets it lets through.
  if (!reaction::may_concern(ticket, as_user, teammate.roles, notes)) return std::nullopt;
  auto waits = reaction::needs_reaction(ticket, as_user, teammate.roles, loaded.lookups, notes);
  if (!waits) return std::nullopt;
  return TeammateReaction{std::move(*waits), teammate.id};
}

DueFacts date_label(calendar::Date due, std::string_view since, std::optional<std::string> assigned_by,
                    calendar::Timestamp now, Language language) {
  const calendar::Date today = local_date(now);
  const calendar::Date since_date = local_date_of(since).value_or(today);
  DuePhrases phrases = due_phrase(due, since_date, today, language);
  DueFacts facts;
  facts.date = calendar::format_ymd(due);
  facts.phrase = std::move(phrases.plain);
  facts.line = std::move(phrases.unchanged);
  facts.since = std::string(since);
  facts.assignedBy = std::move(assigned_by);
  facts.overdue = due < today;
  facts.daysOver = calendar::count_working_days(due, today);
  // An overdue date whose span holds no working day still counts as one day over.
  if (facts.overdue && facts.daysOver == 0) facts.daysOver = 1;
  return facts;
}

void attach_due_facts(std::vector<StuckRow>& rows, const std::optional<DueFacts>& facts) {
  if (!facts) return;
  for (StuckRow& row : rows) row.dueFacts = facts;
}

std::vector<BlockerNode> start_blocker_walk(const std::vector<Cause>& ranked, std::uint64_t row_ticket,
                                            const WalkContext& context, const Candidates& candidates) {
  std::vector<BlockerNode> entries;
  entries.reserve(ranked.size());
  for (const Cause& cause : ranked) {
    BlockerNode entry{cause, {}};
    if (const auto* blocker = std::get_if<BlockerCause>(&cause)) {
      // The row's ticket and the blocker start as visited, so the walk below, at depth 1, does not
      // come back to either.
      std::set<std::uint64_t> visited{row_ticket, blocker->blocker};
      entry.below = walk_blockers(blocker->blocker, visited, 1, context, candidates);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

StuckReport build_stuck(const files::TeamSettings& team, const cache::LoadedData& loaded, calendar::Timestamp now,
                        Language language, std::string_view base_url) {
  // A fresh memo per call; the other overload lets a caller reuse one.
  reaction::NotesMemo notes;
  return build_stuck(team, loaded, now, language, base_url, notes);
}

StuckReport build_stuck(const files::TeamSettings& team, const cache::LoadedData& loaded, calendar::Timestamp now,
                        Language language, std::string_view base_url, reaction::NotesMemo& notes) {
  const calendar::Date today = local_date(now);
  World world{.team = team, .loaded = loaded, .now = now, .today = today, .language = language,
              .notes = notes, .usual_times = cache::UsualTimes(loaded.status_norms, now),
              .working_days = WorkingDaysToToday(today)};

  for (const auto& [person, days_off] : loaded.absences) {
    // Only a person's next absence is kept; away_until later checks whether it has begun.
    if (auto range = absence::next_absence(days_off, world.today)) world.absences.emplace(person, *range);
  }
  for (const files::Teammate& person : team.people) {
    world.logins.emplace(person.id, person.login);
    // askers is filled in team order, the order ticket_rows indexes it by.
    world.askers.push_back(notes.asker({person.id, person.login, person.name}, person.roles, loaded.lookups));
  }
  // One walk of the tickets: their notes for the reply delays, and the
  // candidates, leaving out standing open tickets and noted ones. Most
  // tickets are closed: only the short list is read for them, never their
  // records.
  const std::span<const reaction::NotesMemo::Noted> all = notes.tickets(loaded.issues);
  for (const reaction::NotesMemo::Noted& noted : all) {
    // Noted tickets are not candidates, though they still count in the reply delays computed from
    // all.
    if (is_noted(loaded, noted)) continue;
    const bool open = loaded.openStatusIds.contains(noted.status);
    // Open tickets with any standing class are skipped; closed tickets are never checked for
    // standing.
    if (open && standing::standing_of_ticket(loaded, *noted.ticket, world.today).second !=
                    standing::StandingClass::NotStanding) {
      continue;
    }
    // Closed tickets are still added as candidates, which blocker_status and the blocker walk
    // receive; only open ones are drafted.
    world.candidates.add(noted.id, *noted.ticket);
    if (open) world.open.emplace_back(noted.ticket, noted.notes);
  }
  const auto delays = replies::reply_delays_by_person(all, now - kReplyWindow, world.logins, loaded.absences, notes);
  for (const auto& [person, found] : delays) {
    // A person needs at least 5 delays in the last 56 days for a usual reply time, the median of
    // the sorted delays.
    if (found.size() < kMinReplies) continue;
    std::vector<std::uint32_t> sorted = found;
    std::ranges::sort(sorted);
    if (const auto median = norms::percentile(sorted, 50)) world.usual_reply.emplace(person, *median);
  }

  std::vector<Draft> drafts;
  for (const auto& [ticket, ticket_notes] : world.open) {
    ticket_rows(world, *ticket, *ticket_notes, drafts);
  }
  for (Draft& draft : drafts) draft.row.causes = row_causes(world, draft);
  // Sorted by place, not moved about: a draft is large.
  std::vector<std::size_t> order(drafts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Same order as sort_rows: most days first, then lower ticket id, stable for ties.
  std::ranges::stable_sort(order, [&drafts](std::size_t a, std::size_t b) {
    const StuckRow& x = drafts[a].row;
    const StuckRow& y = drafts[b].row;
    if (x.days != y.days) return x.days > y.days;
    return x.ticket < y.ticket;
  });

  StuckReport report;
  report.rows.reserve(drafts.size());
  for (const std::size_t i : order) {
    // finish_row runs in report order and the row is moved out of its draft, so the drafts are
    // spent afterwards.
    finish_row(world, drafts[i], base_url);
    report.rows.push_back(std::move(drafts[i].row));
  }
  // The unowned list is built after ticket_rows, from the same open candidates.
  report.unowned = unowned_rows(world);
  return report;
}

}  // namespace stuck
