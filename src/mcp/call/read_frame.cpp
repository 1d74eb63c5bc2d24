#include "mcp/call/read_frame.h"

#include "cache/ticket_view.h"
#include "privacy/labels.h"
#include "privacy/mask_text.h"

namespace mcp {

std::expected<ReadFrame, ToolError> load_read_frame(CallContext& context, std::string base_url) {
  W5_TRY(loaded, context.loaded_cache());
  const files::TeamSettings& team = context.team_settings();
  W5_TRY(mask, context.mask_state());
  return ReadFrame{std::move(base_url), std::move(loaded), &team, mask};
}

void add_ticket_keys(json::Object& row, ReadFrame& frame, const cache::Issue& ticket,
                     std::initializer_list<TicketKey> keys) {
  for (TicketKey key : keys) {
    switch (key) {
      case TicketKey::Id: row.push_back("id", ticket.id); break;
      case TicketKey::Subject: row.push_back("subject", mask::mask_text_own_table(*frame.mask, ticket.subject)); break;
      case TicketKey::Url: row.push_back("url", issue_link(frame.base_url, ticket.id)); break;
      case TicketKey::Project:
        row.push_back("project", mask::mask_text_own_table(*frame.mask, ticket.project.name));
        break;
      case TicketKey::ProjectId: row.push_back("projectId", ticket.project.id); break;
      case TicketKey::Status: row.push_back("status", ticket.status.name); break;
      case TicketKey::Priority: row.push_back("priority", ticket.priority.name); break;
      case TicketKey::Assignee:
        row.push_back("assignee", ticket.assigned_to ? json::Value(mask::person_label(*frame.mask, ticket.assigned_to->id,
                                                                                      ticket.assigned_to->name))
                                                     : json::Value());
        break;
      case TicketKey::DueDate:
        row.push_back("dueDate", ticket.due_date ? json::Value(*ticket.due_date) : json::Value());
        break;
      case TicketKey::UpdatedOn: row.push_back("updatedOn", ticket.updated_on); break;
      case TicketKey::EstimatedHours:
        row.push_back("estimatedHours", ticket.estimated_hours ? json::Value(*ticket.estimated_hours) : json::Value());
        break;
    }
  }
}

json::Value fetched_at(const cache::LoadedData& loaded) {
  return loaded.fetchedAt ? json::Value(*loaded.fetchedAt) : json::Value();
}

std::string ticket_url(std::string_view base_url, std::uint64_t id) { return issue_link(base_url, id); }

ToolOutcome finish_reply(ReadFrame& frame, json::Object reply) {
  return mask::save_new_pseudonyms(*frame.mask, json::Value(std::move(reply)));
}

}  // namespace mcp
