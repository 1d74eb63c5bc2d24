/*
 * Checks a proposed number of hours for a ticket and writes it as an estimate proposal. The
 * proposal also carries the ticket's estimated hours at that moment.
 */
#include "mcp/tools/propose_estimate.h"

#include "mcp/call/propose_frame.h"
#include "proposals/checks.h"

namespace mcp {
namespace {

constexpr std::string_view kLabel = "an estimate";
constexpr double kMostHours = 1000;

}  // namespace

ToolOutcome propose_estimate(CallContext& context, const EstimateArgs& args) {
  W5_TRY(frame, open_ticket_frame(context, args.issue_id, kLabel, args.why));
  // check_hours gets kMostHours as the upper bound, and its refusal text is returned unchanged as
  // the tool error.
  auto hours = check_hours(args.hours, kMostHours);
  if (!hours) return ToolError{std::move(hours.error())};
  return write_frame_proposal(context, frame, masked_one("why", args.why),
                              proposals::Estimate{*hours, frame.ticket->estimated_hours.hours()});
}

}  // namespace mcp
