// The `withdraw_proposal` tool: takes a pending proposal out of
// `proposals.json`, so the user never sees it:
//
//   {"fetchedAt": "...", "id": 4, "message": "Withdrawn."}
//
// An id that is not pending (never given, answered, withdrawn) is refused
// alike; an entry a newer Velloran wrote stays untouched and the assistant
// is told to have Velloran updated. Only the cache's fetch time is read,
// from `cache.json` as stored, so it answers before Velloran ever synced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "json/record.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace mcp {

// Nothing of the data folders but the cache's fetch time.
struct WithdrawnReply {
  json::Value fetchedAt;
  std::uint64_t id = 0;
  std::string message;
};

// For a proposal no longer pending: the newer-Velloran refusal when a newer
// Velloran wrote the entry with this id, else `not_pending` with the id.
[[nodiscard]] std::string not_pending_text(const std::filesystem::path& shared, std::uint64_t id,
                                           std::string_view not_pending);

[[nodiscard]] ToolOutcome withdraw_proposal(CallContext& context, std::uint64_t id);

}  // namespace mcp

template <>
struct json::Record<mcp::WithdrawnReply> {
  static constexpr std::string_view name = "WithdrawnReply";
  static constexpr auto fields = std::tuple{
      json::required("fetchedAt", &mcp::WithdrawnReply::fetchedAt),
      json::required("id", &mcp::WithdrawnReply::id),
      json::required("message", &mcp::WithdrawnReply::message),
  };
};
