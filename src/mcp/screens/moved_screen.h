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
#include <string>
#include <string_view>
#include <vector>

#include "analytics/view.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/rows/moved_rows.h"
#include "mcp/call/tool_reply.h"
#include "mcp/call/screen_view.h"
#include "mcp/screens/budget.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"

namespace screen {

// What every ticket row of one call is written against.
struct MovedRowContext {
  const cache::LoadedData& loaded;
  const mcp::MovedWindow& window;
  std::string_view base_url;
};

// One teammate's tickets that moved.
struct MovedScreenGroup {
  mask::ShownId personId;
  mask::Shown person;
  Rows<mcp::MovedTicketRow> tickets;
};

// The group's ticket rows that fit; none when none fits. The rows left out
// are added to `more`.
[[nodiscard]] std::optional<MovedScreenGroup> person_ticket_rows(const view::MovedPerson& group, mask::MaskState& mask,
                                                                 const MovedRowContext& rows, std::size_t& budget,
                                                                 std::uint64_t& more);

// The sprint a sprint range reads, and the days its period spans.
struct MovedSprint {
  std::string start;
  std::uint32_t weeks = 0;
  std::string firstDay;
  std::string lastDay;
};

// The reply: the period as the view names it and its bounds, how many
// tickets moved and how, the groups kept, how many rows were left out, and
// the sprint for a sprint range.
struct MovedScreenReply {
  Range range = Range::Today;
  std::uint32_t step = 0;
  std::string from;
  std::string to;
  std::uint64_t count = 0;
  json::Object counts;  // of the server's own words
  std::vector<MovedScreenGroup> people;
  std::uint64_t more = 0;
  std::optional<MovedSprint> sprint;
};

// The reply, or the refusal of the period.
[[nodiscard]] std::expected<MovedScreenReply, mcp::ToolError> show_moved(mcp::CallContext& context,
                                                                         const cache::LoadedData& loaded,
                                                                         mask::MaskState& mask, std::size_t& budget,
                                                                         const views::Moved& view,
                                                                         std::string_view base_url);

}  // namespace screen

template <>
struct json::Record<screen::MovedScreenGroup> {
  static constexpr std::string_view name = "MovedScreenGroup";
  static constexpr auto fields = std::tuple{
      json::required("personId", &screen::MovedScreenGroup::personId),
      json::required("person", &screen::MovedScreenGroup::person),
      json::required("tickets", &screen::MovedScreenGroup::tickets),
  };
};

template <>
struct json::Record<screen::MovedSprint> {
  static constexpr std::string_view name = "MovedSprint";
  static constexpr auto fields = std::tuple{
      json::required("start", &screen::MovedSprint::start),
      json::required("weeks", &screen::MovedSprint::weeks),
      json::required("firstDay", &screen::MovedSprint::firstDay),
      json::required("lastDay", &screen::MovedSprint::lastDay),
  };
};

template <>
struct json::Record<screen::MovedScreenReply> {
  static constexpr std::string_view name = "MovedScreenReply";
  static constexpr auto fields = std::tuple{
      json::required("range", &screen::MovedScreenReply::range),
      json::required("step", &screen::MovedScreenReply::step),
      json::required("from", &screen::MovedScreenReply::from),
      json::required("to", &screen::MovedScreenReply::to),
      json::required("count", &screen::MovedScreenReply::count),
      json::required("counts", &screen::MovedScreenReply::counts),
      json::required("people", &screen::MovedScreenReply::people),
      json::required("more", &screen::MovedScreenReply::more),
      json::omitted("sprint", &screen::MovedScreenReply::sprint),
  };
};
