/*
 * Decides which open tickets belong to the user and which open tickets wait for the user's move,
 * and builds the `my_tickets` reply from them. The user's rows come from filter_my_open_tickets
 * and sort_by_updated. The waiting set comes from open_tickets_needing_reaction, which is memoised
 * per loaded cache and viewer, and is then narrowed by still_waiting against an accepted map read
 * on every call. is_waiting_on_you and collect_waiting_on_you apply the same rule directly,
 * without the memo.
 */
#include "mcp/tools/my_tickets.h"

#include <algorithm>
#include <set>

#include "cache/cache.h"
#include "cache/reaction.h"
#include "text/unicode.h"

namespace mcp {

namespace {

bool is_open(const cache::Issue& ticket, const cache::LoadedData& data) {
  // Open means only that the status id is in the cache's openStatusIds.
  return data.openStatusIds.contains(ticket.status.id);
}

// The waiting rule without the open-status test.
bool waits(const cache::Issue& ticket, const std::optional<Viewer>& viewer, const cache::LoadedData& data,
           const AcceptedMap& accepted) {
  // A cache without `me` yields no viewer, so nothing waits.
  if (!viewer) return false;
  if (!reaction::needs_reaction(ticket, viewer->me, viewer->roles, data.lookups)) return false;
  // still_waiting is asked only about tickets the reaction rules already gave a reason.
  return still_waiting(ticket, accepted);
}

}  // namespace

const std::vector<std::uint64_t>& open_tickets_needing_reaction(ServerState& state,
                                                                const std::shared_ptr<const cache::LoadedData>& loaded,
                                                                const std::optional<Viewer>& viewer) {
  CacheMemo& memo = cache_memo(state, loaded);
  const std::optional<cache::Me> me = viewer ? std::optional(viewer->me) : std::nullopt;
  // The roles are copied so the memo can keep them and compare them on the next call.
  const std::vector<files::RoleRule> roles = viewer ? viewer->roles : std::vector<files::RoleRule>{};
  // The memo is reused only when both `me` and the role list match the ones it was built for. Any
  // other viewer rebuilds it and overwrites the stored list, and the returned reference points
  // into that memo.
  if (memo.reactions && memo.reactions->me == me && memo.reactions->roles == roles) return memo.reactions->ids;
  std::vector<std::uint64_t> ids;
  if (viewer) {
    for (const auto& [id, ticket] : loaded->issues)
      if (is_open(ticket, *loaded) && reaction::needs_reaction(ticket, viewer->me, viewer->roles, loaded->lookups))
        ids.push_back(id);
  }
  // The memo stores tickets that need a reaction whether or not they were accepted; acceptance is
  // applied by the caller.
  memo.reactions = CacheMemo::Reactions{me, roles, std::move(ids)};
  return memo.reactions->ids;
}

std::optional<Viewer> viewer_of(const cache::LoadedData& data, std::span<const files::Teammate> people) {
  if (!data.me) return std::nullopt;
  for (const auto& mate : people)
    if (mate.id == data.me->id) return Viewer{{data.me->id, mate.login, mate.name}, mate.roles};
  return Viewer{*data.me, {}};
}

std::vector<const cache::Issue*> filter_my_open_tickets(const cache::LoadedData& data) {
  std::vector<const cache::Issue*> out;
  if (!data.me) return out;
  for (const auto& [id, ticket] : data.issues)
    if (is_open(ticket, data) && ticket.assigned_to && ticket.assigned_to->id == data.me->id) out.push_back(&ticket);
  return out;
}

void sort_by_updated(std::vector<const cache::Issue*>& tickets) {
  std::ranges::stable_sort(tickets, [](const cache::Issue* a, const cache::Issue* b) {
    // A greater-than comparison puts the latest stamp first. Because the sort is stable, tickets
    // with equal stamps keep their previous order.
    return std::string_view(a->updated_on) > std::string_view(b->updated_on);
  });
}

bool is_waiting_on_you(const cache::Issue& ticket, const std::optional<Viewer>& viewer, const cache::LoadedData& data,
                       const AcceptedMap& accepted) {
  return is_open(ticket, data) && waits(ticket, viewer, data, accepted);
}

std::vector<std::uint64_t> collect_waiting_on_you(const cache::LoadedData& data, const std::optional<Viewer>& viewer,
                                                  const AcceptedMap& accepted) {
  std::vector<std::uint64_t> out;
  for (const auto& [id, ticket] : data.issues)
    if (is_waiting_on_you(ticket, viewer, data, accepted)) out.push_back(id);
  return out;
}

MyTicketRow my_ticket_row(const cache::Issue& ticket, ReadFrame& frame, bool waiting_on_you,
                          const std::map<std::uint64_t, files::Note>& notes) {
  // hasNote is false when the ticket has no note or when its text is only white space.
  const auto note = notes.find(ticket.id);
  return MyTicketRow{.id = ticket.id,
                     .subject = shown_subject(frame, ticket),
                     .url = ticket_url(frame.base_url, ticket.id),
                     .project = shown_project(frame, ticket),
                     .projectId = ticket.project.id,
                     .status = shown_status(frame, ticket),
                     .priority = shown_priority(frame, ticket),
                     .dueDate = ticket.due_date,
                     .estimatedHours = ticket.estimated_hours.hours(),
                     .myHours = cache::my_hours_of(*frame.loaded, ticket.id),
                     .updatedOn = ticket.updated_on,
                     .waitingOnYou = waiting_on_you,
                     .hasNote = note != notes.end() && !unicode::trim_white_space(note->second.text).empty()};
}

ToolOutcome my_tickets(CallContext& context) {
  W5_TRY(base_url, check_server(context));
  W5_TRY(frame, load_read_frame(context, std::move(base_url)));
  const auto& notes = context.notes();
  auto accepted = read_accepted(context.state().shared);
  // A failure to read the accepted file ends the whole call with its message.
  if (!accepted) return ToolError{std::move(accepted.error())};

  const cache::LoadedData& loaded = *frame.loaded;
  const auto viewer = viewer_of(loaded, frame.team->people);
  auto mine = filter_my_open_tickets(loaded);
  sort_by_updated(mine);
  // The reaction rules read every journal of every open ticket: kept with the cache.
  std::set<std::uint64_t> waiting_ids;
  // Acceptance is checked here on every call because the accepted map is read afresh, while the
  // reaction list is kept with the cache.
  for (std::uint64_t id : open_tickets_needing_reaction(context.state(), frame.loaded, viewer))
    if (still_waiting(loaded.issues.at(id), *accepted)) waiting_ids.insert(id);
  // The std::set removes duplicates and sorts, so waitingOnYou is in ascending id order and
  // includes open tickets held by anyone, not only the user's rows.
  MyTicketsReply reply{loaded.fetchedAt, {}, {waiting_ids.begin(), waiting_ids.end()}};
  reply.tickets.reserve(mine.size());
  for (const cache::Issue* ticket : mine)
    reply.tickets.push_back(my_ticket_row(*ticket, frame, waiting_ids.contains(ticket->id), notes));
  return finish_reply(frame, std::move(reply));
}

}  // namespace mcp
