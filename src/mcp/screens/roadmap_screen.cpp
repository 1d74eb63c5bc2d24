#include "mcp/screens/roadmap_screen.h"

#include <algorithm>

#include "json/record.h"
#include "json/writer.h"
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
  if (child.assignee) row.assignee = mask::show_person_named(mask, *child.assignee);
  return row;
}

RoadmapRow roadmap_row(mask::MaskState& mask, std::size_t& budget, const roadmap::RowPlan& plan) {
  FittedList children = fit_each(plan.children, budget,
                                 [&](const auto& child) { return json::to_value(roadmap_child_row(mask, child)); });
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
                 .children = json::Value(std::move(children.rows)),
                 .childrenMore = children.more};
  if (!source.info.empty()) row.info = mask::show(mask, mask::TextKind::Text, source.info);
  if (!source.ac.empty()) row.ac = mask::show(mask, mask::TextKind::Text, source.ac);
  row.pm = mask::show_known_person(mask, source.pm);
  row.pmBackup = mask::show_known_person(mask, source.pmBackup);
  return row;
}

json::Array roadmap_group(std::span<const roadmap::PlanGroup> groups, std::span<const std::string> only,
                          mask::MaskState& mask, std::size_t& budget, std::uint64_t& rows_more) {
  json::Array out;
  for (const auto& group : groups) {
    if (!only.empty() && std::ranges::find(only, group.name) == only.end()) continue;
    json::Array rows;
    for (std::size_t i = 0; i < group.rows.size() && i < kMaxRows; ++i) {
      const std::size_t before = budget;
      json::Value row = json::to_value(roadmap_row(mask, budget, group.rows[i]));
      const std::size_t size = json::write_compact(row).size();
      if (size >= budget) {
        budget = before;
        break;
      }
      budget -= size + 1;
      rows.push_back(std::move(row));
    }
    rows_more += group.rows.size() - rows.size();
    json::Object object;
    object.push_back("name", json::to_value(mask::show(mask, mask::TextKind::Name, group.name)));
    object.push_back("rows", std::move(rows));
    out.push_back(std::move(object));
  }
  return out;
}

json::Object show_roadmap(mcp::CallContext& context, const cache::LoadedData& loaded, mask::MaskState& mask,
                          std::size_t& budget, std::span<const std::string> only) {
  const calendar::Date today = platform::local_date(platform::now());
  const files::TeamSettings team = mcp::team_with_sprint(mcp::load_team_settings(context), loaded, today);
  const roadmap::RoadmapFile file = files::read_roadmap(context.state().data / files::kRoadmapFile);
  const roadmap::RoadmapPlan plan = roadmap::roadmap_rows(file, loaded, team.sprint, today);

  json::Array columns;
  for (const auto& column : plan.columns) columns.push_back(json::to_value(roadmap_column(mask, column)));
  std::uint64_t rows_more = 0;
  json::Array teams = roadmap_group(plan.groups, only, mask, budget, rows_more);

  json::Object headline;
  headline.push_back("rows", plan.rows);
  headline.push_back("over", plan.over);
  headline.push_back("unlinked", plan.unlinked);
  headline.push_back("done", plan.done);
  headline.push_back("total", plan.total);
  headline.push_back("current", plan.current ? json::to_value(mask::show(mask, mask::TextKind::Name, *plan.current))
                                             : json::Value());
  headline.push_back("currentEnd", json::to_value(plan.currentEnd));

  json::Object reply;
  reply.push_back("columns", std::move(columns));
  reply.push_back("headline", std::move(headline));
  reply.push_back("team", std::move(teams));
  reply.push_back("rowsMore", rows_more);
  return reply;
}

}  // namespace screen
