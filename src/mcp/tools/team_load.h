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

#include "analytics/team_people.h"
#include "json/value.h"
#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/outcome.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace mcp {

struct LoadRowWorld {
  const files::TeamSettings& team;
  const cache::LoadedData& loaded;
  const std::map<std::uint64_t, std::uint32_t>& pending_handoffs;
  bool history_read = false;  // history.json has a `fetched_on`
  bool one_person = false;    // the numbers stay in the row
};

[[nodiscard]] json::Object team_load_row(mask::MaskState& mask, const LoadRowWorld& world, std::uint64_t person,
                                         const plan::PersonLoad& load);

// The refusal for a person neither on the team nor in the daily counts.
[[nodiscard]] std::string team_load_not_on_team(const mask::MaskState& mask, const json::Value& person_id);

[[nodiscard]] ToolOutcome team_load(CallContext& context, const LoadArgs& args);

}  // namespace mcp
