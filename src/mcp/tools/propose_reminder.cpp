/*
 * Proposes a reminder at a parsed local time; only when the write succeeds are the time checked
 * against and the parsed time appended to the reply.
 */
#include "mcp/tools/propose_reminder.h"

#include <utility>

#include "mcp/call/proposal_steps.h"
#include "platform/zone.h"
#include "proposals/checks.h"

namespace mcp {

ToolOutcome propose_reminder(CallContext& context, const ReminderArgs& args) {
  W5_TRY(frame, open_proposal(context, args.issue_id));
  W5_TRY(why, why_text(frame, args.why));
  // Read once, so the time the value is checked against is the same one reported as "now".
  const platform::LocalDateTime now = platform::to_local(platform::now());
  auto at = parse_reminder_at(args.at, now);
  if (!at) return ToolError{std::move(at.error())};
  const json::Object masked = collect_text_map({{"why", args.why}});
  ToolOutcome outcome =
      write_for_ticket(context, frame, std::move(why), masked, proposals::Reminder{proposals::LocalTime{*at}});
  // A refusal is returned untouched, without the two times.
  if (auto* reply = std::get_if<json::Value>(&outcome)) {
    json::Object& object = *reply->as_object();
    object.push_back("now", minute_text(now));
    object.push_back("at", minute_text(*at));
  }
  return outcome;
}

}  // namespace mcp
