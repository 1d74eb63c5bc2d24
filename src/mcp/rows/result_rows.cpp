/*
 * Builds the rows for the dispatcher's tool replies. pick_newer_tickets chooses between the listed
 * and cached copy of each ticket, ticket_rows turns those pointers into masked rows, and the two
 * time helpers format fetch times and reminder times.
 */
#include "mcp/rows/result_rows.h"

#include <string>

#include "platform/zone.h"
#include "proposals/checks.h"

namespace mcp {

std::vector<const cache::Issue*> pick_newer_tickets(std::span<const cache::Issue> listed,
                                                    const std::map<std::uint64_t, cache::Issue>& issues) {
  std::vector<const cache::Issue*> out;
  out.reserve(listed.size());
  for (const cache::Issue& ticket : listed) {
    const auto cached = issues.find(ticket.id);
    // Timestamps are compared as text, so the choice is right only when both copies use the same
    // fixed-width form; on equal texts the cached copy wins. The returned pointers refer into
    // `listed` or `issues`, which must outlive them.
    const bool cached_newer =
        cached != issues.end() && std::string_view(cached->second.updated_on) >= std::string_view(ticket.updated_on);
    out.push_back(cached_newer ? &cached->second : &ticket);
  }
  return out;
}

std::vector<TicketRow> ticket_rows(std::span<const cache::Issue* const> tickets, ReadFrame& frame) {
  std::vector<TicketRow> rows;
  rows.reserve(tickets.size());
  for (const cache::Issue* ticket : tickets) {
    mask::MaskState& mask = *frame.mask;
    // Fields go in TicketRow's declaration order. The assignee starts as nullopt and is set only
    // when the ticket has an assigned person, whose label goes through show_person so any
    // pseudonym number it hands out is recorded in the mask.
    TicketRow row{ticket->id,
                  mask::show(mask, mask::TextKind::Name, ticket->subject),
                  ticket_url(frame.base_url, ticket->id),
                  mask::show(mask, mask::TextKind::Vocabulary, ticket->status.name),
                  std::nullopt,
                  ticket->due_date,
                  ticket->estimated_hours.hours()};
    if (ticket->assigned_to) row.assignee = mask::show_person(mask, ticket->assigned_to->id, ticket->assigned_to->name);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string fetch_time_text(const json::DateTime& at) {
  const auto instant = at.instant();
  // A DateTime without an instant is written as its UTC form unchanged. Otherwise the instant is
  // floored to whole seconds, so 09:15:04.9 becomes 09:15:04.
  if (!instant) return at.in_utc().to_string();
  return json::DateTime::from_utc(std::chrono::floor<std::chrono::seconds>(*instant)).to_string();
}

json::Array collect_dated_entries(std::span<const ticket_reminders::Reminder> reminders, std::uint64_t ticket_id) {
  json::Array entries;
  for (const ticket_reminders::Reminder& reminder : reminders) {
    if (reminder.issueId != ticket_id) continue;
    const auto instant = reminder.at.instant();
    // Reminders whose time yields no instant are skipped rather than written without a time.
    if (!instant) continue;
    json::Object entry;
    entry.push_back("at", minute_text(platform::to_local(*instant)));
    entries.emplace_back(std::move(entry));
  }
  return entries;
}

}  // namespace mcp
