// The tool `team_stuck`: the team's Stuck rows, as Velloran's Stuck screen
// lists them, narrowed to one person and one kind word, at most `limit`
// (30) of them, with why each row is there.
//
//   {"fetchedAt": ..., "rows": [...], "more": 3, "total": 33,
//    "byReason": {"blocked": 2, "quiet": 31}, "noted": 1}
//
// `total`, `byReason` and `more` count the kept rows; the user's own rows
// that the user accepted since their ticket last changed are left out of
// them and only counted in `noted` (absent at 0). A person given never
// matches an unowned row. Besides the read-tool frame the handler reads the
// user's marks beside the cache and the accepted file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.h"
#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "mcp/rows/stuck_rows.h"

namespace mcp {

struct FilteredStuckRows {
  std::vector<const StuckRowMarks*> kept;
  std::size_t noted = 0;
};

// The rows of the person (when given) and of the kind word (when given),
// split into the kept and the noted ones; both keep their order.
[[nodiscard]] FilteredStuckRows filter_stuck_rows(const std::vector<StuckRowMarks>& rows,
                                                  std::optional<std::uint64_t> person,
                                                  std::optional<std::string_view> kind);

// The reply: the rows listed, how many more there are, the total and the
// count of each kind among them, and the rows left out as noted.
struct TeamStuckReply {
  std::optional<std::string> fetchedAt;
  std::vector<StuckReplyRow> rows;
  std::uint64_t more = 0;
  std::uint64_t total = 0;
  std::map<std::string, std::uint64_t> byReason;
  std::optional<std::uint64_t> noted;
};

[[nodiscard]] ToolOutcome team_stuck(CallContext& context, const StuckArgs& args);

}  // namespace mcp

template <>
struct json::Record<mcp::TeamStuckReply> {
  static constexpr std::string_view name = "TeamStuckReply";
  static constexpr auto fields = std::tuple{
      json::optional("fetchedAt", &mcp::TeamStuckReply::fetchedAt),
      json::required("rows", &mcp::TeamStuckReply::rows),
      json::required("more", &mcp::TeamStuckReply::more),
      json::required("total", &mcp::TeamStuckReply::total),
      json::required("byReason", &mcp::TeamStuckReply::byReason),
      json::omitted("noted", &mcp::TeamStuckReply::noted),
  };
};
