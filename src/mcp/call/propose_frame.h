// The road every propose tool outside the dispatcher takes through one
// `tools/call`, from the loaded cache to the writer's answer:
//
//   W5_TRY(frame, open_ticket_frame(context, args.issue_id, "an estimate", args.why));
//   ... the tool's own checks, each refusal returned as the tool's error ...
//   return write_frame_proposal(context, frame, masked_one("why", args.why),
//                               proposals::Estimate{args.hours, frame.ticket->estimated_hours});
//
// In order: the loaded cache (refused when Velloran never synced), the open
// team ticket (tools that name one), the team settings, the level and the
// mask state numbering in the server's process-wide placeholder table, the
// `why` with its Person-<number> tokens turned back into names, trimmed and
// at most 2000 characters. The first refusal ends the call and nothing has
// been written then; the proposals file changes only in the writer.
//
// No pseudonym save runs at the end of the call: the numbers the mask state
// gives out are saved while it is built, so a propose call never reports
// changed pseudonyms after it wrote, and the message loop never runs it a
// second time over a written proposal.
//
// Everything comes through the call's context; the frame holds borrowed
// pieces of it and lives no longer than the call.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "privacy/mask_state.h"
#include "proposals/proposals.h"
#include "proposals/proposals_revision.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace mcp {

struct ProposeFrame {
  std::shared_ptr<const cache::LoadedData> loaded;
  // The open team ticket the proposal is about; none for a frame without
  // the ticket step.
  const cache::Issue* ticket = nullptr;
  const files::TeamSettings* team = nullptr;
  mask::MaskState* mask = nullptr;
  // Names restored, trimmed, 1 to 2000 characters.
  std::string why;
};

// The ticket of the team's open tickets (the cache's ticket map only:
// fetched and subtask tickets do not count); otherwise "#{} isn't one of
// your team's open tickets, so {} isn't available for it." with the id and
// `label` ("an estimate", "a field change", ...).
[[nodiscard]] std::expected<const cache::Issue*, std::string> find_open_team_ticket(
    const std::map<std::uint64_t, cache::Issue>& tickets, std::uint64_t id, std::string_view label);

// A name of the data folders (a sprint, a priority, a roadmap team) as a
// refusal quotes it to the assistant: shown as a name is in replies.
[[nodiscard]] std::string shown_name(mask::MaskState& mask, std::string_view name);

// The texts as the assistant wrote them, for the proposal's `masked`: the
// text trimmed under `key`, or nothing when it is absent or blank.
[[nodiscard]] json::Object masked_one(std::string_view key, std::optional<std::string_view> text);
// The same for two texts, in the order given.
[[nodiscard]] json::Object masked_two(std::string_view first_key, std::optional<std::string_view> first,
                                      std::string_view second_key, std::optional<std::string_view> second);

// The person rule of the proposals that name someone: a Person-<number>
// token (or "the user" while people are masked, or an id at the level
// full) of a teammate or of someone seen on the team's tickets. An unknown
// person is named to the assistant as it was passed, never by an id it did
// not pass.
[[nodiscard]] std::expected<proposals::Person, std::string> resolve_proposal_person(CallContext& context,
                                                                                   const mask::MaskState& mask,
                                                                                   const json::Value& sent);

// The frame without the ticket step (revisions and roadmap changes).
[[nodiscard]] std::expected<ProposeFrame, ToolError> open_propose_frame(CallContext& context, std::string_view why);

// The whole frame up to the tool's own checks for a tool that names a
// ticket by `issue_id`; `label` names the tool in the open-ticket refusal.
[[nodiscard]] std::expected<ProposeFrame, ToolError> open_ticket_frame(CallContext& context, std::uint64_t issue_id,
                                                                       std::string_view label, std::string_view why);

// Hands the proposal to the writer: {"fetchedAt", "id", "replaced",
// "message"}, or the writer's refusal. `ticket_id` 0 names no ticket.
[[nodiscard]] std::expected<json::Object, ToolError> write_frame_answer(CallContext& context,
                                                                        const ProposeFrame& frame,
                                                                        std::uint64_t ticket_id, std::string subject,
                                                                        const json::Object& masked,
                                                                        proposals::Action action);
// The same for the frame's ticket, as the tool's outcome.
[[nodiscard]] ToolOutcome write_frame_proposal(CallContext& context, const ProposeFrame& frame,
                                               const json::Object& masked, proposals::Action action);

}  // namespace mcp
