// Pieces of context that many tool handlers share: the stale-program test,
// the server check, the team settings and the log-comment switch.
//
// Each reads afresh what it needs from the folders of the server state and
// keeps nothing between calls; none of them writes the state.
#pragma once

#include <expected>
#include <string>

#include "team/cache_records.h"
#include "team/mask_state.h"
#include "team/mcp/server.h"
#include "team/settings.h"

namespace mcp {

// True when the program file changed since start-up or cannot be read;
// false when there is no stamp.
[[nodiscard]] bool executable_changed(const ServerState& state);

// `team.json` of the data folder, or its default.
[[nodiscard]] files::TeamSettings load_team_settings(const ServerState& state);

// Whether time proposals carry a comment: the boolean `logComment` of
// `agents.json`, true in every other case.
[[nodiscard]] bool is_log_comment_on(const ServerState& state);

// The server's base URL when Velloran is connected to the server whose data
// the cache holds; otherwise the refusal text for the assistant.
[[nodiscard]] std::expected<std::string, std::string> check_server(const ServerState& state);

// "Velloran is not connected to ..." in the user's language, for the
// current server kind.
[[nodiscard]] std::string no_connection_text(const ServerState& state);

// The mask state of a call, numbering from the process-wide placeholder
// table so that a personal number keeps its number across calls. The error
// is the tool's answer.
[[nodiscard]] std::expected<mask::MaskState, std::string> prepare_masking(const ServerState& state,
                                                                          const files::TeamSettings& team,
                                                                          const cache::LoadedData& loaded);

}  // namespace mcp
