// Each person's load for the team load and the Daily screen: the open
// tickets they hold now, their usual number (mcp::usual_load) and on how
// many days Velloran recorded their load.
//
// The people are everyone with a count in the recorded or the rebuilt daily
// tables of `loads` (pass the tables as team_history::history_with_loads
// left them), plus the teammates or the one person the caller asks for.
// Pure functions; nothing fails.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>

#include "velloran/cache_records.h"
#include "velloran/history.h"
#include "velloran/settings.h"

namespace plan {

struct PersonLoad {
  std::optional<std::uint32_t> usual;
  std::uint64_t recordedDays = 0;  // dates of the recorded table only
  std::uint32_t now = 0;           // open cached tickets assigned to the person
  friend bool operator==(const PersonLoad&, const PersonLoad&) = default;
};

// Everyone with a daily count, and every teammate.
[[nodiscard]] std::map<std::uint64_t, PersonLoad> team_people_for_load(const cache::LoadedData& loaded,
                                                                      const files::LoadFile& loads,
                                                                      std::span<const files::Teammate> people);

// Everyone with a daily count, and the person whose page is shown.
[[nodiscard]] std::map<std::uint64_t, PersonLoad> team_people_for_standup(const cache::LoadedData& loaded,
                                                                         const files::LoadFile& loads,
                                                                         std::uint64_t person);

}  // namespace plan
