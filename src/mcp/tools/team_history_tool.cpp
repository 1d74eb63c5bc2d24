/*
 * Builds the `team_history` reply. It loads the read frame, computes per-project close times from
 * history.json and the cache for today's local date, and turns each project into a row with a
 * masked name. The note is set only when history.json lacks `fetched_on`. `finish_reply` writes
 * the result.
 */
#include "mcp/tools/team_history_tool.h"

#include <chrono>

#include "mcp/call/read_frame.h"
#include "platform/clock.h"
#include "platform/zone.h"

namespace mcp {
namespace {

constexpr std::string_view kNoHistoryNote =
    "Velloran has not read the team's closed tickets yet; it does on the first sync of a working day.";

}  // namespace

HistoryProjectRow history_project_row(mask::MaskState& mask, const cache::LoadedData& loaded, std::uint64_t project,
                                      const team_history::ProjectCloseTimes& values) {
  HistoryProjectRow row{project, std::nullopt, values.medianDays, values.p80Days, values.closedThisWeek,
                        values.olderThanUsual};
  // Takes the name from the first ticket of the project met while walking the cached issues and
  // stops there; a project with no cached ticket keeps a null name.
  for (const auto& [id, ticket] : loaded.issues) {
    if (ticket.project.id != project) continue;
    row.project = mask::show(mask, mask::TextKind::Name, ticket.project.name);
    break;
  }
  return row;
}

ToolOutcome team_history(CallContext& context) {
  W5_TRY(frame, load_read_frame(context, ""));
  const files::HistoryFile& history = context.history();
  const calendar::Date today = platform::local_date(platform::now());
  const cache::LoadedData& loaded = *frame.loaded;
  const auto rows = team_history::history_rows(history, loaded, today);
  TeamHistoryReply reply{fetched_at(loaded), {}, std::nullopt};
  for (const auto& [project, values] : team_history::history_by_date(rows, loaded, today))
    reply.projects.push_back(history_project_row(*frame.mask, loaded, project, values));
  // Unset, the note is dropped from the reply by its `omitted` record field; set, it is written
  // after `fetchedAt` and `projects`.
  if (!history.fetched_on) reply.note = std::string(kNoHistoryNote);
  return finish_reply(frame, std::move(reply));
}

}  // namespace mcp
