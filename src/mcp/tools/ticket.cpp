#include "mcp/tools/ticket.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "cache/cache.h"
#include "cache/issue_detail.h"
#include "mcp/call/fresh_cache.h"
#include "mcp/rows/proposal_view.h"
#include "mcp/call/proposal_writer.h"
#include "mcp/call/read_frame.h"
#include "mcp/rows/result_rows.h"
#include "mcp/rows/ticket_masking.h"
#include "privacy/excerpt.h"
#include "privacy/labels.h"
#include "privacy/mask_text.h"
#include "privacy/shown.h"
#include "proposals/proposals_file.h"
#include "velloran/ticket_reminders.h"

namespace mcp {
namespace {

constexpr std::string_view kRemindersNotRead = "The reminders file can't be read: ";

// The free texts that a level withholding them keeps home, in the order
// they go.
constexpr std::string_view kFreeTextKeys[] = {"descriptionHtml", "comments", "attachments", "note"};

// Texts, people and file names of the detail, in this order: the ticket
// row, the subtasks, the description, the comments, the files (each paired
// with the ticket's own file at its place).
void mask_detail(mask::MaskState& mask, const cache::Issue& ticket, IssueDetail& detail, std::string_view base_url) {
  mask_ticket_detail(mask, ticket, detail.ticket, base_url);
  for (cache::Child& child : detail.children) child.subject = mask::mask_text_own_table(mask, child.subject);
  const std::span<const cache::Attachment> attached =
      ticket.attachments ? std::span<const cache::Attachment>(*ticket.attachments) : std::span<const cache::Attachment>();
  if (!detail.descriptionHtml.empty())
    detail.descriptionHtml = mask::ticket_html_view(mask, detail.descriptionHtml, attached, base_url);
  for (Comment& comment : detail.comments) mask_ticket_people(mask, ticket, comment, attached, base_url);
  const std::size_t files = attached.size();
  for (std::size_t i = 0; i < detail.attachments.size(); ++i) {
    AttachmentView& view = detail.attachments[i];
    if (i < files) {
      if (const auto& author = (*ticket.attachments)[i].author) {
        view.author = mask::person_label(mask, author->id, view.author);
      }
    }
    view.filename = mask::mask_text_own_table(mask, view.filename);
  }
}

// A comment whose journal an outsider of the ticket's project wrote (a bot
// or another team's tool) says so as its last key.
void mark_outside_authors(mask::MaskState& mask, const cache::Issue& ticket, json::Array& comments) {
  for (json::Value& value : comments) {
    json::Object* comment = value.as_object();
    if (comment == nullptr) continue;
    const json::Value* id = comment->find("id");
    const std::uint64_t* number = id != nullptr ? id->as_uint() : nullptr;
    if (number == nullptr) continue;
    // A copy: adding the key may move the comment's values.
    const std::uint64_t journal_id = *number;
    for (const cache::Journal& journal : ticket.journals) {
      if (journal.id == journal_id && mask::contains_id_pair(mask, journal.user.id, ticket.project.id)) {
        comment->set("bot", true);
        break;
      }
    }
  }
}

}  // namespace

const files::Teammate* find_teammate(const files::TeamSettings& team, std::uint64_t id) {
  const auto found = std::ranges::find(team.people, id, &files::Teammate::id);
  return found != team.people.end() ? &*found : nullptr;
}

// Keys, in order: ticket, descriptionHtml, comments, attachments,
// myLastEntry, sinceLines, statusLife, children, fetchedAt, projectId,
// parentId, authorOnTeam, estimatedHours, myHours, note, reminders,
// proposals.
ToolOutcome ticket(CallContext& context, std::uint64_t id) {
  W5_TRY(base_url, check_server(context));
  W5_TRY(loaded, with_fresh_cache(context, id));
  const cache::Issue& issue = loaded->issues.at(id);
  W5_TRY(frame, load_read_frame(context, std::move(base_url)));
  mask::MaskState& mask = *frame.mask;
  // Privacy's level rule says whether free texts leave: the description,
  // comments, files and note go or stay together.
  const bool texts_withheld = !mask::level_shows(mask.level, mask::TextKind::Text);
  const auto& notes = context.notes();

  const std::optional<std::uint64_t> me = loaded->me ? std::optional(loaded->me->id) : std::nullopt;
  IssueDetail detail = build_issue_detail(issue, *loaded, me, frame.base_url);
  if (texts_withheld) {
    detail.ticket.comment.reset();
    detail.descriptionHtml.clear();
    detail.comments.clear();
    detail.attachments.clear();
  }
  mask_detail(mask, issue, detail, frame.base_url);

  json::Value written = json::to_value(detail);
  json::Object& reply = *written.as_object();
  if (json::Value* comments = reply.find("comments"); comments != nullptr && comments->as_array() != nullptr) {
    mark_outside_authors(mask, issue, *comments->as_array());
  }

  const auto fetched = cache::fetched_at_of(*loaded, id, false);
  reply.push_back("fetchedAt", fetched ? json::Value(fetch_time_text(*fetched)) : fetched_at(*loaded));
  reply.push_back("projectId", issue.project.id);
  reply.push_back("parentId", issue.parent ? json::Value(issue.parent->id) : json::Value());
  reply.push_back("authorOnTeam", find_teammate(*frame.team, issue.author.id) != nullptr ||
                                      (loaded->me && loaded->me->id == issue.author.id));
  reply.push_back("estimatedHours", issue.estimated_hours ? json::Value(*issue.estimated_hours) : json::Value());
  reply.push_back("myHours", cache::my_hours_of(*loaded, id));
  const auto note = texts_withheld ? notes.end() : notes.find(id);
  reply.push_back("note", note != notes.end() ? json::Value(mask::mask_note_text(mask, note->second.text))
                                              : json::Value());

  auto reminders = ticket_reminders::load_reminders(context.state().shared);
  if (!reminders) return ToolError{std::string(kRemindersNotRead) + reminders.error().message};
  reply.push_back("reminders", collect_dated_entries(reminders->reminders, id));
  auto pending = proposals_file_error(proposals::load_pending(context.state().shared));
  if (!pending) return ToolError{std::move(pending.error())};
  json::Array views;
  for (proposals::Proposal& proposal : *pending) {
    if (proposal.issue_id == id) views.emplace_back(proposal_view(mask, frame.base_url, std::move(proposal)));
  }
  reply.push_back("proposals", std::move(views));

  if (texts_withheld) {
    for (std::string_view key : kFreeTextKeys) reply.erase(key);
    reply.push_back("hidden", std::string(mask::kWithheldText));
    if (json::Object* row = reply.find("ticket")->as_object()) row->erase("comment");
  }
  return finish_reply(frame, std::move(reply));
}

}  // namespace mcp
