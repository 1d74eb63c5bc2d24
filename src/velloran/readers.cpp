/*
 * Implements the readers of readers.h by sending each typed file through read_record, which reads
 * the whole file, parses it as the asked type and turns any failure into none; each caller then
 * substitutes its default. read_agents_value parses to an untyped value instead. visit_recorded
 * parses bytes the caller already holds.
 */
#include "velloran/readers.h"

#include "json/reader.h"
#include "platform/files.h"

namespace files {
namespace {

// Reads a whole file as T; any failure gives none.
template <class T>
std::optional<T> read_record(const std::filesystem::path& path) {
  auto text = platform::read_file(path);
  if (!text) return std::nullopt;
  // Both a read failure and a parse failure give none, so the caller cannot tell a missing file
  // from a broken one.
  auto record = json::read<T>(*text);
  if (!record) return std::nullopt;
  return std::move(*record);
}

}  // namespace

TeamSettings read_team(const std::filesystem::path& path) {
  return read_record<TeamSettings>(path).value_or(TeamSettings{});
}

// A file that reads but has no lang key gives none, just as a failed read does.
std::optional<Language> read_lang(const std::filesystem::path& path) {
  auto saved = read_record<Saved>(path);
  if (!saved) return std::nullopt;
  return saved->lang;
}

Level read_agents_level(const std::filesystem::path& path) {
  auto agents = read_record<Agents>(path);
  // NoPeople here matches the Agents default, so a missing file and a file without level give the
  // same level.
  return agents ? agents->level : Level::NoPeople;
}

json::Value read_agents_value(const std::filesystem::path& path) {
  auto text = platform::read_file(path);
  if (!text) return json::Value{};
  auto value = json::parse(*text);
  // Unparsable text gives the default json::Value, the same as an unreadable file.
  if (!value) return json::Value{};
  return std::move(*value);
}

std::optional<std::string> visit_recorded(std::string_view cache_bytes) {
  // No file is read here; bytes without a baseUrl give none, the same as bytes that do not parse.
  auto recorded = json::read<Recorded>(cache_bytes);
  if (!recorded) return std::nullopt;
  return std::move(recorded->baseUrl);
}

std::map<std::uint64_t, Note> read_notes(const std::filesystem::path& path) {
  return read_record<std::map<std::uint64_t, Note>>(path).value_or(std::map<std::uint64_t, Note>{});
}

// Forwards to read_notes, so the two always return the same map.
std::map<std::uint64_t, Note> load_notes(const std::filesystem::path& path) { return read_notes(path); }

std::map<std::string, FreeNote> read_free_notes(const std::filesystem::path& path) {
  return read_record<std::map<std::string, FreeNote>>(path).value_or(std::map<std::string, FreeNote>{});
}

std::vector<StashEntry> read_stash(const std::filesystem::path& path) {
  return read_record<std::vector<StashEntry>>(path).value_or(std::vector<StashEntry>{});
}

std::map<std::uint64_t, std::string> read_not_delayed(const std::filesystem::path& path) {
  return read_record<std::map<std::uint64_t, std::string>>(path).value_or(std::map<std::uint64_t, std::string>{});
}

HistoryFile read_history(const std::filesystem::path& path) {
  return read_record<HistoryFile>(path).value_or(HistoryFile{});
}

LoadFile read_loads(const std::filesystem::path& path) { return read_record<LoadFile>(path).value_or(LoadFile{}); }

AbsenceFile read_absence(const std::filesystem::path& path) {
  return read_record<AbsenceFile>(path).value_or(AbsenceFile{});
}

std::vector<offline::Saved> read_timesheets(const std::filesystem::path& path) {
  return read_record<std::vector<offline::Saved>>(path).value_or(std::vector<offline::Saved>{});
}

}  // namespace files
