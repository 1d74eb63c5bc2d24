/*
 * Selects and packs the Stuck screen's rows, working on each row's JSON object.
 * stuck_rows_for_tools produces the team's rows, which are filtered by the view's projects and an
 * optional grid cell, then split into listed and noted. Only the listed rows are fitted into the
 * budget. Fields are read by key ("ticket"/"id", "days", "stuck"), and a missing or wrongly typed
 * field counts as absent rather than failing. The Daily screen's filter reuses the same project
 * test.
 */
#include "mcp/screens/stuck.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "mcp/screens/budget.h"
#include "mcp/rows/accepted.h"
#include "platform/clock.h"

namespace screen {
namespace {

// The last day of each age band but the last.
constexpr std::array<std::uint64_t, 4> kBandEnds{5, 10, 20, 65};

const json::Value* key(const json::Object& row, std::string_view name) { return row.find(name); }

// A row is stuck only when "stuck" holds a true bool; a missing or non-bool value reads as not
// stuck.
bool is_stuck(const json::Object& row) {
  const json::Value* stuck = key(row, "stuck");
  const bool* flag = stuck == nullptr ? nullptr : stuck->as_bool();
  return flag != nullptr && *flag;
}

// Each part of the cell narrows only when set. Rows with person 0, or rows that are not stuck,
// never fall in a cell. An uncached ticket gives an empty project name, so it passes the project
// test only if the cell lists an empty name.
bool in_cell(const mcp::StuckToolRow& item, const Cell& cell, const cache::Issue* ticket) {
  if (item.person == 0 || !is_stuck(item.row)) return false;
  if (cell.personId && *cell.personId != item.person) return false;
  if (cell.projects) {
    const std::string name = ticket == nullptr ? std::string() : ticket->project.name;
    if (std::ranges::find(*cell.projects, name) == cell.projects->end()) return false;
  }
  return !cell.age || *cell.age == age_band(item.row);
}

}  // namespace

const stuck::StuckInputs& load_stuck_inputs(mcp::CallContext& context) { return context.stuck_inputs(); }

// Follows row["ticket"]["id"] to the cached issue. Any missing link, a non-unsigned id, or an id
// not in the cache gives nullptr.
const cache::Issue* stuck_row_ticket(const cache::LoadedData& loaded, const json::Object& row) {
  const json::Value* ticket = key(row, "ticket");
  const json::Object* object = ticket == nullptr ? nullptr : ticket->as_object();
  const json::Value* id = object == nullptr ? nullptr : object->find("id");
  const std::uint64_t* number = id == nullptr ? nullptr : id->as_uint();
  if (number == nullptr) return nullptr;
  auto found = loaded.issues.find(*number);
  return found == loaded.issues.end() ? nullptr : &found->second;
}

// The band is the number of band ends that the days strictly exceed: 5 days gives 0, 6 gives 1, 21
// gives 3, and 66 gives 4. A row without an unsigned "days" falls in band 0.
std::uint32_t age_band(const json::Object& row) {
  const json::Value* days = key(row, "days");
  const std::uint64_t* count = days == nullptr ? nullptr : days->as_uint();
  if (count == nullptr) return 0;
  return static_cast<std::uint32_t>(std::ranges::count_if(kBandEnds, [&](std::uint64_t end) { return *count > end; }));
}

bool ticket_in_projects(std::span<const std::uint64_t> projects, const cache::LoadedData& loaded,
                        const json::Object& row) {
  if (projects.empty()) return true;
  const cache::Issue* ticket = stuck_row_ticket(loaded, row);
  // When projects are given, a row whose ticket is not cached is dropped.
  return ticket != nullptr && std::ranges::find(projects, ticket->project.id) != projects.end();
}

StuckSplit stuck_row(std::span<const mcp::StuckToolRow> items, std::span<const std::uint64_t> projects,
                     const std::optional<Cell>& cell, const cache::LoadedData& loaded) {
  StuckSplit out;
  for (const auto& item : items) {
    if (!ticket_in_projects(projects, loaded, item.row)) continue;
    // The project filter runs before the cell test. Surviving rows keep input order, and the
    // pointers refer into `items`.
    if (cell && !in_cell(item, *cell, stuck_row_ticket(loaded, item.row))) continue;
    (item.noted ? out.noted : out.rows).push_back(&item);
  }
  return out;
}

std::vector<const mcp::StuckToolRow*> standup_stuck_filter(std::span<const mcp::StuckToolRow> items,
                                                           std::uint64_t person,
                                                           std::span<const std::uint64_t> projects,
                                                           const cache::LoadedData& loaded) {
  std::vector<const mcp::StuckToolRow*> out;
  // Noted rows are not excluded here. Only the person, the attention flag and the projects decide.
  for (const auto& item : items)
    if (item.person == person && item.attention && ticket_in_projects(projects, loaded, item.row))
      out.push_back(&item);
  return out;
}

std::expected<std::vector<mcp::StuckToolRow>, mcp::ToolError> screen_stuck_rows(
    mcp::CallContext& context, const std::shared_ptr<const cache::LoadedData>& loaded,
    const files::TeamSettings& team, mask::MaskState& mask, std::string_view base_url) {
  auto accepted = mcp::read_accepted(context.state().shared);
  if (!accepted) return std::unexpected(mcp::ToolError{std::move(accepted.error())});
  // The time is read once per call and cast to nanoseconds. Rows are built without reasons.
  const mcp::StuckRowsWorld world{.team = team,
                                  .loaded = *loaded,
                                  .inputs = load_stuck_inputs(context),
                                  .now = std::chrono::time_point_cast<std::chrono::nanoseconds>(platform::now()),
                                  .notes = mcp::cache_memo(context.state(), loaded).notes};
  return mcp::stuck_rows_for_tools(world, mask, base_url, *accepted, /*with_reasons=*/false);
}

std::expected<json::Object, mcp::ToolError> show_stuck(mcp::CallContext& context,
                                                       const std::shared_ptr<const cache::LoadedData>& loaded,
                                                       mask::MaskState& mask, std::size_t& budget,
                                                       std::span<const std::uint64_t> projects,
                                                       const std::optional<Cell>& cell, std::string_view base_url) {
  auto items = screen_stuck_rows(context, loaded, mcp::load_team_settings(context), mask, base_url);
  if (!items) return std::unexpected(std::move(items.error()));
  const StuckSplit split = stuck_row(*items, projects, cell, *loaded);
  FittedList fitted = fit_each(split.rows, budget, [](const auto* item) { return json::Value(item->row); });
  json::Object reply;
  reply.push_back("rows", std::move(fitted.rows));
  reply.push_back("more", fitted.more);
  // total counts every listed row that passed the filters, including those fit_each left out.
  // noted is added only when above 0.
  reply.push_back("total", split.rows.size());
  if (!split.noted.empty()) reply.push_back("noted", split.noted.size());
  return reply;
}

}  // namespace screen
