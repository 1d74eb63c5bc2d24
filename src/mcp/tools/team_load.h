// The tool `team_load`: whether each teammate has room for one more ticket,
// measured against their own usual number of open tickets, never against
// each other. The whole team gets one verdict per person:
//
//   {"fetchedAt": ..., "people": [{"personId": "Person-1", "person": "Person-1", "room": true},
//     {"personId": "Person-2", "person": "Person-2", "note": "usual load needs 5 recorded
//      working days; 3 so far", "room": null}]}
//
// One person (`personId`) gets the numbers: `now`, `usual`, `overloaded`
// (now >= usual + 3 and 2 now >= 3 usual), `room` (now + pending hand-offs
// < usual), the note when there is no usual load, and `fetchedAt` last.
// The people are the teammates and everyone with a daily count. The tool
// writes no ticket links and takes no server check of its own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analytics/team_people.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace mcp {

struct LoadRowWorld {
  const files::TeamSettings& team;
  const cache::LoadedData& loaded;
  const std::map<std::uint64_t, std::uint32_t>& pending_handoffs;
  bool history_read = false;  // history.json has a `fetched_on`
};

// `personId` is the id as the privacy layer writes it: the number, or
// "Person-<number>" while masking.
struct TeamLoadRow {
  json::Value personId;
  mask::Shown person;
  std::optional<std::string> note;  // left out when there is a usual load
  std::optional<bool> room;
};

struct TeamLoadReply {
  json::Value fetchedAt;
  std::vector<TeamLoadRow> people;
};

struct PersonLoadReply {
  json::Value personId;
  mask::Shown person;
  std::uint32_t now = 0;
  std::optional<std::uint32_t> usual;
  std::optional<bool> overloaded;
  std::optional<bool> room;
  std::optional<std::string> note;  // left out when there is a usual load
  json::Value fetchedAt;
};

// The numbers of one person; `fetchedAt` is left for the caller.
[[nodiscard]] PersonLoadReply team_load_row(mask::MaskState& mask, const LoadRowWorld& world, std::uint64_t person,
                                            const plan::PersonLoad& load);
// The verdict of one teammate in the whole team's list.
[[nodiscard]] TeamLoadRow team_load_verdict(const PersonLoadReply& numbers);

// The refusal for a person neither on the team nor in the daily counts.
[[nodiscard]] std::string team_load_not_on_team(const mask::MaskState& mask, const json::Value& person_id);

[[nodiscard]] ToolOutcome team_load(CallContext& context, const LoadArgs& args);

}  // namespace mcp

template <>
struct json::Record<mcp::TeamLoadRow> {
  static constexpr std::string_view name = "TeamLoadRow";
  static constexpr auto fields = std::tuple{
      json::required("personId", &mcp::TeamLoadRow::personId),
      json::required("person", &mcp::TeamLoadRow::person),
      json::omitted("note", &mcp::TeamLoadRow::note),
      json::optional("room", &mcp::TeamLoadRow::room),
  };
};

template <>
struct json::Record<mcp::TeamLoadReply> {
  static constexpr std::string_view name = "TeamLoadReply";
  static constexpr auto fields = std::tuple{
      json::required("fetchedAt", &mcp::TeamLoadReply::fetchedAt),
      json::required("people", &mcp::TeamLoadReply::people),
  };
};

template <>
struct json::Record<mcp::PersonLoadReply> {
  static constexpr std::string_view name = "PersonLoadReply";
  static constexpr auto fields = std::tuple{
      json::required("personId", &mcp::PersonLoadReply::personId),
      json::required("person", &mcp::PersonLoadReply::person),
      json::required("now", &mcp::PersonLoadReply::now),
      json::optional("usual", &mcp::PersonLoadReply::usual),
      json::optional("overloaded", &mcp::PersonLoadReply::overloaded),
      json::optional("room", &mcp::PersonLoadReply::room),
      json::omitted("note", &mcp::PersonLoadReply::note),
      json::required("fetchedAt", &mcp::PersonLoadReply::fetchedAt),
  };
};
