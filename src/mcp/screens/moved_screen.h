// The Moved screen: what happened to the team's tickets in a period (status
// changes, hand-offs, moved due dates, comments), grouped by the teammate
// each ticket belongs to, with how many were closed, resolved or only moved.
//
// The period is a range and a step back (moved::period_bounds), with the
// sprint in force (mcp::team_with_sprint) for the sprint ranges; a period
// that cannot be read is refused before anything is computed, a step of
// billions too:
//
//   {"kind":"moved","range":"lastWeek","step":4000000000}
//     -> "This period starts before 2025-02-24, the oldest day Velloran keeps ..."
//
// Each person's ticket rows are fitted into the reply budget in the view's
// order of people; a person with no row kept is left out of `people`, their
// tickets counted in `more`, `count` and `counts` all the same. The sprint
// ranges add the sprint in force and the period's first and last day.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "analytics/view.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/rows/moved_rows.h"
#include "mcp/call/tool_reply.h"
#include "mcp/call/screen_view.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"

namespace screen {

// What every ticket row of one call is written against.
struct MovedRowContext {
  const cache::LoadedData& loaded;
  const mcp::MovedWindow& window;
  std::string_view base_url;
};

// {"personId", "person", "tickets"}: the group's ticket rows that fit; none
// when none fits. The rows left out are added to `more`.
[[nodiscard]] std::optional<json::Object> person_ticket_rows(const view::MovedPerson& group, mask::MaskState& mask,
                                                             const MovedRowContext& rows, std::size_t& budget,
                                                             std::uint64_t& more);

// {"range", "step", "from", "to", "count", "counts", "people", "more"[, "sprint"]},
// or the refusal of the period.
[[nodiscard]] std::expected<json::Object, mcp::ToolError> show_moved(mcp::CallContext& context,
                                                                     const cache::LoadedData& loaded,
                                                                     mask::MaskState& mask, std::size_t& budget,
                                                                     const views::Moved& view,
                                                                     std::string_view base_url);

}  // namespace screen
