#include "analytics/stuck.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <unordered_map>
#include <span>
#include <utility>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "analytics/absence.h"
#include "analytics/standing.h"
#include "analytics/stuck_cover.h"
#include "analytics/stuck_texts.h"
#include "cache/cache.h"
#include "cache/replies.h"
#include "calendar/calendar.h"
#include "calendar/norms.h"
#include "platform/zone.h"

namespace stuck {

namespace {

using std::chrono::days;

// How far back reply delays are measured.
constexpr days kReplyWindow{56};
// The fewest delays that make a usual reply time.
constexpr std::size_t kMinReplies = 5;
// An at-risk ticket has fewer working days left than this.
constexpr std::uint32_t kRiskWindow = 6;
constexpr std::string_view kIssueLink = "{}/issues/{}";
constexpr std::string_view kBlockerRef = "#{}";

enum class Kind { Waiting, Quiet, Blocked, Overdue, DueNear, AtRisk };

// A row while the tickets are walked: what its StuckRow is made of once the
// rows are in order, so that each row is made once, in its place.
struct Draft {
  std::size_t open = 0;  // the ticket's place among the open candidates
  Kind kind = Kind::Waiting;
  bool reached = false;        // its days reached the threshold
  bool show_within = false;    // its usual note shows a stay within the usual time too
  bool due_facts = false;      // it carries the ticket's due facts
  std::uint64_t ticket = 0;
  std::uint64_t person = 0;
  std::uint32_t days = 0;
  std::uint64_t first_blocker = 0;
  std::string line;            // a Blocked row's; the others' are made with the row
  std::string_view date;       // the text the days count from, in the ticket, but for Waiting rows
  const reaction::Reaction* waits = nullptr;  // a Waiting row's reaction, kept by the notes memo
};

const std::vector<calendar::Date> kNoDays;

calendar::Date local_date(calendar::Timestamp t) {
  return platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(t));
}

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
    const Key key{std::chrono::sys_days{day}.time_since_epoch().count(), skip.data()};
    const auto [found, fresh] = counted_.try_emplace(key);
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

// An open candidate with its notes, and what its rows share.
struct OpenTicket {
  const cache::Issue* ticket = nullptr;
  reaction::TicketNotes* notes = nullptr;
  std::optional<cache::Usual> usual;
  std::optional<DueFacts> facts;  // when a row carries them
};

// The everything of one call that the per-ticket steps read.
struct World {
  const files::TeamSettings& team;
  const cache::LoadedData& loaded;
  const StuckInputs& inputs;
  calendar::Timestamp now;
  calendar::Date today;
  Language language;
  std::map<std::uint64_t, absence::Absent> absences;
  std::map<std::uint64_t, std::string> logins;
  std::map<std::uint64_t, std::uint32_t> usual_reply;
  Candidates candidates;
  // The candidates in an open status, ascending by id: the only tickets
  // whose records a call reads.
  std::vector<OpenTicket> open;
  reaction::NotesMemo& notes;
  cache::UsualTimes usual_times;
  std::vector<std::size_t> askers;  // each teammate's place in `notes`, in team order
  WorkingDaysToToday working_days;

  // Working days from the local date of `text` to today, leaving out the
  // person's days off; 0 when the text does not read.
  [[nodiscard]] std::uint32_t days_since(std::string_view text, std::uint64_t person) {
    const auto from = local_date_of(text);
    return from ? working_days.from(*from, days_off(person)) : 0;
  }

  [[nodiscard]] std::span<const calendar::Date> days_off(std::uint64_t person) const {
    const auto* listed = find_in(inputs.absences, person);
    return listed ? std::span<const calendar::Date>(*listed) : std::span<const calendar::Date>(kNoDays);
  }
  [[nodiscard]] std::optional<calendar::Date> away_until(std::uint64_t person) const {
    const auto* range = find_in(absences, person);
    if (range == nullptr || range->from > today) return std::nullopt;
    return range->until;
  }
  [[nodiscard]] bool is_teammate(std::uint64_t person) const {
    return std::ranges::any_of(team.people, [person](const files::Teammate& p) { return p.id == person; });
  }
  [[nodiscard]] WalkContext walk_context() const { return {loaded.status_norms, loaded.blockers, now}; }
};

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

// One ticket's drafts at the end of the call's list of drafts.
class TicketDrafts {
 public:
  TicketDrafts(std::vector<Draft>& all, std::size_t open, std::uint64_t ticket)
      : all_(all), first_(all.size()), open_(open), ticket_(ticket) {}
  Draft& add(Kind kind, std::uint64_t person, std::uint32_t count) {
    return all_.emplace_back(Draft{.open = open_, .kind = kind, .ticket = ticket_, .person = person, .days = count});
  }
  void clear() { all_.erase(all_.begin() + static_cast<std::ptrdiff_t>(first_), all_.end()); }
  [[nodiscard]] bool empty() const { return all_.size() == first_; }
  [[nodiscard]] auto begin() { return all_.begin() + static_cast<std::ptrdiff_t>(first_); }
  [[nodiscard]] auto end() { return all_.end(); }

 private:
  std::vector<Draft>& all_;
  std::size_t first_;
  std::size_t open_;
  std::uint64_t ticket_;
};

void ticket_rows(World& world, std::size_t place, std::vector<Draft>& drafts) {
  const files::TeamSettings& team = world.team;
  const cache::LoadedData& loaded = world.loaded;
  OpenTicket& open = world.open[place];
  const cache::Issue& ticket = *open.ticket;
  reaction::TicketNotes& notes = *open.notes;
  open.usual = world.usual_times.of(ticket, notes.status_since());
  const std::optional<cache::Usual>& usual = open.usual;

  TicketDrafts rows(drafts, place, ticket.id);
  for (std::size_t i = 0; i < team.people.size(); ++i) {
    const files::Teammate& person = team.people[i];
    const reaction::Reaction* waits = world.notes.kept_reaction(ticket, notes, world.askers[i]);
    if (!waits) continue;
    Draft& draft = rows.add(Kind::Waiting, person.id, world.days_since(waits->at, person.id));
    draft.reached = draft.days >= team.waitingDays;
    draft.waits = waits;
  }

  if (!ticket.assigned_to || !world.is_teammate(ticket.assigned_to->id)) return;
  const std::uint64_t assignee = ticket.assigned_to->id;
  const auto& [since, assigner] = notes.assignment(assignee);
  const std::uint32_t since_days = world.days_since(since, assignee);

  std::optional<calendar::Date> due;
  if (ticket.due_date && !cache::is_closed_status(loaded.lookups, ticket.status.id)) {
    due = calendar::parse_ymd(*ticket.due_date);
  }

  bool at_risk = false;
  if (due) {
    const std::uint32_t left = calendar::count_working_days(world.today, *due);
    const auto resolved = cache::resolved_status(loaded.lookups);
    at_risk = usual && usual->median > usual->now + left && world.today < *due && left < kRiskWindow &&
              (!resolved || *resolved != ticket.status.id);
    if (world.today > *due ||
        (calendar::second_working_day_after(world.today) >= *due && since_days >= team.waitingDays)) {
      open.facts = date_label(*due, since, assigner, world.now, world.language);
    }
  }

  const auto about_assignee_below = [&](const Draft& d) { return d.person == assignee && !d.reached; };
  if (std::ranges::all_of(rows, about_assignee_below) && since_days >= team.quietDays) {
    const std::uint32_t limit = usual ? std::max(team.quietDays, usual->slow) : team.quietDays;
    const std::vector<std::uint64_t> blockers = open_blocker_ids(ticket, loaded.blockers);
    rows.clear();
    Draft& draft = rows.add(blockers.empty() ? Kind::Quiet : Kind::Blocked, assignee, since_days);
    if (!blockers.empty()) {
      draft.line = waits_on_line(blockers.front(), blockers.size() - 1, cached_status(loaded, blockers.front()),
                                 world.language);
      draft.first_blocker = blockers.front();
    }
    draft.date = since;
    draft.reached = since_days >= limit;
    draft.show_within = limit > team.quietDays;
  }

  const auto holds = [](const Draft& d) { return d.reached || d.kind == Kind::Blocked; };
  if (at_risk && std::ranges::none_of(rows, holds)) {
    // The same facts as above when they were made there.
    if (!open.facts) open.facts = date_label(*due, since, assigner, world.now, world.language);
    rows.clear();
    Draft& draft = rows.add(Kind::AtRisk, assignee, since_days);
    draft.date = since;
    draft.due_facts = true;
    return;
  }

  if (open.facts) {
    if (!rows.empty()) {
      for (Draft& d : rows) d.due_facts = true;
    } else {
      const bool overdue = open.facts->overdue;
      Draft& draft = rows.add(overdue ? Kind::Overdue : Kind::DueNear, assignee,
                              overdue ? open.facts->daysOver : since_days);
      draft.reached = overdue;
      draft.date = since;
      draft.due_facts = true;
    }
  }
}

// The rows of one ticket about one person alone. Only a ticket that the
// person waits on or is assigned can give them a row; it is read whole, as
// the others' rows there decide which of theirs stand.
void person_rows(World& world, std::size_t place, std::vector<Draft>& drafts, std::uint64_t person) {
  OpenTicket& open = world.open[place];
  const cache::Issue& ticket = *open.ticket;
  bool concerned = ticket.assigned_to && ticket.assigned_to->id == person;
  for (std::size_t i = 0; !concerned && i < world.team.people.size(); ++i) {
    concerned = world.team.people[i].id == person &&
                world.notes.kept_reaction(ticket, *open.notes, world.askers[i]) != nullptr;
  }
  if (!concerned) return;
  const std::size_t first = drafts.size();
  ticket_rows(world, place, drafts);
  const auto others = std::remove_if(drafts.begin() + static_cast<std::ptrdiff_t>(first), drafts.end(),
                                     [person](const Draft& d) { return d.person != person; });
  drafts.erase(others, drafts.end());
}

// ---- Causes --------------------------------------------------------------------------

// The entry of a cause: a blocker with its walk from depth 1, the row's
// ticket and the blocker already visited.
BlockerNode entry_of(Cause cause, std::uint64_t row_ticket, const WalkContext& context,
                     const Candidates& candidates) {
  std::vector<BlockerNode> below;
  if (const auto* blocker = std::get_if<BlockerCause>(&cause)) {
    std::set<std::uint64_t> visited{row_ticket, blocker->blocker};
    below = walk_blockers(blocker->blocker, visited, 1, context, candidates);
  }
  return BlockerNode{std::move(cause), std::move(below)};
}

std::vector<BlockerNode> row_causes(const World& world, const Draft& draft, const StuckRow& row) {
  const OpenTicket& open = world.open[draft.open];
  const cache::Issue& ticket = *open.ticket;
  const WalkContext context = world.walk_context();

  const std::vector<std::uint64_t> blockers = open_blocker_ids(ticket, world.loaded.blockers);
  std::vector<Cause> causes;
  causes.reserve(blockers.size() + 3);  // the blockers, a slow stay, the row and its date
  for (const std::uint64_t blocker : blockers) {
    causes.emplace_back(BlockerCause{ticket.id, blocker, blocker_status(blocker, context, world.candidates)});
  }
  const std::size_t blocker_count = causes.size();
  std::optional<std::size_t> slow;
  if (open.usual && open.usual->now > open.usual->slow) {
    slow = causes.size();
    causes.emplace_back(SlowCause{ticket.id, *open.usual});
  }

  std::vector<std::vector<std::uint64_t>> groups;
  groups.reserve(2);
  const auto explained = [&](std::vector<std::uint64_t> group) {
    if (group.empty()) group.push_back(causes.size() - 1);
    groups.push_back(std::move(group));
  };
  std::vector<std::uint64_t> by_blockers(blocker_count);
  for (std::size_t i = 0; i < blocker_count; ++i) by_blockers[i] = i;

  if (draft.kind == Kind::Waiting || draft.kind == Kind::Quiet || draft.kind == Kind::Blocked) {
    causes.emplace_back(RowCause{draft.kind == Kind::Waiting ? RowCause::Kind::Waiting : RowCause::Kind::Quiet,
                                 ticket.id, row.days});
    std::vector<std::uint64_t> group = by_blockers;
    if (slow) group.push_back(*slow);
    explained(std::move(group));
  }
  if (row.dueFacts) {
    if (const auto date = calendar::parse_ymd(row.dueFacts->date)) {
      if (row.dueFacts->overdue) {
        causes.emplace_back(OverdueCause{row.dueFacts->daysOver});
      } else {
        causes.emplace_back(DueCause{*date});
      }
      explained(by_blockers);
    }
  }

  // The chosen causes first, then the others, each in its order.
  const std::vector<std::uint64_t> chosen = rank_rows(groups);
  std::vector<BlockerNode> entries;
  entries.reserve(causes.size());
  for (const std::uint64_t i : chosen) {
    entries.push_back(entry_of(std::move(causes[i]), ticket.id, context, world.candidates));
  }
  for (std::size_t i = 0; i < causes.size(); ++i) {
    if (!std::ranges::binary_search(chosen, i))
      entries.push_back(entry_of(std::move(causes[i]), ticket.id, context, world.candidates));
  }
  return entries;
}

// ---- Final rows ------------------------------------------------------------------------

void sort_rows(std::vector<StuckRow>& rows) {
  std::ranges::stable_sort(rows, [](const StuckRow& a, const StuckRow& b) {
    if (a.days != b.days) return a.days > b.days;
    return a.ticket < b.ticket;
  });
}

std::string issue_link(std::string_view base_url, std::uint64_t id) {
  return fmt::format(FMT_COMPILE(kIssueLink), base_url, id);
}

// The row of a draft, made in its place in the report.
void make_row(const World& world, Draft& draft, StuckRow& row, std::string_view base_url) {
  const OpenTicket& open = world.open[draft.open];
  const cache::Issue& ticket = *open.ticket;
  row.ticket = draft.ticket;
  row.person = draft.person;
  row.days = draft.days;
  row.firstBlocker = draft.first_blocker;
  if (open.usual) row.usualNote = cache::stay_note(*open.usual, draft.show_within);
  if (draft.due_facts) row.dueFacts = open.facts;
  switch (draft.kind) {
    case Kind::Waiting:
      row.line = waiting_reason(*draft.waits, ticket.status.name, world.language);
      row.dateText = draft.waits->at;
      break;
    case Kind::Quiet: row.line = no_update_line(world.language); break;
    case Kind::Blocked: row.line = std::move(draft.line); break;
    case Kind::Overdue:
    case Kind::DueNear:
    case Kind::AtRisk: row.line = open.facts->line; break;
  }
  if (draft.kind != Kind::Waiting) row.dateText = draft.date;
  row.causes = row_causes(world, draft, row);

  row.subject = ticket.subject;
  row.awayUntil = world.away_until(row.person);

  if (draft.kind != Kind::Blocked && !row.awayUntil) {
    const auto* login_ptr = find_in(world.logins, row.person);
    const std::string_view login = login_ptr ? std::string_view(*login_ptr) : std::string_view();
    const std::string link = issue_link(base_url, row.ticket);
    const bool dated = draft.kind == Kind::Overdue || draft.kind == Kind::DueNear || draft.kind == Kind::AtRisk;
    const auto due = dated && row.dueFacts ? calendar::parse_ymd(row.dueFacts->date) : std::nullopt;
    if (due) {
      const calendar::Date since = local_date_of(row.dueFacts->since).value_or(world.today);
      const DuePhrases phrases = due_phrase(*due, since, world.today, Language::Pl);
      row.textA = waiting_line(login, row.ticket, row.subject, phrases.plain, link);
      row.textB = waiting_line(login, row.ticket, row.subject, phrases.still, link);
    } else {
      row.textA = waiting_line_pl(login, row.ticket, row.subject, row.days, link);
      row.textB = still_waiting_line_pl(login, row.ticket, row.subject, row.days, link);
    }
  }

  if (draft.kind == Kind::Waiting && !draft.waits->who_name.empty()) row.ref = draft.waits->who_name;
  if (draft.kind == Kind::Blocked) row.ref = fmt::format(FMT_COMPILE(kBlockerRef), row.firstBlocker);

  row.replyLimit = world.team.waitingDays;
  if (const auto* usual = find_in(world.usual_reply, row.person)) {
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
  for (const OpenTicket& open : world.open) {
    const cache::Issue& ticket = *open.ticket;
    if (ticket.assigned_to ||
        !loaded.openStatusIds.contains(ticket.status.id) || !listed(team.projects, ticket.project.id) ||
        listed(team.backlog, ticket.project.id)) {
      continue;
    }
    StuckRow row;
    row.ticket = ticket.id;
    const auto created = local_date_of(ticket.created_on);
    row.days = created ? calendar::count_working_days(*created, world.today) : 0;
    row.replyLimit = team.waitingDays;
    row.usualNote = slower_than_usual(open.usual);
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
  for (const Cause& cause : ranked) entries.push_back(entry_of(cause, row_ticket, context, candidates));
  return entries;
}

StuckReport build_stuck(const files::TeamSettings& team, const cache::LoadedData& loaded, const StuckInputs& inputs,
                        calendar::Timestamp now, Language language, std::string_view base_url) {
  reaction::NotesMemo notes;
  return build_stuck(team, loaded, inputs, now, language, base_url, notes);
}

namespace {

// The report with the usual reply days worked out already.
// With `only`, the rows about that person alone and no unowned row.
StuckReport build_report(const files::TeamSettings& team, const cache::LoadedData& loaded, const StuckInputs& inputs,
                        calendar::Timestamp now, Language language, std::string_view base_url,
                        reaction::NotesMemo& notes, std::map<std::uint64_t, std::uint32_t> usual_reply,
                        std::optional<std::uint64_t> only = std::nullopt) {
  const calendar::Date today = local_date(now);
  World world{.team = team, .loaded = loaded, .inputs = inputs, .now = now, .today = today, .language = language,
              .notes = notes, .usual_times = cache::UsualTimes(loaded.status_norms, now),
              .working_days = WorkingDaysToToday(today)};

  for (const auto& [person, days_off] : inputs.absences) {
    if (auto range = absence::next_absence(days_off, world.today)) world.absences.emplace(person, *range);
  }
  for (const files::Teammate& person : team.people) {
    world.logins.emplace(person.id, person.login);
    world.askers.push_back(notes.asker({person.id, person.login, person.name}, person.roles, loaded.lookups));
  }
  // The candidates are the tickets less the noted ones and the standing
  // open ones. Most tickets are closed: a call reads only the open ones,
  // listed in the memo, and those marked not delayed.
  const std::span<const reaction::NotesMemo::Noted> all = notes.tickets(loaded.issues, loaded.ticket_order);
  std::vector<std::uint64_t> left_out;
  for (const auto& [id, updated] : inputs.not_delayed) {
    const auto found = std::ranges::lower_bound(all, id, {}, &reaction::NotesMemo::Noted::id);
    if (found != all.end() && found->id == id && found->ticket->updated_on == updated) left_out.push_back(id);
  }
  const std::size_t noted = left_out.size();
  for (const std::size_t place : notes.with_status(loaded.issues, loaded.openStatusIds)) {
    const reaction::NotesMemo::Noted& ticket = all[place];
    if (std::binary_search(left_out.begin(), left_out.begin() + static_cast<std::ptrdiff_t>(noted), ticket.id)) {
      continue;
    }
    if (standing::standing_of_ticket(loaded, inputs.standing_overrides, *ticket.ticket, world.today).second !=
        standing::StandingClass::NotStanding) {
      left_out.push_back(ticket.id);
      continue;
    }
    world.open.push_back(OpenTicket{.ticket = ticket.ticket, .notes = ticket.notes});
  }
  world.candidates = Candidates(all, std::move(left_out));
  world.usual_reply = std::move(usual_reply);

  std::vector<Draft> drafts;
  for (std::size_t place = 0; place < world.open.size(); ++place) {
    if (only) {
      person_rows(world, place, drafts, *only);
    } else {
      ticket_rows(world, place, drafts);
    }
  }
  // The order is found first, so that each row is made once in its place.
  std::vector<std::size_t> order(drafts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::ranges::stable_sort(order, [&drafts](std::size_t a, std::size_t b) {
    const Draft& x = drafts[a];
    const Draft& y = drafts[b];
    if (x.days != y.days) return x.days > y.days;
    return x.ticket < y.ticket;
  });

  StuckReport report;
  // Each row is made whole right after its place is taken, while its lines
  // are fresh in the cache, instead of clearing every row first.
  report.rows.reserve(drafts.size());
  for (const std::size_t i : order) make_row(world, drafts[i], report.rows.emplace_back(), base_url);
  if (!only) report.unowned = unowned_rows(world);
  return report;
}

}  // namespace

std::map<std::uint64_t, std::uint32_t> usual_reply_days(const files::TeamSettings& team,
                                                        const cache::LoadedData& loaded, const StuckInputs& inputs,
                                                        calendar::Timestamp now, reaction::NotesMemo& notes) {
  std::map<std::uint64_t, std::string> logins;
  for (const files::Teammate& person : team.people) logins.emplace(person.id, person.login);
  const auto delays = replies::reply_delays_by_person(notes.tickets(loaded.issues, loaded.ticket_order),
                                                      now - kReplyWindow, logins, inputs.absences, notes);
  std::map<std::uint64_t, std::uint32_t> out;
  for (const auto& [person, found] : delays) {
    if (found.size() < kMinReplies) continue;
    std::vector<std::uint32_t> sorted = found;
    std::ranges::sort(sorted);
    if (const auto median = norms::percentile(sorted, 50)) out.emplace(person, *median);
  }
  return out;
}

StuckReport build_stuck(const files::TeamSettings& team, const cache::LoadedData& loaded, const StuckInputs& inputs,
                        calendar::Timestamp now, Language language, std::string_view base_url,
                        reaction::NotesMemo& notes) {
  return build_report(team, loaded, inputs, now, language, base_url, notes,
                      usual_reply_days(team, loaded, inputs, now, notes));
}

std::shared_ptr<const StuckReport> kept_stuck(const files::TeamSettings& team, const cache::LoadedData& loaded,
                                              const StuckInputs& inputs, calendar::Timestamp now, Language language,
                                              std::string_view base_url, reaction::NotesMemo& notes,
                                              std::optional<KeptReport>& kept,
                                              std::optional<std::uint64_t> person) {
  const calendar::Date today = local_date(now);
  auto usual_reply = usual_reply_days(team, loaded, inputs, now, notes);
  // The whole team's report serves anyone; one person's, that person alone.
  if (!kept || kept->today != today || kept->language != language || kept->base_url != base_url ||
      kept->usual_reply != usual_reply || kept->team != team || kept->inputs != inputs ||
      (kept->person && kept->person != person)) {
    auto report = std::make_shared<const StuckReport>(
        build_report(team, loaded, inputs, now, language, base_url, notes, usual_reply, person));
    kept = KeptReport{team, person, inputs, std::string(base_url), language, today, std::move(usual_reply),
                      std::move(report)};
  }
  return kept->report;
}

}  // namespace stuck
