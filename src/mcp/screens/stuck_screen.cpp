/*
 * Selects the Stuck screen's rows from typed StuckRowMarks and writes only the rows a list keeps.
 * screen_stuck_rows builds the team's stuck report and its marks once. stuck_row filters them by
 * projects and the optional cell and splits off the noted rows. show_stuck then fits the listed
 * rows into the budget, writing and masking each through ScreenStuckRows::write as fit_each calls
 * its lambda. The marks point into the shared report.
 */
#include "mcp/screens/stuck_screen.h"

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

// Person 0 or a row that is not stuck never matches. Each set part of the cell must match, and an
// uncached ticket's project name is empty.
bool in_cell(const mcp::StuckRowMarks& item, const Cell& cell, const cache::LoadedData& loaded) {
  const stuck::StuckRow& row = *item.row;
  if (item.person == 0 || !row.stuck) return false;
  if (cell.personId && *cell.personId != item.person) return false;
  if (cell.projects) {
    const auto ticket = loaded.issues.find(row.ticket);
    const std::string name = ticket == loaded.issues.end() ? std::string() : ticket->second.project.name;
    if (std::ranges::find(*cell.projects, name) == cell.projects->end()) return false;
  }
  return !cell.age || *cell.age == age_band(row.days);
}

}  // namespace

const stuck::StuckInputs& load_stuck_inputs(mcp::CallContext& context) { return context.stuck_inputs(); }

// Counts the band ends strictly below days: 5 gives 0, 6 gives 1, 11 gives 2, and 66 gives 4.
std::uint32_t age_band(std::uint64_t days) {
  return static_cast<std::uint32_t>(std::ranges::count_if(kBandEnds, [&](std::uint64_t end) { return days > end; }));
}

bool ticket_in_projects(std::span<const std::uint64_t> projects, const cache::LoadedData& loaded,
                        std::uint64_t ticket) {
  if (projects.empty()) return true;
  // When projects are given, an uncached ticket fails.
  const auto found = loaded.issues.find(ticket);
  return found != loaded.issues.end() && std::ranges::find(projects, found->second.project.id) != projects.end();
}

mcp::StuckReplyRow ScreenStuckRows::write(mask::MaskState& mask, const mcp::StuckRowMarks& row) const {
  // Only the row part of write_stuck_row's result is kept, built without reasons.
  return mcp::write_stuck_row(world, mask, row, base_url, /*with_reasons=*/false).row;
}

StuckSplit stuck_row(std::span<const mcp::StuckRowMarks> items, std::span<const std::uint64_t> projects,
                     const std::optional<Cell>& cell, const cache::LoadedData& loaded) {
  StuckSplit out;
  for (const auto& item : items) {
    if (!ticket_in_projects(projects, loaded, item.row->ticket)) continue;
    if (cell && !in_cell(item, *cell, loaded)) continue;
    (item.noted ? out.noted : out.rows).push_back(&item);
  }
  return out;
}

std::vector<const mcp::StuckRowMarks*> standup_stuck_filter(std::span<const mcp::StuckRowMarks> items,
                                                            std::uint64_t person,
                                                            std::span<const std::uint64_t> projects,
                                                            const cache::LoadedData& loaded) {
  // Noted rows are kept; only person, attention and projects decide.
  std::vector<const mcp::StuckRowMarks*> out;
  for (const auto& item : items)
    if (item.person == person && item.attention && ticket_in_projects(projects, loaded, item.row->ticket))
      out.push_back(&item);
  return out;
}

std::expected<ScreenStuckRows, mcp::ToolError> screen_stuck_rows(mcp::CallContext& context,
                                                                 const std::shared_ptr<const cache::LoadedData>& loaded,
                                                                 const files::TeamSettings& team,
                                                                 std::string_view base_url) {
  auto accepted = mcp::read_accepted(context.state().shared);
  if (!accepted) return std::unexpected(mcp::ToolError{std::move(accepted.error())});
  mcp::CacheMemo& memo = mcp::cache_memo(context.state(), loaded);
  // world refers to `team` and *loaded, so both must outlive the result. kept points at the memo's
  // stuck entry.
  ScreenStuckRows out{.world = {.team = team,
                                .loaded = *loaded,
                                .inputs = load_stuck_inputs(context),
                                .now = std::chrono::time_point_cast<std::chrono::nanoseconds>(platform::now()),
                                .notes = memo.notes,
                                .kept = &memo.stuck},
                      .base_url = base_url,
                      .report = nullptr,
                      .marks = {}};
  // The report must exist before the marks, which read *out.report. Because the report is held by
  // shared_ptr, moving `out` on return leaves the marks' pointers valid.
  out.report = mcp::stuck_report(out.world, base_url);
  out.marks = mcp::mark_stuck_rows(out.world, *out.report, *accepted);
  return out;
}

std::expected<StuckScreenReply, mcp::ToolError> show_stuck(mcp::CallContext& context,
                                                           const std::shared_ptr<const cache::LoadedData>& loaded,
                                                           mask::MaskState& mask, std::size_t& budget,
                                                           std::span<const std::uint64_t> projects,
                                                           const std::optional<Cell>& cell, std::string_view base_url) {
  auto items = screen_stuck_rows(context, loaded, mcp::load_team_settings(context), base_url);
  if (!items) return std::unexpected(std::move(items.error()));
  const StuckSplit split = stuck_row(items->marks, projects, cell, *loaded);
  Fitted fitted = fit_each(split.rows, budget, [&](const auto* item) { return items->write(mask, *item); });
  StuckScreenReply reply{
      .rows = std::move(fitted.rows), .more = fitted.more, .total = split.rows.size(), .noted = std::nullopt};
  if (!split.noted.empty()) reply.noted = split.noted.size();
  return reply;
}

}  // namespace screen
