#include "mcp/screens/team_screen.h"

#include "json/record.h"
#include "mcp/rows/records.h"
#include "privacy/shown.h"

namespace screen {

std::optional<mask::Shown> project_name(mask::MaskState& mask, const cache::LoadedData& loaded,
                                        std::uint64_t project_id) {
  for (const auto& [id, ticket] : loaded.issues)
    if (ticket.project.id == project_id) return mask::show(mask, mask::TextKind::Name, ticket.project.name);
  return std::nullopt;
}

TeamProjectRow team_project_row(mask::MaskState& mask, const cache::LoadedData& loaded, std::uint64_t project_id) {
  return TeamProjectRow{project_id, project_name(mask, loaded, project_id)};
}

json::Object show_team(const cache::LoadedData& loaded, mask::MaskState& mask, const files::TeamSettings& team,
                       Section section) {
  json::Array projects;
  for (std::uint64_t id : team.projects) projects.push_back(json::to_value(team_project_row(mask, loaded, id)));
  json::Object reply;
  reply.push_back("section", files::write_section_name(section));
  reply.push_back("projects", std::move(projects));
  reply.push_back("backlog", json::to_value(team.backlog));
  reply.push_back("sprint", team.sprint ? files::write_sprint_value(*team.sprint) : json::Value());
  reply.push_back("noSprints", team.noSprints);
  reply.push_back("waitingDays", team.waitingDays);
  reply.push_back("quietDays", team.quietDays);
  reply.push_back("dragDays", team.dragDays);
  return reply;
}

}  // namespace screen
