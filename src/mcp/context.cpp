/*
 * Gives one tool call lazy access to what it reads from the data and shared folders. Each
 * CallContext accessor reads on first use, keeps the result (failures included) in a member, and
 * returns it on later uses within the call. The mask state is built on the loaded cache, the
 * server state's cache memo and its placeholder table, so part of its work outlives the call. Free
 * functions wrap the accessors for tools, compare the recorded server address and watch the
 * program file.
 */
#include "mcp/context.h"

#include <cstdio>

#include "json/record.h"
#include "platform/files.h"
#include "privacy/mask.h"
#include "velloran/instance.h"
#include "velloran/on_demand.h"
#include "velloran/readers.h"

namespace mcp {
namespace {

constexpr texts::ByLanguage<std::string_view> kNoConnection{
    .en = "Velloran is not connected to {a_server} server. Open Velloran and connect it.",
    .pl = "Velloran nie ma połączenia z serwerem {server}. Otwórz Velloran i połącz się z serwerem.",
};

}  // namespace

const instance::LoadedInstance& CallContext::instance_record() {
  if (!instance_) instance_ = instance::load_instance(state_.shared);
  return *instance_;
}

cache::CacheFileView& CallContext::cache_file() {
  if (!cache_file_) cache_file_.emplace(state_.data);
  return *cache_file_;
}

const std::optional<std::string>& CallContext::recorded_base_url() {
  // Kept even when the keeper records no address, so it is asked once per call.
  if (!recorded_base_url_) recorded_base_url_ = state_.cache_keeper->recorded_base_url(cache_file());
  return *recorded_base_url_;
}

const std::expected<std::shared_ptr<const cache::LoadedData>, ToolError>& CallContext::loaded_cache() {
  if (!loaded_cache_) {
    auto loaded = state_.cache_keeper->load(
        cache_file(), {on_demand::load_people(state_.shared), instance::resolved_status_id(instance_record())});
    if (loaded) {
      loaded_cache_.emplace(std::move(*loaded));
    } else {
      // The assistant hears only that Velloran never synced; the user finds
      // the broken value here.
      if (auto line = loaded.error().warning_line()) {
        *line += '\n';
        std::fwrite(line->data(), 1, line->size(), stderr);
        std::fflush(stderr);
      }
      // The failure is kept too, so later uses in this call return the same ToolError without
      // loading again.
      loaded_cache_.emplace(std::unexpected(ToolError{std::move(loaded.error().text)}));
    }
  }
  return *loaded_cache_;
}

const files::TeamSettings& CallContext::team_settings() {
  if (!team_settings_) team_settings_ = files::read_team(state_.data / files::kTeamFile);
  return *team_settings_;
}

const std::map<std::uint64_t, files::Note>& CallContext::notes() {
  if (!notes_) notes_ = files::read_notes(state_.data / files::kNotesFile);
  return *notes_;
}

std::optional<files::Language> CallContext::saved_language() {
  if (!saved_language_) saved_language_ = files::read_lang(state_.data / files::kLangFile);
  return *saved_language_;
}

files::Level CallContext::level() {
  if (!agents_) agents_ = files::read_agents_value(state_.data / files::kAgentsFile);
  // The raw agents value is read once, but it is parsed on every call; a value that does not read
  // as Agents gives NoPeople.
  auto agents = json::from_value<files::Agents>(*agents_);
  return agents ? agents->level : files::Level::NoPeople;
}

bool CallContext::log_comment_on() {
  if (!agents_) agents_ = files::read_agents_value(state_.data / files::kAgentsFile);
  const json::Value* log_comment = agents_->find("logComment");
  // The comment is on unless the file sets logComment to a bool; an absent or non-bool value
  // counts as true.
  if (log_comment == nullptr || log_comment->as_bool() == nullptr) return true;
  return *log_comment->as_bool();
}

std::expected<mask::MaskState*, ToolError> CallContext::mask_state() {
  if (!mask_state_) {
    const auto& loaded = loaded_cache();
    if (!loaded) return std::unexpected(loaded.error());
    CacheMemo& memo = cache_memo(state_, *loaded);
    // Derived once per memo, so once per loaded cache rather than once per call.
    if (!memo.people) memo.people = mask::cache_people(**loaded);
    auto masking =
        mask::load_mask_state(level(), state_.data, team_settings(), **loaded, *memo.people, saved_language());
    if (masking) {
      // The freshly loaded state's own table is released and replaced by the server's shared one,
      // created on first need, so a placeholder keeps its number across calls.
      if (!state_.placeholders) state_.placeholders = make_placeholder_table();
      mask::release_placeholders(masking->placeholders);
      masking->placeholders = state_.placeholders;
      mask_state_.emplace(std::move(*masking));
    } else {
      mask_state_.emplace(std::unexpected(ToolError{std::move(masking.error())}));
    }
  }
  if (!*mask_state_) return std::unexpected(mask_state_->error());
  return &**mask_state_;
}

bool executable_changed(const ServerState& state) {
  if (!state.stamp) return false;
  auto written = platform::last_write_time(state.stamp->path);
  // With a stamp, an unreadable write time counts as changed, as does any time other than the one
  // at start; without a stamp the answer is always false.
  return !written || *written != state.stamp->written;
}

const files::TeamSettings& load_team_settings(CallContext& context) { return context.team_settings(); }

bool is_log_comment_on(CallContext& context) { return context.log_comment_on(); }

std::expected<std::string, ToolError> check_server(CallContext& context) {
  auto base_url = instance::base_url(context.instance_record());
  if (!base_url) return std::unexpected(ToolError{no_connection_text(context)});
  const auto& recorded = context.recorded_base_url();
  // No recorded address, or the same one, lets the call go on with the instance's address; a
  // different recorded address gives the same refusal as no address at all.
  if (!recorded || *recorded == *base_url) return *base_url;
  return std::unexpected(ToolError{no_connection_text(context)});
}

std::string no_connection_text(CallContext& context) {
  // The sentence's language and the words for its server mark come from the call context.
  return texts::format(kNoConnection[context.language()], context.words());
}

bool memory_allowed(CallContext& context) {
  return context.state().memory_mark && context.level() != files::Level::Full;
}

std::expected<mask::MaskState*, ToolError> prepare_masking(CallContext& context) { return context.mask_state(); }

}  // namespace mcp
