// The steps every propose_ tool inside the dispatcher takes before and at its
// write: the ticket made sure of (waited for when it is not cached), the
// team settings and the mask state; the assistant's texts turned back into
// names and checked; then the one write of the proposal.
//
//   auto frame = open_proposal(context, args.issue_id);    // refusal: the answer
//   if (!frame) return std::move(frame.error());
//   auto why = why_text(*frame, args.why);
//   if (!why) return std::move(why.error());
//   json::Object masked = collect_text_map({{"why", args.why}});
//   return write_for_ticket(context, *frame, std::move(*why), masked, proposals::Quiet{});
//
// Every check refuses with one sentence and nothing is written before all
// have passed. The mask state is prepared once, numbering and saving every
// person it will ever name before the body looks at a text; the body then
// hands out no pseudonym, so nothing is left to save once the proposal is
// written, and no changed pseudonym table can send a written proposal round
// the message loop's run again.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "privacy/mask_state.h"
#include "proposals/checks.h"
#include "proposals/proposals.h"
#include "proposals/proposals_file.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace mcp {

// Every proposal's why: required, at most this many characters.
inline constexpr std::uint64_t kWhyLimit = 2000;

// What a proposal body holds for its call.
struct ProposalFrame {
  std::shared_ptr<const cache::LoadedData> loaded;
  const cache::Issue* ticket = nullptr;  // none: a new ticket without a related one
  const files::TeamSettings* team = nullptr;
  mask::MaskState* mask = nullptr;
};

// The wait for ticket `id` (mcp/call/fresh_cache.h), the ticket, the team
// settings and the mask state.
[[nodiscard]] std::expected<ProposalFrame, ToolError> open_proposal(CallContext& context, std::uint64_t id);

// The team settings and the mask state over the call's cache as it stands,
// for a body that settled its cache and ticket itself.
[[nodiscard]] std::expected<ProposalFrame, ToolError> open_proposal(CallContext& context,
                                                                    std::shared_ptr<const cache::LoadedData> loaded,
                                                                    const cache::Issue* ticket);

// The assistant's texts restored and checked (`unmasked_required_text`,
// proposals/checks.h) on the frame's mask state, refusing with the tool's
// error.
[[nodiscard]] std::expected<std::string, ToolError> user_text(const ProposalFrame& frame, std::string_view name,
                                                              std::string_view sent, std::uint64_t limit);
// The why of every proposal: required, at most kWhyLimit characters, and
// the first text a body checks.
[[nodiscard]] std::expected<std::string, ToolError> why_text(const ProposalFrame& frame, std::string_view sent);
// The same for an optional text: none when absent or blank.
[[nodiscard]] std::expected<std::optional<std::string>, ToolError> optional_user_text(
    const ProposalFrame& frame, std::string_view name, std::optional<std::string_view> sent, std::uint64_t limit);

// A text that may be absent, as a view of it.
[[nodiscard]] std::optional<std::string_view> view_of(const std::optional<std::string>& text);

// The free texts of a proposal by name, in the order given, each trimmed;
// an absent text, or one of only white space, leaves its name out.
using NamedText = std::pair<std::string_view, std::optional<std::string_view>>;
[[nodiscard]] json::Object collect_text_map(std::initializer_list<NamedText> texts);

// The write for the frame's ticket (mcp/call/proposal_writer.h): the writer's
// answer, or its refusal.
[[nodiscard]] ToolOutcome write_for_ticket(CallContext& context, const ProposalFrame& frame, std::string why,
                                           const json::Object& masked, proposals::Action action);

}  // namespace mcp
