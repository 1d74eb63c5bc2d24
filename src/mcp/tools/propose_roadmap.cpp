#include "mcp/tools/propose_roadmap.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "mcp/proposal_writer.h"
#include "privacy/labels.h"
#include "privacy/mask_text.h"
#include "proposals/checks.h"
#include "text/unicode.h"

namespace mcp {
namespace {

// ---- Texts --------------------------------------------------------------------

constexpr std::string_view kPassRowId = "Pass rowId of the row to change, as on_screen shows it on the Roadmap screen.";
constexpr std::string_view kNoRow = "Row {} is not on the roadmap. Take rowId from on_screen on the Roadmap screen.";
constexpr std::string_view kNoColumn = "Column {} is not on the roadmap. Use one of: {}.";
constexpr std::string_view kColumnOrder = "{} comes after {}; pass the earlier column as from.";
constexpr std::string_view kNoTeam = "Team {} is not on the roadmap. Use one of: {}.";
constexpr std::string_view kNotAPerson =
    "{} is not an active member of the team's projects or a name already on a roadmap row, so it cannot be a {}.";
constexpr std::string_view kListSeparator = ", ";

// The longest PM or PM backup name.
constexpr std::uint64_t kPersonLimit = 255;

}  // namespace

void build_roadmap_context(RoadmapContext& out, roadmap::RoadmapPlan plan, mask::MaskState& mask) {
  out.plan = std::move(plan);
  out.columns.clear();
  out.teams.clear();
  out.rows.clear();
  out.columns.reserve(out.plan.columns.size());
  for (const roadmap::PlanColumn& column : out.plan.columns) out.columns.push_back(column.key);
  out.teams.reserve(out.plan.groups.size());
  for (const roadmap::PlanGroup& group : out.plan.groups) {
    out.teams.push_back(RoadmapTeam{.shown = mask::mask_text_own_table(mask, group.name), .stored = group.name});
    for (const roadmap::RowPlan& row : group.rows) out.rows.push_back(&row.row);
  }
}

std::expected<const roadmap::Row*, std::string> find_roadmap_row(const std::optional<std::string>& row_id,
                                                                 std::span<const roadmap::Row* const> rows) {
  if (!row_id) return std::unexpected(std::string(kPassRowId));
  const auto found = std::ranges::find_if(rows, [&](const roadmap::Row* row) { return row->id == *row_id; });
  if (found == rows.end()) return std::unexpected(fmt::format(fmt::runtime(kNoRow), *row_id));
  return *found;
}

std::expected<std::size_t, std::string> find_roadmap_column(std::span<const std::string> columns,
                                                            std::string_view key) {
  const auto found = std::ranges::find(columns, key);
  if (found == columns.end())
    return std::unexpected(fmt::format(fmt::runtime(kNoColumn), key, fmt::join(columns, kListSeparator)));
  return static_cast<std::size_t>(found - columns.begin());
}

std::expected<void, std::string> check_column_order(std::span<const std::string> columns, std::string_view from,
                                                    std::string_view to) {
  const auto first = find_roadmap_column(columns, from);
  if (!first) return std::unexpected(first.error());
  const auto last = find_roadmap_column(columns, to);
  if (!last) return std::unexpected(last.error());
  if (*first > *last) return std::unexpected(fmt::format(fmt::runtime(kColumnOrder), from, to));
  return {};
}

std::expected<std::string, std::string> find_roadmap_team(std::span<const RoadmapTeam> teams, std::string_view name) {
  const auto found = std::ranges::find(teams, name, &RoadmapTeam::shown);
  if (found != teams.end()) return found->stored;
  std::vector<std::string_view> shown;
  shown.reserve(teams.size());
  for (const RoadmapTeam& team : teams) shown.push_back(team.shown);
  return std::unexpected(fmt::format(fmt::runtime(kNoTeam), name, fmt::join(shown, kListSeparator)));
}

std::expected<std::string, std::string> roadmap_person(const mask::MaskState& mask, const files::TeamSettings& team,
                                                       const cache::LoadedData& loaded,
                                                       std::span<const roadmap::Row* const> rows,
                                                       std::string_view label, const std::string& value) {
  const json::Value arg(value);
  std::string name;
  if (const auto person = mask::resolve_person_arg(mask, arg)) {
    auto found = find_person(team, loaded, *person);
    if (!found) return std::unexpected(mask::unknown_person_error(mask, arg, std::move(found.error())));
    name = std::move(*found);
  } else {
    // Not a person token: a name, written with tokens perhaps.
    auto unmasked = mask::unmask_text(mask, value);
    if (!unmasked) return std::unexpected(std::move(unmasked.error()));
    name = std::move(*unmasked);
  }
  auto checked = optional_text(label, name, kPersonLimit);
  if (!checked) return std::unexpected(std::move(checked.error()));
  if (!*checked) return std::string();
  const std::string& chosen = **checked;

  const bool known =
      std::ranges::any_of(team.people, [&](const files::Teammate& mate) { return mate.name == chosen; }) ||
      (loaded.me && loaded.me->name == chosen) ||
      std::ranges::any_of(loaded.members,
                          [&](const auto& list) {
                            return std::ranges::any_of(list.second, [&](const cache::MemberChoice& member) {
                              return member.active && member.name == chosen;
                            });
                          }) ||
      std::ranges::any_of(rows, [&](const roadmap::Row* row) { return row->pm == chosen || row->pmBackup == chosen; });
  if (!known)
    return std::unexpected(fmt::format(fmt::runtime(kNotAPerson), unicode::trim_white_space(value), label));
  return std::move(**checked);
}

}  // namespace mcp
