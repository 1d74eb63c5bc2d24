/*
 * Brings the stored closed-ticket history up to date with the call's cache, works out close-time
 * figures per project, and estimates daily open-ticket loads for people with few recorded days.
 * history_rows merges the file's records with the cache's tickets by id and keeps the last 56
 * days. history_by_date groups those rows by project and reads the ages of open tickets only once
 * the first project needs them. history_with_loads joins the assignment timelines of open tickets
 * with the closed rows to count who held what on each of the last 20 working days. Any unreadable
 * date drops its ticket or journal.
 */
#include "analytics/history_rows.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <vector>

#include "cache/cache.h"
#include "calendar/calendar.h"
#include "calendar/norms.h"
#include "platform/zone.h"

namespace team_history {
namespace {

using calendar::Date;

// 56 days is the row window. 8 rows is the least for percentiles. 20 working days are estimated,
// and only for people with at most 4 recorded days.
constexpr std::int64_t kRowDays = 56;
constexpr std::size_t kFewestRows = 8;
constexpr std::size_t kEstimatedDays = 20;
constexpr std::size_t kMostRecordedDays = 4;
// A calendar that is all holidays must not make the look-back endless.
constexpr std::size_t kLongestLookBack = 3660;

// Turns the parsed instant into a date of the process zone; unparseable text gives none.
std::optional<Date> local_date_of(const std::string& text) {
  const auto at = calendar::parse_date(text);
  if (!at) return std::nullopt;
  return platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(*at));
}

// Whether a ticket is open is decided only by the cache's set of open status ids.
bool is_open(const cache::LoadedData& loaded, const cache::Issue& ticket) {
  return loaded.openStatusIds.contains(ticket.status.id);
}

// The closed record the cache tells of a ticket, when it tells enough.
std::optional<files::Closed> closed_from_cache(const cache::Issue& ticket) {
  // Both an assignee and a close time are needed; without either the ticket gives no record.
  if (!ticket.assigned_to || !ticket.closed_on) return std::nullopt;
  const auto created = local_date_of(ticket.created_on);
  const auto closed = local_date_of(*ticket.closed_on);
  if (!created || !closed) return std::nullopt;
  return files::Closed{ticket.id,          ticket.assigned_to->id,   ticket.project.id, *created,
                       *closed,            ticket.estimated_hours.hours(), ticket.easy_story_points};
}

// An open ticket as the estimate reads it: who held it on each day.
struct OpenItem {
  Date created;
  std::optional<std::uint64_t> assignee;
  // (day of an assignment change, who held the ticket before it), in journal order.
  std::vector<std::pair<Date, std::optional<std::uint64_t>>> changes;

  // The first change later than d records who held the ticket before it, which is who held it on
  // d. Example: changes on day 5 (before: A) and day 9 (before: B), current C: day 3 gives A, day
  // 7 gives B, and day 9 gives C. The changes must be in date order.
  [[nodiscard]] std::optional<std::uint64_t> assignee_on(Date d) const {
    for (const auto& [day, before] : changes) {
      if (day > d) return before;
    }
    return assignee;
  }
};

std::vector<OpenItem> open_items(const cache::LoadedData& loaded) {
  std::vector<OpenItem> items;
  for (const auto& [id, ticket] : loaded.issues) {
    if (!is_open(loaded, ticket)) continue;
    const auto created = local_date_of(ticket.created_on);
    if (!created) continue;
    OpenItem item{*created, ticket.assigned_to ? std::optional{ticket.assigned_to->id} : std::nullopt, {}};
    for (const cache::Journal* journal : cache::journals_in_order(ticket)) {
      // Journals without an assignee change are skipped; an old value that parses to none means
      // the ticket was unassigned before the change.
      const cache::Detail* change = cache::find_attr_detail(*journal, "assigned_to_id");
      if (change == nullptr) continue;
      const auto day = local_date_of(journal->created_on);
      if (!day) continue;
      item.changes.emplace_back(*day, cache::parse_id_value(change->old_value));
    }
    items.push_back(std::move(item));
  }
  return items;
}

// The 20 working days before `as_of`, newest first.
std::vector<Date> estimated_dates(Date as_of) {
  std::vector<Date> dates;
  Date d = as_of;
  // The walk starts the day before as_of, so as_of itself is never counted.
  for (std::size_t step = 0; step < kLongestLookBack && dates.size() < kEstimatedDays; ++step) {
    d = calendar::add_days(d, -1);
    if (calendar::is_working_day(d)) dates.push_back(d);
  }
  return dates;
}

}  // namespace

std::vector<files::Closed> history_rows(const files::HistoryFile& history, const cache::LoadedData& loaded,
                                        Date as_of) {
  std::map<std::uint64_t, files::Closed> index;
  // A later record of the same id in the file replaces an earlier one.
  for (const files::Closed& record : history.closed) index.insert_or_assign(record.id, record);
  for (const auto& [id, ticket] : loaded.issues) {
    if (is_open(loaded, ticket)) {
      index.erase(id);  // reopened since Velloran read it
      continue;
    }
    auto record = closed_from_cache(ticket);
    // Only people of the history count; their cache record replaces the file's.
    if (record && history.people.contains(record->assignee)) index.insert_or_assign(id, std::move(*record));
  }
  // Example: as_of day 100 gives oldest day 44, and a row closed on day 44 stays. The map keeps
  // the rows ascending by id.
  const Date oldest = calendar::add_days(as_of, -kRowDays);
  std::vector<files::Closed> rows;
  for (auto& [id, record] : index) {
    if (record.closed >= oldest) rows.push_back(std::move(record));
  }
  return rows;
}

std::map<std::uint64_t, ProjectCloseTimes> history_by_date(std::span<const files::Closed> rows,
                                                           const cache::LoadedData& loaded, Date as_of) {
  const Date monday = calendar::monday_of(as_of);
  std::map<std::uint64_t, std::vector<const files::Closed*>> by_project;
  // Pointers into `rows`, so `rows` must outlive this call's use of them.
  for (const files::Closed& row : rows) by_project[row.project].push_back(&row);

  // Ages of the open tickets, per project, read once for every project.
  std::map<std::uint64_t, std::vector<std::uint32_t>> open_ages;
  bool ages_read = false;
  // The scan of all open tickets is done once, and only when a project has at least 8 rows. A
  // project with no open tickets gets an empty list, so its count is 0.
  auto ages_of = [&](std::uint64_t project) -> const std::vector<std::uint32_t>& {
    if (!ages_read) {
      for (const auto& [id, ticket] : loaded.issues) {
        if (!is_open(loaded, ticket)) continue;
        const auto created = local_date_of(ticket.created_on);
        if (!created) continue;
        open_ages[ticket.project.id].push_back(calendar::count_working_days(*created, as_of));
      }
      ages_read = true;
    }
    return open_ages[project];
  };

  std::map<std::uint64_t, ProjectCloseTimes> flows;
  for (const auto& [project, closed] : by_project) {
    ProjectCloseTimes flow;
    std::vector<std::uint32_t> durations;
    durations.reserve(closed.size());
    for (const files::Closed* row : closed) {
      // Closed from this week's Monday through as_of, both inclusive.
      if (row->closed >= monday && row->closed <= as_of) ++flow.closedThisWeek;
      durations.push_back(calendar::count_working_days(row->created, row->closed));
    }
    // Fewer than 8 rows leaves all three figures empty.
    if (durations.size() >= kFewestRows) {
      std::ranges::sort(durations);
      flow.medianDays = norms::percentile(durations, 50);
      flow.p80Days = norms::percentile(durations, 80);
      const auto& ages = ages_of(project);
      // Only tickets strictly older than p80 count.
      flow.olderThanUsual =
          static_cast<std::uint32_t>(std::ranges::count_if(ages, [&](std::uint32_t age) { return age > *flow.p80Days; }));
    }
    flows.emplace(project, flow);
  }
  return flows;
}

void history_with_loads(files::LoadFile& loads, const files::HistoryFile& history, const cache::LoadedData& loaded,
                        Date as_of) {
  // With no people, nothing is estimated and the open items are never built.
  if (history.people.empty()) return;
  const std::vector<OpenItem> items = open_items(loaded);
  const std::vector<files::Closed> closed = history_rows(history, loaded, as_of);
  const std::vector<Date> dates = estimated_dates(as_of);
  // Who held how many tickets on each day, counted once for everyone when
  // the first person needs it.
  std::vector<std::unordered_map<std::uint64_t, std::uint32_t>> held;
  // The counts are built on first need, for every day and person at once; held[i] belongs to
  // dates[i].
  const auto held_on = [&](std::size_t at, std::uint64_t person) -> std::uint32_t {
    if (held.empty()) {
      held.resize(dates.size());
      for (std::size_t i = 0; i < dates.size(); ++i) {
        const Date d = dates[i];
        for (const OpenItem& item : items) {
          // An item not yet created on d is skipped; an unassigned holder adds nothing.
          if (item.created > d) continue;
          if (const auto holder = item.assignee_on(d)) ++held[i][*holder];
        }
        for (const files::Closed& row : closed) {
          // A closed row counts from its creation through the day before it closed: created on day
          // 3 and closed on day 7, it counts on days 3 to 6.
          if (row.created <= d && row.closed > d) ++held[i][row.assignee];
        }
      }
    }
    const auto count = held[at].find(person);
    return count == held[at].end() ? 0 : count->second;
  };
  for (const std::uint64_t person : history.people) {
    const auto recorded = std::ranges::count_if(loads.days, [&](const auto& day) { return day.second.contains(person); });
    // More than four recorded days means the person keeps their real counts only.
    if (static_cast<std::size_t>(recorded) > kMostRecordedDays) continue;
    for (std::size_t at = 0; at < dates.size(); ++at) {
      const Date d = dates[at];
      const auto day = loads.days.find(d);
      // A recorded day is left alone; only the gaps get estimates.
      if (day != loads.days.end() && day->second.contains(person)) continue;
      loads.estimated[d][person] = held_on(at, person);
    }
  }
}

}  // namespace team_history
