#include "mcp/tools/propose_quiet.h"

#include <utility>

#include "mcp/proposal_steps.h"
#include "mcp/result_rows.h"

namespace mcp {

ToolOutcome propose_quiet(CallContext& context, const QuietArgs& args) {
  W5_TRY(frame, open_proposal(context, args.issue_id));
  W5_TRY(why, user_text(frame, "why", args.why, kWhyLimit));
  const json::Object masked = collect_text_map({{"why", args.why}});
  return write_for_ticket(context, frame, std::move(why), masked, proposals::Quiet{});
}

}  // namespace mcp
