// Readers of the settings files in the data folder.
//
// Each reader takes the full path of its file, reads it whole and never
// fails: a missing, unreadable or malformed file gives the record's default,
// and nothing tells the caller which of these happened. Readers take no lock
// and write nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.h"
#include "team/settings.h"

namespace files {

inline constexpr std::string_view kTeamFile = "team.json";
inline constexpr std::string_view kAgentsFile = "agents.json";
inline constexpr std::string_view kLangFile = "lang.json";
inline constexpr std::string_view kCacheFile = "cache.json";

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

}  // namespace files
