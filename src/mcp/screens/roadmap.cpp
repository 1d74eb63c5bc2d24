/*
 * Builds the Roadmap screen's JSON: the plan columns, each team group's rows with their child
 * tickets, and headline counts. show_roadmap reads the roadmap file, computes the plan for today's
 * sprint, and hands groups to roadmap_group. That function fits rows one by one into the shared
 * budget, and each row fits its children first. Every label and subject is masked through the
 * call's own table, and info and acceptance texts appear only above the metadata level.
 */
#include "mcp/screens/roadmap.h"

#include <algorithm>

#include "json/record.h"
#include "json/writer.h"
#include "mcp/screens/budget.h"
#include "mcp/rows/records.h"
#include "mcp/rows/team_sprint.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "privacy/labels.h"
#include "privacy/mask_text.h"
#include "velloran/roadmap_file.h"

namespace screen {
namespace {

// A row's person: below the full level only a name the call knows, so that
// free text typed into the field never shows as the word for someone.
void add_person(json::Object& row, std::string_view key, mask::MaskState& mask, const std::string& name) {
  // An empty name adds no key.
  if (name.empty()) return;
  // At any level below full, a name with no entry in the call's name tables adds no key.
  if (mask.level != files::Level::Full && !mask.name_tables().ids_by_name.contains(name)) return;
  row.push_back(std::string(key), mask::person_label_by_name(mask, name));
}

}  // namespace

// Columns are not charged to the budget.
json::Object roadmap_column(mask::MaskState& mask, const roadmap::PlanColumn& column) {
  json::Object object;
  object.push_back("key", column.key);
  object.push_back("label", mask::mask_text_own_table(mask, column.label));
  object.push_back("from", json::to_value(column.from));
  object.push_back("to", json::to_value(column.to));
  object.push_back("current", column.current);
  return object;
}

json::Object roadmap_child_row(mask::MaskState& mask, const roadmap::PlanChild& child) {
  json::Object row;
  row.push_back("id", child.id);
  row.push_back("subject", mask::mask_text_own_table(mask, child.subject));
  row.push_back("status", child.status);
  row.push_back("done", child.done);
  // A child with no assignee gets JSON null.
  row.push_back("assignee", child.assignee ? json::Value(mask::person_label_by_name(mask, *child.assignee))
                                           : json::Value());
  return row;
}

json::Object roadmap_row(mask::MaskState& mask, std::size_t& budget, bool texts, const roadmap::RowPlan& plan) {
  // The children are fitted first and charge the budget themselves, so the row's own size is
  // measured with them already inside it.
  FittedList children =
      fit_each(plan.children, budget, [&](const auto& child) { return roadmap_child_row(mask, child); });
  const roadmap::Row& source = plan.row;
  json::Object row;
  row.push_back("id", source.id);
  row.push_back("title", mask::mask_text_own_table(mask, source.title));
  row.push_back("from", json::to_value(source.from));
  row.push_back("to", json::to_value(source.to));
  row.push_back("issueId", json::to_value(source.issueId));
  row.push_back("state", files::write_row_state_value(plan.state));
  row.push_back("done", plan.done);
  row.push_back("total", plan.total);
  row.push_back("finished", json::to_value(plan.finished));
  row.push_back("detected", source.detected);
  row.push_back("children", std::move(children.rows));
  row.push_back("childrenMore", children.more);
  // Both texts are left out at the metadata level and also when they are empty.
  if (texts && !source.info.empty()) row.push_back("info", mask::mask_text_own_table(mask, source.info));
  if (texts && !source.ac.empty()) row.push_back("ac", mask::mask_text_own_table(mask, source.ac));
  // The pm keys may be missing entirely; see add_person.
  add_person(row, "pm", mask, source.pm);
  add_person(row, "pmBackup", mask, source.pmBackup);
  return row;
}

// An empty `only` keeps every group. A group that is kept still appears with its name even when
// none of its rows fit.
json::Array roadmap_group(std::span<const roadmap::PlanGroup> groups, std::span<const std::string> only,
                          mask::MaskState& mask, std::size_t& budget, bool texts, std::uint64_t& rows_more) {
  json::Array out;
  for (const auto& group : groups) {
    if (!only.empty() && std::ranges::find(only, group.name) == only.end()) continue;
    json::Array rows;
    // At most kMaxRows rows are tried for each group.
    for (std::size_t i = 0; i < group.rows.size() && i < kMaxRows; ++i) {
      const std::size_t before = budget;
      json::Object row = roadmap_row(mask, budget, texts, group.rows[i]);
      // The compact written size is what the row costs.
      const std::size_t size = json::write_compact(json::Value(row)).size();
      // A row that does not fit restores the budget to its value before the row, which also
      // returns what its children charged. It ends only this group, so later groups still try
      // their rows.
      if (size >= budget) {
        budget = before;
        break;
      }
      // The extra byte pays for the separator between rows.
      budget -= size + 1;
      rows.push_back(std::move(row));
    }
    // Rows left out count here, whether they were cut by the budget or by kMaxRows. For example, 5
    // rows with 3 kept add 2.
    rows_more += group.rows.size() - rows.size();
    json::Object object;
    object.push_back("name", mask::mask_text_own_table(mask, group.name));
    object.push_back("rows", std::move(rows));
    out.push_back(std::move(object));
  }
  return out;
}

json::Object show_roadmap(mcp::CallContext& context, const cache::LoadedData& loaded, mask::MaskState& mask,
                          std::size_t& budget, std::span<const std::string> only) {
  const calendar::Date today = platform::local_date(platform::now());
  // The team settings get the sprint for today, and the plan is computed against that sprint.
  const files::TeamSettings team = mcp::team_with_sprint(mcp::load_team_settings(context), loaded, today);
  const roadmap::RoadmapFile file = files::read_roadmap(context.state().data / files::kRoadmapFile);
  const roadmap::RoadmapPlan plan = roadmap::roadmap_rows(file, loaded, team.sprint, today);
  // Texts are withheld only at the metadata level.
  const bool texts = mask.level != files::Level::Metadata;

  json::Array columns;
  for (const auto& column : plan.columns) columns.push_back(roadmap_column(mask, column));
  std::uint64_t rows_more = 0;
  // rows_more accumulates across all groups and is reported once as rowsMore.
  json::Array teams = roadmap_group(plan.groups, only, mask, budget, texts, rows_more);

  json::Object headline;
  headline.push_back("rows", plan.rows);
  headline.push_back("over", plan.over);
  headline.push_back("unlinked", plan.unlinked);
  headline.push_back("done", plan.done);
  headline.push_back("total", plan.total);
  // With no current column, current is JSON null.
  headline.push_back("current", plan.current ? json::Value(mask::mask_text_own_table(mask, *plan.current))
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
