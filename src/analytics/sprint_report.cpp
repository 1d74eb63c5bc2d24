/*
 * Rebuilds a sprint's scope over time by replaying each candidate ticket's journals. A `Timeline`
 * holds a ticket's journals in order and parses a journal's time only once that journal is known
 * to change the attribute asked about. `value_at` rewinds one attribute to a moment, and
 * `sprint_on` adds the rule that a ticket has no sprint before it was created.
 * `build_sprint_report` uses these at the start moment, at creation and at the cut-off to count
 * and list each candidate, then sorts the row lists.
 */
#include "analytics/sprint_report.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <set>

#include "cache/cache.h"
#include "calendar/calendar.h"
#include "platform/zone.h"

namespace sprint_report {
namespace {

// Attribute names as they appear in journal details.
constexpr std::string_view kSprintAttr = "easy_sprint_id";
constexpr std::string_view kStatusAttr = "status_id";

using Moment = calendar::Timestamp;

// Only "attr" details count, so a detail of another property with the same name is ignored.
bool is_change(const cache::Detail& d, std::string_view name) { return d.property == "attr" && d.name == name; }

// The window runs after the start moment up to the cut-off, inclusive.
struct Window {
  Moment start;
  Moment cut;
  // Strictly after `start`: a change at exactly the start moment belongs to the starting scope,
  // not to the joins.
  [[nodiscard]] bool holds(Moment m) const { return m > start && m <= cut; }
};

// One candidate's journals in order, each with its moment read once.
struct Timeline {
  // Pointers into the ticket's journals, so the ticket must outlive the Timeline.
  std::vector<const cache::Journal*> journals;

  explicit Timeline(std::vector<const cache::Journal*> in_order) : journals(std::move(in_order)) {}
  explicit Timeline(const cache::Issue& ticket) : Timeline(cache::journals_in_order(ticket)) {}

  // When a journal was written. Read only for the few journals that change
  // what is asked about, not for every journal of every ticket.
  [[nodiscard]] std::optional<Moment> moment(std::size_t i) const {
    // Parses on every call; an unreadable time gives nullopt, and every caller then skips that
    // journal.
    return calendar::parse_date(journals[i]->created_on);
  }

  // The earliest (or latest) moment in `window` of a sprint change whose
  // new (or old) value is `sprint`.
  template <typename Pick>
  [[nodiscard]] std::optional<Moment> sprint_change(const Window& window, std::uint64_t sprint, bool into,
                                                    Pick better) const {
    // `into` compares the new value, for joining the sprint, or the old value, for leaving it.
    const auto changes = [&](const cache::Detail& d) {
      return is_change(d, kSprintAttr) && cache::trimmed_id_value(into ? d.new_value : d.old_value) == sprint;
    };
    std::optional<Moment> found;
    for (std::size_t i = 0; i < journals.size(); ++i) {
      // The time is parsed only for journals that hold a matching change.
      if (std::ranges::none_of(journals[i]->details, changes)) continue;
      const std::optional<Moment> at = moment(i);
      if (!at || !window.holds(*at)) continue;
      // `better` is strict, so among equal moments the first in journal order stays; std::less
      // keeps the earliest moment and std::greater the latest.
      if (!found || better(*at, *found)) found = at;
    }
    return found;
  }
};

// The old value of the earliest change strictly after `t` is the value at `t`. Example: changes
// 3→5 at 10:00 and 5→8 at 12:00; at t = 11:00 the 12:00 change is earliest after, giving 5; at t =
// 13:00 nothing follows, giving `current`.
std::optional<std::uint64_t> value_at(const Timeline& line, std::string_view name,
                                      std::optional<std::uint64_t> current, Moment t) {
  const cache::Detail* earliest = nullptr;
  std::optional<Moment> when;
  for (std::size_t i = 0; i < line.journals.size(); ++i) {
    const auto& details = line.journals[i]->details;
    // Only the first matching detail of each journal is looked at.
    const auto change = std::ranges::find_if(details, [&](const cache::Detail& d) { return is_change(d, name); });
    if (change == details.end()) continue;
    const std::optional<Moment> at = line.moment(i);
    // A change at exactly `t` counts as already made by `t`.
    if (!at || *at <= t) continue;
    if (when && *at >= *when) continue;  // ties keep the first in journal order
    earliest = &*change;
    when = at;
  }
  // When the chosen old value does not read as an id, the result is nullopt rather than `current`.
  return earliest ? cache::trimmed_id_value(earliest->old_value) : current;
}

std::optional<std::uint64_t> current_sprint(const cache::Issue& ticket) {
  if (ticket.easy_sprint) return ticket.easy_sprint->id;
  return std::nullopt;
}

std::optional<std::uint64_t> sprint_on(const cache::Issue& ticket, const Timeline& line, Moment t) {
  const auto created = calendar::parse_date(ticket.created_on);
  // An unreadable creation time does not block the replay; only a readable one after `t` does.
  if (created && *created > t) return std::nullopt;
  return value_at(line, kSprintAttr, current_sprint(ticket), t);
}

bool outside_team(const cache::Issue& ticket, const std::vector<files::Teammate>& people,
                  const std::optional<cache::Me>& me) {
  const std::uint64_t author = ticket.author.id;
  // The user's own tickets are never outside; any other author is outside unless some teammate has
  // their id.
  if (me && me->id == author) return false;
  return std::none_of(people.begin(), people.end(), [&](const files::Teammate& p) { return p.id == author; });
}

Dropped dropped_to(const cache::LoadedData& loaded, std::optional<std::uint64_t> sprint) {
  if (!sprint) return {Dropped::Kind::None, {}};
  for (const auto& [id, ticket] : loaded.issues)
    if (ticket.easy_sprint && ticket.easy_sprint->id == *sprint) return {Dropped::Kind::Sprint, ticket.easy_sprint->name};
  return {Dropped::Kind::Other, {}};
}

// Seconds from midnight to 23:59:59.
constexpr std::chrono::seconds kEndOfDay{86'399};
constexpr std::int64_t kFirstInstantDay = -106'751;  // 1677-09-22

}  // namespace

std::optional<std::uint64_t> attr_value_at(std::span<const cache::Journal* const> journals, std::string_view name,
                                           std::optional<std::uint64_t> current, calendar::Timestamp t) {
  // The span is copied into a vector because Timeline owns its list.
  return value_at(Timeline(std::vector<const cache::Journal*>(journals.begin(), journals.end())), name, current, t);
}

std::optional<std::uint64_t> sprint_at(const cache::Issue& ticket, calendar::Timestamp t) {
  return sprint_on(ticket, Timeline(ticket), t);
}

std::uint32_t sprint_count(const cache::Issue& ticket) {
  std::set<std::uint64_t> seen;
  if (ticket.easy_sprint) seen.insert(ticket.easy_sprint->id);
  // Order does not matter for a set, so the ticket's journals are read as stored; only journals
  // whose time reads are counted.
  for (const cache::Journal& j : ticket.journals) {
    if (!calendar::parse_date(j.created_on)) continue;
    for (const cache::Detail& d : j.details) {
      if (!is_change(d, kSprintAttr)) continue;
      if (const auto old_id = cache::trimmed_id_value(d.old_value)) seen.insert(*old_id);
      if (const auto new_id = cache::trimmed_id_value(d.new_value)) seen.insert(*new_id);
    }
  }
  return static_cast<std::uint32_t>(seen.size());
}

std::optional<SprintReport> build_sprint_report(const cache::LoadedData& loaded,
                                                const std::vector<files::Teammate>& people,
                                                std::span<const cache::Issue* const> candidates,
                                                const ReportedSprint& reported, std::uint32_t weeks,
                                                calendar::Timestamp now) {
  using std::chrono::days;
  using std::chrono::sys_days;
  // Days from the first day back from the last day; weeks = 0 is taken as 1. Example: weeks 2
  // gives 13, so last day 2025-03-16 gives first day 2025-03-03.
  const std::int64_t span = 7 * static_cast<std::int64_t>(std::max<std::uint32_t>(weeks, 1)) - 1;
  // A sprint reaching before any date an instant holds has no start moment.
  if (sys_days{reported.last_day}.time_since_epoch().count() - span < kFirstInstantDay) return std::nullopt;
  const calendar::Date first_day{sys_days{reported.last_day} - days{span}};
  // The start moment is the end of the first day, so that day's changes land in the starting
  // scope.
  const auto start = platform::to_instant(first_day, kEndOfDay);
  const auto end = platform::to_instant(reported.last_day, kEndOfDay);
  if (!start || !end) return std::nullopt;
  // A running sprint is cut at now.
  const Window window{*start, std::min(now, *end)};
  const std::uint64_t id = reported.sprint.id;
  const calendar::Date cut_day = platform::local_date(window.cut);

  SprintReport report;
  report.name = reported.sprint.name;
  report.projectId = reported.project;
  report.from = first_day;
  report.to = reported.last_day;
  // Strictly after the end moment.
  report.ended = now > *end;

  for (const cache::Issue* ticket : candidates) {
    const Timeline line(*ticket);
    const auto created = calendar::parse_date(ticket->created_on);
    // A nullopt sprint never equals `id`.
    const bool in_at_start = sprint_on(*ticket, line, window.start) == id;
    std::optional<Moment> joined;
    if (!in_at_start) {
      // A ticket created inside the window straight into the sprint joined at its creation.
      if (created && window.holds(*created) && sprint_on(*ticket, line, *created) == id) joined = created;
      const auto changed = line.sprint_change(window, id, true, std::less<Moment>{});
      // The earlier of joining at creation and the first change into the sprint wins, so a ticket
      // that joined, left and came back dates from its first join.
      if (changed && (!joined || *changed < *joined)) joined = changed;
      // A ticket neither in the sprint at the start nor joining inside the window enters no count
      // and no list.
      if (!joined) continue;
    }

    // The status is rewound to the cut-off; an unknown status is never counted as closed.
    const auto status = value_at(line, kStatusAttr, ticket->status.id, window.cut);
    const bool closed = status && !loaded.openStatusIds.contains(*status);
    std::string status_name = ticket->status.name;
    // The name is looked up only when the status at the cut-off differs from the current one; an
    // id missing from the lookups keeps the current name.
    if (status && *status != ticket->status.id)
      if (const auto named = loaded.lookups.statuses.find(*status); named != loaded.lookups.statuses.end())
        status_name = named->second;

    if (in_at_start) ++report.start;
    // `joined` is set only when the ticket was not in at the start, so no ticket is both counted
    // in `start` and listed as added.
    if (joined)
      report.added.push_back({ticket->id, ticket->subject, platform::local_date(*joined), status_name, closed,
                              outside_team(*ticket, people, loaded.me)});

    // Membership at the cut-off decides between closed, open and removed.
    const auto at_cut = sprint_on(*ticket, line, window.cut);
    if (at_cut == id) {
      if (closed) {
        ++report.closed;
        continue;
      }
      ++report.open;
      const std::uint32_t age =
          created ? calendar::count_working_days(platform::local_date(*created), cut_day) : 0;
      report.openRows.push_back({ticket->id, ticket->subject, std::move(status_name), age, sprint_count(*ticket)});
    } else {
      // The latest leaving change inside the window gives the day; when none reads, the cut-off's
      // day is used.
      const auto left = line.sprint_change(window, id, false, std::greater<Moment>{});
      report.removed.push_back(
          {ticket->id, ticket->subject, platform::local_date(left.value_or(window.cut)), dropped_to(loaded, at_cut)});
    }
  }

  // Generic so that it serves both added and removed rows, which share `on` and `id`.
  const auto by_day = [](const auto& a, const auto& b) { return a.on != b.on ? a.on < b.on : a.id < b.id; };
  std::stable_sort(report.added.begin(), report.added.end(), by_day);
  std::stable_sort(report.removed.begin(), report.removed.end(), by_day);
  std::stable_sort(report.openRows.begin(), report.openRows.end(), [](const SprintOpenRow& a, const SprintOpenRow& b) {
    return a.ageDays != b.ageDays ? a.ageDays > b.ageDays : a.id < b.id;
  });
  return report;
}

}  // namespace sprint_report
