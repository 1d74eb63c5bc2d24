/*
 * Reads, on each call, the files behind the shared handler checks: the program stamp, `team.json`,
 * `agents.json`, the cache's recorded server and the language file. A failed server check always
 * answers with the refusal sentence of `no_connection_text`.
 */
#include "team/mcp/context.h"

#include <fmt/format.h>

#include "core/instance.h"
#include "platform/files.h"
#include "team/mask.h"
#include "team/readers.h"

namespace mcp {

bool executable_changed(const ServerState& state) {
  if (!state.stamp) return false;
  auto written = platform::last_write_time(state.stamp->path);
  // A write time that can't be read counts as a change.
  return !written || *written != state.stamp->written;
}

files::TeamSettings load_team_settings(const ServerState& state) {
  return files::read_team(state.data / files::kTeamFile);
}

bool is_log_comment_on(const ServerState& state) {
  json::Value agents = files::read_agents_value(state.data / files::kAgentsFile);
  const json::Value* log_comment = agents.find("logComment");
  // A missing key or a non-boolean value, such as the string "no", leaves comments on.
  if (log_comment == nullptr || log_comment->as_bool() == nullptr) return true;
  return *log_comment->as_bool();
}

std::expected<std::string, std::string> check_server(const ServerState& state) {
  auto base_url = instance::read_base_url(state.shared);
  if (!base_url) return std::unexpected(no_connection_text(state));
  auto cache = platform::read_file(state.data / files::kCacheFile);
  // With no cache file, or no server recorded in it, nothing can disagree, so the live base URL is
  // accepted.
  if (!cache) return *base_url;
  auto recorded = files::visit_recorded(*cache);
  // A recorded URL that differs from the live one means the cache came from another server.
  if (!recorded || *recorded == *base_url) return *base_url;
  return std::unexpected(no_connection_text(state));
}

std::string no_connection_text(const ServerState& state) {
  bool redmine = instance::is_redmine_server();
  if (files::read_lang(state.data / files::kLangFile) == files::Language::Pl) {
    return fmt::format("Velloran nie ma połączenia z serwerem {}. Otwórz Velloran i połącz się z serwerem.",
                       redmine ? "Redmine" : "Easy8");
  }
  return fmt::format("Velloran is not connected to {} server. Open Velloran and connect it.",
                     redmine ? "a Redmine" : "an Easy8");
}

std::expected<mask::MaskState, std::string> prepare_masking(const ServerState& state, const files::TeamSettings& team,
                                                            const cache::LoadedData& loaded) {
  files::Level level = files::read_agents_level(state.data / files::kAgentsFile);
  auto masking = mask::load_mask_state(level, state.data, team, loaded);
  if (!masking) return masking;
  // The table the loader built is released before the state's process-wide one takes its place.
  mask::release_placeholders(masking->placeholders);
  masking->placeholders = state.placeholders;
  return masking;
}

}  // namespace mcp
