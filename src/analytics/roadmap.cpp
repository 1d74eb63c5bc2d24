/*
 * Dates a roadmap's sprint-long columns and judges each row against them. column_dates places each
 * non-later column relative to the anchor by its index minus the current column's index, times the
 * step. column_end adds step - 1 days to a column's start. row_plan finds a row's last column,
 * gathers its work items from the fetched subtasks and picks one state. roadmap_rows runs row_plan
 * over every row, sums the counts and groups the rows by team. Every count saturates at the
 * largest uint32 value instead of wrapping around.
 */
#include "analytics/roadmap.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "cache/status_facts.h"
#include "calendar/calendar.h"

namespace roadmap {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// The days a column may take: four-digit years only.
constexpr sys_days kFirstDay{calendar::Date{std::chrono::year{1}, std::chrono::January, std::chrono::day{1}}};
constexpr sys_days kLastDay{calendar::Date{std::chrono::year{9999}, std::chrono::December, std::chrono::day{31}}};
// No anchor that reads lies further than this from a day of that range.
constexpr std::int64_t kReach =
    (kLastDay - sys_days{calendar::Date{std::chrono::year{0}, std::chrono::January, std::chrono::day{1}}}).count();

// Whether a column of `step` days from `start` ends by the last day.
bool fits(sys_days start, std::uint64_t step) {
  // The column's last day is start + step - 1. Checking it as a distance keeps the sum from
  // passing kLastDay. A start of 9999-12-25 fits a step of 7 (6 >= 6) but not a step of 14.
  if (start < kFirstDay || start > kLastDay) return false;
  return static_cast<std::uint64_t>((kLastDay - start).count()) >= step - 1;
}

// The first day of the column `offset` columns from the one starting on
// `anchor`; none when the column leaves the range. Checked before it is
// multiplied, so that no count overflows.
std::optional<calendar::Date> start_at(calendar::Date anchor, std::int64_t offset, std::uint64_t step) {
  // The magnitude is taken in unsigned arithmetic, so even the most negative offset has a defined
  // value.
  const std::uint64_t distance = offset < 0 ? 0 - static_cast<std::uint64_t>(offset) : static_cast<std::uint64_t>(offset);
  // When distance * step cannot exceed kReach, the product fits an int64 and the shifted day stays
  // near the valid range. With an anchor of 2025-03-03, an offset of -2 and a step of 14, the
  // shift is 28 and the column starts on 2025-02-03.
  if (distance != 0 && distance > static_cast<std::uint64_t>(kReach) / step) return std::nullopt;
  const auto shift = static_cast<std::int64_t>(distance * step);
  const sys_days start = sys_days{anchor} + days{offset < 0 ? -shift : shift};
  if (!fits(start, step)) return std::nullopt;
  return calendar::Date{start};
}

// The day a ticket's date text begins with.
std::optional<calendar::Date> day_of(std::string_view text) {
  // Only the leading date part is parsed, so any time that follows it is ignored. Text shorter
  // than a date gives none.
  if (text.size() < calendar::kDayTextSize) return std::nullopt;
  return calendar::parse_ymd(text.substr(0, calendar::kDayTextSize));
}

// When a work item finished: its closing day, else the day of its last change.
std::optional<calendar::Date> finish_day(const cache::Issue& item) {
  if (item.closed_on) {
    // A closing time that does not parse falls back to the last update.
    if (auto day = day_of(*item.closed_on)) return day;
  }
  return day_of(item.updated_on);
}

std::uint32_t to_count(std::size_t n) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

void add_to(std::uint32_t& sum, std::uint32_t n) {
  // The overflow is tested before adding. With a sum of max - 1 and n = 5, the result is max.
  sum = n > std::numeric_limits<std::uint32_t>::max() - sum ? std::numeric_limits<std::uint32_t>::max() : sum + n;
}

std::optional<std::size_t> position_of(std::span<const Column> columns, const std::optional<std::string>& key) {
  if (!key) return std::nullopt;
  const auto found = std::ranges::find(columns, *key, &Column::key);
  if (found == columns.end()) return std::nullopt;
  return static_cast<std::size_t>(found - columns.begin());
}

const cache::Issue* find_ticket(const cache::LoadedData& loaded, std::uint64_t id) {
  // The regular cache is searched before the tickets fetched on demand.
  if (auto cached = loaded.issues.find(id); cached != loaded.issues.end()) return &cached->second;
  if (auto fetched = loaded.onDemand.find(id); fetched != loaded.onDemand.end()) return &fetched->second.issue;
  return nullptr;
}

}  // namespace

ColumnDates column_dates(const RoadmapFile& file, const std::optional<files::Sprint>& sprint) {
  ColumnDates out;
  // No sprint still gives a step of 7, but then every start stays none.
  out.step = sprint ? 7 * std::max<std::uint64_t>(sprint->weeks, 1) : 7;
  out.starts.assign(file.columns.size(), std::nullopt);
  if (!sprint || !file.current || !file.anchor) return out;
  // Only a non-later column can be current here. A later column named as current gives no dates at
  // all.
  const auto current =
      std::ranges::find_if(file.columns, [&](const Column& c) { return !c.later && c.key == *file.current; });
  if (current == file.columns.end()) return out;
  const auto n = static_cast<std::int64_t>(current - file.columns.begin());
  for (std::size_t i = 0; i < file.columns.size(); ++i) {
    if (file.columns[i].later) continue;
    // Offsets count later columns too, so each dated column keeps the slot it has in the file.
    out.starts[i] = start_at(*file.anchor, static_cast<std::int64_t>(i) - n, out.step);
  }
  return out;
}

std::optional<calendar::Date> column_end(const ColumnDates& dates, std::size_t position) {
  // The range is checked again because a ColumnDates value may be built by hand with any start or
  // step.
  if (position >= dates.starts.size() || !dates.starts[position] || dates.step == 0) return std::nullopt;
  const sys_days start{*dates.starts[position]};
  if (!fits(start, dates.step)) return std::nullopt;
  return calendar::Date{start + days{static_cast<std::int64_t>(dates.step - 1)}};
}

std::optional<calendar::Date> column_last_working_day(const ColumnDates& dates, std::size_t position) {
  const auto end = column_end(dates, position);
  if (!end) return std::nullopt;
  return calendar::last_working_day_on_or_before(*end);
}

RowPlan row_plan(const Row& row, std::span<const Column> columns, const ColumnDates& dates,
                 const cache::LoadedData& loaded, calendar::Date today) {
  RowPlan plan{.row = row};

  // The plan's end, as a day count: g++ 12 takes an optional date read on
  // either side of a comparison for one that may be unset.
  const auto from = position_of(columns, row.from);
  const auto to = position_of(columns, row.to);
  // The positions are the first columns that carry these keys. If the later of the two is a later
  // column, it has no start, so the plan has no end.
  const std::optional<std::size_t> last = from && to ? std::max(*from, *to) : from ? from : to;
  const std::optional<calendar::Date> end = last ? column_end(dates, *last) : std::nullopt;
  const bool has_end = end.has_value();
  const sys_days plan_end = has_end ? sys_days{*end} : sys_days{};

  // An unlinked row returns with no work items and no children.
  if (!row.issueId) {
    plan.state = Unlinked{};
    return plan;
  }

  std::vector<const cache::Issue*> items;
  // Subtasks that were never fetched leave the row with no items, so it reads as Planned.
  if (auto fetched = loaded.subtasks.find(*row.issueId); fetched != loaded.subtasks.end()) {
    const auto& subtasks = fetched->second.issues;
    if (subtasks.empty()) {
      // The ticket itself counts as the one work item only when its fetched subtask list is empty
      // and the ticket is found.
      if (const cache::Issue* ticket = find_ticket(loaded, *row.issueId)) items.push_back(ticket);
    } else {
      for (const cache::Issue& subtask : subtasks) {
        items.push_back(&subtask);
        plan.children.push_back(PlanChild{
            .subject = subtask.subject,
            .status = subtask.status.name,
            .assignee = subtask.assigned_to ? std::optional<std::string>(subtask.assigned_to->name) : std::nullopt,
            .id = subtask.id,
            .done = cache::is_closed_status(loaded.lookups, subtask.status.id),
        });
      }
    }
  }

  plan.total = to_count(items.size());
  plan.done = to_count(static_cast<std::size_t>(std::ranges::count_if(
      items, [&](const cache::Issue* item) { return cache::is_closed_status(loaded.lookups, item->status.id); })));

  if (plan.total == 0) {
    plan.state = Planned{};
  } else if (plan.done == plan.total) {
    for (const cache::Issue* item : items) {
      const auto day = finish_day(*item);
      // Finished is the latest finish day over all items. If no item has a day that parses,
      // finished stays none and early is false.
      if (day && (!plan.finished || *day > *plan.finished)) plan.finished = day;
    }
    plan.state = Done{.early = plan.finished && has_end && sys_days{*plan.finished} < plan_end};
  } else if (has_end && sys_days{today} > plan_end) {
    // Lateness is rounded up to whole columns. With a step of 14, a day 15 days past the end gives
    // 2 sprints, and a day 14 past gives 1.
    const auto late = static_cast<std::uint64_t>((sys_days{today} - plan_end).count());
    const std::uint64_t sprints = late / dates.step + (late % dates.step != 0 ? 1 : 0);
    plan.state = Over{.sprints = static_cast<std::uint32_t>(
                          std::min<std::uint64_t>(sprints, std::numeric_limits<std::uint32_t>::max()))};
  } else {
    // This also covers open work whose plan has no end.
    plan.state = OnTrack{};
  }
  return plan;
}

RoadmapPlan roadmap_rows(const RoadmapFile& file, const cache::LoadedData& loaded,
                         const std::optional<files::Sprint>& sprint, calendar::Date today) {
  RoadmapPlan plan;
  const ColumnDates dates = column_dates(file, sprint);

  plan.columns.reserve(file.columns.size());
  for (std::size_t i = 0; i < file.columns.size(); ++i) {
    const Column& column = file.columns[i];
    plan.columns.push_back(PlanColumn{
        .key = column.key,
        .label = column.label,
        .from = dates.starts[i],
        .to = column_end(dates, i),
        .current = file.current && *file.current == column.key,
    });
  }

  std::vector<RowPlan> rows;
  rows.reserve(file.rows.size());
  for (const Row& row : file.rows) {
    RowPlan& one = rows.emplace_back(row_plan(row, file.columns, dates, loaded, today));
    if (std::holds_alternative<Over>(one.state)) add_to(plan.over, 1);
    if (std::holds_alternative<Unlinked>(one.state)) add_to(plan.unlinked, 1);
    add_to(plan.done, one.done);
    add_to(plan.total, one.total);
  }
  plan.rows = to_count(rows.size());

  // The team names: the listed ones (repeats kept), then each row's team not
  // yet named, in row order.
  std::vector<std::string_view> names(file.teams.begin(), file.teams.end());
  std::set<std::string_view> named(names.begin(), names.end());
  std::unordered_map<std::string_view, std::vector<std::size_t>> rows_of;
  for (std::size_t i = 0; i < file.rows.size(); ++i) {
    const std::string_view team = file.rows[i].team;
    // Listed names are already in `named`, so a name listed twice stays twice, while a team taken
    // from the rows is added only once. The views point into `file`, which outlives this function.
    if (named.insert(team).second) names.push_back(team);
    rows_of[team].push_back(i);
  }
  plan.groups.reserve(names.size());
  for (const std::string_view name : names) {
    PlanGroup& group = plan.groups.emplace_back(PlanGroup{.name = std::string(name), .rows = {}});
    if (auto found = rows_of.find(name); found != rows_of.end()) {
      group.rows.reserve(found->second.size());
      // Each group gets its own copies of its row plans, so a name listed twice holds the same
      // rows twice.
      for (const std::size_t i : found->second) group.rows.push_back(rows[i]);
    }
  }

  plan.current = file.current;
  if (file.current) {
    // The first column with that key is taken, which may be a later column. Such a column has no
    // start, so currentEnd stays none.
    const auto current = std::ranges::find(file.columns, *file.current, &Column::key);
    if (current != file.columns.end()) {
      plan.currentEnd =
          column_last_working_day(dates, static_cast<std::size_t>(current - file.columns.begin()));
    }
  }
  return plan;
}

}  // namespace roadmap
