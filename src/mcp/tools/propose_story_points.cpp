/*
 * Works out the story-point values a project accepts and proposes one of them for a ticket.
 * story_point_values merges the fixed scale with every value already on the project's cached
 * tickets, and check_story_points refuses a project without points or a value outside that list.
 * propose_story_points writes the Points proposal with the ticket's current value and adds that
 * value to the answer.
 */
#include "mcp/tools/propose_story_points.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "calendar/glue.h"
#include "mcp/call/propose_frame.h"

namespace mcp {
namespace {

constexpr std::string_view kNoPoints = "This ticket's project does not use story points.";
constexpr std::string_view kUseOneOf = "Use one of: {}.";
constexpr std::string_view kUnknown = "unknown";
// Always offered once a project uses points, whatever its tickets hold.
constexpr std::array<double, 7> kScale{1, 2, 3, 5, 8, 13, 21};

}  // namespace

std::optional<std::vector<double>> story_point_values(const std::map<std::uint64_t, cache::Issue>& tickets,
                                                      std::uint64_t project_id) {
  std::vector<double> values(kScale.begin(), kScale.end());
  bool used = false;
  for (const auto& [id, ticket] : tickets) {
    if (ticket.project.id != project_id) continue;
    // A ticket in a sprint marks the project as using points even without a value of its own.
    if (ticket.easy_sprint || ticket.easy_story_points) used = true;
    if (ticket.easy_story_points) values.push_back(*ticket.easy_story_points);
  }
  // A project none of whose cached tickets has a sprint or points gives none, also when it has no
  // cached tickets.
  if (!used) return std::nullopt;
  // Sorted first because unique only drops adjacent repeats; e.g. tickets holding 4 and 8 give 1,
  // 2, 3, 4, 5, 8, 13, 21.
  glue::sort_f64(values);
  const auto repeats = std::ranges::unique(values);
  values.erase(repeats.begin(), repeats.end());
  return values;
}

std::expected<double, std::string> check_story_points(const cache::LoadedData& loaded, std::uint64_t project_id,
                                                      double points) {
  const auto values = story_point_values(loaded.issues, project_id);
  if (!values) return std::unexpected(std::string(kNoPoints));
  // Exact equality, so a value such as 2.5 passes only when some ticket of the project already
  // holds it.
  if (std::ranges::find(*values, points) != values->end()) return points;
  std::string list;
  for (double value : *values) {
    if (!list.empty()) list += ", ";
    // The refusal lists every accepted value in ascending order, e.g. 0.5 as "0.5" and 8 as "8".
    list += format_point_value(value);
  }
  return std::unexpected(fmt::format(fmt::runtime(kUseOneOf), list));
}

std::string format_point_value(double value) {
  // Fixed notation in its shortest round-trip form has no exponent and
  // leaves a whole number without a fraction.
  std::array<char, 400> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  return std::string(text.data(), written.ptr);
}

ToolOutcome propose_story_points(CallContext& context, const PointsArgs& args) {
  W5_TRY(frame, open_ticket_frame(context, args.issue_id, kStoryPointsLabel, args.why));
  const cache::Issue& ticket = *frame.ticket;
  auto points = check_story_points(*frame.loaded, ticket.project.id, args.points);
  if (!points) return ToolError{std::move(points.error())};
  W5_TRY(answer, write_frame_answer(context, frame, ticket.id, ticket.subject, masked_one("why", args.why),
                                    proposals::Points{*points, ticket.easy_story_points}));
  // current is the ticket's points, "unknown" when it has neither points nor a sprint, and null
  // when it is in a sprint without points.
  if (ticket.easy_story_points)
    answer.push_back("current", *ticket.easy_story_points);
  else if (!ticket.easy_sprint)
    answer.push_back("current", std::string(kUnknown));
  else
    answer.push_back("current", json::Value());
  return json::Value(std::move(answer));
}

}  // namespace mcp
