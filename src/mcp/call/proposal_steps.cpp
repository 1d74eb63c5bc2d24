/*
 * Prepares what a proposal tool needs before it writes. `open_proposal` bundles the cache holding
 * the ticket, the team settings and the saved mask state into a `ProposalFrame`. The text helpers
 * then check and unmask the user's texts through the frame's mask. `write_for_ticket` hands the
 * ticket, the masked text map and the action to the proposal writer. `open_proposal` must come
 * first, since the other steps read the frame.
 */
#include "mcp/call/proposal_steps.h"

#include <utility>

#include "mcp/call/fresh_cache.h"
#include "mcp/call/proposal_writer.h"
#include "privacy/labels.h"
#include "proposals/checks.h"
#include "text/unicode.h"

namespace mcp {
std::expected<ProposalFrame, ToolError> open_proposal(CallContext& context, std::uint64_t id) {
  W5_TRY(loaded, with_fresh_cache(context, id));
  // `with_fresh_cache` returns a cache holding the id among `issues`; the frame keeps that cache
  // alive, so the ticket reference stays valid.
  const cache::Issue& ticket = loaded->issues.at(id);
  return open_proposal(context, std::move(loaded), &ticket);
}

std::expected<ProposalFrame, ToolError> open_proposal(CallContext& context,
                                                      std::shared_ptr<const cache::LoadedData> loaded,
                                                      const cache::Issue* ticket) {
  const files::TeamSettings& team = load_team_settings(context);
  // The saved mask state puts its numbers on disk before the tool writes its proposal.
  W5_TRY(mask, context.saved_mask_state());
  return ProposalFrame{std::move(loaded), ticket, &team, mask};
}

std::expected<std::string, ToolError> user_text(const ProposalFrame& frame, std::string_view name,
                                                std::string_view sent, std::uint64_t limit) {
  auto checked = unmasked_required_text(*frame.mask, name, sent, limit);
  // The checker's error text becomes the tool's answer.
  if (!checked) return std::unexpected(ToolError{std::move(checked.error())});
  return std::move(*checked);
}

std::expected<std::string, ToolError> why_text(const ProposalFrame& frame, std::string_view sent) {
  return user_text(frame, "why", sent, kWhyLimit);
}

std::expected<std::optional<std::string>, ToolError> optional_user_text(const ProposalFrame& frame,
                                                                        std::string_view name,
                                                                        std::optional<std::string_view> sent,
                                                                        std::uint64_t limit) {
  // An absent field stays absent without any check.
  if (!sent) return std::nullopt;
  auto checked = unmasked_optional_text(*frame.mask, name, *sent, limit);
  if (!checked) return std::unexpected(ToolError{std::move(checked.error())});
  return std::move(*checked);
}

// The view points into `text`, which must outlive it.
std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

json::Object collect_text_map(std::initializer_list<NamedText> texts) {
  json::Object out;
  for (const auto& [name, text] : texts) {
    if (!text) continue;
    // Blank and absent texts are left out, so a name whose text is only spaces gets no key; the
    // others keep the given order.
    const std::string_view trimmed = unicode::trim_white_space(*text);
    if (!trimmed.empty()) out.push_back(std::string(name), std::string(trimmed));
  }
  return out;
}

ToolOutcome write_for_ticket(CallContext& context, const ProposalFrame& frame, std::string why,
                             const json::Object& masked, proposals::Action action) {
  auto reply = propose_for_ticket(context.state(), *frame.loaded, *frame.ticket, std::move(why), masked,
                                  std::move(action));
  // The writer's error becomes the tool's answer; on success its reply goes back as a JSON value.
  if (!reply) return ToolError{std::move(reply.error())};
  return json::Value(std::move(*reply));
}

}  // namespace mcp
