/*
 * A sprint already set stands; otherwise, unless noSprints is set, the current window is found
 * from the cached tickets as of today.
 */
#include "mcp/rows/team_sprint.h"

#include <utility>

#include "velloran/sprint.h"

namespace mcp {

files::TeamSettings team_with_sprint(files::TeamSettings team, const cache::LoadedData& loaded,
                                     calendar::Date today) {
  if (team.sprint) return team;
  if (!team.noSprints) team.sprint = sprint::current_window(loaded.issues, team, today);
  return team;
}

}  // namespace mcp
