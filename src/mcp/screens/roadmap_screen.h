// The Roadmap screen: the team's planned work in sprint-long columns, one
// row per roadmap item grouped by team, from the dated plan
// (analytics/roadmap.h) of roadmap.json and the sprint in force.
//
// The columns and the headline are written whole. Each team's rows share
// the reply budget with their children: for each of a team's first 30 rows
// in turn, its children are fitted first, then the row is measured with the
// children it kept. The first row that does not fit ends the team's list
// and gives its children's bytes back, so a row left out charges nothing;
// rows past the 30th are counted in `rowsMore` without being made.
//
//   {"columns":[{"key":"q1","label":"Q1","from":"2025-03-03","to":"2025-03-16",
//     "current":true}],"headline":{"rows":1,"over":0,"unlinked":0,"done":1,
//    "total":2,"current":"q1","currentEnd":"2025-03-14"},
//    "team":[{"name":"Web","rows":[...]}],"rowsMore":0}
//
// Titles, labels, names and the info and acceptance texts are masked; keys
// and status names are written as stored. A roadmap.json that does not read
// is the empty roadmap here. Nothing fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analytics/roadmap.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/screens/budget.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"

namespace screen {

struct RoadmapColumn {
  std::string key;
  std::optional<mask::Shown> label;
  json::Value from;
  json::Value to;
  bool current = false;
};
[[nodiscard]] RoadmapColumn roadmap_column(mask::MaskState& mask, const roadmap::PlanColumn& column);

struct RoadmapChildRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::optional<mask::Shown> status;
  bool done = false;
  std::optional<mask::Shown> assignee;
};
[[nodiscard]] RoadmapChildRow roadmap_child_row(mask::MaskState& mask, const roadmap::PlanChild& child);

// A row, its children fitted into `budget`; "info" and "ac" where the level
// shows them and they are not empty, "pm" and "pmBackup" where they name
// someone the call may show.
struct RoadmapRow {
  std::string id;
  std::optional<mask::Shown> title;
  json::Value from;
  json::Value to;
  json::Value issueId;
  json::Value state;
  json::Value done;
  json::Value total;
  json::Value finished;
  bool detected = false;
  Rows<RoadmapChildRow> children;
  std::uint64_t childrenMore = 0;
  std::optional<mask::Shown> info;
  std::optional<mask::Shown> ac;
  std::optional<mask::Shown> pm;
  std::optional<mask::Shown> pmBackup;
};
[[nodiscard]] RoadmapRow roadmap_row(mask::MaskState& mask, std::size_t& budget, const roadmap::RowPlan& row);

// A team's rows kept.
struct RoadmapGroup {
  std::optional<mask::Shown> name;
  Rows<RoadmapRow> rows;
};

// The counts over all rows, and the current column and its last working day.
struct RoadmapHeadline {
  std::uint32_t rows = 0;
  std::uint32_t over = 0;
  std::uint32_t unlinked = 0;
  std::uint32_t done = 0;
  std::uint32_t total = 0;
  std::optional<mask::Shown> current;
  std::optional<calendar::Date> currentEnd;
};

// The reply: the columns, the headline, the teams' rows kept, and how many
// rows were left out over all teams.
struct RoadmapReply {
  std::vector<RoadmapColumn> columns;
  RoadmapHeadline headline;
  std::vector<RoadmapGroup> team;
  std::uint64_t rowsMore = 0;
};

// Each group that `only` lets through (all when it is empty), its rows
// fitted as above; the rows left out are added to `rows_more`.
[[nodiscard]] std::vector<RoadmapGroup> roadmap_group(std::span<const roadmap::PlanGroup> groups,
                                                      std::span<const std::string> only, mask::MaskState& mask,
                                                      std::size_t& budget, std::uint64_t& rows_more);

[[nodiscard]] RoadmapReply show_roadmap(mcp::CallContext& context, const cache::LoadedData& loaded,
                                        mask::MaskState& mask, std::size_t& budget,
                                        std::span<const std::string> only);

}  // namespace screen

template <>
struct json::Record<screen::RoadmapColumn> {
  static constexpr std::string_view name = "RoadmapColumn";
  static constexpr auto fields = std::tuple{
      json::required("key", &screen::RoadmapColumn::key),
      json::optional("label", &screen::RoadmapColumn::label),
      json::required("from", &screen::RoadmapColumn::from),
      json::required("to", &screen::RoadmapColumn::to),
      json::required("current", &screen::RoadmapColumn::current),
  };
};

template <>
struct json::Record<screen::RoadmapChildRow> {
  static constexpr std::string_view name = "RoadmapChildRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::RoadmapChildRow::id),
      json::optional("subject", &screen::RoadmapChildRow::subject),
      json::optional("status", &screen::RoadmapChildRow::status),
      json::required("done", &screen::RoadmapChildRow::done),
      json::optional("assignee", &screen::RoadmapChildRow::assignee),
  };
};

template <>
struct json::Record<screen::RoadmapRow> {
  static constexpr std::string_view name = "RoadmapRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::RoadmapRow::id),
      json::optional("title", &screen::RoadmapRow::title),
      json::required("from", &screen::RoadmapRow::from),
      json::required("to", &screen::RoadmapRow::to),
      json::required("issueId", &screen::RoadmapRow::issueId),
      json::required("state", &screen::RoadmapRow::state),
      json::required("done", &screen::RoadmapRow::done),
      json::required("total", &screen::RoadmapRow::total),
      json::required("finished", &screen::RoadmapRow::finished),
      json::required("detected", &screen::RoadmapRow::detected),
      json::required("children", &screen::RoadmapRow::children),
      json::required("childrenMore", &screen::RoadmapRow::childrenMore),
      json::omitted("info", &screen::RoadmapRow::info),
      json::omitted("ac", &screen::RoadmapRow::ac),
      json::omitted("pm", &screen::RoadmapRow::pm),
      json::omitted("pmBackup", &screen::RoadmapRow::pmBackup),
  };
};

template <>
struct json::Record<screen::RoadmapGroup> {
  static constexpr std::string_view name = "RoadmapGroup";
  static constexpr auto fields = std::tuple{
      json::optional("name", &screen::RoadmapGroup::name),
      json::required("rows", &screen::RoadmapGroup::rows),
  };
};

template <>
struct json::Record<screen::RoadmapHeadline> {
  static constexpr std::string_view name = "RoadmapHeadline";
  static constexpr auto fields = std::tuple{
      json::required("rows", &screen::RoadmapHeadline::rows),
      json::required("over", &screen::RoadmapHeadline::over),
      json::required("unlinked", &screen::RoadmapHeadline::unlinked),
      json::required("done", &screen::RoadmapHeadline::done),
      json::required("total", &screen::RoadmapHeadline::total),
      json::optional("current", &screen::RoadmapHeadline::current),
      json::optional("currentEnd", &screen::RoadmapHeadline::currentEnd),
  };
};

template <>
struct json::Record<screen::RoadmapReply> {
  static constexpr std::string_view name = "RoadmapReply";
  static constexpr auto fields = std::tuple{
      json::required("columns", &screen::RoadmapReply::columns),
      json::required("headline", &screen::RoadmapReply::headline),
      json::required("team", &screen::RoadmapReply::team),
      json::required("rowsMore", &screen::RoadmapReply::rowsMore),
  };
};
