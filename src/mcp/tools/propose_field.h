// The `propose_field` tool: a new due date, sprint, priority, parent or
// status for one of the team's open tickets, written as a proposal for the
// user to confirm in Velloran.
//
// The check works in three stages: the form of the value (a day for the due
// date, an id number otherwise, null to clear a due date, sprint or parent),
// that the id exists (a sprint of the ticket's project, a priority or status
// the cache knows, a parent that is an open team ticket and not the ticket
// or one of its subtasks), and that the change changes something. A refusal
// that lists what to pass instead shows names masked:
//
//   "Priority #9 is not known to Velloran. Use one of: 1 Low, 2 Normal, 3 Urgent."
//
// while the stored labels hold the names as cached, for the user. The
// revision of a pending field change runs the same check.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/calendar_types.h"
#include "json/value.h"
#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "privacy/mask_state.h"
#include "proposals/proposals.h"
#include "proposals/proposals_revision.h"
#include "velloran/cache_records.h"

namespace mcp {

// How refusals name the proposal, here and when it is revised.
inline constexpr std::string_view kFieldChangeLabel = "a field change";

// The stored field of a field change named by the tool's argument.
[[nodiscard]] proposals::Field stored_field(Field field);

// What the field holds now and how the user reads it; both none for a
// ticket without a due date, sprint or parent.
struct CurrentField {
  std::optional<json::Value> value;
  std::optional<std::string> label;
};
[[nodiscard]] CurrentField current_field_value(const cache::Issue& ticket, proposals::Field field);

// A sprint the ticket's project may take.
struct SprintCandidate {
  std::string name;
  std::uint64_t id = 0;
  friend bool operator==(const SprintCandidate&, const SprintCandidate&) = default;
};
// The project's sprints, open ones first (by due date, then those without
// one), then those that ended (the latest first); none when no cached
// ticket of any project has a sprint.
[[nodiscard]] std::optional<std::vector<SprintCandidate>> collect_field_candidates(
    const std::map<std::uint64_t, cache::Issue>& tickets, std::uint64_t project_id, calendar::Date today);

// The status's name, or "Status #{} is not known to Velloran.".
[[nodiscard]] std::expected<std::string, std::string> status_name(const std::map<std::uint64_t, std::string>& statuses,
                                                                  std::uint64_t status_id);

// "<id> <name masked>", one entry of a "Use one of" list.
[[nodiscard]] std::string format_field_option(mask::MaskState& mask, const SprintCandidate& sprint);
[[nodiscard]] std::string format_field_options_map(mask::MaskState& mask,
                                                   const std::pair<const std::uint64_t, std::string>& priority);

// The value to store (null to clear) and its label, or the refusal.
[[nodiscard]] std::expected<proposals::FieldChange, std::string> check_field_change(
    mask::MaskState& mask, const cache::LoadedData& loaded, const cache::Issue& ticket, proposals::Field field,
    const json::Value& value);

[[nodiscard]] ToolOutcome propose_field(CallContext& context, const FieldArgs& args);

}  // namespace mcp
