/*
 * Turns a why and a text into a comment or note proposal on a ticket. Both tools share one
 * template, which differs only in the proposal kind that the checked text is wrapped in.
 */
#include "mcp/tools/propose_comment.h"

#include <utility>

#include "mcp/call/proposal_steps.h"

namespace mcp {
namespace {

constexpr std::uint64_t kTextLimit = 2000;

template <class Kind>
ToolOutcome propose_text(CallContext& context, const NoteArgs& args) {
  // The proposal frame is opened before any text check, so the later checks can use it.
  W5_TRY(frame, open_proposal(context, args.issue_id));
  W5_TRY(why, why_text(frame, args.why));
  W5_TRY(text, user_text(frame, "text", args.text, kTextLimit));
  // The raw arguments are kept here beside the checked why and text that are written with the
  // proposal.
  const json::Object masked = collect_text_map({{"why", args.why}, {"text", args.text}});
  return write_for_ticket(context, frame, std::move(why), masked, Kind{std::move(text)});
}

}  // namespace

ToolOutcome propose_comment(CallContext& context, const NoteArgs& args) {
  return propose_text<proposals::Comment>(context, args);
}

ToolOutcome propose_note(CallContext& context, const NoteArgs& args) {
  return propose_text<proposals::Note>(context, args);
}

}  // namespace mcp
