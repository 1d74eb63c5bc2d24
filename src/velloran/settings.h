// The user's settings files in the data folder: `team.json` (the team, its
// projects and the thresholds of the stuck rules), `agents.json` (what the
// assistant may see) and `lang.json` (English or Polish texts), and the one
// key of `cache.json` that tells which ticket server filled the cache.
//
// Velloran writes these files; this program only reads them, afresh for
// every call that needs them (see velloran/readers.h). The records are plain
// values; each is declared once below for the record reader.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar_types.h"
#include "core/texts.h"
#include "json/record.h"

namespace files {

struct RoleRule {
  std::uint64_t projectId = 0;
  std::uint64_t statusId = 0;
  friend bool operator==(const RoleRule&, const RoleRule&) = default;
};

struct Teammate {
  std::uint64_t id = 0;
  std::string name;
  std::string login;
  std::vector<RoleRule> roles;
  friend bool operator==(const Teammate&, const Teammate&) = default;
};

// The team's sprint calendar: sprints of `weeks` weeks from `start`.
struct Sprint {
  calendar::Date start;
  std::uint32_t weeks = 0;
  friend bool operator==(const Sprint&, const Sprint&) = default;
};

struct TeamSettings {
  std::vector<std::uint64_t> projects;
  std::vector<std::uint64_t> backlog;
  std::vector<Teammate> people;
  std::uint32_t waitingDays = 2;
  std::uint32_t quietDays = 5;
  std::uint32_t dragDays = 5;
  std::optional<Sprint> sprint;  // null and a missing key both mean none
  bool showHours = true;
  bool noSprints = false;
  std::vector<std::string> repoFolders;

  friend bool operator==(const TeamSettings&, const TeamSettings&) = default;
};

// How much of the ticket data the assistant may see.
enum class Level { Full, NoPeople, Metadata };

struct Agents {
  Level level = Level::NoPeople;
};

using Language = texts::Language;

// The whole of `lang.json`; none counts as English everywhere.
struct Saved {
  std::optional<Language> lang;
};

// The one key of `cache.json` read for the server check.
struct Recorded {
  std::optional<std::string> baseUrl;
};

}  // namespace files

template <>
struct json::Record<files::RoleRule> {
  static constexpr std::string_view name = "RoleRule";
  static constexpr auto fields = std::tuple{
      json::required("projectId", &files::RoleRule::projectId),
      json::required("statusId", &files::RoleRule::statusId),
  };
};

template <>
struct json::Record<files::Teammate> {
  static constexpr std::string_view name = "Teammate";
  static constexpr auto fields = std::tuple{
      json::required("id", &files::Teammate::id),
      json::required("name", &files::Teammate::name),
      json::required("login", &files::Teammate::login),
      json::defaulted("roles", &files::Teammate::roles),
  };
};

template <>
struct json::Record<files::Sprint> {
  static constexpr std::string_view name = "Sprint";
  static constexpr auto fields = std::tuple{
      json::required("start", &files::Sprint::start),
      json::required("weeks", &files::Sprint::weeks),
  };
};

template <>
struct json::Record<files::TeamSettings> {
  static constexpr std::string_view name = "TeamSettings";
  static constexpr auto fields = std::tuple{
      json::defaulted("projects", &files::TeamSettings::projects),
      json::defaulted("backlog", &files::TeamSettings::backlog),
      json::defaulted("people", &files::TeamSettings::people),
      json::defaulted("waitingDays", &files::TeamSettings::waitingDays),
      json::defaulted("quietDays", &files::TeamSettings::quietDays),
      json::defaulted("dragDays", &files::TeamSettings::dragDays),
      // Defaulted rather than optional: the positional form may stop before it.
      json::defaulted("sprint", &files::TeamSettings::sprint),
      json::defaulted("showHours", &files::TeamSettings::showHours),
      json::defaulted("noSprints", &files::TeamSettings::noSprints),
      json::defaulted("repoFolders", &files::TeamSettings::repoFolders),
  };
};

template <>
struct json::Words<files::Level> {
  static constexpr std::array<std::string_view, 3> words{"full", "noPeople", "metadata"};
};

template <>
struct json::Record<files::Agents> {
  static constexpr std::string_view name = "Agents";
  static constexpr auto fields = std::tuple{
      json::defaulted("level", &files::Agents::level),
  };
};

template <>
struct json::Words<files::Language> {
  static constexpr std::array<std::string_view, 2> words{"en", "pl"};
};

template <>
struct json::Record<files::Saved> {
  static constexpr std::string_view name = "Saved";
  static constexpr auto fields = std::tuple{
      json::optional("lang", &files::Saved::lang),
  };
};

template <>
struct json::Record<files::Recorded> {
  static constexpr std::string_view name = "Recorded";
  static constexpr auto fields = std::tuple{
      json::optional("baseUrl", &files::Recorded::baseUrl),
  };
};
