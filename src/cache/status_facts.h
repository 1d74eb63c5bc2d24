// Per-ticket facts over the loaded cache that most computations ask for:
// since when a ticket is in its status, whether a status counts as closed,
// how long tickets of the same project usually stay in a status, and when a
// ticket last concerned a person.
//
// Pure functions of the loaded cache, the shared working-day calendar and
// the process zone; nothing reads a file or the clock, nothing fails: a
// missing fact is an absent value. `now` is always passed in.
//
// Working days from a to b are the working days d with a < d <= b. Journal
// values are compared with a person's or status's id byte for byte with the
// id written in decimal ("42" matches; " 42", "042" and "+42" do not).
//
// Usual time, a worked example: durations 1, 2, 2, 3, 5, 8, 8, 13 and open
// ages 4, 10 give the median 5 (S = 0.48 after 5) and the slow value 13.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calendar/calendar_types.h"
#include "json/codec.h"
#include "velloran/cache_records.h"

namespace cache {

// ---- Status since and closed status -----------------------------------------

// The `created_on` of the latest journal (by id; of equal ids the later in
// the list) that set the ticket's current status, else the ticket's own
// `created_on`. A view into the ticket, not parsed.
[[nodiscard]] std::string_view status_since(const Issue& ticket);

// Whether a status counts as closed: listed in `closed_status_ids`, or the
// resolved status in force. With neither known nothing is closed.
[[nodiscard]] bool is_closed_status(const Lookups& lookups, std::uint64_t status);

// ---- Usual time in status ---------------------------------------------------

// The usual time in a status, in working days; written with the keys in
// this order.
struct Usual {
  std::string status;
  std::uint32_t median = 0;
  std::uint32_t slow = 0;  // outlasted by about one stay in five, or the longest seen
  std::uint64_t samples = 0;
  std::uint32_t now = 0;  // this ticket's stay so far
  friend bool operator==(const Usual&, const Usual&) = default;
};

enum class StayKind { UpTo, Longer };

// The usual time as a ticket row shows it: within it (shown on request), or
// stayed longer than `slow`. Written as {"kind": "upTo"|"longer", then the
// keys of the Usual}.
struct StayNote {
  StayKind kind = StayKind::UpTo;
  Usual usual;
  friend bool operator==(const StayNote&, const StayNote&) = default;
};

// The norm of (project, status), or none when it has fewer than 8 stays.
[[nodiscard]] const StatusNorm* find_status_norm(const std::unordered_map<IdPair, StatusNorm, IdPairHash>& norms,
                                                 std::uint64_t project, std::uint64_t status);

// The Kaplan-Meier estimate over finished stays (`durations`) and stays
// still going (`open_ages`), both ascending: the first duration at which the
// survival falls to `level` (within 1e-9) as (true, value); (false, the
// largest duration) when it never does; (false, 0) without durations.
[[nodiscard]] std::pair<bool, std::uint32_t> survival_quantile(std::span<const std::uint32_t> durations,
                                                               std::span<const std::uint32_t> open_ages,
                                                               double level);

// The usual stay in the ticket's current status for its project, with the
// ticket's own stay so far; none without a norm or when the median is never
// reached.
[[nodiscard]] std::optional<Usual> usual_time_in_status(const std::unordered_map<IdPair, StatusNorm, IdPairHash>& norms,
                                                        const Issue& ticket, calendar::Timestamp now);

// `usual_time_in_status` for many tickets at one moment: the open stays'
// ages of a (project, status) are the same for all its tickets, so each
// norm is estimated once. Holds the norms by reference.
class UsualTimes {
 public:
  UsualTimes(const std::unordered_map<IdPair, StatusNorm, IdPairHash>& norms, calendar::Timestamp now);
  [[nodiscard]] std::optional<Usual> of(const Issue& ticket);
  // The same with the ticket's `status_since` already found.
  [[nodiscard]] std::optional<Usual> of(const Issue& ticket, std::string_view since);

 private:
  const std::unordered_map<IdPair, StatusNorm, IdPairHash>& norms_;
  calendar::Date today_;
  // Median and slow stay by norm; none when the median is never reached.
  std::unordered_map<const StatusNorm*, std::optional<std::pair<std::uint32_t, std::uint32_t>>> estimates_;
  // Working days to today by the local date a stay began (days since the
  // epoch): many tickets entered their status on the same day.
  std::unordered_map<std::int64_t, std::uint32_t> stays_;
};

// `Longer` when the ticket stayed past `slow`; else `UpTo` when `show_within`;
// else none.
[[nodiscard]] std::optional<StayNote> stay_note(const Usual& usual, bool show_within);

// ---- Latest assignment and activity -----------------------------------------

// The journal that last assigned the ticket to `person` (greatest id; of
// equal ids the later in the list); only the first assignee change of a
// journal is looked at. None when no journal did.
[[nodiscard]] const Journal* latest_assignment_journal(const std::vector<Journal>& journals, std::uint64_t person);

// A date-time text with the moment it reads to, if it reads.
struct Dated {
  std::string_view text;
  std::optional<calendar::Timestamp> moment;
  friend bool operator==(const Dated&, const Dated&) = default;
};

// The latest of: the `created_on` of each journal by `person` (list order),
// then `further` in the order given. Of equal moments the last wins; a text
// that does not read never beats one that does; when none reads, the last
// candidate. None only when there is no candidate at all.
[[nodiscard]] std::optional<Dated> pick_date(const std::vector<Journal>& journals, std::uint64_t person,
                                             std::span<const std::string_view> further);

// When the ticket last concerned `person` (0 for an unassigned ticket): the
// latest of the person's own journals, the time it was last assigned to the
// person (its creation when never) and the time it entered its status, as
// the cached text itself; and the name of whoever acted at that time: the
// user of the latest journal written at exactly that text, else the
// ticket's author when the text is the creation time, else none.
[[nodiscard]] std::pair<std::string_view, std::optional<std::string>> find_assignment(const Issue& ticket,
                                                                                     std::uint64_t person);

}  // namespace cache

template <>
struct json::Words<cache::StayKind> {
  static constexpr std::array<std::string_view, 2> words{"upTo", "longer"};
};

template <>
struct json::Record<cache::Usual> {
  static constexpr std::string_view name = "Usual";
  static constexpr auto fields = std::tuple{
      json::required("status", &cache::Usual::status),
      json::required("median", &cache::Usual::median),
      json::required("slow", &cache::Usual::slow),
      json::required("samples", &cache::Usual::samples),
      json::required("now", &cache::Usual::now),
  };
};

// Written only: rows carry it out to the assistant and nothing reads it back.
template <>
struct json::Codec<cache::StayNote> {
  static json::Value write(const cache::StayNote& note);
};
