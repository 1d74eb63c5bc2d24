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
#include "json/value.h"
#include "mcp/call/context.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"

namespace screen {

// {"key", "label", "from", "to", "current"}.
[[nodiscard]] json::Object roadmap_column(mask::MaskState& mask, const roadmap::PlanColumn& column);

// {"id", "subject", "status", "done", "assignee"}.
[[nodiscard]] json::Object roadmap_child_row(mask::MaskState& mask, const roadmap::PlanChild& child);

// {"id", "title", "from", "to", "issueId", "state", "done", "total",
// "finished", "detected", "children", "childrenMore"} and, where they
// apply, "info", "ac" (with `texts`), "pm", "pmBackup". The children are
// fitted into `budget`.
[[nodiscard]] json::Object roadmap_row(mask::MaskState& mask, std::size_t& budget, bool texts,
                                       const roadmap::RowPlan& row);

// {"name", "rows"} of each group that `only` lets through (all when it is
// empty), its rows fitted as above; the rows left out are added to
// `rows_more`.
[[nodiscard]] json::Array roadmap_group(std::span<const roadmap::PlanGroup> groups,
                                        std::span<const std::string> only, mask::MaskState& mask,
                                        std::size_t& budget, bool texts, std::uint64_t& rows_more);

// {"columns", "headline", "team", "rowsMore"}.
[[nodiscard]] json::Object show_roadmap(mcp::CallContext& context, const cache::LoadedData& loaded,
                                        mask::MaskState& mask, std::size_t& budget,
                                        std::span<const std::string> only);

}  // namespace screen
