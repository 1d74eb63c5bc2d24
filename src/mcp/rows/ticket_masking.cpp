#include "mcp/rows/ticket_masking.h"

#include <algorithm>

#include "html/attachments.h"
#include "privacy/excerpt.h"
#include "privacy/labels.h"
#include "privacy/mask_text.h"

namespace mcp {

void mask_ticket_detail(mask::MaskState& mask, const cache::Issue& ticket, Ticket& view, std::string_view base_url) {
  view.subject = mask::mask_text_own_table(mask, view.subject);
  view.project = mask::mask_text_own_table(mask, view.project);
  if (view.sprint) view.sprint->name = mask::mask_text_own_table(mask, view.sprint->name);
  view.assignee.reset();
  if (ticket.assigned_to) view.assignee = mask::person_label(mask, ticket.assigned_to->id, ticket.assigned_to->name);
  view.author = mask::person_label(mask, ticket.author.id, view.author);
  if (view.comment) mask_ticket_people(mask, ticket, *view.comment, std::nullopt, base_url);
  if (view.bounce) {
    for (std::string& person : view.bounce->people) person = mask::person_label_by_name(mask, person);
  }
}

void mask_ticket_people(mask::MaskState& mask, const cache::Issue& ticket, Comment& comment,
                        std::optional<std::span<const cache::Attachment>> files, std::string_view base_url) {
  const auto journal =
      std::ranges::find_if(ticket.journals, [&](const cache::Journal& j) { return j.id == comment.id; });
  const bool found = journal != ticket.journals.end();
  comment.author = found ? mask::person_label(mask, journal->user.id, comment.author)
                         : mask::person_label_by_name(mask, comment.author);
  const std::string notes = found && journal->notes ? *journal->notes : comment.html;
  comment.html =
      files ? mask::ticket_html_view(mask, notes, *files, base_url) : mask::ticket_html_view(mask, notes, base_url);
  if (!comment.markdown) return;
  const bool converted = found && !journal->source && journal->notes;
  comment.markdown = converted ? mask::ticket_markdown_view(mask, notes)
                               : mask::mask_text_own_table(mask, attachments::blank_space_entities(*comment.markdown));
}

}  // namespace mcp
