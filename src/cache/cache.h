// The ticket cache: reading `cache.json` into the loaded record, the facts
// derived from the journals, the learned resolved status and the lookups on
// the loaded record.
//
// `load_cache` reads `cache.json` of the data folder, derives the facts,
// refuses a cache that Velloran never synced, and merges two facts of the
// shared folder: the people's logins and the server-instance record's
// resolved status. A file that does not read counts as never synced; the
// reading error (with its line and column) comes back beside the refusal so
// that the caller can point the user at the broken value.
//
// `CacheKeeper` keeps the last loaded record while `cache.json` stays the
// same file (inode, size, modification and change time), the same
// calendar and the same zone, so that a repeat call answers without reading
// the file again. Nothing observable changes but the time.
//
// Everything here runs on the caller's thread; nothing is written.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "calendar/calendar_types.h"
#include "json/error.h"
#include "platform/files.h"
#include "velloran/cache_records.h"

namespace cache {

inline constexpr std::string_view kCacheFileName = "cache.json";

// The refusal of a cache that was never synced, or did not read.
inline constexpr std::string_view kNotSyncedText = "Velloran has not synced yet. Open Velloran once and try again.";

// ---- Reading ---------------------------------------------------------------

// The default record: every map, set and list empty, every optional absent.
[[nodiscard]] LoadedData default_loaded_data();

// Reads the text of `cache.json`; nothing but blanks may follow the value.
[[nodiscard]] std::expected<LoadedData, json::Error> parse_cache(std::string_view text);

// The estimate of a ticket from any JSON value: a number, or a string holding
// a decimal number between white space ("2.5", " 3 ", ".5", "inf" but not
// "2,5"); none for anything else and for values that are not finite. Fails
// only on malformed JSON.
[[nodiscard]] std::optional<double> read_flexible_issue_value(const json::Value& value);

// ---- Loading -----------------------------------------------------------------

// Why a load gave no record: the text for the assistant and, when the file
// was there but did not read, the reading error.
struct LoadError {
  std::string text;
  std::optional<json::Error> reading;

  // For standard error: "w5-mcp: " and the reading error with its line and
  // column; none when the file was missing or never synced.
  [[nodiscard]] std::optional<std::string> warning_line() const;
};

// Reads, derives, refuses a never-synced cache, merges the shared folder's
// people and the instance record's resolved status.
[[nodiscard]] std::expected<LoadedData, LoadError> load_cache(const std::filesystem::path& data,
                                                              const std::filesystem::path& shared);

// `cache.json` as one call sees it: its identity looked up at most once and
// the file opened at most once, whichever of the server check and the load
// asks first, so that both read the same bytes. Made for one call and
// dropped at its end.
class CacheFileView {
 public:
  explicit CacheFileView(const std::filesystem::path& data) : file_(data / kCacheFileName) {}

  [[nodiscard]] const std::filesystem::path& path() const { return file_; }
  // The identity of the mapped bytes once the file is open, else of the
  // file as it was first looked at.
  [[nodiscard]] std::optional<platform::FileIdentity> identity();
  [[nodiscard]] const std::expected<platform::MappedFile, platform::FileError>& mapped();

 private:
  std::filesystem::path file_;
  std::optional<std::optional<platform::FileIdentity>> looked_;
  std::optional<std::expected<platform::MappedFile, platform::FileError>> mapped_;
};

// What the shared folder adds to a loaded cache: the people's logins and
// the instance record's resolved status.
struct SharedFacts {
  std::map<std::uint64_t, std::string> people;
  std::optional<std::uint64_t> resolved_override;
};

// Reads the shared folder's people and the instance record's resolved status.
[[nodiscard]] SharedFacts read_shared_facts(const std::filesystem::path& shared);

// The loaded record kept between calls of one process.
class CacheKeeper {
 public:
  // The record for this call: the kept one while `cache.json` and the
  // world the facts were derived in are unchanged, else a fresh load of the
  // call's view of the file, with the shared folder's facts of this call.
  [[nodiscard]] std::expected<std::shared_ptr<const LoadedData>, LoadError> load(CacheFileView& file,
                                                                                 SharedFacts shared);
  // The same for a call of its own, reading the shared folder.
  [[nodiscard]] std::expected<std::shared_ptr<const LoadedData>, LoadError> load(const std::filesystem::path& data,
                                                                                 const std::filesystem::path& shared);

  // The `baseUrl` that `cache.json` records, read with the one-key reader
  // of the server check; kept while the file is unchanged. None when the
  // file cannot be read or records none. A load of the file finds the same
  // value on its way, and the reader then has nothing left to walk.
  [[nodiscard]] std::optional<std::string> recorded_base_url(CacheFileView& file);
  [[nodiscard]] std::optional<std::string> recorded_base_url(const std::filesystem::path& data);

 private:
  struct Identity;
  std::shared_ptr<const Identity> identity_;
  std::shared_ptr<const LoadedData> kept_;
  std::optional<platform::FileIdentity> recorded_file_;
  std::optional<std::string> recorded_;
};

// ---- Lookups on the loaded record -------------------------------------------

// With `subtasks`: whether fetched subtasks of `id` are held; otherwise
// whether `issues`, or failing that `onDemand`, holds the ticket.
[[nodiscard]] bool contains_ticket(const LoadedData& loaded, std::uint64_t id, bool subtasks);

// When the subtasks, or the on-demand ticket, were fetched; none for a ticket
// that is only in `issues`.
[[nodiscard]] std::optional<json::DateTime> fetched_at_of(const LoadedData& loaded, std::uint64_t id, bool subtasks);

// Copies an on-demand ticket into `issues` unless `issues` holds it already.
[[nodiscard]] LoadedData merge_fetched_ticket(LoadedData loaded, std::uint64_t id);

// The user's hours on the ticket; 0 without an entry.
[[nodiscard]] double my_hours_of(const LoadedData& loaded, std::uint64_t id);

// The resolved status in force: the override, else the server's, else the
// learned one.
[[nodiscard]] std::optional<std::uint64_t> resolved_status(const Lookups& lookups);

// ---- Facts derived from the journals -----------------------------------------

// Keeps `ticket_order`, and fills `status_norms`, `first_assignees` and
// `project_names` from the tickets, counting working days between local
// dates of the process zone, then settles the learned resolved status. A
// cache without tickets derives nothing else and leaves the learned status
// as the file gives it.
void derive_cache_facts(LoadedData& loaded);

// The first detail with property "attr" and this name.
[[nodiscard]] const Detail* find_attr_detail(const Journal& journal, std::string_view name);

// The `new_value` of the first "attr" detail with this name, as an id.
[[nodiscard]] std::optional<std::uint64_t> find_attr_value(const std::vector<Detail>& details, std::string_view name);

// The three ways a journal value is read as an id; none accepts "-", a
// blank inside or a value past u64.
//
// Byte-exact: the id as written in decimal and nothing else, so "42" reads
// and " 42", "042" and "+42" do not.
[[nodiscard]] std::optional<std::uint64_t> exact_id_value(const std::optional<std::string>& value);

// An optional "+", then ASCII digits only; "007" and "+7" give 7.
[[nodiscard]] std::optional<std::uint64_t> parse_id_value(const std::optional<std::string>& value);

// White space trimmed at both ends, then as parse_id_value: " +7 " gives 7.
[[nodiscard]] std::optional<std::uint64_t> trimmed_id_value(const std::optional<std::string>& value);

// The greatest `created_on` of the ticket's journals cut to its first
// `calendar::kDayTextSize` bytes, compared as bytes; empty without journals.
// The day kept when the ticket was read answers when it is still for these
// journals; otherwise the journals are read. It points into the ticket.
[[nodiscard]] std::string_view latest_journal_day(const Issue& ticket);

// The journals in ascending id; equal ids keep the file order.
[[nodiscard]] std::vector<const Journal*> journals_in_order(const Issue& ticket);

// The first assignee: the `old_value` of the first assignee change in
// `journals` (in order), else the current assignee.
[[nodiscard]] std::optional<std::uint64_t> first_assignee(const Issue& ticket,
                                                          const std::vector<const Journal*>& journals);

// Counts as (id, count) pairs, count descending, then id ascending.
[[nodiscard]] Counts collect_sorted_ids(const std::map<std::uint64_t, std::uint64_t>& counts);

// ---- Learned resolved status -------------------------------------------------

// Settles `learned_resolved_status_id`: absent when the server or the
// override names one, kept when the file carried one, else learned.
void learn_resolved_status(LoadedData& loaded);

// The status that tickets leave mostly for a closed status (at least 8 stays,
// 60 percent) and reach mostly from working statuses (60 percent).
[[nodiscard]] std::optional<std::uint64_t> compute_resolved_status(
    const std::unordered_map<IdPair, StatusNorm, IdPairHash>& status_norms, const Lookups& lookups);

}  // namespace cache

namespace files {

// `cache.json` read whole; the default record when it is missing, unreadable
// or breaks any rule of its records. Never fails.
[[nodiscard]] cache::LoadedData read_cache(const std::filesystem::path& path);

}  // namespace files
