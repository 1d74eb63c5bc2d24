/*
 * Opens the frame each read tool works in, and shapes a ticket's texts through its mask state.
 * finish_reply saves the new pseudonyms at the end of the call and returns the reply or the
 * refusal.
 */
#include "mcp/call/read_frame.h"

#include "cache/ticket_view.h"
#include "privacy/labels.h"

namespace mcp {

std::expected<ReadFrame, ToolError> load_read_frame(CallContext& context, std::string base_url) {
  W5_TRY(loaded, context.loaded_cache());
  const files::TeamSettings& team = context.team_settings();
  // The unsaved mask state is taken here; the pseudonyms it hands out wait for finish_reply.
  W5_TRY(mask, context.mask_state());
  return ReadFrame{std::move(base_url), std::move(loaded), &team, mask};
}

std::optional<mask::Shown> shown_subject(ReadFrame& frame, const cache::Issue& ticket) {
  return mask::show(*frame.mask, mask::TextKind::Name, ticket.subject);
}

std::optional<mask::Shown> shown_project(ReadFrame& frame, const cache::Issue& ticket) {
  return mask::show(*frame.mask, mask::TextKind::Name, ticket.project.name);
}

std::optional<mask::Shown> shown_status(ReadFrame& frame, const cache::Issue& ticket) {
  // Status and priority are shown as vocabulary, while subject and project are shown as names.
  return mask::show(*frame.mask, mask::TextKind::Vocabulary, ticket.status.name);
}

std::optional<mask::Shown> shown_priority(ReadFrame& frame, const cache::Issue& ticket) {
  return mask::show(*frame.mask, mask::TextKind::Vocabulary, ticket.priority.name);
}

std::optional<mask::Shown> shown_assignee(ReadFrame& frame, const cache::Issue& ticket) {
  if (!ticket.assigned_to) return std::nullopt;
  return mask::show_person(*frame.mask, ticket.assigned_to->id, ticket.assigned_to->name);
}

json::Value fetched_at(const cache::LoadedData& loaded) {
  return loaded.fetchedAt ? json::Value(*loaded.fetchedAt) : json::Value();
}

std::string ticket_url(std::string_view base_url, std::uint64_t id) { return issue_link(base_url, id); }

// Call this last, after every shown_ call, so that it covers the pseudonyms the reply uses.
ToolOutcome finish_reply(ReadFrame& frame, json::Object reply) {
  return mask::save_new_pseudonyms(*frame.mask, json::Value(std::move(reply)));
}

}  // namespace mcp
