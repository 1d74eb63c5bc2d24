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
#include <string>
#include <string_view>
#include <variant>

#include "json/record.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "mcp/rows/moved_rows.h"
#include "mcp/rows/stuck_rows.h"
#include "mcp/screens/budget.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"

namespace screen {

// Whose page it is.
struct StandupWho {
  mask::ShownId personId;
  mask::Shown person;
};

// The person's open tickets now, and their usual number when known.
struct StandupLoad {
  std::uint32_t now = 0;
  std::optional<std::uint32_t> usual;
};

// A teammate's page; `load` is null for a person with no count.
struct StandupPage {
  StandupWho person;
  std::string from;
  std::string to;
  Rows<mcp::MovedTicketRow> tickets;
  std::uint64_t ticketsMore = 0;
  Rows<mcp::StuckReplyRow> stuck;
  std::uint64_t stuckMore = 0;
  std::optional<StandupLoad> load;
};

// The open team tickets nobody holds, without a person.
struct StandupUnowned {
  Rows<mcp::StuckReplyRow> unowned;
  std::uint64_t unownedMore = 0;
};

using StandupReply = std::variant<StandupUnowned, StandupPage>;

[[nodiscard]] std::expected<StandupReply, mcp::ToolError> show_standup(
    mcp::CallContext& context, const std::shared_ptr<const cache::LoadedData>& loaded, mask::MaskState& mask,
    std::size_t& budget, std::span<const std::uint64_t> projects, std::optional<std::uint64_t> person,
    std::string_view base_url);

}  // namespace screen

template <>
struct json::Record<screen::StandupWho> {
  static constexpr std::string_view name = "StandupWho";
  static constexpr auto fields = std::tuple{
      json::required("personId", &screen::StandupWho::personId),
      json::required("person", &screen::StandupWho::person),
  };
};

template <>
struct json::Record<screen::StandupLoad> {
  static constexpr std::string_view name = "StandupLoad";
  static constexpr auto fields = std::tuple{
      json::required("now", &screen::StandupLoad::now),
      json::optional("usual", &screen::StandupLoad::usual),
  };
};

template <>
struct json::Record<screen::StandupPage> {
  static constexpr std::string_view name = "StandupPage";
  static constexpr auto fields = std::tuple{
      json::required("person", &screen::StandupPage::person),
      json::required("from", &screen::StandupPage::from),
      json::required("to", &screen::StandupPage::to),
      json::required("tickets", &screen::StandupPage::tickets),
      json::required("ticketsMore", &screen::StandupPage::ticketsMore),
      json::required("stuck", &screen::StandupPage::stuck),
      json::required("stuckMore", &screen::StandupPage::stuckMore),
      json::optional("load", &screen::StandupPage::load),
  };
};

template <>
struct json::Record<screen::StandupUnowned> {
  static constexpr std::string_view name = "StandupUnowned";
  static constexpr auto fields = std::tuple{
      json::required("unowned", &screen::StandupUnowned::unowned),
      json::required("unownedMore", &screen::StandupUnowned::unownedMore),
  };
};

template <>
struct json::Untagged<screen::StandupReply> {
  static constexpr std::string_view name = "StandupReply";
};
