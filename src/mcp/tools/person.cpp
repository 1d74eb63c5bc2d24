/*
 * Answers the `person` tool about one person. The reply covers their open assigned tickets, the
 * stuck rows that fall to them, their load against their usual load, what they moved this week
 * and, when they are not on the team, the tickets they wrote or commented on. The handler resolves
 * the masked person argument to an id and reads the accepted map and the pending hand-offs from
 * the shared folder. It passes the stuck rows into the ticket rows so that each open ticket can
 * show why it waits. Every list is cut by truncate_list with its own "more" flag.
 */
#include "mcp/tools/person.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "analytics/absence.h"
#include "analytics/view.h"
#include "cache/status_facts.h"
#include "cache/ticket_view.h"
#include "cache/usual_load.h"
#include "calendar/calendar.h"
#include "mcp/rows/daily_counts.h"
#include "mcp/rows/moved_rows.h"
#include "mcp/call/proposal_writer.h"
#include "mcp/call/read_frame.h"
#include "mcp/rows/records.h"
#include "mcp/rows/stuck_rows.h"
#include "mcp/tools/my_tickets.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "privacy/labels.h"
#include "privacy/shown.h"

namespace mcp {
namespace {

calendar::Date local_date_at(calendar::Timestamp t) {
  // The timestamp is cast to platform::Instant's duration so that one of any precision goes
  // through the platform's local date.
  return platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(t));
}

bool is_overdue(const cache::LoadedData& loaded, const cache::Issue& ticket, calendar::Date today) {
  if (!ticket.due_date) return false;
  const auto due = calendar::parse_ymd(*ticket.due_date);
  // A due date that does not parse never counts as overdue. A ticket due today is not overdue;
  // only a date before today counts, and only while the status is not a closed one.
  return due && *due < today && !cache::is_closed_status(loaded.lookups, ticket.status.id);
}

// `own`, and `overdue` when it is, for a row on a cached ticket.
void mark_own_and_overdue(StuckReplyRow& row, const cache::LoadedData& loaded, std::uint64_t person,
                          calendar::Date today) {
  const auto found = loaded.issues.find(row.ticket.id);
  // A row whose ticket is missing from the cache keeps its own and overdue values as written.
  if (found == loaded.issues.end()) return;
  const cache::Issue& ticket = found->second;
  row.own = ticket.assigned_to && ticket.assigned_to->id == person;
  // overdue is only ever set here and never cleared, so a true value already in the row survives.
  if (is_overdue(loaded, ticket, today)) row.overdue = true;
}

bool is_open_for(const cache::LoadedData& loaded, const cache::Issue& ticket, std::uint64_t person) {
  // Unlike is_overdue, openness here means membership in openStatusIds.
  return loaded.openStatusIds.contains(ticket.status.id) && ticket.assigned_to && ticket.assigned_to->id == person;
}

// The person's journals on the ticket that carry text, by ascending id.
std::vector<const cache::Journal*> comments_by(const cache::Issue& ticket, std::uint64_t person) {
  std::vector<const cache::Journal*> out;
  for (const cache::Journal& journal : ticket.journals) {
    if (journal.user.id == person && has_text(journal)) out.push_back(&journal);
  }
  // The journals are sorted by id regardless of the order in which the ticket stores them.
  std::ranges::stable_sort(out, {}, &cache::Journal::id);
  return out;
}

std::vector<InvolvedRow> involved_rows(mask::MaskState& mask, const cache::LoadedData& loaded,
                                       std::string_view base_url, std::uint64_t person) {
  std::vector<const cache::Issue*> tickets;
  for (const auto& [id, ticket] : loaded.issues) {
    // Tickets assigned to the person, open or closed, are left out. Any other ticket counts when
    // the person wrote it or left a comment with text on it.
    if (ticket.assigned_to && ticket.assigned_to->id == person) continue;
    if (ticket.author.id == person || !comments_by(ticket, person).empty()) tickets.push_back(&ticket);
  }
  sort_by_updated(tickets);
  std::vector<InvolvedRow> rows;
  rows.reserve(tickets.size());
  for (const cache::Issue* ticket : tickets) {
    InvolvedRow row{.id = ticket->id,
                    .subject = mask::show(mask, mask::TextKind::Name, ticket->subject),
                    .url = issue_link(base_url, ticket->id),
                    .status = mask::show(mask, mask::TextKind::Vocabulary, ticket->status.name),
                    .authored = ticket->author.id == person,
                    .comments = {}};
    // comments_by runs a second time for each kept ticket to fill its comments. A journal without
    // notes is masked as an empty string.
    for (const cache::Journal* journal : comments_by(*ticket, person)) {
      row.comments.push_back(
          {journal->created_on, mask::show(mask, mask::TextKind::Excerpt, journal->notes.value_or(""))});
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

PersonTicketRow person_open_ticket_row(mask::MaskState& mask, std::string_view base_url, calendar::Date today,
                                       std::span<const StuckReplyRow> stuck_rows, const cache::Issue& ticket) {
  PersonTicketRow row{.id = ticket.id,
                      .subject = mask::show(mask, mask::TextKind::Name, ticket.subject),
                      .url = issue_link(base_url, ticket.id),
                      .status = mask::show(mask, mask::TextKind::Vocabulary, ticket.status.name),
                      .daysInStatus = std::nullopt,
                      .waiting = std::nullopt,
                      .dueDate = ticket.due_date};
  // daysInStatus stays null when the status date does not parse. Otherwise it counts working days
  // from the local date of the change to today, with no days excepted.
  if (const auto since = calendar::parse_date(cache::status_since(ticket)))
    row.daysInStatus = calendar::count_working_days_except(local_date_at(*since), today, {});
  // The reason of the first stuck row on this ticket, if any, becomes its waiting text.
  const auto stuck = std::ranges::find(stuck_rows, ticket.id, [](const StuckReplyRow& r) { return r.ticket.id; });
  if (stuck != stuck_rows.end()) row.waiting = stuck->reason;
  return row;
}

ToolOutcome person(CallContext& context, const PersonArgs& args) {
  W5_TRY(base_url, check_server(context));
  W5_TRY(frame, load_read_frame(context, std::move(base_url)));
  mask::MaskState& mask = *frame.mask;
  const cache::LoadedData& loaded = *frame.loaded;
  auto resolved = mask::resolve_person_arg(mask, args.person_id);
  if (!resolved) return ToolError{std::move(resolved.error())};
  const std::uint64_t person = *resolved;
  auto name = find_person(context, person);
  // An id that resolves but is unknown to find_person ends the call; the error is built from the
  // argument as given.
  if (!name) return ToolError{mask::unknown_person_error(mask, args.person_id, std::move(name.error()))};

  const calendar::Timestamp now = platform::now();
  // Every date test below uses this one clock reading, including the stuck-rows world built from
  // `now`.
  const calendar::Date today = local_date_at(now);

  auto accepted = read_accepted(context.state().shared);
  if (!accepted) return ToolError{std::move(accepted.error())};
  std::vector<StuckReplyRow> stuck;
  std::uint64_t noted = 0;
  const StuckRowsWorld world = stuck_rows_world(context, frame, now);
  const auto report = stuck_report(world, frame.base_url, person);
  for (const StuckRowMarks& marks : mark_stuck_rows(world, *report, *accepted)) {
    // Only the marks for this person are used; the noted ones are counted and produce no row.
    if (marks.person != person) continue;
    if (marks.noted) {
      ++noted;
      continue;
    }
    StuckReplyRow row = write_stuck_row(world, mask, marks, frame.base_url, false).row;
    mark_own_and_overdue(row, loaded, person, today);
    stuck.push_back(std::move(row));
  }

  std::vector<const cache::Issue*> open;
  for (const auto& [id, ticket] : loaded.issues) {
    if (is_open_for(loaded, ticket, person)) open.push_back(&ticket);
  }
  sort_by_updated(open);
  std::vector<PersonTicketRow> tickets;
  tickets.reserve(open.size());
  for (const cache::Issue* ticket : open) {
    // The full stuck list is passed here, before it is truncated, so every open ticket can find
    // its reason even when the stuck list is cut.
    tickets.push_back(person_open_ticket_row(mask, frame.base_url, today, stuck, *ticket));
  }

  const files::LoadFile counts = load_history_and_loads(context, loaded, today);
  const std::optional<std::uint32_t> usual = usual_load(counts, person);
  auto pending = load_pending_handoffs(context.state().shared, loaded);
  if (!pending) return ToolError{std::move(pending.error())};
  const auto handoffs = pending->find(person);
  // A person with no pending hand-offs counts zero.
  const std::int64_t waiting_handoffs = handoffs == pending->end() ? 0 : handoffs->second;
  PersonLoad load{.open = open.size(), .usual = usual, .free = std::nullopt};
  // free is the usual load minus open tickets minus pending hand-offs, computed signed so it can
  // go negative: a usual load of 5 with 4 open and 2 hand-offs gives -1. Without a usual load,
  // free stays null.
  if (usual) load.free = static_cast<std::int64_t>(*usual) - static_cast<std::int64_t>(open.size()) - waiting_handoffs;

  const view::MovedView& this_week = moved_view(context, frame, Range::ThisWeek, 0, now);
  const MovedWindow window = moved_window(this_week);
  std::vector<MovedTicketRow> moved;
  for (const view::MovedPerson& group : this_week.people) {
    // Only this person's group from this week's moved view becomes rows.
    if (group.personId != person) continue;
    for (const view::MovedRow& row : group.rows) {
      moved.push_back(moved_ticket_row(mask, loaded, row, window, frame.base_url));
    }
  }

  const bool on_team = std::ranges::any_of(frame.team->people,
                                           [person](const files::Teammate& mate) { return mate.id == person; });
  // Each list is cut separately, and each keeps its own "more" flag.
  auto [shown_tickets, tickets_more] = truncate_list(std::move(tickets));
  auto [shown_stuck, stuck_more] = truncate_list(std::move(stuck));
  auto [shown_moved, moved_more] = truncate_list(std::move(moved));

  PersonReply reply{.fetchedAt = loaded.fetchedAt,
                    .personId = mask::person_id_json(mask, person),
                    .person = mask::show_person(mask, person, *name),
                    .onTeam = on_team,
                    .load = load,
                    .tickets = std::move(shown_tickets),
                    .ticketsMore = tickets_more,
                    .stuck = std::move(shown_stuck),
                    .stuckMore = stuck_more,
                    .moved = std::move(shown_moved),
                    .movedMore = moved_more};
  // noted appears in the reply only when at least one of the person's stuck rows was noted.
  if (noted != 0) reply.noted = noted;
  if (mask::contains_first_id(mask, person)) reply.bot = true;
  const auto& absences = context.stuck_inputs().absences;
  if (const auto days = absences.find(person); days != absences.end()) {
    // Only the next absence on or after today's date, as next_absence gives it, is shown.
    if (const auto absent = absence::next_absence(days->second, today)) reply.absent = screen::serialize_absent(*absent);
  }
  // The involved list is built only for people not on the team.
  if (!on_team) {
    auto [involved, involved_more] = truncate_list(involved_rows(mask, loaded, frame.base_url, person));
    reply.involved = std::move(involved);
    reply.involvedMore = involved_more;
  }
  return finish_reply(frame, std::move(reply));
}

}  // namespace mcp
