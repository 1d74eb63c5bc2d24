// The tool `my_tickets`: the user's open tickets, newest change first, and
// which open tickets wait for the user's move, whoever holds them.
//
// A ticket waits for the user when the reaction rules give a reason and the
// user has not accepted it since its latest journal. The choices are pure
// functions of the loaded cache, the team's people and the accepted map;
// besides the read-tool frame (mcp/call/read_frame.h) the handler reads
// only `notes.json` and the shared folder's accepted file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/outcome.h"
#include "mcp/call/read_frame.h"
#include "mcp/rows/accepted.h"
#include "velloran/cache_records.h"
#include "velloran/notes.h"
#include "velloran/settings.h"

namespace mcp {

// The user as a teammate, for the reaction rules.
struct Viewer {
  cache::Me me;
  std::vector<files::RoleRule> roles;
};

// None without `me`; else the teammate of `me`'s id (its name, login and
// roles), or `me` alone with no roles.
[[nodiscard]] std::optional<Viewer> viewer_of(const cache::LoadedData& data, std::span<const files::Teammate> people);

// The open tickets assigned to `me`, in ascending id.
[[nodiscard]] std::vector<const cache::Issue*> filter_my_open_tickets(const cache::LoadedData& data);

// Stable, by `updated_on` compared byte for byte, newest first.
void sort_by_updated(std::vector<const cache::Issue*>& tickets);

// Open, and waiting for the viewer's move.
[[nodiscard]] bool is_waiting_on_you(const cache::Issue& ticket, const std::optional<Viewer>& viewer,
                                     const cache::LoadedData& data, const AcceptedMap& accepted);

// The ids of every open ticket that waits for the viewer, ascending.
[[nodiscard]] std::vector<std::uint64_t> collect_waiting_on_you(const cache::LoadedData& data,
                                                                const std::optional<Viewer>& viewer,
                                                                const AcceptedMap& accepted);

// The open tickets for which the reaction rules give the viewer a reason,
// ascending; worked out once per kept cache and viewer.
[[nodiscard]] const std::vector<std::uint64_t>& open_tickets_needing_reaction(
    ServerState& state, const std::shared_ptr<const cache::LoadedData>& loaded, const std::optional<Viewer>& viewer);

// One row of the user's tickets.
[[nodiscard]] json::Object my_ticket_row(const cache::Issue& ticket, ReadFrame& frame, bool waiting_on_you,
                                         const std::map<std::uint64_t, files::Note>& notes);

// The handler: {"fetchedAt", "tickets", "waitingOnYou"}.
[[nodiscard]] ToolOutcome my_tickets(CallContext& context);

}  // namespace mcp
