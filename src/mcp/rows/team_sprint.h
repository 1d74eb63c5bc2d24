// The sprint in force: the one rule by which the roadmap, `propose_roadmap`
// and the screens that date sprints settle which sprint the team is in.
//
// A sprint that `team.json` sets always stands (even with `noSprints`).
// Otherwise, unless `noSprints` is set, it is the current sprint found among
// the sprints of the cached tickets of the team's projects, with its start
// and its length in weeks; else there is none:
//
//   team.json {"sprint": {"start": "2025-03-03", "weeks": 2}}   that sprint
//   team.json {"noSprints": true}                               none
//   team.json {} and tickets in "Sprint 17.03.2025 - 28.03.2025",
//   today 2025-03-20                                            2025-03-17, 2 weeks
//
// Pure: reads the settings, the loaded cache and the day it is given.
#pragma once

#include "calendar/calendar_types.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace mcp {

// `team` with its sprint settled as above; every other setting as given.
[[nodiscard]] files::TeamSettings team_with_sprint(files::TeamSettings team, const cache::LoadedData& loaded,
                                                   calendar::Date today);

}  // namespace mcp
