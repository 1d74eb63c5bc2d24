/*
 * Turns one roadmap change from the assistant into a stored roadmap proposal. propose_roadmap
 * opens a frame without a ticket, reads the roadmap file, adds the sprint in force today to the
 * team settings, and builds a RoadmapContext whose columns, teams and rows the find_ functions
 * search. settle_roadmap_change visits the change with Settle, whose operator for each kind runs
 * its checks in a fixed order, returns the first refusal and records what the row held before. The
 * settled proposal gives the ticket and subject that write_frame_answer stores with the why.
 */
#include "mcp/tools/propose_roadmap.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "mcp/call/proposal_writer.h"
#include "mcp/call/proposal_steps.h"
#include "mcp/call/propose_frame.h"
#include "mcp/rows/team_sprint.h"
#include "platform/zone.h"
#include "privacy/labels.h"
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
// Filled with the passed value, trimmed, and the field's label such as "PM".
constexpr std::string_view kNotAPerson =
    "{} is not an active member of the team's projects or a name already on a roadmap row, so it cannot be a {}.";
constexpr std::string_view kListSeparator = ", ";

constexpr std::string_view kRoadmapUnreadable = "The roadmap file can't be read: {}";
constexpr std::string_view kAlreadyPlanned = "Row {} is already planned for {}-{}.";
constexpr std::string_view kNotAnotherRow =
    "Row {} is not another row of team {}. before takes the id of the row to go above, or null for the end of the "
    "team.";
constexpr std::string_view kAlreadyLinked = "Row {} is already linked to #{}.";
constexpr std::string_view kAddHasNoRowId = "A new row has no rowId yet; leave rowId out for add.";
constexpr std::string_view kToNeedsFrom = "to needs from: pass from too, or leave both out for an unplanned row.";
constexpr std::string_view kAlreadyHas = "Row {} already has this {}.";
constexpr std::string_view kLinkLabel = "a roadmap link";
constexpr std::string_view kTitleLabel = "title";

// The longest title, PM or PM backup name, and description or acceptance criteria.
constexpr std::uint64_t kRoadmapTitleLimit = 255;
constexpr std::uint64_t kPersonLimit = 255;
constexpr std::uint64_t kRoadmapTextLimit = 8000;

// How an edit checks each field, in the order of `RowField`.
struct EditRule {
  std::string_view label;             // the field's name in refusals
  std::string roadmap::Row::*member;  // the row's current value
  bool person;                        // a name, by the PM rule
  bool required;                      // refused when empty
  std::uint64_t limit;                // characters
};
// Indexed by the numeric value of the edit's field, so the entries must keep the order of
// RowField; title is the only required field, and the limit of the two person rows is not read,
// since roadmap_person applies kPersonLimit itself.
constexpr std::array<EditRule, 5> kEditRules{{
    {kTitleLabel, &roadmap::Row::title, false, true, kRoadmapTitleLimit},
    {"description", &roadmap::Row::info, false, false, kRoadmapTextLimit},
    {"acceptance criteria", &roadmap::Row::ac, false, false, kRoadmapTextLimit},
    {"PM", &roadmap::Row::pm, true, false, kPersonLimit},
    {"PM backup", &roadmap::Row::pmBackup, true, false, kPersonLimit},
}};

}  // namespace

void build_roadmap_context(RoadmapContext& out, roadmap::RoadmapPlan plan, mask::MaskState& mask) {
  // The plan is moved in before any pointer is taken, so rows point into out.plan; building again
  // replaces the plan and the rows together.
  out.plan = std::move(plan);
  // Clearing lets a context be rebuilt without keeping entries of an earlier plan.
  out.columns.clear();
  out.teams.clear();
  out.rows.clear();
  out.columns.reserve(out.plan.columns.size());
  for (const roadmap::PlanColumn& column : out.plan.columns) out.columns.push_back(column.key);
  out.teams.reserve(out.plan.groups.size());
  for (const roadmap::PlanGroup& group : out.plan.groups) {
    // Teams keep group order with duplicates, so a team listed twice is found by its first entry.
    out.teams.push_back(RoadmapTeam{.shown = shown_name(mask, group.name), .stored = group.name});
    for (const roadmap::RowPlan& row : group.rows) out.rows.push_back(&row.row);
  }
}

std::expected<const roadmap::Row*, std::string> find_roadmap_row(const std::optional<std::string>& row_id,
                                                                 std::span<const roadmap::Row* const> rows) {
  if (!row_id) return std::unexpected(std::string(kPassRowId));
  // Ids are compared exactly; with duplicate ids the first in group order wins.
  const auto found = std::ranges::find_if(rows, [&](const roadmap::Row* row) { return row->id == *row_id; });
  if (found == rows.end()) return std::unexpected(fmt::format(fmt::runtime(kNoRow), *row_id));
  return *found;
}

std::expected<std::size_t, std::string> find_roadmap_column(std::span<const std::string> columns,
                                                            std::string_view key) {
  const auto found = std::ranges::find(columns, key);
  if (found == columns.end())
    return std::unexpected(fmt::format(fmt::runtime(kNoColumn), key, fmt::join(columns, kListSeparator)));
  // The position in column order, e.g. columns c1, c2, c3 and key c2 give 1.
  return static_cast<std::size_t>(found - columns.begin());
}

std::expected<void, std::string> check_column_order(std::span<const std::string> columns, std::string_view from,
                                                    std::string_view to) {
  // from is looked up first, so when both keys are unknown only from is reported.
  const auto first = find_roadmap_column(columns, from);
  if (!first) return std::unexpected(first.error());
  const auto last = find_roadmap_column(columns, to);
  if (!last) return std::unexpected(last.error());
  // Equal positions pass: c2..c2 plans a row for one column.
  if (*first > *last) return std::unexpected(fmt::format(fmt::runtime(kColumnOrder), from, to));
  return {};
}

std::expected<std::string, std::string> find_roadmap_team(std::span<const RoadmapTeam> teams, std::string_view name) {
  // Matched on the masked shown name, the form the assistant sees; the stored name is what the
  // proposal keeps.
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
  std::expected<std::optional<std::string>, std::string> checked;
  // A person token is resolved to a known person first; when that fails, the refusal wraps
  // find_person's error in the mask's wording.
  if (const auto person = mask::resolve_person_arg(mask, arg)) {
    auto found = find_person(team, loaded, *person);
    if (!found) return std::unexpected(mask::unknown_person_error(mask, arg, std::move(found.error())));
    // The found name is then trimmed and held to kPersonLimit like any other text.
    checked = optional_text(label, *found, kPersonLimit);
  } else {
    // Not a person token: a name, written with tokens perhaps.
    checked = unmasked_optional_text(mask, label, value, kPersonLimit);
  }
  if (!checked) return std::unexpected(std::move(checked.error()));
  // An empty result skips the known-name check and comes back as the empty string.
  if (!*checked) return std::string();
  const std::string& chosen = **checked;

  // The name must equal one from any of four sources: a teammate in the settings, the signed-in
  // user, an active member in any of the cache's member lists, or the PM or PM backup of any
  // roadmap row.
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
  // The refusal quotes the passed value, trimmed, not the name it was turned into.
  if (!known)
    return std::unexpected(fmt::format(fmt::runtime(kNotAPerson), unicode::trim_white_space(value), label));
  return std::move(**checked);
}

namespace {

using Settled = std::expected<RoadmapProposal, std::string>;

// A text the assistant wrote: its tokens turned back into names, then
// trimmed and held to `limit`; the empty text when it may be empty and is.
std::expected<std::string, std::string> restored_text(const mask::MaskState& mask, std::string_view label,
                                                      const std::string& text, bool required, std::uint64_t limit) {
  if (required) return unmasked_required_text(mask, label, text, limit);
  auto checked = unmasked_optional_text(mask, label, text, limit);
  if (!checked) return std::unexpected(std::move(checked.error()));
  // An optional text left empty becomes the empty string rather than none.
  return checked->value_or(std::string());
}

// The checks of each kind of change and the stored change it makes: the one
// place where the tool's change becomes the stored one.
class Settle {
 public:
  Settle(const RoadmapArgs& args, const RoadmapContext& roadmap, mask::MaskState& mask,
         const files::TeamSettings& team, const cache::LoadedData& loaded)
      : args_(args), roadmap_(roadmap), mask_(mask), team_(team), loaded_(loaded) {}

  // The row is found before the columns are checked, so a missing row is reported first.
  Settled operator()(const MoveChange& change) const {
    W5_TRY(row, find_roadmap_row(args_.row_id, roadmap_.rows));
    W5_TRY_VOID(check_column_order(roadmap_.columns, change.from, change.to));
    // A row planned for one column runs from it to the same column.
    if (row->from == change.from && row->to.value_or(*row->from) == change.to)
      return std::unexpected(fmt::format(fmt::runtime(kAlreadyPlanned), row->id, change.from, change.to));
    // The Move keeps the new columns and the row's previous from and to.
    return of_row(*row, proposals::Move{change.from, change.to, row->from, row->to});
  }

  Settled operator()(const ReorderChange& change) const {
    W5_TRY(row, find_roadmap_row(args_.row_id, roadmap_.rows));
    W5_TRY(team, find_roadmap_team(roadmap_.teams, change.team));
    // No before means the end of the team and needs no check.
    if (change.before) {
      const std::string& before = *change.before;
      // before must differ from the moved row and name a row whose stored team equals the stored
      // name found above.
      const bool another = before != row->id && std::ranges::any_of(roadmap_.rows, [&](const roadmap::Row* other) {
                             return other->id == before && other->team == team;
                           });
      // The refusal names the team as the assistant passed it, not as stored.
      if (!another) return std::unexpected(fmt::format(fmt::runtime(kNotAnotherRow), before, change.team));
    }
    return of_row(*row, proposals::Reorder{std::move(team), change.before});
  }

  Settled operator()(const LinkChange& change) const {
    W5_TRY(row, find_roadmap_row(args_.row_id, roadmap_.rows));
    // Refused unless find_open_team_ticket accepts the ticket among the loaded issues.
    W5_TRY_VOID(find_open_team_ticket(loaded_.issues, change.issue_id, kLinkLabel));
    if (row->issueId == change.issue_id)
      return std::unexpected(fmt::format(fmt::runtime(kAlreadyLinked), row->id, change.issue_id));
    RoadmapProposal out = of_row(*row, proposals::Link{change.issue_id, row->issueId});
    // The proposal concerns the newly linked ticket, not the row's old one, which the Link keeps
    // as its previous value.
    out.ticket = change.issue_id;
    return out;
  }

  Settled operator()(const AddChange& change) const {
    // Any rowId is refused, since the row does not exist yet.
    if (args_.row_id) return std::unexpected(std::string(kAddHasNoRowId));
    W5_TRY(team, find_roadmap_team(roadmap_.teams, change.team));
    // The title is required and checked before the columns, so an empty title is reported before a
    // column problem.
    W5_TRY(title, restored_text(mask_, kTitleLabel, change.title, true, kRoadmapTitleLimit));
    if (!change.from && change.to) return std::unexpected(std::string(kToNeedsFrom));
    // A from without to plans one column and is checked as from..from.
    if (change.from) W5_TRY_VOID(check_column_order(roadmap_.columns, *change.from, change.to.value_or(*change.from)));
    if (change.issue_id) W5_TRY_VOID(find_open_team_ticket(loaded_.issues, *change.issue_id, kLinkLabel));
    return RoadmapProposal{
        .ticket = change.issue_id.value_or(0),
        .action = {.row_id = std::string(),
                   .row = title,
                   .change = proposals::Add{std::move(team), title, change.from, change.to, change.issue_id}}};
  }

  Settled operator()(const EditChange& change) const {
    W5_TRY(row, find_roadmap_row(args_.row_id, roadmap_.rows));
    // Relies on kEditRules following RowField's order.
    const EditRule& rule = kEditRules[static_cast<std::size_t>(change.field)];
    // Person fields follow the PM rule; the others are restored, trimmed and held to the rule's
    // limit, with empty allowed for every field but title.
    W5_TRY(value, rule.person ? roadmap_person(mask_, team_, loaded_, roadmap_.rows, rule.label, change.value)
                              : restored_text(mask_, rule.label, change.value, rule.required, rule.limit));
    const std::string& was = row->*rule.member;
    // Compared after restoring and trimming, so a value that comes out equal to the row's current
    // one is refused.
    if (value == was) return std::unexpected(fmt::format(fmt::runtime(kAlreadyHas), row->id, rule.label));
    // The Edit stores the field as stored, the new value and what the row held.
    return of_row(*row, proposals::Edit{stored_row_field(change.field), std::move(value), was});
  }

 private:
  // A change of an existing row: the proposal is about its linked ticket.
  static RoadmapProposal of_row(const roadmap::Row& row, proposals::RoadmapChange change) {
    // A row with no linked ticket gives ticket 0, and the row's title becomes the subject.
    return RoadmapProposal{.ticket = row.issueId.value_or(0),
                           .action = {.row_id = row.id, .row = row.title, .change = std::move(change)}};
  }

  const RoadmapArgs& args_;
  const RoadmapContext& roadmap_;
  mask::MaskState& mask_;
  const files::TeamSettings& team_;
  const cache::LoadedData& loaded_;
};

}  // namespace

std::expected<RoadmapProposal, std::string> settle_roadmap_change(const RoadmapArgs& args,
                                                                  const RoadmapContext& roadmap,
                                                                  mask::MaskState& mask,
                                                                  const files::TeamSettings& team,
                                                                  const cache::LoadedData& loaded) {
  // One operator of Settle runs, chosen by the change's kind.
  return std::visit(Settle(args, roadmap, mask, team, loaded), args.change);
}

ToolOutcome propose_roadmap(CallContext& context, const RoadmapArgs& args) {
  // The frame is opened with the why only; no ticket is looked up, since a roadmap change may
  // concern none.
  W5_TRY(frame, open_propose_frame(context, args.why));
  const auto& file = context.roadmap_file();
  // The reader's error is passed on inside the refusal text.
  if (!file) return ToolError{fmt::format(fmt::runtime(kRoadmapUnreadable), file.error())};
  const calendar::Date today = platform::today();
  // The team settings with today's sprint are used both to date the rows and for the PM checks.
  const files::TeamSettings team = team_with_sprint(*frame.team, *frame.loaded, today);
  // Declared before building because RoadmapContext cannot be copied; it is filled in place.
  RoadmapContext roadmap;
  build_roadmap_context(roadmap, roadmap::roadmap_rows(*file, *frame.loaded, team.sprint, today), *frame.mask);
  auto settled = settle_roadmap_change(args, roadmap, *frame.mask, team, *frame.loaded);
  if (!settled) return ToolError{std::move(settled.error())};
  // Copied before the action is moved into the write.
  std::string subject = settled->action.row;
  W5_TRY(answer, write_frame_answer(context, frame, settled->ticket, std::move(subject), masked_one("why", args.why),
                                    std::move(settled->action)));
  return json::Value(std::move(answer));
}

}  // namespace mcp
