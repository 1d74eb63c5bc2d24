/*
 * Assembles the full record of one cached ticket. build_issue_detail fills the ticket view, the
 * description as cached, one comment for each journal with text in journal order, one view per
 * attachment and the subtasks; the other members keep their defaults. attachment_views copies only
 * the listed fields of each file.
 */
#include "cache/issue_detail.h"

#include <algorithm>

#include "cache/cache.h"

namespace mcp {
namespace {

std::span<const cache::Attachment> files_of(const cache::Issue& ticket) {
  // A ticket with no attachment list yields an empty span, so callers need no null check.
  if (!ticket.attachments) return {};
  return *ticket.attachments;
}

}  // namespace

std::vector<AttachmentView> attachment_views(std::span<const cache::Attachment> attachments) {
  std::vector<AttachmentView> views;
  views.reserve(attachments.size());
  for (const cache::Attachment& a : attachments) {
    // A file without an author gets an empty name. image is true whenever a thumbnail address is
    // present.
    views.push_back({.id = a.id,
                     .filename = a.filename,
                     .size = a.filesize,
                     .contentType = a.content_type,
                     .author = a.author ? a.author->name : std::string(),
                     .createdOn = a.created_on,
                     .image = a.thumbnail_url.has_value()});
  }
  return views;
}

IssueDetail build_issue_detail(const cache::Issue& ticket, const cache::LoadedData& loaded,
                               std::optional<std::uint64_t> me, std::string_view base_url) {
  const std::span<const cache::Attachment> files = files_of(ticket);
  IssueDetail detail;
  detail.ticket = build_ticket_view(ticket, loaded, base_url);
  detail.descriptionHtml = ticket.description.value_or("");
  for (const cache::Journal* journal : cache::journals_in_order(ticket)) {
    if (has_text(*journal)) detail.comments.push_back(comment_text(*journal, journal->notes.value_or(""), me));
  }
  detail.attachments = attachment_views(files);
  // A ticket with no children list leaves the vector empty.
  if (ticket.children) detail.children = *ticket.children;
  return detail;
}

}  // namespace mcp
