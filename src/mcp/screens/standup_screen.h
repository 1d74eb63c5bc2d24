// The Daily screen: one teammate's stand-up page. What moved on their
// tickets since the start of the last working day, their Stuck rows that
// ask for attention (noted ones too), and their load now beside their usual
// one. Without a person it lists the open team tickets nobody holds.
//
// The rows come from the computations of the Stuck and Moved screens, with
// the sprint in force (mcp::team_with_sprint); `tickets` takes the reply
// budget before `stuck`:
//
//   {"person":{"personId":"Person-2","person":"Person-2"},"from":"...","to":"...",
//    "tickets":[...],"ticketsMore":0,"stuck":[...],"stuckMore":0,
//    "load":{"now":4,"usual":3}}
//   {"unowned":[...],"unownedMore":0}                     (no person)
//
// A person who is not one of team.json's people has no page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"

namespace screen {

[[nodiscard]] std::expected<json::Object, mcp::ToolError> show_standup(
    mcp::CallContext& context, const std::shared_ptr<const cache::LoadedData>& loaded, mask::MaskState& mask,
    std::size_t& budget, std::span<const std::uint64_t> projects, std::optional<std::uint64_t> person,
    std::string_view base_url);

}  // namespace screen
