// The `propose_story_points` tool: story points for one of the team's open
// tickets, written as a proposal for the user to confirm in Velloran.
//
// The points must be one of the values the ticket's project uses: the scale
// 1, 2, 3, 5, 8, 13, 21 and the points already set on the project's cached
// tickets, ascending, each once. A project uses story points when one of its
// own cached tickets has a sprint or points; a sprint in another project
// says nothing about this one. The answer adds the ticket's current points:
//
//   {"fetchedAt": ..., "id": 4, "replaced": false, "message": ..., "current": 3.0}
//
// ("unknown" for a ticket without points and without a sprint, null for
// one in a sprint without points). The revision of a pending points
// proposal runs the same check.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "velloran/cache_records.h"

namespace mcp {

// How refusals name the proposal, here and when it is revised.
inline constexpr std::string_view kStoryPointsLabel = "a story-points estimate";

// The values the project's tickets may take, or none when the project uses
// no story points.
[[nodiscard]] std::optional<std::vector<double>> story_point_values(const std::map<std::uint64_t, cache::Issue>& tickets,
                                                                    std::uint64_t project_id);

// The points when they are one of those values; otherwise "This ticket's
// project does not use story points." or "Use one of: 1, 2, 3, 5, 8, 13, 21.".
[[nodiscard]] std::expected<double, std::string> check_story_points(const cache::LoadedData& loaded,
                                                                    std::uint64_t project_id, double points);

// The shortest decimal form that reads back as the same number, without an
// exponent and without a trailing ".0": 13, 0.5.
[[nodiscard]] std::string format_point_value(double value);

[[nodiscard]] ToolOutcome propose_story_points(CallContext& context, const PointsArgs& args);

}  // namespace mcp
