// The tool `person`: one person's card. Their open tickets (newest change
// first), their Stuck rows, what moved on their tickets this week, and
// their load against their usual number of open tickets:
//
//   "load": {"open": 5, "usual": 4, "free": -2}   // one hand-off pending
//
// Each list keeps at most 30 entries and says how many it left out
// (`ticketsMore`, ...). The user's own Stuck rows that the user accepted
// are only counted (`noted`). For someone off the team the card also lists
// the tickets they wrote or commented on (`involved`). Besides the
// read-tool frame the handler reads the user's marks beside the cache, the
// accepted file, loads.json, history.json and the pending proposals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "calendar/calendar_types.h"
#include "json/value.h"
#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/outcome.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"

namespace mcp {

inline constexpr std::size_t kListCap = 30;

// The first min(size, n) entries and how many were dropped.
[[nodiscard]] std::pair<json::Array, std::uint64_t> truncate_list(json::Array list,
                                                                  std::optional<std::size_t> n = std::nullopt);

// One open ticket of the card: id, subject, url, status, the working days
// since it entered its status (null when that time does not read), the
// reason of its first Stuck row among `stuck_rows` (null without one) and
// its due date.
[[nodiscard]] json::Object person_open_ticket_row(mask::MaskState& mask, std::string_view base_url,
                                                  calendar::Date today, const json::Array& stuck_rows,
                                                  const cache::Issue& ticket);

[[nodiscard]] ToolOutcome person(CallContext& context, const PersonArgs& args);

}  // namespace mcp
