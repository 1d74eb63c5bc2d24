/*
 * Turns a ticket view and its comments, files and subtasks into masked records: names and server
 * words are always shown, people appear by label, and free texts appear only when the level
 * allows. Each function draws placeholders and pseudonyms from the shared mask state in the order
 * it calls privacy, so the order in which the caller calls these functions fixes the numbering.
 */
#include "mcp/rows/ticket_masking.h"

#include <algorithm>
#include <utility>

#include "html/attachments.h"

namespace mcp {
namespace {

// A name of a thing (a subject, a project, a file's name): the level shows
// these always.
mask::Shown shown_name_of(mask::MaskState& mask, std::string_view text) {
  return *mask::show(mask, mask::TextKind::Name, text);
}

// The ticket server's own words: the level shows these always.
mask::Shown server_word(mask::MaskState& mask, std::string_view text) {
  return *mask::show(mask, mask::TextKind::Vocabulary, text);
}

}  // namespace

ShownTicket shown_ticket(mask::MaskState& mask, const cache::Issue& ticket, Ticket view, std::string_view base_url) {
  // These are masked into locals before the initializer so that the numbering order is fixed:
  // subject, project, sprint, assignee, author, comment, then bounce people. Tracker, status and
  // priority come after them, inside the initializer, whose clauses run in the order written.
  mask::Shown subject = shown_name_of(mask, view.subject);
  mask::Shown project = shown_name_of(mask, view.project);
  std::optional<ShownSprint> sprint;
  if (view.sprint) sprint = ShownSprint{view.sprint->id, shown_name_of(mask, view.sprint->name)};
  std::optional<mask::Shown> assignee;
  // The assignee is labelled from the cached ticket's id and name; the author is labelled from the
  // cached id with the view's name.
  if (ticket.assigned_to) assignee = mask::show_person(mask, ticket.assigned_to->id, ticket.assigned_to->name);
  mask::Shown author = mask::show_person(mask, ticket.author.id, view.author);
  std::optional<ShownComment> comment;
  // No files are given, so the comment's references to files stay as written.
  if (view.comment) comment = shown_comment(mask, ticket, std::move(*view.comment), std::nullopt, base_url);
  std::optional<ShownBounce> bounce;
  if (view.bounce) {
    bounce = ShownBounce{view.bounce->count, {}};
    bounce->people.reserve(view.bounce->people.size());
    // The people of a bounce are known only by name, so each is labelled by name.
    for (const std::string& person : view.bounce->people)
      bounce->people.push_back(mask::show_person_named(mask, person));
  }
  return ShownTicket{
      .id = view.id,
      .subject = std::move(subject),
      .project = std::move(project),
      .projectId = view.projectId,
      .tracker = server_word(mask, view.tracker),
      .status = server_word(mask, view.status),
      .priority = server_word(mask, view.priority),
      .assignee = std::move(assignee),
      .author = std::move(author),
      .updatedOn = std::move(view.updatedOn),
      .dueDate = std::move(view.dueDate),
      .url = std::move(view.url),
      .comment = std::move(comment),
      .bounce = std::move(bounce),
      .sprint = std::move(sprint),
      .storyPoints = view.storyPoints,
      .parentId = view.parentId,
      .estimatedHours = view.estimatedHours,
      .doneForAssignee = view.doneForAssignee,
  };
}

std::optional<ShownComment> shown_comment(mask::MaskState& mask, const cache::Issue& ticket, Comment comment,
                                          std::optional<std::span<const cache::Attachment>> files,
                                          std::string_view base_url) {
  // Asked first: a comment withheld gives none of its people a pseudonym.
  if (!mask::level_shows(mask.level, mask::TextKind::Text)) return std::nullopt;
  // The comment's journal is the one with the same id. With it, the author is labelled by the
  // journal user's id; without it, by name alone.
  const auto journal =
      std::ranges::find_if(ticket.journals, [&](const cache::Journal& j) { return j.id == comment.id; });
  const bool found = journal != ticket.journals.end();
  mask::Shown author = found ? mask::show_person(mask, journal->user.id, comment.author)
                             : mask::show_person_named(mask, comment.author);
  // The journal's cached notes win over the comment's HTML. A journal without notes, or no journal
  // at all, falls back to the comment's own HTML.
  const std::string_view notes = found && journal->notes ? std::string_view(*journal->notes) : comment.html;
  std::optional<mask::Shown> html = mask::show_ticket_html(mask, notes, files, base_url);
  std::optional<mask::Shown> markdown;
  if (comment.markdown) {
    // The Markdown reuses the masking of the notes only when the journal has notes and no source.
    // Otherwise the comment's Markdown goes through attachments::blank_space_entities and is then
    // masked as free text.
    const bool converted = found && !journal->source && journal->notes;
    markdown = converted ? mask::show_ticket_markdown(mask, notes)
                         : mask::show(mask, mask::TextKind::Text, attachments::blank_space_entities(*comment.markdown));
  }
  return ShownComment{comment.id,   std::move(author), std::move(comment.at), std::move(*html),
                      comment.edited, comment.mine,    std::move(markdown), std::nullopt};
}

ShownAttachment shown_attachment(mask::MaskState& mask, const AttachmentView& view, const cache::Attachment* file) {
  // The author first, then the name, as the call has always numbered them.
  mask::Shown author = file != nullptr && file->author ? mask::show_person(mask, file->author->id, view.author)
                                                       : server_word(mask, view.author);
  std::optional<mask::Shown> content_type;
  if (view.contentType) content_type = server_word(mask, *view.contentType);
  return ShownAttachment{view.id,          shown_name_of(mask, view.filename), view.size, std::move(content_type),
                         std::move(author), view.createdOn,                     view.image};
}

ShownChild shown_child(mask::MaskState& mask, const cache::Child& child) {
  return ShownChild{child.id, shown_name_of(mask, child.subject)};
}

}  // namespace mcp
