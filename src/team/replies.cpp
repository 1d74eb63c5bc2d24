/*
 * For each known person, counts the working days between a journal entry that addressed them and
 * their first later entry on the same ticket. The two outer overloads only adapt their input: one
 * supplies a fresh notes memo, and the other pairs each ticket with its memoized notes. The span
 * overload does the work. People are indexed by ascending id, so delays, logins and days off share
 * one place. A journal addresses someone when it assigns the ticket to them or its text mentions
 * their login.
 */
#include "team/replies.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "core/calendar.h"
#include "platform/zone.h"

namespace replies {
namespace {

// A decimal id with an optional leading "+", nothing else.
std::optional<std::uint64_t> read_id(std::string_view text) {
  // from_chars takes no sign for unsigned values, so a plus is stripped by hand. A lone plus,
  // trailing characters or a value past 64 bits give none.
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
    // The first matching detail ends the search even when it has no new value, in which case the
    // result is none.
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
  return reply_delays_by_person(noted, since, people, days_off, memo);
}

std::map<std::uint64_t, std::vector<std::uint32_t>> reply_delays_by_person(
    std::span<const NotedTicket> tickets, calendar::Timestamp since, const std::map<std::uint64_t, std::string>& people,
    const std::map<std::uint64_t, std::vector<calendar::Date>>& days_off, reaction::NotesMemo& memo) {
  // The people by place, ascending by id.
  std::vector<std::uint64_t> ids;
  std::vector<std::string> logins;
  std::vector<std::span<const calendar::Date>> skips;
  ids.reserve(people.size());
  logins.reserve(people.size());
  for (const auto& [person, login] : people) {
    ids.push_back(person);
    logins.push_back(login);
    const auto off = days_off.find(person);
    skips.push_back(off != days_off.end() ? std::span<const calendar::Date>(off->second)
                                          : std::span<const calendar::Date>());
  }
  const reaction::LoginList list = memo.logins(logins);
  // Binary search holds because the ids were copied from an ordered map. A user who is not among
  // the people gives none.
  const auto place_of = [&ids](std::uint64_t user) -> std::optional<std::size_t> {
    const auto found = std::ranges::lower_bound(ids, user);
    if (found == ids.end() || *found != user) return std::nullopt;
    return static_cast<std::size_t>(found - ids.begin());
  };

  std::vector<std::vector<std::uint32_t>> found(ids.size());
  // Per journal, the place of the same user's journal before it, if any.
  std::vector<std::size_t> previous_by_user;
  std::unordered_map<std::uint64_t, std::size_t> last_by_user;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Tickets whose journals are all dated days before `since` are passed by
  // their dates alone, no time read.
  const std::optional<std::string> day_floor = calendar::day_floor_text(since);
  for (const NotedTicket& noted : tickets) {
    reaction::TicketNotes& notes = *noted.notes;
    if (day_floor && notes.latest_day() < *day_floor) continue;
    // Past the day test, the ticket still needs a readable latest time at or after since.
    if (const auto latest = notes.latest_created(); !latest || *latest < since) continue;
    const std::vector<const cache::Journal*>& journals = notes.in_order();
    previous_by_user.clear();
    last_by_user.clear();

    for (std::size_t i = 0; i < journals.size(); ++i) {
      const cache::Journal& request = *journals[i];
      auto asked_at = notes.created(request);
      if (!asked_at || *asked_at < since) continue;
      // Built once per ticket, and only when a journal in range exists. For users A, B, A the
      // table is none, none, 0.
      if (previous_by_user.empty()) {
        for (std::size_t j = 0; j < journals.size(); ++j) {
          auto [last, fresh] = last_by_user.try_emplace(journals[j]->user.id, j);
          previous_by_user.push_back(fresh ? kNone : last->second);
          last->second = j;
        }
      }
      const auto assignee = new_assignee(request);
      std::optional<calendar::Date> asked_day;

      // Only a person with a later journal can reply: each such person once,
      // at their first later journal, is asked whether the journal addressed them.
      for (std::size_t j = i + 1; j < journals.size(); ++j) {
        const std::uint64_t user = journals[j]->user.id;
        // Skips the asker and anyone who already wrote between the request and j. For users A, B,
        // A, B and request 0, B at 1 counts, but B at 3 has previous 1, which is past 0, so it is
        // skipped.
        if (user == request.user.id || (previous_by_user[j] != kNone && previous_by_user[j] > i)) continue;
        const auto place = place_of(user);
        if (!place) continue;
        // Being made assignee counts as being addressed, even without a mention.
        if (assignee != user && !notes.text_mentions(request, list, *place)) continue;
        auto replied_at = notes.created(*journals[j]);
        if (!replied_at) continue;
        if (!asked_day) asked_day = local_day(*asked_at);
        // The asking day is computed at most once per request. The delay excludes that person's
        // days off.
        found[*place].push_back(calendar::count_working_days_except(*asked_day, local_day(*replied_at), skips[*place]));
      }
    }
  }
  std::map<std::uint64_t, std::vector<std::uint32_t>> out;
  // Places run in ascending id, so each insert goes at the map's end. People with no delay get no
  // entry.
  for (std::size_t place = 0; place < ids.size(); ++place)
    if (!found[place].empty()) out.emplace_hint(out.end(), ids[place], std::move(found[place]));
  return out;
}

}  // namespace replies
