#include "mcp/rows/ticket_masking.h"

#include <algorithm>

#include "html/attachments.h"
#include "privacy/labels.h"
#include "privacy/mask_text.h"

namespace mcp {
namespace {

std::string masked_text(mask::MaskState& mask, std::string_view text) {
  return mask::mask_text_own_table(mask, attachments::blank_space_entities(text));
}

}  // namespace

void mask_ticket_detail(mask::MaskState& mask, const cache::Issue& ticket, Ticket& view) {
  view.subject = mask::mask_text_own_table(mask, view.subject);
  view.project = mask::mask_text_own_table(mask, view.project);
  if (view.sprint) view.sprint->name = mask::mask_text_own_table(mask, view.sprint->name);
  view.assignee.reset();
  if (ticket.assigned_to) view.assignee = mask::person_label(mask, ticket.assigned_to->id, ticket.assigned_to->name);
  view.author = mask::person_label(mask, ticket.author.id, view.author);
  if (view.comment) mask_ticket_people(mask, ticket, *view.comment);
  if (view.bounce) {
    for (std::string& person : view.bounce->people) person = mask::person_label_by_name(mask, person);
  }
}

void mask_ticket_people(mask::MaskState& mask, const cache::Issue& ticket, Comment& comment) {
  const auto journal =
      std::ranges::find_if(ticket.journals, [&](const cache::Journal& j) { return j.id == comment.id; });
  comment.author = journal != ticket.journals.end() ? mask::person_label(mask, journal->user.id, comment.author)
                                                    : mask::person_label_by_name(mask, comment.author);
  comment.html = masked_text(mask, comment.html);
  if (!comment.markdown) return;
  // Written from the HTML as masked, so that it hides what the HTML hides
  // (and where the HTML places its table cells, which it no longer shows).
  const bool converted = journal != ticket.journals.end() && !journal->source && journal->notes;
  comment.markdown = converted
                         ? mask::comment_markdown_masked(mask, attachments::blank_space_entities(*journal->notes))
                         : masked_text(mask, *comment.markdown);
}

}  // namespace mcp
