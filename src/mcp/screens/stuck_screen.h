// The Stuck screen: the team's tickets that wait on someone or on a blocking
// ticket, went quiet or are due, and the open ones nobody holds, as the
// team_stuck tool computes them (mcp/rows/stuck_rows.h), narrowed to the view's
// projects and to the cell of the screen's grid the user opened.
//
// A cell is one person, some project names and one age band of the row's
// working days: 0 up to 5, 1 up to 10, 2 up to 20, 3 up to 65, 4 beyond.
// Only stuck rows about a person fall in a cell. Rows the user marked as
// noted are counted apart and not listed:
//
//   {"rows":[...],"more":0,"total":4,"noted":1}   ("noted" only when above 0)
//
// Rows are chosen by their ticket, person, days and whether they are stuck
// before any is written: a list writes (and masks) a row only when it takes
// the one before it. Also here: the filters the Daily screen chooses its
// rows with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "analytics/stuck.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "mcp/call/screen_view.h"
#include "mcp/rows/stuck_rows.h"
#include "mcp/screens/budget.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"

namespace screen {

// What the Stuck rows read beside the cache for this call: the standing
// marks, absences and not-delayed marks, each empty when its file does not
// read. They stay beside the shared cache instead of in a copy of it.
[[nodiscard]] const stuck::StuckInputs& load_stuck_inputs(mcp::CallContext& context);

// The age band of a number of working days.
[[nodiscard]] std::uint32_t age_band(std::uint64_t days);

// Whether the ticket is cached and of one of `projects`; always true when
// `projects` is empty.
[[nodiscard]] bool ticket_in_projects(std::span<const std::uint64_t> projects, const cache::LoadedData& loaded,
                                      std::uint64_t ticket);

// The Stuck rows of the whole team as the screens take them: marked, each
// written only when a list takes it.
struct ScreenStuckRows {
  mcp::StuckRowsWorld world;
  std::string_view base_url;
  std::shared_ptr<const stuck::StuckReport> report;
  std::vector<mcp::StuckRowMarks> marks;  // pointing into `report`

  // The row as the screens list it, its texts masked now.
  [[nodiscard]] mcp::StuckReplyRow write(mask::MaskState& mask, const mcp::StuckRowMarks& row) const;
};

// The rows that pass the view's filters, in order, split into those listed
// and those noted.
struct StuckSplit {
  std::vector<const mcp::StuckRowMarks*> rows;
  std::vector<const mcp::StuckRowMarks*> noted;
};
[[nodiscard]] StuckSplit stuck_row(std::span<const mcp::StuckRowMarks> items, std::span<const std::uint64_t> projects,
                                   const std::optional<Cell>& cell, const cache::LoadedData& loaded);

// The Daily screen's rows about `person` that ask for attention and pass the
// projects, noted or not.
[[nodiscard]] std::vector<const mcp::StuckRowMarks*> standup_stuck_filter(std::span<const mcp::StuckRowMarks> items,
                                                                          std::uint64_t person,
                                                                          std::span<const std::uint64_t> projects,
                                                                          const cache::LoadedData& loaded);

// The Stuck rows of the whole team for this call, or the refusal of an
// accepted file that does not read. `team` must outlive them.
[[nodiscard]] std::expected<ScreenStuckRows, mcp::ToolError> screen_stuck_rows(
    mcp::CallContext& context, const std::shared_ptr<const cache::LoadedData>& loaded,
    const files::TeamSettings& team, std::string_view base_url);

// The reply: the rows kept of those listed, how many are listed, and how
// many are noted when any are.
struct StuckScreenReply {
  Rows<mcp::StuckReplyRow> rows;
  std::uint64_t more = 0;
  std::uint64_t total = 0;
  std::optional<std::uint64_t> noted;
};

[[nodiscard]] std::expected<StuckScreenReply, mcp::ToolError> show_stuck(
    mcp::CallContext& context, const std::shared_ptr<const cache::LoadedData>& loaded, mask::MaskState& mask,
    std::size_t& budget, std::span<const std::uint64_t> projects, const std::optional<Cell>& cell,
    std::string_view base_url);

}  // namespace screen

template <>
struct json::Record<screen::StuckScreenReply> {
  static constexpr std::string_view name = "StuckScreenReply";
  static constexpr auto fields = std::tuple{
      json::required("rows", &screen::StuckScreenReply::rows),
      json::required("more", &screen::StuckScreenReply::more),
      json::required("total", &screen::StuckScreenReply::total),
      json::omitted("noted", &screen::StuckScreenReply::noted),
  };
};
