/*
 * Proposes quieting a ticket: its frame is opened, the why is checked, and a Quiet proposal is
 * written with the why recorded as passed.
 */
#include "mcp/tools/propose_quiet.h"

#include <utility>

#include "mcp/call/proposal_steps.h"

namespace mcp {

ToolOutcome propose_quiet(CallContext& context, const QuietArgs& args) {
  W5_TRY(frame, open_proposal(context, args.issue_id));
  W5_TRY(why, why_text(frame, args.why));
  const json::Object masked = collect_text_map({{"why", args.why}});
  return write_for_ticket(context, frame, std::move(why), masked, proposals::Quiet{});
}

}  // namespace mcp
