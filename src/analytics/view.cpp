/*
 * Builds the Moved view. build_moved_view fixes the period window and the closed statuses. Then,
 * for each cached ticket that passes the project filter, it reads the journals in order and
 * collects the in-window events with ticket_events. It picks a teammate holder through
 * assignee_at_end, or failing that last_teammate_author, and appends a row carrying stay_of's
 * result. At the end, teammates without rows are dropped and each teammate's rows are sorted by
 * ticket id.
 */
#include "analytics/view.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "cache/cache.h"
#include "cache/ticket_view.h"
#include "calendar/calendar.h"
#include "json/datetime.h"
#include "platform/zone.h"

namespace view {
namespace {

using cache::Journal;
using Moment = calendar::Timestamp;

constexpr std::string_view kNoStatus = "none";

struct Window {
  moved::PeriodBounds bounds;
  // The window is half-open, [start, end), and a time that does not parse never falls inside it.
  [[nodiscard]] bool holds(const std::string& created_on) const {
    const auto t = calendar::parse_date(created_on);
    return t && *t >= bounds.start && *t < bounds.end;
  }
};

bool is_attr(const cache::Detail& d, std::string_view name) { return d.property == "attr" && d.name == name; }

const files::Teammate* teammate(const std::vector<files::Teammate>& people, std::optional<std::uint64_t> id) {
  if (!id) return nullptr;
  const auto found = std::find_if(people.begin(), people.end(), [&](const files::Teammate& p) { return p.id == *id; });
  return found == people.end() ? nullptr : &*found;
}

// The lookups' closed statuses when the cache names them (even none), else
// every known status that is not open.
std::set<std::uint64_t> closed_statuses(const cache::LoadedData& loaded) {
  // When the cache names an empty set, no status counts as closed. stay_of then always returns a
  // stay, and no status step is finished.
  if (loaded.lookups.closed_status_ids) return *loaded.lookups.closed_status_ids;
  std::set<std::uint64_t> closed;
  for (const auto& [id, name] : loaded.lookups.statuses)
    if (!loaded.openStatusIds.contains(id)) closed.insert(id);
  return closed;
}

std::string status_name(const std::optional<std::string>& value, const cache::Lookups& lookups) {
  // A value that does not parse and an id missing from the lookups both give "none".
  if (const auto id = cache::parse_id_value(value))
    if (const auto found = lookups.statuses.find(*id); found != lookups.statuses.end()) return found->second;
  return std::string(kNoStatus);
}

// Who held the ticket at `end`: the old value of the first assignee change
// at or after it, else the current assignee.
std::optional<std::uint64_t> assignee_at_end(const cache::Issue& ticket, const std::vector<const Journal*>& journals,
                                             Moment end) {
  // Journals whose time does not parse are skipped. Example: the ticket is now with B, and a
  // journal after end changed the assignee from A to B, so the result is A. If that change's old
  // value does not parse, nobody held it.
  for (const Journal* j : journals) {
    const auto t = calendar::parse_date(j->created_on);
    if (!t || *t < end) continue;
    if (const cache::Detail* change = cache::find_attr_detail(*j, "assigned_to_id"))
      return cache::parse_id_value(change->old_value);
  }
  if (ticket.assigned_to) return ticket.assigned_to->id;
  return std::nullopt;
}

const files::Teammate* last_teammate_author(const std::vector<const Journal*>& journals, const Window& window,
                                            const std::vector<files::Teammate>& people) {
  // Walks the journals newest first and takes the first teammate author whose journal falls inside
  // the window.
  for (auto j = journals.rbegin(); j != journals.rend(); ++j)
    if (const auto* mate = teammate(people, (*j)->user.id); mate && window.holds((*j)->created_on)) return mate;
  return nullptr;
}

struct TicketEvents {
  std::vector<Event> events;
  std::string last;
};

// A hand-off chain: from the first teammate who gave the ticket away to
// whoever holds it after the last change that continued the chain.
struct Chain {
  const files::Teammate* first = nullptr;
  std::optional<std::uint64_t> holder;
  std::string by;
  std::string at;
};

TicketEvents ticket_events(const cache::Issue& ticket, const std::vector<const Journal*>& journals,
                           const Window& window, const std::set<std::uint64_t>& closed,
                           const cache::LoadedData& loaded, const std::vector<files::Teammate>& people) {
  TicketEvents out;
  std::optional<CreatedEvent> created;
  if (window.holds(ticket.created_on)) {
    created = CreatedEvent{ticket.author.name, ticket.created_on};
    // out.last is overwritten by each counted change (see note below). It ends as the time of the
    // last counted journal in id order, which is not necessarily the latest time.
    out.last = ticket.created_on;
  }
  std::vector<StatusStep> steps;
  bool finished = false;
  std::optional<DueMovedEvent> due;
  std::optional<Chain> chain;
  std::vector<std::string> comments;

  for (const Journal* j : journals) {
    if (!window.holds(j->created_on)) continue;
    const auto note = [&] { out.last = j->created_on; };
    if (mcp::has_text(*j)) {
      comments.push_back(j->created_on);
      note();
    }
    for (const cache::Detail& d : j->details) {
      if (!is_attr(d, "status_id")) continue;
      steps.push_back({status_name(d.old_value, loaded.lookups), status_name(d.new_value, loaded.lookups),
                       j->user.name, j->created_on});
      const auto entered = cache::parse_id_value(d.new_value);
      // Each status step overwrites finished, so only the last step decides. A later step out of a
      // closed status clears it.
      finished = entered && closed.contains(*entered);
      note();
    }
    for (const cache::Detail& d : j->details) {
      if (is_attr(d, "due_date")) {
        if (!d.old_value || !d.new_value) continue;  // set where there was none, or cleared
        // from comes from the first move, while to, by and at come from the last. Example:
        // 03-10→03-14 then 03-14→03-12 gives 03-10→03-12.
        if (!due) due = DueMovedEvent{*d.old_value, {}, {}, {}};
        due->to = *d.new_value;
        due->by = j->user.name;
        due->at = j->created_on;
        note();
      } else if (is_attr(d, "assigned_to_id")) {
        const auto old_holder = cache::parse_id_value(d.old_value);
        const auto new_holder = cache::parse_id_value(d.new_value);
        // A change continues the chain when its old holder is the chain's current holder.
        // Otherwise a new chain starts only if the old holder is a teammate, and that replaces any
        // earlier chain. Changes that do neither are ignored and do not update out.last.
        const bool continues = chain && chain->holder == old_holder;
        const files::Teammate* giver = continues ? nullptr : teammate(people, old_holder);
        if (!continues && giver == nullptr) continue;
        if (giver != nullptr) chain = Chain{giver, {}, {}, {}};
        chain->holder = new_holder;
        chain->by = j->user.name;
        chain->at = j->created_on;
        note();
      }
    }
  }

  if (created) out.events.emplace_back(std::move(*created));
  if (!steps.empty()) {
    StatusEvent status{steps.front().from, steps.back().to, steps.back().by, finished, {}};
    status.steps = std::move(steps);
    out.events.emplace_back(std::move(status));
  }
  // A chain that ends with its first teammate, as in A→B→A, produces no hand-off.
  if (chain && chain->holder != chain->first->id) {
    std::optional<std::string> to;
    if (chain->holder) to = mcp::person_name_or_id(loaded.lookups, *chain->holder);
    out.events.emplace_back(HandoffEvent{chain->first->name, std::move(to), chain->by, chain->at});
  }
  // The dates are compared as strings, and only a move later is reported.
  if (due && due->to > due->from) out.events.emplace_back(std::move(*due));
  if (!comments.empty())
    out.events.emplace_back(CommentsEvent{static_cast<std::uint32_t>(comments.size()), std::move(comments)});
  return out;
}

std::optional<Stay> stay_of(const cache::Issue& ticket, const std::set<std::uint64_t>& closed,
                            const cache::LoadedData& loaded, std::uint32_t drag_days, Moment now) {
  // A ticket in a closed status has no stay.
  if (closed.contains(ticket.status.id)) return std::nullopt;
  Stay stay;
  // If the status's start time does not parse, days stays 0.
  if (const auto since = calendar::parse_date(cache::status_since(ticket)))
    stay.days = calendar::count_working_days(platform::local_date(*since), platform::local_date(now));
  std::uint32_t allowed = drag_days;
  if (const auto usual = cache::usual_time_in_status(loaded.status_norms, ticket, now)) {
    stay.norm = cache::stay_note(*usual, usual->slow > drag_days);
    // The allowed stay is the larger of the team's drag days and the status norm's slow value.
    // Example: drag 3, slow 5 and 7 days give over 2.
    allowed = std::max(drag_days, usual->slow);
  }
  stay.over = stay.days > allowed ? stay.days - allowed : 0;
  return stay;
}

std::string written_utc(Moment t) {
  // The time is floored to whole seconds before it is written.
  return json::DateTime::from_utc(std::chrono::floor<std::chrono::seconds>(t)).to_string();
}

}  // namespace

MovedView build_moved_view(const files::TeamSettings& team, const cache::LoadedData& loaded, moved::Range range,
                           std::uint32_t step, std::span<const std::uint64_t> projects, calendar::Timestamp now) {
  const Window window{moved::period_bounds(range, step, team.sprint, now)};
  const std::set<std::uint64_t> closed = closed_statuses(loaded);

  MovedView out;
  out.from = written_utc(window.bounds.start);
  out.to = written_utc(window.bounds.end);
  // Every teammate is seeded in team order with no rows, so each holder found below has an entry.
  // Teammates left without rows are erased after the loop.
  for (const files::Teammate& person : team.people) out.people.push_back({person.name, person.id, {}});

  for (const auto& [id, ticket] : loaded.issues) {
    if (!projects.empty() && std::find(projects.begin(), projects.end(), ticket.project.id) == projects.end())
      continue;
    const std::vector<const Journal*> journals = cache::journals_in_order(ticket);
    TicketEvents events = ticket_events(ticket, journals, window, closed, loaded, team.people);
    // A ticket with nothing counted in the window gets no row, even if a teammate holds it.
    if (events.events.empty()) continue;

    const files::Teammate* holder = teammate(team.people, assignee_at_end(ticket, journals, window.bounds.end));
    if (holder == nullptr) holder = last_teammate_author(journals, window, team.people);
    // If neither the holder at the end nor the last author in the window is a teammate, the ticket
    // has no row.
    if (holder == nullptr) continue;
    // A teammate listed twice gets the rows in the first entry.
    const auto entry = std::find_if(out.people.begin(), out.people.end(),
                                    [&](const MovedPerson& p) { return p.personId == holder->id; });
    // holder comes from team.people, and each teammate was seeded above, so entry is never the end
    // iterator here.
    entry->rows.push_back({ticket.id, ticket.subject, ticket.status.name, std::move(events.last),
                           std::move(events.events), stay_of(ticket, closed, loaded, team.dragDays, now)});
  }

  std::erase_if(out.people, [](const MovedPerson& p) { return p.rows.empty(); });
  for (MovedPerson& person : out.people) {
    // Rows were appended in the cache's iteration order; this puts each teammate's rows in
    // ascending ticket id.
    std::stable_sort(person.rows.begin(), person.rows.end(),
                     [](const MovedRow& a, const MovedRow& b) { return a.id < b.id; });
    // total is the number of rows across all teammates who are left.
    out.total += person.rows.size();
  }
  return out;
}

}  // namespace view
