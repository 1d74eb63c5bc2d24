/*
 * Builds the ticket reply. It refreshes the cache for the ticket when needed, builds its detail,
 * and masks the parts in the order the call numbers people and values. It then adds project, team,
 * hours, note, reminders and pending proposals. Free texts are withheld on the written JSON object
 * after `to_value`, so the record carries every key until then. A failure to read reminders or
 * proposals refuses the whole call, discarding the masked reply.
 */
#include "mcp/tools/ticket.h"

#include <algorithm>
#include <span>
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
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "proposals/proposals_file.h"
#include "velloran/ticket_reminders.h"

namespace mcp {
namespace {

constexpr std::string_view kRemindersNotRead = "The reminders file can't be read: ";

// The free texts that a level withholding them keeps home, in the order
// they go.
constexpr std::string_view kFreeTextKeys[] = {"descriptionHtml", "comments", "attachments", "note"};
// And the ticket row's.
constexpr std::string_view kRowFreeTextKeys[] = {"comment"};

// Whether an outsider of the ticket's project (a bot or another team's
// tool) wrote the comment's journal.
bool outside_author(const mask::MaskState& mask, const cache::Issue& ticket, std::uint64_t comment_id) {
  // A comment matches its journal by id; `contains_id_pair` on the mask state decides whether that
  // journal's user and the ticket's project form an outsider pair.
  return std::ranges::any_of(ticket.journals, [&](const cache::Journal& journal) {
    return journal.id == comment_id && mask::contains_id_pair(mask, journal.user.id, ticket.project.id);
  });
}

}  // namespace

// Linear search returning the first match, so duplicate ids in team.json resolve to the earliest
// entry.
const files::Teammate* find_teammate(const files::TeamSettings& team, std::uint64_t id) {
  const auto found = std::ranges::find(team.people, id, &files::Teammate::id);
  return found != team.people.end() ? &*found : nullptr;
}

ToolOutcome ticket(CallContext& context, std::uint64_t id) {
  W5_TRY(base_url, check_server(context));
  W5_TRY(loaded, with_fresh_cache(context, id));
  // `issues.at` is reached only after `with_fresh_cache` has succeeded for this id.
  const cache::Issue& issue = loaded->issues.at(id);
  W5_TRY(frame, load_read_frame(context, std::move(base_url)));
  mask::MaskState& mask = *frame.mask;
  // Privacy's level rule says whether free texts leave: the description,
  // comments, files and note go or stay together.
  const bool texts_shown = mask::level_shows(mask.level, mask::TextKind::Text);
  const auto& notes = context.notes();

  const std::optional<std::uint64_t> me = loaded->me ? std::optional(loaded->me->id) : std::nullopt;
  IssueDetail detail = build_issue_detail(issue, *loaded, me, frame.base_url);
  // Without an attachment list the span is empty, so file links in the description and comments
  // find no file.
  const std::span<const cache::Attachment> files =
      issue.attachments ? std::span<const cache::Attachment>(*issue.attachments) : std::span<const cache::Attachment>();

  // In this order, the order the call numbers people and values in: the
  // ticket row, the subtasks, the description, the comments, the files.
  TicketReply reply{.ticket = shown_ticket(mask, issue, std::move(detail.ticket), frame.base_url)};
  reply.children.reserve(detail.children.size());
  for (const cache::Child& child : detail.children) reply.children.push_back(shown_child(mask, child));
  reply.descriptionHtml = mask::show_ticket_html(mask, detail.descriptionHtml, files, frame.base_url);
  for (Comment& comment : detail.comments) {
    auto shown = shown_comment(mask, issue, std::move(comment), files, frame.base_url);
    // A comment `shown_comment` drops gets no bot flag and is not listed.
    if (!shown) continue;
    if (outside_author(mask, issue, shown->id)) shown->bot = true;
    reply.comments.push_back(std::move(*shown));
  }
  if (texts_shown) {
    reply.attachments.reserve(detail.attachments.size());
    // Detail attachments and cached files pair by index; one beyond the cached files gets a null
    // file.
    for (std::size_t i = 0; i < detail.attachments.size(); ++i)
      reply.attachments.push_back(shown_attachment(mask, detail.attachments[i], i < files.size() ? &files[i] : nullptr));
  }
  reply.myLastEntry = std::move(detail.myLastEntry);
  reply.sinceLines = std::move(detail.sinceLines);
  reply.statusLife = std::move(detail.statusLife);

  const auto fetched = cache::fetched_at_of(*loaded, id, false);
  // The ticket's own fetch time is preferred; without one, the cache-wide `fetchedAt` is used.
  reply.fetchedAt = fetched ? json::Value(fetch_time_text(*fetched)) : fetched_at(*loaded);
  reply.projectId = issue.project.id;
  if (issue.parent) reply.parentId = issue.parent->id;
  // The user counts as on the team even when team.json does not list them.
  reply.authorOnTeam =
      find_teammate(*frame.team, issue.author.id) != nullptr || (loaded->me && loaded->me->id == issue.author.id);
  reply.estimatedHours = issue.estimated_hours;
  reply.myHours = cache::my_hours_of(*loaded, id);
  if (const auto note = notes.find(id); note != notes.end())
    reply.note = mask::show(mask, mask::TextKind::Note, note->second.text);

  auto reminders = ticket_reminders::load_reminders(context.state().shared);
  if (!reminders) return ToolError{std::string(kRemindersNotRead) + reminders.error().message};
  reply.reminders = collect_dated_entries(reminders->reminders, id);
  auto pending = proposals_file_error(proposals::load_pending(context.state().shared));
  if (!pending) return ToolError{std::move(pending.error())};
  for (proposals::Proposal& proposal : *pending) {
    if (proposal.issue_id == id) reply.proposals.push_back(proposal_view(mask, frame.base_url, std::move(proposal)));
  }

  json::Value written = json::to_value(std::move(reply));
  json::Object& object = *written.as_object();
  // The key order in `kFreeTextKeys` matters, since each removal moves the last key into the gap.
  // `hidden` is pushed after all removals, so it ends the object.
  mask::withhold_free_texts(mask, object, kFreeTextKeys);
  if (!texts_shown) object.push_back("hidden", std::string(mask::kWithheldText));
  // Only when the written `ticket` value is an object is its latest comment withheld.
  if (json::Object* row = object.find("ticket")->as_object()) mask::withhold_free_texts(mask, *row, kRowFreeTextKeys);
  return finish_reply(frame, std::move(object));
}

}  // namespace mcp
