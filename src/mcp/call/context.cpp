/*
 * Lazily loads, once per tool call, what a tool may read: the instance record, the cache through
 * its keeper, the settings files, and the masking state built on them. Each accessor fills an
 * optional member on first use and hands it back after that. Most settings go through `kept`,
 * which keeps parsed files across calls. The cache runs from `cache_file` through `keeper_load`
 * and `load_through_keeper` to `loaded_cache`, and the masking accessors build on that with a memo
 * shared through `state_`. `use_cache` and `load_cache_again` drop what was built from the old
 * cache so the accessors rebuild it.
 */
#include "mcp/call/context.h"

#include <cstdio>
#include <type_traits>

#include "analytics/standing.h"
#include "json/record.h"
#include "mcp/call/kept_files.h"
#include "platform/files.h"
#include "privacy/mask.h"
#include "store/store_files.h"
#include "velloran/instance.h"
#include "velloran/memory.h"
#include "velloran/on_demand.h"
#include "velloran/readers.h"

namespace mcp {
namespace {

// Filled by `no_connection_text` with the call's language and words, which supply the server
// marks.
constexpr texts::ByLanguage<std::string_view> kNoConnection{
    .en = "Velloran is not connected to {a_server} server. Open Velloran and connect it.",
    .pl = "Velloran nie ma połączenia z serwerem {server}. Otwórz Velloran i połącz się z serwerem.",
};

// The contents of one settings file, read again only when it changed.
template <class Read>
auto kept(const std::filesystem::path& path, Read read) {
  using T = std::invoke_result_t<Read, const std::filesystem::path&>;
  // T, the reader's own return type, chooses what `kept_files` holds for this path; the lambda
  // runs only inside `get`, before `kept` returns.
  return kept_files().get<T>({path}, [&] { return read(path); });
}

}  // namespace

CallContext::~CallContext() {
  // Each link in this chain may be absent, and a missing one means no table build is pending; when
  // one is, the destructor returns only after it finishes.
  if (state_.cache_memo && state_.cache_memo->mask_people && state_.cache_memo->mask_people->tables_build) {
    try {
      state_.cache_memo->mask_people->tables_build->wait();
    } catch (...) {
      // The call that reads the tables hears of the failure; one that read
      // none has answered already.
    }
  }
}

const instance::LoadedInstance& CallContext::instance_record() {
  // The instance file is read at most once per call; `check_server` and `keeper_load` both go
  // through here.
  if (!instance_) instance_ = instance::load_instance(state_.shared);
  return *instance_;
}

cache::CacheFileView& CallContext::cache_file() {
  if (!cache_file_) cache_file_.emplace(state_.data);
  return *cache_file_;
}

const std::optional<std::string>& CallContext::recorded_base_url() {
  if (!recorded_base_url_) {
    // The call loads the cache next; loaded first, it hands the keeper the
    // recorded URL, and the server check walks the file only when it does
    // not load.
    static_cast<void>(keeper_load());
    recorded_base_url_ = state_.cache_keeper->recorded_base_url(cache_file());
  }
  return *recorded_base_url_;
}

const std::expected<std::shared_ptr<const cache::LoadedData>, ToolError>& CallContext::loaded_cache() {
  if (!loaded_cache_) loaded_cache_.emplace(load_through_keeper());
  return *loaded_cache_;
}

std::expected<std::shared_ptr<const cache::LoadedData>, ToolError> CallContext::load_cache_again() {
  // The file may have been replaced since this call first looked at it.
  cache_file_.reset();
  keeper_load_.reset();
  return load_through_keeper();
}

const std::expected<std::shared_ptr<const cache::LoadedData>, cache::LoadError>& CallContext::keeper_load() {
  if (!keeper_load_) {
    // The people's logins of the shared folder, kept like the settings.
    auto people = kept_files().get<std::map<std::uint64_t, std::string>>(
        {store::data_path(state_.shared, on_demand::kLoginsStore), store::data_path(state_.shared, on_demand::kPeopleStore)},
        [&] { return on_demand::load_people(state_.shared); });
    // The keeper gets the people and the instance's resolved status id along with the file view.
    keeper_load_.emplace(
        state_.cache_keeper->load(cache_file(), {std::move(people), instance::resolved_status_id(instance_record())}));
  }
  return *keeper_load_;
}

std::expected<std::shared_ptr<const cache::LoadedData>, ToolError> CallContext::load_through_keeper() {
  const auto& loaded = keeper_load();
  if (loaded) return *loaded;
  // The assistant hears only that Velloran never synced; the user finds
  // the broken value here.
  if (auto line = loaded.error().warning_line()) {
    *line += '\n';
    std::fwrite(line->data(), 1, line->size(), stderr);
    std::fflush(stderr);
  }
  return std::unexpected(ToolError{loaded.error().text});
}

void CallContext::use_cache(std::shared_ptr<const cache::LoadedData> loaded) {
  // Everything derived from the previous cache is reset here, so the next `mask_state`,
  // `stored_cache` or `cache_people` rebuilds from the new data.
  loaded_cache_.emplace(std::move(loaded));
  mask_state_.reset();
  stored_cache_.reset();
  stored_people_.reset();
  stored_mask_state_.reset();
}

const files::TeamSettings& CallContext::team_settings() {
  if (!team_settings_) team_settings_ = kept(state_.data / files::kTeamFile, files::read_team);
  return *team_settings_;
}

const std::expected<roadmap::RoadmapFile, std::string>& CallContext::roadmap_file() {
  // The roadmap is read directly rather than through `kept`, and a failure is kept as its message
  // for the rest of the call.
  if (!roadmap_file_) roadmap_file_ = files::load_roadmap(state_.data / files::kRoadmapFile);
  return *roadmap_file_;
}

const std::map<std::uint64_t, files::Note>& CallContext::notes() {
  if (!notes_) notes_ = kept(state_.data / files::kNotesFile, files::read_notes);
  return *notes_;
}

const std::map<std::string, files::FreeNote>& CallContext::free_notes() {
  if (!free_notes_) free_notes_ = kept(state_.data / files::kFreeNotesFile, files::read_free_notes);
  return *free_notes_;
}

const std::vector<files::StashEntry>& CallContext::stash() {
  if (!stash_) stash_ = kept(state_.data / files::kStashFile, files::read_stash);
  return *stash_;
}

const stuck::StuckInputs& CallContext::stuck_inputs() {
  if (!stuck_inputs_) {
    // Standing overrides are read on each first use rather than kept, and `absence()` is loaded
    // here if no accessor loaded it yet.
    stuck_inputs_ = stuck::StuckInputs{
        .standing_overrides = standing::read_standing_overrides(state_.shared),
        .absences = absence().people,
        .not_delayed = kept(state_.data / files::kNotDelayedFile, files::read_not_delayed),
    };
  }
  return *stuck_inputs_;
}

const files::HistoryFile& CallContext::history() {
  if (!history_) history_ = kept(state_.data / files::kHistoryFile, files::read_history);
  return *history_;
}

const files::LoadFile& CallContext::loads() {
  if (!loads_) loads_ = kept(state_.data / files::kLoadsFile, files::read_loads);
  return *loads_;
}

const std::vector<ticket_reminders::Reminder>& CallContext::reminders() {
  if (!reminders_) {
    auto file = ticket_reminders::load_reminders(state_.shared);
    // A reminders file that does not load gives an empty list, not an error.
    reminders_ = file ? std::move(file->reminders) : std::vector<ticket_reminders::Reminder>{};
  }
  return *reminders_;
}

const offline::OfflineTime& CallContext::offline_time() {
  if (!offline_time_) offline_time_ = offline::load_offline_time(state_.data);
  return *offline_time_;
}

const files::AbsenceFile& CallContext::absence() {
  if (!absence_) absence_ = kept(state_.data / files::kAbsenceFile, files::read_absence);
  return *absence_;
}

std::optional<files::Language> CallContext::saved_language() {
  if (!saved_language_) saved_language_ = kept(state_.data / files::kLangFile, files::read_lang);
  return *saved_language_;
}

files::Level CallContext::level() {
  if (!agents_) agents_ = kept(state_.data / files::kAgentsFile, files::read_agents_value);
  // The agents file is kept as a raw value and decoded on each call; a value that does not decode
  // falls back to the default level.
  auto agents = json::from_value<files::Agents>(*agents_);
  return agents ? agents->level : files::Agents{}.level;
}

bool CallContext::log_comment_on() {
  if (!agents_) agents_ = kept(state_.data / files::kAgentsFile, files::read_agents_value);
  const json::Value* log_comment = agents_->find("logComment");
  // A missing or non-boolean `logComment` counts as on, so `{"logComment": "no"}` gives true.
  if (log_comment == nullptr || log_comment->as_bool() == nullptr) return true;
  return *log_comment->as_bool();
}

std::expected<mask::MaskState, ToolError> CallContext::build_mask_state(const cache::LoadedData& loaded,
                                                                        const mask::CachePeople& people,
                                                                        std::optional<mask::PeopleMemo>& kept) {
  // The state's own placeholder table is released and replaced by the one on `state_`, made the
  // first time any call needs it, so every mask state on this server shares one table.
  auto masking = mask::load_mask_state(level(), state_.data, team_settings(), loaded, people, saved_language(), kept);
  if (!masking) return std::unexpected(ToolError{std::move(masking.error())});
  if (!state_.placeholders) state_.placeholders = make_placeholder_table();
  mask::release_placeholders(masking->placeholders);
  masking->placeholders = state_.placeholders;
  return std::move(*masking);
}

std::expected<mask::MaskState*, ToolError> CallContext::mask_state() {
  if (!mask_state_) {
    const auto& loaded = loaded_cache();
    if (!loaded) return std::unexpected(loaded.error());
    CacheMemo& memo = cache_memo(state_, *loaded);
    // A failure is stored too: later calls return the same error without trying again.
    // `memo.mask_people` lets calls on the same loaded cache reuse the people work.
    mask_state_.emplace(build_mask_state(**loaded, cache_people(), memo.mask_people));
    // Only a state that built keeps its masked texts in the memo.
    if (*mask_state_) mask::keep_masked_texts(**mask_state_, memo.masked_texts);
  }
  if (!*mask_state_) return std::unexpected(mask_state_->error());
  return &**mask_state_;
}

std::expected<mask::MaskState*, ToolError> CallContext::saved_mask_state() {
  W5_TRY(mask, mask_state());
  // The pseudonyms are written before the state is handed out, and a failed write becomes the
  // call's error.
  if (auto saved = mask::finish_pseudonyms_write(*mask); !saved) return std::unexpected(ToolError{saved.error()});
  return mask;
}

std::expected<void, ToolError> CallContext::finish_pseudonyms_writes() {
  // States that were never built, or failed to build, are skipped; the first failed write returns
  // at once and leaves the other state unwritten.
  for (auto* built : {&mask_state_, &stored_mask_state_}) {
    if (!*built || !**built) continue;
    if (auto saved = mask::finish_pseudonyms_write(***built); !saved) return std::unexpected(ToolError{saved.error()});
  }
  return {};
}

std::shared_ptr<const cache::LoadedData> CallContext::stored_cache() {
  if (!stored_cache_) {
    const auto& loaded = loaded_cache();
    // With the keeper's cache, the same shared data is returned; when the keeper refused, the file
    // is read directly for this call alone.
    stored_cache_ = loaded ? *loaded
                           : std::make_shared<const cache::LoadedData>(
                                 files::read_cache(state_.data / cache::kCacheFileName));
  }
  return stored_cache_;
}

const mask::CachePeople& CallContext::cache_people() {
  const auto& loaded = loaded_cache();
  if (loaded) {
    CacheMemo& memo = cache_memo(state_, *loaded);
    if (!memo.people) memo.people = mask::cache_people(**loaded);
    return *memo.people;
  }
  // A cache the keeper refused is not kept: its people are gathered for
  // this call alone.
  if (!stored_people_) stored_people_ = mask::cache_people(*stored_cache());
  return *stored_people_;
}

std::expected<mask::MaskState*, ToolError> CallContext::stored_mask_state() {
  // When the keeper accepted the cache, the stored and the loaded states are one and the same.
  if (loaded_cache()) return mask_state();
  if (!stored_mask_state_) {
    // A refused cache is not kept, nor what its people give.
    std::optional<mask::PeopleMemo> kept;
    // A fresh empty memo is passed so nothing from a refused cache reaches the shared memo.
    stored_mask_state_.emplace(build_mask_state(*stored_cache(), cache_people(), kept));
  }
  if (!*stored_mask_state_) return std::unexpected(stored_mask_state_->error());
  return &**stored_mask_state_;
}

bool executable_changed(const ServerState& state) {
  // Without a stamp nothing counts as changed; a write time that cannot be read counts as changed.
  if (!state.stamp) return false;
  auto written = platform::last_write_time(state.stamp->path);
  return !written || *written != state.stamp->written;
}

const files::TeamSettings& load_team_settings(CallContext& context) { return context.team_settings(); }

bool is_log_comment_on(CallContext& context) { return context.log_comment_on(); }

std::expected<std::string, ToolError> check_server(CallContext& context) {
  auto base_url = instance::base_url(context.instance_record());
  if (!base_url) return std::unexpected(ToolError{no_connection_text(context)});
  const auto& recorded = context.recorded_base_url();
  if (!recorded || *recorded == *base_url) return *base_url;
  return std::unexpected(ToolError{no_connection_text(context)});
}

std::string no_connection_text(CallContext& context) {
  return texts::format(kNoConnection[context.language()], context.words());
}

bool memory_allowed(CallContext& context) {
  // Memory needs the server's memory mark and a level that masks people; only then is the memory
  // file consulted.
  if (!context.state().memory_mark || !mask::masks_people(context.level())) return false;
  // A file that does not read leaves memory on.
  auto file = memory::read_memory_file(context.state().data);
  return !file || file->on;
}

std::expected<mask::MaskState*, ToolError> prepare_masking(CallContext& context) { return context.mask_state(); }

}  // namespace mcp
