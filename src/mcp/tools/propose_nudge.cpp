/*
 * Proposes a nudge to one person about a ticket. The ticket frame is opened with the why, and the
 * person is resolved through the mask. A person whose absence has already begun is refused with
 * the date it ends, and only then is the text restored and checked. The Nudge proposal then holds
 * the person's id, name and text.
 */
#include "mcp/tools/propose_nudge.h"

#include <fmt/format.h>

#include "analytics/absence.h"
#include "mcp/call/proposal_steps.h"
#include "mcp/call/propose_frame.h"
#include "platform/zone.h"
#include "privacy/labels.h"
#include "proposals/checks.h"

namespace mcp {
namespace {

constexpr std::string_view kNudgeLabel = "a nudge";
constexpr std::string_view kAway =
    "This person is away until {}, so a nudge now reaches nobody. Do not propose it; tell the user instead.";
constexpr std::uint64_t kNudgeTextLimit = 1000;

}  // namespace

ToolOutcome propose_nudge(CallContext& context, const NudgeArgs& args) {
  W5_TRY(frame, open_ticket_frame(context, args.issue_id, kNudgeLabel, args.why));
  auto person = resolve_proposal_person(context, *frame.mask, args.person_id);
  if (!person) return ToolError{std::move(person.error())};

  const files::AbsenceFile& absence = context.absence();
  // Only people with an entry in the absence file are checked; anyone else is never treated as
  // away.
  if (const auto days = absence.people.find(person->id); days != absence.people.end()) {
    const calendar::Date today = platform::today();
    const auto away = absence::next_absence(days->second, today);
    // The absence that next_absence picks blocks only when its start is today or earlier, so one
    // starting later lets the nudge through.
    if (away && away->from <= today)
      return ToolError{fmt::format(fmt::runtime(kAway), calendar::format_ymd(away->until))};
  }

  auto text = unmasked_required_text(*frame.mask, "text", args.text, kNudgeTextLimit);
  if (!text) return ToolError{std::move(text.error())};
  // The why and text are recorded as the assistant passed them, not as restored.
  return write_frame_proposal(context, frame, masked_two("why", args.why, "text", args.text),
                              proposals::Nudge{person->id, std::move(person->name), std::move(*text)});
}

}  // namespace mcp
