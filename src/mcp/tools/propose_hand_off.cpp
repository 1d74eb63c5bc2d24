/*
 * Builds a hand-off proposal. Once the ticket frame is open, it resolves the target person, looks
 * up an optional status by id and checks an optional note. It then writes the proposal, keeping
 * the why and note arguments as passed.
 */
#include "mcp/tools/propose_hand_off.h"

#include "mcp/call/proposal_steps.h"
#include "mcp/call/propose_frame.h"
#include "mcp/tools/propose_field.h"
#include "privacy/labels.h"
#include "proposals/checks.h"

namespace mcp {
namespace {

constexpr std::string_view kHandOffLabel = "a hand-off";
constexpr std::uint64_t kNoteLimit = 2000;

}  // namespace

ToolOutcome propose_hand_off(CallContext& context, const HandOffArgs& args) {
  W5_TRY(frame, open_ticket_frame(context, args.issue_id, kHandOffLabel, args.why));
  // The person is resolved before the status and the note, so an unknown person is the refusal
  // reported first.
  auto person = resolve_proposal_person(context, *frame.mask, args.assignee_id);
  if (!person) return ToolError{std::move(person.error())};
  std::optional<std::string> status;
  if (args.status_id) {
    // The status name comes from the same lookup that the field-change tool uses, so an unknown
    // status id gets the same refusal.
    auto name = status_name(frame.loaded->lookups.statuses, *args.status_id);
    if (!name) return ToolError{std::move(name.error())};
    status = std::move(*name);
  }
  std::optional<std::string> note;
  if (args.note) {
    // The note is checked through the mask, so its stored text is unmasked and at most kNoteLimit
    // characters long.
    auto checked = unmasked_optional_text(*frame.mask, "note", *args.note, kNoteLimit);
    if (!checked) return ToolError{std::move(checked.error())};
    note = std::move(*checked);
  }
  return write_frame_proposal(
      context, frame, masked_two("why", args.why, "note", args.note),
      proposals::HandOff{person->id, std::move(person->name), args.status_id, std::move(status), std::move(note)});
}

}  // namespace mcp
