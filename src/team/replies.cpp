#include "team/replies.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <string_view>

#include "core/calendar.h"
#include "platform/zone.h"

namespace replies {
namespace {

// A decimal id with an optional leading "+", nothing else.
std::optional<std::uint64_t> read_id(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The first "assigned_to_id" detail decides.
std::optional<std::uint64_t> new_assignee(const cache::Journal& j) {
  for (const cache::Detail& d : j.details) {
    if (d.name != "assigned_to_id") continue;
    return d.new_value ? read_id(*d.new_value) : std::nullopt;
  }
  return std::nullopt;
}

calendar::Date local_day(calendar::Timestamp t) {
  return platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(t));
}

}  // namespace

std::map<std::uint64_t, std::vector<std::uint32_t>> reply_delays_by_person(
    const std::map<std::uint64_t, cache::Issue>& tickets, calendar::Timestamp since,
    const std::map<std::uint64_t, std::string>& people,
    const std::map<std::uint64_t, std::vector<calendar::Date>>& days_off) {
  reaction::NotesMemo notes;
  return reply_delays_by_person(tickets, since, people, days_off, notes);
}

std::map<std::uint64_t, std::vector<std::uint32_t>> reply_delays_by_person(
    const std::map<std::uint64_t, cache::Issue>& tickets, calendar::Timestamp since,
    const std::map<std::uint64_t, std::string>& people,
    const std::map<std::uint64_t, std::vector<calendar::Date>>& days_off, reaction::NotesMemo& memo) {
  std::vector<NotedTicket> noted;
  noted.reserve(tickets.size());
  for (const auto& [id, ticket] : tickets) noted.push_back({&ticket, &memo.of(ticket)});
  return reply_delays_by_person(noted, since, people, days_off);
}

std::map<std::uint64_t, std::vector<std::uint32_t>> reply_delays_by_person(
    std::span<const NotedTicket> tickets, calendar::Timestamp since, const std::map<std::uint64_t, std::string>& people,
    const std::map<std::uint64_t, std::vector<calendar::Date>>& days_off) {
  std::map<std::uint64_t, std::vector<std::uint32_t>> out;
  // Tickets whose journals are all dated days before `since` are passed by
  // their dates alone, no time read.
  const std::optional<std::string> day_floor = calendar::day_floor_text(since);
  for (const NotedTicket& noted : tickets) {
    reaction::TicketNotes& notes = *noted.notes;
    if (day_floor && notes.latest_day() < *day_floor) continue;
    if (const auto latest = notes.latest_created(); !latest || *latest < since) continue;
    const std::vector<const cache::Journal*>& journals = notes.in_order();

    for (std::size_t i = 0; i < journals.size(); ++i) {
      const cache::Journal& request = *journals[i];
      auto asked_at = notes.created(request);
      if (!asked_at || *asked_at < since) continue;
      const auto assignee = new_assignee(request);

      for (const auto& [person, login] : people) {
        if (person == request.user.id) continue;
        if (assignee != person && !notes.text_mentions(request, login)) continue;
        auto reply = std::find_if(journals.begin() + static_cast<std::ptrdiff_t>(i) + 1, journals.end(),
                                  [&](const cache::Journal* j) { return j->user.id == person; });
        if (reply == journals.end()) continue;
        auto replied_at = notes.created(**reply);
        if (!replied_at) continue;
        auto off = days_off.find(person);
        const std::span<const calendar::Date> skip =
            off != days_off.end() ? std::span<const calendar::Date>(off->second) : std::span<const calendar::Date>();
        out[person].push_back(
            calendar::count_working_days_except(local_day(*asked_at), local_day(*replied_at), skip));
      }
    }
  }
  return out;
}

}  // namespace replies
