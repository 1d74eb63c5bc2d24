/*
 * Answers `team_history`: one row per project in the close-time figures of the history file, with
 * the project's masked name. A note is added while the history has never been fetched.
 */
#include "mcp/tools/team_history.h"

#include <chrono>

#include "mcp/call/read_frame.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "privacy/mask_text.h"

namespace mcp {
namespace {

constexpr std::string_view kNoHistoryNote =
    "Velloran has not read the team's closed tickets yet; it does on the first sync of a working day.";

json::Value optional_number(const std::optional<std::uint32_t>& value) {
  // An absent figure becomes JSON null rather than being left out.
  return value ? json::Value(*value) : json::Value();
}

}  // namespace

json::Object history_project_row(mask::MaskState& mask, const cache::LoadedData& loaded, std::uint64_t project,
                                 const team_history::ProjectCloseTimes& values) {
  // The name comes from the first cached ticket of the project, and stays null when no cached
  // ticket belongs to it.
  json::Value name;
  for (const auto& [id, ticket] : loaded.issues) {
    if (ticket.project.id != project) continue;
    name = mask::mask_text_own_table(mask, ticket.project.name);
    break;
  }
  json::Object row;
  row.push_back("projectId", project);
  row.push_back("project", std::move(name));
  row.push_back("medianDays", optional_number(values.medianDays));
  row.push_back("p80Days", optional_number(values.p80Days));
  row.push_back("closedThisWeek", values.closedThisWeek);
  row.push_back("olderThanUsual", optional_number(values.olderThanUsual));
  return row;
}

ToolOutcome team_history(CallContext& context) {
  // The base URL is empty; the rows carry no ticket links.
  W5_TRY(frame, load_read_frame(context, ""));
  const files::HistoryFile& history = context.history();
  // Local date, which `history_rows` and `history_by_date` both use.
  const calendar::Date today = platform::local_date(platform::now());
  const cache::LoadedData& loaded = *frame.loaded;
  const auto rows = team_history::history_rows(history, loaded, today);
  json::Array projects;
  for (const auto& [project, values] : team_history::history_by_date(rows, loaded, today)) {
    projects.push_back(history_project_row(*frame.mask, loaded, project, values));
  }
  json::Object reply;
  reply.push_back("fetchedAt", fetched_at(loaded));
  reply.push_back("projects", std::move(projects));
  // Tied to whether the history file has a fetch day, not to whether any rows came back.
  if (!history.fetched_on) reply.push_back("note", kNoHistoryNote);
  return finish_reply(frame, std::move(reply));
}

}  // namespace mcp
