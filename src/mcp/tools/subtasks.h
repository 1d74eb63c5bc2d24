// The tool `subtasks`: a ticket's subtasks as Velloran fetched them on
// demand, each from the newer of its fetched and cached copies, in
// ascending id.
//
// When the cache holds no subtasks list for the ticket, Velloran is asked to
// fetch it and the call waits (mcp/call/fresh_cache.h). An empty list of a ticket
// that is not cached is checked once more by asking for the ticket itself,
// so that a ticket the server refuses answers the refusal, not an empty list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/record.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "mcp/rows/result_rows.h"

namespace mcp {

struct SubtasksReply {
  std::string fetchedAt;
  std::uint64_t id = 0;
  std::vector<TicketRow> subtasks;
};

[[nodiscard]] ToolOutcome subtasks(CallContext& context, std::uint64_t id);

}  // namespace mcp

template <>
struct json::Record<mcp::SubtasksReply> {
  static constexpr std::string_view name = "SubtasksReply";
  static constexpr auto fields = std::tuple{
      json::required("fetchedAt", &mcp::SubtasksReply::fetchedAt),
      json::required("id", &mcp::SubtasksReply::id),
      json::required("subtasks", &mcp::SubtasksReply::subtasks),
  };
};
