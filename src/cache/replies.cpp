#include "cache/replies.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/calendar.h"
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
  constexpr std::string_view kAssignee = "assigned_to_id";
  for (const cache::Detail& d : j.details) {
    // A fixed size compares in line.
    if (d.name.size() != kAssignee.size() || std::memcmp(d.name.data(), kAssignee.data(), kAssignee.size()) != 0)
      continue;
    return d.new_value ? read_id(*d.new_value) : std::nullopt;
  }
  return std::nullopt;
}

// A date part that texts cut to their first kDayTextSize bytes are
// compared with, as bytes.
class DayFloor {
 public:
  explicit DayFloor(std::optional<std::string> floor) : floor_(std::move(floor)) {
    if (floor_ && floor_->size() == calendar::kDayTextSize) key_ = calendar::DayKey(floor_->data());
  }
  // Whether the text sorts below the floor; false without one.
  [[nodiscard]] bool below(std::string_view text) const {
    if (!floor_) return false;
    if (floor_->size() == calendar::kDayTextSize && text.size() >= calendar::kDayTextSize)
      return calendar::DayKey(text.data()) < key_;
    return text.substr(0, calendar::kDayTextSize) < *floor_;
  }

 private:
  std::optional<std::string> floor_;
  calendar::DayKey key_;
};

constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
using Reply = reaction::TicketNotes::Reply;

// The places of the people by id, looked up for every journal of a ticket
// read: a small open table, as a search of the sorted ids mispredicts its
// branches at nearly every step.
class Places {
 public:
  // `ids` are distinct.
  explicit Places(std::span<const std::uint64_t> ids) {
    while ((std::size_t{1} << bits_) < ids.size() * 2) ++bits_;
    slots_.assign(std::size_t{1} << bits_, Slot{});
    for (std::size_t place = 0; place < ids.size(); ++place) {
      std::size_t at = slot_of(ids[place]);
      while (slots_[at].place != kNone) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = Slot{ids[place], static_cast<std::uint32_t>(place)};
    }
  }
  // The person's place; kNone for one not among them.
  [[nodiscard]] std::uint32_t operator()(std::uint64_t id) const {
    for (std::size_t at = slot_of(id);; at = (at + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[at];
      if (slot.place == kNone || slot.id == id) return slot.place;
    }
  }

 private:
  struct Slot {
    std::uint64_t id = 0;
    std::uint32_t place = kNone;
  };
  [[nodiscard]] std::size_t slot_of(std::uint64_t id) const {
    return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ULL) >> (64 - bits_));
  }

  unsigned bits_ = 4;
  std::vector<Slot> slots_;
};

// Adds the people of `list` who answered the journal at `request`, which
// assigned the ticket to `assignee` or holds a sign that may mention
// someone (`signed`): each person with a later journal, once, at their
// first later journal, when the journal assigned the ticket to them or
// mentioned them and the answer's time reads; none unless the request's
// own time reads, at or after `since` and before `before` (when given),
// which is read only at its first answer, as most requests have none.
// `places` and `previous` give per journal its author's place in the list
// and the position of that person's journal before it.
void add_replies(std::vector<Reply>& found, reaction::TicketNotes& notes,
                 std::span<const cache::Journal* const> journals, std::size_t request, calendar::Timestamp since,
                 std::optional<calendar::Timestamp> before, std::optional<std::uint64_t> assignee, bool signed_,
                 std::span<const std::uint32_t> places, std::span<const std::uint32_t> previous,
                 const reaction::LoginList& list) {
  std::optional<calendar::Timestamp> asked_at;
  const cache::Journal& asked = *journals[request];
  // Whom the request may mention is asked only when an assignment does not
  // answer: first of its markup, and of its text only for a place the
  // markup leaves open, read then for all places at once.
  std::span<const std::uint32_t> named;
  bool markup_read = false;
  bool text_read = false;
  for (std::size_t j = request + 1; j < journals.size(); ++j) {
    const std::uint32_t place = places[j];
    if (place == kNone || (previous[j] != kNone && previous[j] > request)) continue;
    const std::uint64_t user = list.ids[place];
    if (user == asked.user.id) continue;
    if (assignee != user) {
      if (!signed_) continue;
      if (!markup_read) {
        named = notes.markup_mentioned(asked, list);
        markup_read = true;
      }
      if (!std::ranges::binary_search(named, place)) continue;
      if (!text_read) {
        named = notes.text_mentioned(asked, list);
        text_read = true;
        if (!std::ranges::binary_search(named, place)) continue;
      }
    }
    const auto answered = notes.created(*journals[j]);
    if (!answered) continue;
    if (!asked_at) {
      asked_at = notes.created(asked);
      if (!asked_at || *asked_at < since || (before && *asked_at >= *before)) return;
    }
    found.push_back(Reply{static_cast<std::uint32_t>(request), place, *asked_at, *answered});
  }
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
  return reply_delays_by_person(memo.tickets(tickets), since, people, days_off, memo);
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
  const reaction::LoginList list = memo.logins(logins, ids);
  const Places place_of(ids);

  std::vector<std::vector<std::uint32_t>> found(ids.size());
  // Per journal of a ticket: its author's place among the people, and the
  // place of that person's journal before it, each kNone without one.
  std::vector<std::uint32_t> places;
  std::vector<std::uint32_t> previous;
  std::vector<std::uint32_t> last_at(ids.size(), kNone);
  // Tickets whose journals are all dated days before `since` are passed by
  // their dates alone, no time read.
  const DayFloor day_floor(calendar::day_floor_text(since));
  // A request dated under two days past the date of `since` may fall
  // before it: its time is read before whom it mentions is. One dated later
  // never does, whatever its time and offset, and its time is read only if
  // it is answered. The floor of a moment five days on is that date.
  constexpr std::chrono::days kFiveDays{5};
  const DayFloor near_since(since < calendar::Timestamp::max() - kFiveDays ? calendar::day_floor_text(since + kFiveDays)
                                                                           : std::nullopt);
  std::vector<const NotedTicket*> open;
  for (const NotedTicket& noted : tickets)
    if (!day_floor.below(noted.latest_day())) open.push_back(&noted);
  // A ticket read for the first time is read from its journals' records
  // and texts, each far from the last: those of the next tickets are asked
  // for early, the records two tickets ahead and the texts one ahead, so
  // that the reads overlap instead of waiting one by one. A call that finds
  // the replies kept reads none of them, and asks for nothing.
  bool reading = true;
  constexpr std::size_t kRecordsAhead = 2;
  constexpr std::size_t kTextsAhead = 1;
  for (std::size_t k = 0; k < open.size(); ++k) {
    if (reading && k + kRecordsAhead < open.size()) {
      // One line of each record is asked for: the records lie side by side,
      // and the processor fetches the lines between on its own. Asking for
      // each line the fields lie on, four times as many requests at once,
      // ran slower.
      for (const cache::Journal& journal : open[k + kRecordsAhead]->ticket->journals) __builtin_prefetch(&journal);
    }
    if (reading && k + kTextsAhead < open.size()) {
      for (const cache::Journal& journal : open[k + kTextsAhead]->ticket->journals) {
        __builtin_prefetch(journal.created_on.data());
        if (journal.notes) __builtin_prefetch(journal.notes->data());
        __builtin_prefetch(journal.details.data());
      }
    }
    const NotedTicket& noted = *open[k];
    reaction::TicketNotes& notes = *noted.notes;

    // The journals asked from `since` on are looked at once, and their
    // replies kept; a later call with an earlier start looks at the rest.
    reaction::TicketNotes::Replies& kept = notes.replies(list);
    reading = !kept.from || since < *kept.from;
    if (reading) {
      const std::vector<const cache::Journal*>& journals = notes.in_order();
      places.clear();
      previous.clear();
      const std::size_t old = kept.found.size();
      for (std::size_t i = 0; i < journals.size(); ++i) {
        // A journal dated days before `since` is passed on its date alone.
        const cache::Journal& journal = *journals[i];
        if (day_floor.below(journal.created_on)) continue;
        // One that neither assigns the ticket nor holds a sign that may
        // mention anyone asks no one, whenever it was written.
        const std::optional<std::uint64_t> assignee = new_assignee(journal);
        const bool signed_ = reaction::TicketNotes::holds_mention_sign(journal);
        if (!assignee && !signed_) continue;
        if (near_since.below(journal.created_on)) {
          const auto asked_at = notes.created(journal);
          if (!asked_at || *asked_at < since || (kept.from && *asked_at >= *kept.from)) continue;
        }
        if (places.empty()) {
          for (std::size_t j = 0; j < journals.size(); ++j) {
            const std::uint32_t place = place_of(journals[j]->user.id);
            places.push_back(place);
            previous.push_back(place != kNone ? std::exchange(last_at[place], static_cast<std::uint32_t>(j)) : kNone);
          }
          for (const std::uint32_t place : places)
            if (place != kNone) last_at[place] = kNone;
        }
        add_replies(kept.found, notes, journals, i, since, kept.from, assignee, signed_, places, previous, list);
      }
      if (old > 0 && kept.found.size() > old) {
        std::ranges::inplace_merge(kept.found, kept.found.begin() + static_cast<std::ptrdiff_t>(old),
                                   [](const Reply& a, const Reply& b) { return a.request < b.request; });
      }
      kept.from = since;
    }
    for (const Reply& reply : kept.found) {
      if (reply.asked < since) continue;
      found[reply.person].push_back(calendar::count_working_days_except(local_day(reply.asked),
                                                                        local_day(reply.answered), skips[reply.person]));
    }
  }
  std::map<std::uint64_t, std::vector<std::uint32_t>> out;
  for (std::size_t place = 0; place < ids.size(); ++place)
    if (!found[place].empty()) out.emplace_hint(out.end(), ids[place], std::move(found[place]));
  return out;
}

}  // namespace replies
