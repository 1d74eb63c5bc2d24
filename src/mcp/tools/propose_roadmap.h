// The tool `propose_roadmap`: one change of one row of the team's roadmap,
// proposed for the user to confirm in Velloran. This program never changes
// `roadmap.json`.
//
// The assistant names rows, columns and teams as the Roadmap screen shows
// them: the row by its id, a column by its key, a team by its name masked as
// the screen masks it. Every name is compared exactly as passed, untrimmed.
// A refusal says what to pass instead:
//
//   move r1 to c3..c1     "c3 comes after c1; pass the earlier column as from."
//   move r1 to c1..c2     "Row r1 is already planned for c1-c2." (its plan)
//   move r1 to x..c2      "Column x is not on the roadmap. Use one of: c1, c2, c3."
//
// The stored change records what the row held before (`wasFrom`/`wasTo`,
// `was`), and a team by the name the file stores.
//
// The choices are pure functions of the roadmap plan, the mask state, the
// team settings and the loaded cache; the handler is last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/roadmap.h"
#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "privacy/mask_state.h"
#include "proposals/proposals.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace mcp {

// A team as the Roadmap screen shows it to the assistant, and as the file
// stores it.
struct RoadmapTeam {
  std::string shown;
  std::string stored;
  friend bool operator==(const RoadmapTeam&, const RoadmapTeam&) = default;
};

// What one call knows of the roadmap: the plan, its column keys in column
// order, its teams in group order, and its rows in group order and then row
// order (a team listed twice lists its rows twice). The rows point into the
// plan, so the context is never copied.
struct RoadmapContext {
  roadmap::RoadmapPlan plan;
  std::vector<std::string> columns;
  std::vector<RoadmapTeam> teams;
  std::vector<const roadmap::Row*> rows;

  RoadmapContext() = default;
  RoadmapContext(const RoadmapContext&) = delete;
  RoadmapContext& operator=(const RoadmapContext&) = delete;
};

// The context of `plan`; each team's shown name is masked with the state's
// placeholder table.
void build_roadmap_context(RoadmapContext& out, roadmap::RoadmapPlan plan, mask::MaskState& mask);

// The first row whose id is `row_id`; a refusal when none is given or none
// matches.
[[nodiscard]] std::expected<const roadmap::Row*, std::string> find_roadmap_row(
    const std::optional<std::string>& row_id, std::span<const roadmap::Row* const> rows);

// The position of the first column keyed `key`, or the refusal listing every key.
[[nodiscard]] std::expected<std::size_t, std::string> find_roadmap_column(std::span<const std::string> columns,
                                                                          std::string_view key);

// Both columns exist and `from` is not after `to` (equal is one column).
[[nodiscard]] std::expected<void, std::string> check_column_order(std::span<const std::string> columns,
                                                                  std::string_view from, std::string_view to);

// The stored name of the first team shown as `name`, or the refusal listing
// every shown name.
[[nodiscard]] std::expected<std::string, std::string> find_roadmap_team(std::span<const RoadmapTeam> teams,
                                                                        std::string_view name);

// The PM rule: the name that a PM or PM backup `value` stands for (a
// person token or "the user" turned into the person's name, else the text
// with its tokens turned back), trimmed, at most 255 characters, and
// accepted only when empty or already known: a teammate, the signed-in
// user, an active member of any of the cache's member lists, or the PM or
// PM backup of a row.
[[nodiscard]] std::expected<std::string, std::string> roadmap_person(const mask::MaskState& mask,
                                                                     const files::TeamSettings& team,
                                                                     const cache::LoadedData& loaded,
                                                                     std::span<const roadmap::Row* const> rows,
                                                                     std::string_view label, const std::string& value);

// The proposal a change makes: the ticket it concerns (0 for none) and the
// roadmap action, whose `row` is also the proposal's subject.
struct RoadmapProposal {
  std::uint64_t ticket = 0;
  proposals::Roadmap action;
  friend bool operator==(const RoadmapProposal&, const RoadmapProposal&) = default;
};

// Checks the change against the roadmap and builds the stored change; the
// first refusal otherwise.
[[nodiscard]] std::expected<RoadmapProposal, std::string> settle_roadmap_change(
    const RoadmapArgs& args, const RoadmapContext& roadmap, mask::MaskState& mask, const files::TeamSettings& team,
    const cache::LoadedData& loaded);

// The tool: the propose frame without its ticket step, the roadmap read
// afresh and dated with the sprint in force, the change settled, and the
// proposal written. A `roadmap.json` that is there but does not read is
// refused with the reader's error; a missing one is the empty roadmap.
[[nodiscard]] ToolOutcome propose_roadmap(CallContext& context, const RoadmapArgs& args);

}  // namespace mcp
