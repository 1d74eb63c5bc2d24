/*
 * Maps a dated roadmap plan into the typed Roadmap reply. show_roadmap loads the team with its
 * sprint in force and roadmap.json, has roadmap_rows build the plan, then fills the columns, the
 * team groups and the headline. roadmap_group, roadmap_row and roadmap_child_row share one
 * MaskState and one budget by reference, so the order of calls decides both the order of
 * placeholders and how much budget each later step finds left.
 */
#include "mcp/screens/roadmap_screen.h"

#include <algorithm>

#include "json/record.h"
#include "mcp/screens/budget.h"
#include "mcp/rows/records.h"
#include "mcp/rows/team_sprint.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "privacy/shown.h"
#include "velloran/roadmap_file.h"

namespace screen {

RoadmapColumn roadmap_column(mask::MaskState& mask, const roadmap::PlanColumn& column) {
  return RoadmapColumn{.key = column.key,
                       .label = mask::show(mask, mask::TextKind::Name, column.label),
                       .from = json::to_value(column.from),
                       .to = json::to_value(column.to),
                       .current = column.current};
}

RoadmapChildRow roadmap_child_row(mask::MaskState& mask, const roadmap::PlanChild& child) {
  RoadmapChildRow row{.id = child.id,
                      .subject = mask::show(mask, mask::TextKind::Name, child.subject),
                      .status = mask::show(mask, mask::TextKind::Vocabulary, child.status),
                      .done = child.done,
                      .assignee = std::nullopt};
  // A child with no assignee keeps the null set above; one that has an assignee is shown by that
  // name alone, with no teammate id looked up.
  if (child.assignee) row.assignee = mask::show_person_named(mask, *child.assignee);
  return row;
}

RoadmapRow roadmap_row(mask::MaskState& mask, std::size_t& budget, const roadmap::RowPlan& plan) {
  // The children are fitted before any of the row's own text is masked, so they draw on the budget
  // and take placeholders ahead of the row's title; those that did not fit are counted in
  // children.more.
  Fitted children =
      fit_each(plan.children, budget, [&](const auto& child) { return roadmap_child_row(mask, child); });
  const roadmap::Row& source = plan.row;
  RoadmapRow row{.id = source.id,
                 .title = mask::show(mask, mask::TextKind::Name, source.title),
                 .from = json::to_value(source.from),
                 .to = json::to_value(source.to),
                 .issueId = json::to_value(source.issueId),
                 .state = files::write_row_state_value(plan.state),
                 .done = json::to_value(plan.done),
                 .total = json::to_value(plan.total),
                 .finished = json::to_value(plan.finished),
                 .detected = source.detected,
                 .children = std::move(children.rows),
                 .childrenMore = children.more};
  // Info and acceptance texts are set only when non-empty, so an empty one stays unset instead of
  // being passed through the mask.
  if (!source.info.empty()) row.info = mask::show(mask, mask::TextKind::Text, source.info);
  if (!source.ac.empty()) row.ac = mask::show(mask, mask::TextKind::Text, source.ac);
  row.pm = mask::show_known_person(mask, source.pm);
  row.pmBackup = mask::show_known_person(mask, source.pmBackup);
  return row;
}

std::vector<RoadmapGroup> roadmap_group(std::span<const roadmap::PlanGroup> groups, std::span<const std::string> only,
                                        mask::MaskState& mask, std::size_t& budget, std::uint64_t& rows_more) {
  std::vector<RoadmapGroup> out;
  for (const auto& group : groups) {
    // With a non-empty filter a group is kept only when its stored, unmasked name equals one entry
    // exactly; a skipped group spends no budget and adds nothing to rows_more.
    if (!only.empty() && std::ranges::find(only, group.name) == only.end()) continue;
    // roadmap_row gets the same budget that this outer fit_each measures rows against, so each
    // row's children are spent from it before the row itself is weighed.
    Fitted rows = fit_each(group.rows, budget, [&](const auto& row) { return roadmap_row(mask, budget, row); });
    rows_more += rows.more;
    // Named after its rows: placeholders are numbered in the order they are made.
    auto name = mask::show(mask, mask::TextKind::Name, group.name);
    out.push_back(RoadmapGroup{.name = std::move(name), .rows = std::move(rows.rows)});
  }
  return out;
}

RoadmapReply show_roadmap(mcp::CallContext& context, const cache::LoadedData& loaded, mask::MaskState& mask,
                          std::size_t& budget, std::span<const std::string> only) {
  // The local date is taken once and shared by the sprint lookup and the plan, so both work from
  // the same day.
  const calendar::Date today = platform::local_date(platform::now());
  const files::TeamSettings team = mcp::team_with_sprint(mcp::load_team_settings(context), loaded, today);
  const roadmap::RoadmapFile file = files::read_roadmap(context.state().data / files::kRoadmapFile);
  const roadmap::RoadmapPlan plan = roadmap::roadmap_rows(file, loaded, team.sprint, today);

  RoadmapReply reply;
  // Masking runs in reply order: the column labels first, then the team rows, and the headline's
  // current column last.
  for (const auto& column : plan.columns) reply.columns.push_back(roadmap_column(mask, column));
  reply.team = roadmap_group(plan.groups, only, mask, budget, reply.rowsMore);
  reply.headline = RoadmapHeadline{.rows = plan.rows,
                                   .over = plan.over,
                                   .unlinked = plan.unlinked,
                                   .done = plan.done,
                                   .total = plan.total,
                                   .current = std::nullopt,
                                   .currentEnd = plan.currentEnd};
  // Without a current column the headline's current stays null; currentEnd is copied as the plan
  // gives it.
  if (plan.current) reply.headline.current = mask::show(mask, mask::TextKind::Name, *plan.current);
  return reply;
}

}  // namespace screen
