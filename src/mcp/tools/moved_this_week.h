// The tool `moved_this_week`: what moved on the team's tickets in a period,
// per person, as Velloran's Moved screen shows it: status changes,
// hand-offs, due dates moved and comments, with each ticket's activity.
//
//   {"fetchedAt": ..., "from": "2026-03-01T23:00:00Z", "to": "2026-03-08T23:00:00Z",
//    "count": 12, "counts": {"closed": 3, "moved": 9}, "people": [...], "more": 0}
//
// The period is this week unless `range` and `step` (periods back) pick
// another; `from` and `to` are its bounds in UTC. One `limit` (30) of
// ticket rows is shared by the people in the view's order; a person the
// limit leaves no ticket is not listed, and `more` counts the tickets left
// out. `count` and `counts` cover every ticket of the people kept (one
// person when `personId` is given). A period Velloran no longer keeps is
// refused before the view is built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.h"
#include "json/value.h"
#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "mcp/rows/moved_rows.h"

namespace mcp {

// The reply: the period's bounds, how many tickets moved and how each
// counts, the person groups as far as the limit reaches, how many more.
struct MovedReply {
  std::optional<std::string> fetchedAt;
  std::string from;
  std::string to;
  std::uint64_t count = 0;
  json::Object counts;
  std::vector<MovedGroup> people;
  std::uint64_t more = 0;
};

[[nodiscard]] ToolOutcome moved_this_week(CallContext& context, const MovedArgs& args);

}  // namespace mcp

template <>
struct json::Record<mcp::MovedReply> {
  static constexpr std::string_view name = "MovedReply";
  static constexpr auto fields = std::tuple{
      json::optional("fetchedAt", &mcp::MovedReply::fetchedAt),
      json::required("from", &mcp::MovedReply::from),
      json::required("to", &mcp::MovedReply::to),
      json::required("count", &mcp::MovedReply::count),
      json::required("counts", &mcp::MovedReply::counts),
      json::required("people", &mcp::MovedReply::people),
      json::required("more", &mcp::MovedReply::more),
  };
};
