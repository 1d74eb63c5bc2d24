// The dated roadmap plan: the roadmap file's columns with their days, one
// plan per row (its linked ticket's progress, the ticket's subtasks, and
// whether the row is on track, over its plan or done), the rows grouped by
// team, and the totals the Roadmap screen shows. The Roadmap screen and
// `propose_roadmap` build it the same way from the same inputs.
//
// Columns are sprint-long: 7 × the sprint's weeks days (0 weeks count as 1,
// no sprint gives 7). The current column starts on `anchor`; the others
// follow from it by their position, the undated "later" columns keeping
// their slot:
//
//   columns a b c L(later) e, current c, anchor 2025-03-03, 2-week sprint:
//   a 2025-02-03..2025-02-16, b 2025-02-17..2025-03-02,
//   c 2025-03-03..2025-03-16, L none, e 2025-03-31..2025-04-13
//
// Without a sprint, a current column or an anchor, no column has days. A
// column that would begin before 0001-01-01 or end after 9999-12-31 (a
// sprint of billions of weeks, an anchor at the end of the calendar) has no
// days either: every day here is written with a four-digit year.
//
// Pure: reads the roadmap, the loaded cache, the sprint, today and the
// shared working-day calendar; nothing is written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "calendar/calendar_types.h"
#include "json/record.h"
#include "velloran/cache_records.h"
#include "velloran/roadmap_file.h"
#include "velloran/settings.h"

namespace roadmap {

struct ColumnDates {
  std::uint64_t step = 7;                          // days in one column
  std::vector<std::optional<calendar::Date>> starts;  // one per column, in order
  friend bool operator==(const ColumnDates&, const ColumnDates&) = default;
};

struct PlanColumn {
  std::string key;
  std::string label;
  std::optional<calendar::Date> from;  // its first day
  std::optional<calendar::Date> to;    // its last day
  bool current = false;                // the file's `current` names it (a later column too)
  friend bool operator==(const PlanColumn&, const PlanColumn&) = default;
};

// A subtask of a row's linked ticket.
struct PlanChild {
  std::string subject;
  std::string status;  // its name
  std::optional<std::string> assignee;
  std::uint64_t id = 0;
  bool done = false;
  friend bool operator==(const PlanChild&, const PlanChild&) = default;
};

// Where a row stands.
struct Unlinked {
  friend bool operator==(const Unlinked&, const Unlinked&) = default;
};
// Linked, but no work item of it is known.
struct Planned {
  friend bool operator==(const Planned&, const Planned&) = default;
};
// Work is open and the plan's end has not passed.
struct OnTrack {
  friend bool operator==(const OnTrack&, const OnTrack&) = default;
};
// Work is open after the plan's end: late by `sprints` column lengths, rounded up.
struct Over {
  std::uint32_t sprints = 0;
  friend bool operator==(const Over&, const Over&) = default;
};
// Every work item is done; `early` when that was before the plan's end.
struct Done {
  bool early = false;
  friend bool operator==(const Done&, const Done&) = default;
};
using RowState = std::variant<Unlinked, Planned, OnTrack, Over, Done>;

struct RowPlan {
  Row row;  // as the file has it
  std::vector<PlanChild> children;
  RowState state;
  std::uint32_t total = 0;  // work items
  std::uint32_t done = 0;   // of them done
  std::optional<calendar::Date> finished;  // only in the state done
  friend bool operator==(const RowPlan&, const RowPlan&) = default;
};

struct PlanGroup {
  std::string name;  // as stored
  std::vector<RowPlan> rows;
  friend bool operator==(const PlanGroup&, const PlanGroup&) = default;
};

struct RoadmapPlan {
  std::vector<PlanColumn> columns;
  std::vector<PlanGroup> groups;
  std::uint32_t rows = 0;      // roadmap rows
  std::uint32_t over = 0;      // rows over their plan
  std::uint32_t unlinked = 0;  // rows without a ticket
  std::uint32_t done = 0;      // work items done, over all rows
  std::uint32_t total = 0;     // work items, over all rows
  std::optional<std::string> current;
  std::optional<calendar::Date> currentEnd;  // the current column's last working day
  friend bool operator==(const RoadmapPlan&, const RoadmapPlan&) = default;
};

// The column length and each column's first day.
[[nodiscard]] ColumnDates column_dates(const RoadmapFile& file, const std::optional<files::Sprint>& sprint);

// The last day of the column at `position`; none when it has no first day.
[[nodiscard]] std::optional<calendar::Date> column_end(const ColumnDates& dates, std::size_t position);

// The last working day on or before that column's last day.
[[nodiscard]] std::optional<calendar::Date> column_last_working_day(const ColumnDates& dates, std::size_t position);

// One row's plan. Its span runs between the first columns its `from` and
// `to` name, in either order, or is the one column that only one of them
// names; the plan ends with the span's last column. Its work items are the
// subtasks of the linked ticket, or the ticket alone when its subtasks were
// fetched and it has none; a status counts as done by
// `cache::is_closed_status`.
[[nodiscard]] RowPlan row_plan(const Row& row, std::span<const Column> columns, const ColumnDates& dates,
                               const cache::LoadedData& loaded, calendar::Date today);

// The whole plan. The groups follow the file's `teams` (a name listed twice
// gives two groups with the same rows), then each row's team not listed, in
// row order.
[[nodiscard]] RoadmapPlan roadmap_rows(const RoadmapFile& file, const cache::LoadedData& loaded,
                                       const std::optional<files::Sprint>& sprint, calendar::Date today);

}  // namespace roadmap

// The written form of a row's state: {"kind": "over", "sprints": 2}.
template <>
struct json::Record<roadmap::Unlinked> {
  static constexpr std::string_view name = "Unlinked";
  static constexpr auto fields = std::tuple{};
};
template <>
struct json::Record<roadmap::Planned> {
  static constexpr std::string_view name = "Planned";
  static constexpr auto fields = std::tuple{};
};
template <>
struct json::Record<roadmap::OnTrack> {
  static constexpr std::string_view name = "OnTrack";
  static constexpr auto fields = std::tuple{};
};
template <>
struct json::Record<roadmap::Over> {
  static constexpr std::string_view name = "Over";
  static constexpr auto fields = std::tuple{json::required("sprints", &roadmap::Over::sprints)};
};
template <>
struct json::Record<roadmap::Done> {
  static constexpr std::string_view name = "Done";
  static constexpr auto fields = std::tuple{json::required("early", &roadmap::Done::early)};
};
template <>
struct json::Tagged<roadmap::RowState> {
  static constexpr std::string_view name = "RowState";
  static constexpr std::array<std::string_view, 5> words{"unlinked", "planned", "onTrack", "over", "done"};
};
