// The Team screen: the settings that Velloran's Team settings screen shows,
// with the section the view names open. It draws nothing from the reply
// budget and never fails; `team.json` comes in as read for the call, with
// its defaults for missing keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/record.h"
#include "json/value.h"
#include "mcp/call/screen_view.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace screen {

// The masked name of the project as its lowest cached ticket names it; none
// when no cached ticket belongs to it.
[[nodiscard]] std::optional<mask::Shown> project_name(mask::MaskState& mask, const cache::LoadedData& loaded,
                                                      std::uint64_t project_id);

// One of the team's projects.
struct TeamProjectRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> name;
};

[[nodiscard]] TeamProjectRow team_project_row(mask::MaskState& mask, const cache::LoadedData& loaded,
                                              std::uint64_t project_id);

// The reply: the section open, the team's projects by name, and the
// settings as `team.json` holds them.
struct TeamReply {
  Section section = Section::Start;
  std::vector<TeamProjectRow> projects;
  std::vector<std::uint64_t> backlog;
  std::optional<files::Sprint> sprint;
  bool noSprints = false;
  std::uint32_t waitingDays = 0;
  std::uint32_t quietDays = 0;
  std::uint32_t dragDays = 0;
};

[[nodiscard]] TeamReply show_team(const cache::LoadedData& loaded, mask::MaskState& mask,
                                  const files::TeamSettings& team, Section section);

}  // namespace screen

template <>
struct json::Record<screen::TeamProjectRow> {
  static constexpr std::string_view name = "TeamProjectRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::TeamProjectRow::id),
      json::optional("name", &screen::TeamProjectRow::name),
  };
};

template <>
struct json::Record<screen::TeamReply> {
  static constexpr std::string_view name = "TeamReply";
  static constexpr auto fields = std::tuple{
      json::required("section", &screen::TeamReply::section),
      json::required("projects", &screen::TeamReply::projects),
      json::required("backlog", &screen::TeamReply::backlog),
      json::optional("sprint", &screen::TeamReply::sprint),
      json::required("noSprints", &screen::TeamReply::noSprints),
      json::required("waitingDays", &screen::TeamReply::waitingDays),
      json::required("quietDays", &screen::TeamReply::quietDays),
      json::required("dragDays", &screen::TeamReply::dragDays),
  };
};
