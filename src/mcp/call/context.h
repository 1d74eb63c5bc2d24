// The context of one tool call, and the pieces that many tool handlers
// share: the stale-program test, the server check, the team settings and the
// log-comment switch.
//
// A `CallContext` is made for one run of one `tools/call` (and for one
// `initialize` or `tools/list`) and dropped at its end; nothing of it
// survives into the next call, so every call sees the files as they stand.
// Within the call each file is read once, on first use, and kept: the
// dispatcher's server check and the tool that runs after it share one read
// of `cache.json`. Handlers take the context; none opens a file of the data
// folder itself. Nothing here writes a file or the server state.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "analytics/stuck.h"
#include "cache/cache.h"
#include "core/texts.h"
#include "json/value.h"
#include "mcp/call/tool_reply.h"
#include "mcp/call/state.h"
#include "platform/files.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"
#include "velloran/history.h"
#include "velloran/instance.h"
#include "velloran/notes.h"
#include "velloran/offline.h"
#include "velloran/roadmap_file.h"
#include "velloran/settings.h"
#include "velloran/ticket_reminders.h"

namespace mcp {

class CallContext {
 public:
  explicit CallContext(ServerState& state) : state_(state) {}
  // A call whose message has read the instance record already.
  CallContext(ServerState& state, instance::LoadedInstance instance) : state_(state), instance_(std::move(instance)) {}
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;
  // Waits for the name tables the call set building, used or not, so that
  // no helper thread outlives the call.
  ~CallContext();

  [[nodiscard]] ServerState& state() const { return state_; }

  // `instance.json` of the shared folder.
  [[nodiscard]] const instance::LoadedInstance& instance_record();

  // The `baseUrl` that the cache records; none when the cache cannot be
  // read, does not read as a cache or records none.
  [[nodiscard]] const std::optional<std::string>& recorded_base_url();

  // The loaded cache for this call, from the server state's keeper; the
  // refusal when Velloran never synced or `cache.json` does not read, in
  // which case the reading error also goes to standard error.
  [[nodiscard]] const std::expected<std::shared_ptr<const cache::LoadedData>, ToolError>& loaded_cache();
  // A new load through the keeper, for a wait that saw `cache.json` change;
  // the call's own cache stays until `use_cache` replaces it.
  [[nodiscard]] std::expected<std::shared_ptr<const cache::LoadedData>, ToolError> load_cache_again();
  // Makes `loaded` the call's cache; what the call built on the old one (its
  // mask state) goes with it.
  void use_cache(std::shared_ptr<const cache::LoadedData> loaded);

  // `team.json`, or its default.
  [[nodiscard]] const files::TeamSettings& team_settings();
  // `notes.json`: the user's note of each ticket, or none.
  [[nodiscard]] const std::map<std::uint64_t, files::Note>& notes();
  // `free-notes.json`: the user's notes outside tickets by id, or none.
  [[nodiscard]] const std::map<std::string, files::FreeNote>& free_notes();
  // `stash.json`: the tickets put aside, or none.
  [[nodiscard]] const std::vector<files::StashEntry>& stash();
  // What the Stuck rows read beside the cache: the standing marks of the
  // shared folder, `absence.json` and `not-delayed.json`; each empty when its
  // file is missing or does not read.
  [[nodiscard]] const stuck::StuckInputs& stuck_inputs();
  // `history.json` and `loads.json`, or their defaults.
  [[nodiscard]] const files::HistoryFile& history();
  [[nodiscard]] const files::LoadFile& loads();
  // The ticket reminders of the shared folder; none when the file is missing,
  // cannot be read or does not parse.
  [[nodiscard]] const std::vector<ticket_reminders::Reminder>& reminders();
  // The saved weeks of `timesheets.json` and the queue of `time-queue.json`.
  [[nodiscard]] const offline::OfflineTime& offline_time();
  // `absence.json`: each person's listed days away, or nobody.
  [[nodiscard]] const files::AbsenceFile& absence();
  // `roadmap.json`: the default roadmap when the file is missing; the
  // reading error when it is there but does not read.
  [[nodiscard]] const std::expected<roadmap::RoadmapFile, std::string>& roadmap_file();
  // `lang.json`: English, Polish or none.
  [[nodiscard]] std::optional<files::Language> saved_language();
  // The language of texts for the user; none counts as English.
  [[nodiscard]] texts::Language language() { return saved_language().value_or(texts::Language::En); }
  // The assistant level of `agents.json`; noPeople by default.
  [[nodiscard]] files::Level level();
  // Whether time proposals carry a comment: the boolean `logComment` of
  // `agents.json`, true in every other case.
  [[nodiscard]] bool log_comment_on();
  // How texts name the ticket server of the process-wide kind.
  [[nodiscard]] const texts::ServerWords& words() const { return texts::server_words(); }

  // The call's mask state, built once from the level, the team settings and
  // the loaded cache, numbering placeholders in the server's process-wide
  // table; the refusal of the cache or of the pseudonym store otherwise.
  [[nodiscard]] std::expected<mask::MaskState*, ToolError> mask_state();

  // The call's mask state once the numbers it handed out are on disk: for
  // the tools that write before they answer.
  [[nodiscard]] std::expected<mask::MaskState*, ToolError> saved_mask_state();
  // Waits until the numbers the call's mask states handed out are on disk;
  // the tool's answer when they could not be saved.
  [[nodiscard]] std::expected<void, ToolError> finish_pseudonyms_writes();

  // For the tools that answer without a synced cache: the loaded cache when
  // there is one, else `cache.json` as `files::read_cache` gives it (the
  // empty cache when the file is missing or broken). Never fails.
  [[nodiscard]] std::shared_ptr<const cache::LoadedData> stored_cache();
  // The people `stored_cache()` names (mask::cache_people), kept with the
  // cache while the keeper keeps it.
  [[nodiscard]] const mask::CachePeople& cache_people();
  // The mask state over `stored_cache()`; only the pseudonym store can
  // refuse it.
  [[nodiscard]] std::expected<mask::MaskState*, ToolError> stored_mask_state();

 private:
  [[nodiscard]] std::expected<mask::MaskState, ToolError> build_mask_state(const cache::LoadedData& loaded,
                                                                          const mask::CachePeople& people,
                                                                          std::optional<mask::PeopleMemo>& kept);
  cache::CacheFileView& cache_file();
  // The keeper's load for this call, done once, with nothing written to
  // standard error.
  [[nodiscard]] const std::expected<std::shared_ptr<const cache::LoadedData>, cache::LoadError>& keeper_load();
  [[nodiscard]] std::expected<std::shared_ptr<const cache::LoadedData>, ToolError> load_through_keeper();

  ServerState& state_;
  std::optional<instance::LoadedInstance> instance_;
  std::optional<cache::CacheFileView> cache_file_;
  std::optional<std::optional<std::string>> recorded_base_url_;
  std::optional<std::expected<std::shared_ptr<const cache::LoadedData>, cache::LoadError>> keeper_load_;
  std::optional<std::expected<std::shared_ptr<const cache::LoadedData>, ToolError>> loaded_cache_;
  std::optional<files::TeamSettings> team_settings_;
  std::optional<std::map<std::uint64_t, files::Note>> notes_;
  std::optional<std::map<std::string, files::FreeNote>> free_notes_;
  std::optional<std::vector<files::StashEntry>> stash_;
  std::optional<std::vector<ticket_reminders::Reminder>> reminders_;
  std::optional<stuck::StuckInputs> stuck_inputs_;
  std::optional<files::HistoryFile> history_;
  std::optional<files::LoadFile> loads_;
  std::optional<offline::OfflineTime> offline_time_;
  std::optional<files::AbsenceFile> absence_;
  std::optional<std::expected<roadmap::RoadmapFile, std::string>> roadmap_file_;
  std::optional<std::optional<files::Language>> saved_language_;
  std::optional<json::Value> agents_;
  std::optional<std::expected<mask::MaskState, ToolError>> mask_state_;
  std::shared_ptr<const cache::LoadedData> stored_cache_;
  std::optional<mask::CachePeople> stored_people_;
  std::optional<std::expected<mask::MaskState, ToolError>> stored_mask_state_;
};

// True when the program file changed since start-up or cannot be read;
// false when there is no stamp.
[[nodiscard]] bool executable_changed(const ServerState& state);

// `team.json` of the data folder, or its default.
[[nodiscard]] const files::TeamSettings& load_team_settings(CallContext& context);

// Whether time proposals carry a comment (see CallContext::log_comment_on).
[[nodiscard]] bool is_log_comment_on(CallContext& context);

// The server's base URL when Velloran is connected to the server whose data
// the cache holds; otherwise the refusal for the assistant.
[[nodiscard]] std::expected<std::string, ToolError> check_server(CallContext& context);

// "Velloran is not connected to ..." in the user's language, for the
// current server kind.
[[nodiscard]] std::string no_connection_text(CallContext& context);

// Whether `remember` and `forget` are offered and routed, and the memory
// paragraph is written: the memory mark is set, the level is not full and
// `ask-memory.json` does not switch memory off (read afresh; a file that
// does not read counts as on).
[[nodiscard]] bool memory_allowed(CallContext& context);

// The mask state of the call (see CallContext::mask_state), numbering from
// the process-wide placeholder table so that a personal number keeps its
// number across calls. The error is the tool's answer.
[[nodiscard]] std::expected<mask::MaskState*, ToolError> prepare_masking(CallContext& context);

}  // namespace mcp
