// Readers of the files that Velloran saves in the data folder.
//
// Each reader takes the full path of its file, reads it whole and never
// fails: a missing, unreadable or malformed file gives the record's default,
// and nothing tells the caller which of these happened. Readers take no lock
// and write nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.h"
#include "velloran/history.h"
#include "velloran/notes.h"
#include "velloran/settings.h"
#include "velloran/timesheets.h"

namespace files {

inline constexpr std::string_view kTeamFile = "team.json";
inline constexpr std::string_view kAgentsFile = "agents.json";
inline constexpr std::string_view kLangFile = "lang.json";
inline constexpr std::string_view kCacheFile = "cache.json";
inline constexpr std::string_view kNotesFile = "notes.json";
inline constexpr std::string_view kFreeNotesFile = "free-notes.json";
inline constexpr std::string_view kStashFile = "stash.json";
inline constexpr std::string_view kNotDelayedFile = "not-delayed.json";
inline constexpr std::string_view kHistoryFile = "history.json";
inline constexpr std::string_view kLoadsFile = "loads.json";
inline constexpr std::string_view kAbsenceFile = "absence.json";
inline constexpr std::string_view kTimesheetsFile = "timesheets.json";

// `team.json`; the default has no projects or people, thresholds 2, 5 and 5,
// no sprint, showHours true and noSprints false.
[[nodiscard]] TeamSettings read_team(const std::filesystem::path& path);

// The language of `lang.json`: English, Polish or none.
[[nodiscard]] std::optional<Language> read_lang(const std::filesystem::path& path);

// The assistant level of `agents.json`; noPeople by default.
[[nodiscard]] Level read_agents_level(const std::filesystem::path& path);

// `agents.json` as an untyped value; null when missing or malformed.
[[nodiscard]] json::Value read_agents_value(const std::filesystem::path& path);

// The `baseUrl` recorded in the bytes of `cache.json`; none when the text
// does not read or records no server.
[[nodiscard]] std::optional<std::string> visit_recorded(std::string_view cache_bytes);

// `notes.json`: ticket id to the user's note on it. load_notes is the same
// reader under the name the ticket view uses.
[[nodiscard]] std::map<std::uint64_t, Note> read_notes(const std::filesystem::path& path);
[[nodiscard]] std::map<std::uint64_t, Note> load_notes(const std::filesystem::path& path);

// `free-notes.json`: note id to note, ids in byte order.
[[nodiscard]] std::map<std::string, FreeNote> read_free_notes(const std::filesystem::path& path);

// `stash.json`: the tickets put aside, in file order.
[[nodiscard]] std::vector<StashEntry> read_stash(const std::filesystem::path& path);

// `not-delayed.json`: ticket id to a text.
[[nodiscard]] std::map<std::uint64_t, std::string> read_not_delayed(const std::filesystem::path& path);

// `history.json`; the default has version 1 and nothing else.
[[nodiscard]] HistoryFile read_history(const std::filesystem::path& path);

// `loads.json`; the default has version 1 and every map empty.
[[nodiscard]] LoadFile read_loads(const std::filesystem::path& path);

// `absence.json`; the default has version 1, no fetch day and no people.
[[nodiscard]] AbsenceFile read_absence(const std::filesystem::path& path);

// `timesheets.json`: the saved weeks, in file order.
[[nodiscard]] std::vector<offline::Saved> read_timesheets(const std::filesystem::path& path);

}  // namespace files
