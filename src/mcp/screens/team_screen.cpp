/*
 * Builds the Team screen reply by copying the team settings through unchanged. Each project id
 * becomes a row carrying its name, masked and taken from a cached ticket of that project.
 */
#include "mcp/screens/team_screen.h"

#include "json/record.h"
#include "privacy/shown.h"

namespace screen {

std::optional<mask::Shown> project_name(mask::MaskState& mask, const cache::LoadedData& loaded,
                                        std::uint64_t project_id) {
  // Scans all cached issues for each project. The first issue found with that project id supplies
  // the name, and if none is found the result is nullopt.
  for (const auto& [id, ticket] : loaded.issues)
    if (ticket.project.id == project_id) return mask::show(mask, mask::TextKind::Name, ticket.project.name);
  return std::nullopt;
}

TeamProjectRow team_project_row(mask::MaskState& mask, const cache::LoadedData& loaded, std::uint64_t project_id) {
  return TeamProjectRow{project_id, project_name(mask, loaded, project_id)};
}

TeamReply show_team(const cache::LoadedData& loaded, mask::MaskState& mask, const files::TeamSettings& team,
                    Section section) {
  TeamReply reply{.section = section,
                  .projects = {},
                  .backlog = team.backlog,
                  .sprint = team.sprint,
                  .noSprints = team.noSprints,
                  .waitingDays = team.waitingDays,
                  .quietDays = team.quietDays,
                  .dragDays = team.dragDays};
  // Project rows follow team.projects order, one row per id, duplicates included.
  for (std::uint64_t id : team.projects) reply.projects.push_back(team_project_row(mask, loaded, id));
  return reply;
}

}  // namespace screen
