/*
 * Builds the frame that every propose tool outside the dispatcher works in, and hands its result
 * to the writer. open_propose_frame and open_ticket_frame both load the cache, and the ticket
 * variant then looks up the ticket. Both finish through finish_opening, which adds the team
 * settings, the saved mask state and the checked why; the first refusal returns before any write.
 * write_frame_answer and write_frame_proposal pass the frame's why and cache to write_proposal.
 */
#include "mcp/call/propose_frame.h"

#include <fmt/format.h>

#include <utility>

#include "mcp/call/proposal_steps.h"
#include "mcp/call/proposal_writer.h"
#include "privacy/labels.h"
#include "privacy/shown.h"
#include "proposals/checks.h"

namespace mcp {
namespace {

constexpr std::string_view kNotOpenTeamTicket = "#{} isn't one of your team's open tickets, so {} isn't available for it.";
constexpr std::string_view kWhy = "why";

}  // namespace

std::expected<const cache::Issue*, std::string> find_open_team_ticket(
    const std::map<std::uint64_t, cache::Issue>& tickets, std::uint64_t id, std::string_view label) {
  const auto found = tickets.find(id);
  // Only presence in the given map decides. Example: id 42 with label "an estimate" gives "#42
  // isn't one of your team's open tickets, so an estimate isn't available for it."
  if (found == tickets.end()) return std::unexpected(fmt::format(fmt::runtime(kNotOpenTeamTicket), id, label));
  return &found->second;
}

std::string shown_name(mask::MaskState& mask, std::string_view name) {
  auto shown = mask::show(mask, mask::TextKind::Name, name);
  // When the level withholds names, the quoted name is the empty string.
  return shown ? shown->text() : std::string();
}

json::Object masked_one(std::string_view key, std::optional<std::string_view> text) {
  return collect_text_map({{key, text}});
}

json::Object masked_two(std::string_view first_key, std::optional<std::string_view> first,
                        std::string_view second_key, std::optional<std::string_view> second) {
  return collect_text_map({{first_key, first}, {second_key, second}});
}

std::expected<proposals::Person, std::string> resolve_proposal_person(CallContext& context,
                                                                     const mask::MaskState& mask,
                                                                     const json::Value& sent) {
  // The mask state first turns the token, "the user" or the id into an id; its refusal passes
  // through as is.
  auto id = mask::resolve_person_arg(mask, sent);
  if (!id) return std::unexpected(std::move(id.error()));
  auto name = find_person(context, *id);
  // find_person's text goes to unknown_person_error together with the sent value, and that call
  // words the final refusal.
  if (!name) return std::unexpected(mask::unknown_person_error(mask, sent, std::move(name.error())));
  return proposals::Person{*id, std::move(*name)};
}

namespace {

// Steps 3 to 8, after the cache and, for a ticket tool, the ticket.
std::expected<void, ToolError> finish_opening(CallContext& context, ProposeFrame& frame, std::string_view why) {
  frame.team = &context.team_settings();
  // The saved variant is taken here, so the frame's mask state has nothing left to save after the
  // write.
  W5_TRY(mask, context.saved_mask_state());
  frame.mask = mask;
  // The why is checked only after the mask state exists, because restoring its Person-<number>
  // tokens needs that state. The limit is kWhyLimit, 2000 characters.
  auto checked = unmasked_required_text(*mask, kWhy, why, kWhyLimit);
  if (!checked) return std::unexpected(ToolError{std::move(checked.error())});
  frame.why = std::move(*checked);
  return {};
}

}  // namespace

std::expected<ProposeFrame, ToolError> open_propose_frame(CallContext& context, std::string_view why) {
  ProposeFrame frame;
  W5_TRY(loaded, context.loaded_cache());
  frame.loaded = std::move(loaded);
  W5_TRY_VOID(finish_opening(context, frame, why));
  return frame;
}

std::expected<ProposeFrame, ToolError> open_ticket_frame(CallContext& context, std::uint64_t issue_id,
                                                         std::string_view label, std::string_view why) {
  ProposeFrame frame;
  W5_TRY(loaded, context.loaded_cache());
  frame.loaded = std::move(loaded);
  // The ticket is looked up before finish_opening, so an unknown ticket is refused before the why
  // is checked.
  auto ticket = find_open_team_ticket(frame.loaded->issues, issue_id, label);
  if (!ticket) return std::unexpected(ToolError{std::move(ticket.error())});
  frame.ticket = *ticket;
  W5_TRY_VOID(finish_opening(context, frame, why));
  return frame;
}

std::expected<json::Object, ToolError> write_frame_answer(CallContext& context, const ProposeFrame& frame,
                                                          std::uint64_t ticket_id, std::string subject,
                                                          const json::Object& masked, proposals::Action action) {
  // frame.why was already restored and checked in finish_opening. It is copied here because the
  // frame is const.
  auto answer = write_proposal(context.state(), *frame.loaded, ticket_id, std::move(subject), frame.why, masked,
                               std::move(action));
  if (!answer) return std::unexpected(ToolError{std::move(answer.error())});
  return std::move(*answer);
}

ToolOutcome write_frame_proposal(CallContext& context, const ProposeFrame& frame, const json::Object& masked,
                                 proposals::Action action) {
  // Needs a frame from open_ticket_frame, since frame.ticket is null otherwise.
  W5_TRY(answer, write_frame_answer(context, frame, frame.ticket->id, frame.ticket->subject, masked,
                                    std::move(action)));
  return json::Value(std::move(answer));
}

}  // namespace mcp
