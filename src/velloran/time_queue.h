// The time changes that wait to reach the ticket server (`time-queue.json`
// in the data folder): `Queue`, its `Queued` changes and what each does
// (`Change`: add, set or delete).
//
// Velloran writes the file; this program only reads it, for the offline
// time data (velloran/offline.h). The keys of a change keep the ticket server's
// snake_case. A fault anywhere makes the whole file unreadable.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "calendar/calendar_types.h"
#include "json/datetime.h"
#include "json/error.h"
#include "json/record.h"
#include "velloran/timesheets.h"

namespace offline {

inline constexpr std::string_view kTimeQueueFile = "time-queue.json";

// Book new hours.
struct Add {
  std::uint64_t issue_id = 0;
  calendar::Date spent_on;
  double hours = 0;
  std::uint64_t activity_id = 0;
  std::string comments;
  friend bool operator==(const Add&, const Add&) = default;
};

// Change the hours, and the comment when given, of an entry.
struct Set {
  std::int64_t entry_id = 0;  // below zero for an entry of a queued addition
  double hours = 0;
  std::optional<std::string> comments;  // none leaves the comment as it is
  friend bool operator==(const Set&, const Set&) = default;
};

struct Delete {
  std::int64_t entry_id = 0;
  friend bool operator==(const Delete&, const Delete&) = default;
};

using Change = std::variant<Add, Set, Delete>;

// What was sent of a change; held, not used.
struct Version {
  double hours = 0;
  std::string comments;
  friend bool operator==(const Version&, const Version&) = default;
};

// An element of `resolved`: exactly two numbers; held, not used.
struct ResolvedPair {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  friend bool operator==(const ResolvedPair&, const ResolvedPair&) = default;
};

struct Queued {
  std::uint64_t id = 0;
  calendar::Date monday;
  std::string key;  // for set and delete, the ticket number comes before its first ':'
  Change change;
  std::optional<files::TicketName> ticket;
  std::vector<std::uint64_t> known;
  std::vector<Version> sent;
  std::optional<json::DateTime> unsureSince;  // held in UTC
  bool withdrawn = false;
  std::uint32_t attempts = 0;
  std::optional<std::string> failed;  // the failure text of a change that failed
  bool gone = false;
  friend bool operator==(const Queued&, const Queued&) = default;
};

struct Queue {
  std::uint64_t next = 0;
  std::vector<Queued> changes;
  std::vector<ResolvedPair> resolved;
  friend bool operator==(const Queue&, const Queue&) = default;
};

// The whole content of `time-queue.json` as a Queue, `unsureSince` moved to UTC.
[[nodiscard]] std::expected<Queue, json::Error> read_queue(std::string_view text);

}  // namespace offline

template <>
struct json::Codec<offline::ResolvedPair> {
  static bool read(json::PullReader& in, offline::ResolvedPair& out) { return json::read_via_value(in, out); }
  static bool read(json::ValueReader& in, const json::Value& v, offline::ResolvedPair& out);
  static json::Value write(const offline::ResolvedPair& p) { return json::Array{p.first, p.second}; }
};

template <>
struct json::Record<offline::Add> {
  static constexpr std::string_view name = "Add";
  static constexpr auto fields = std::tuple{
      json::required("issue_id", &offline::Add::issue_id),
      json::required("spent_on", &offline::Add::spent_on),
      json::required("hours", &offline::Add::hours),
      json::required("activity_id", &offline::Add::activity_id),
      json::required("comments", &offline::Add::comments),
  };
};

template <>
struct json::Record<offline::Set> {
  static constexpr std::string_view name = "Set";
  static constexpr auto fields = std::tuple{
      json::required("entry_id", &offline::Set::entry_id),
      json::required("hours", &offline::Set::hours),
      json::optional("comments", &offline::Set::comments),
  };
};

template <>
struct json::Record<offline::Delete> {
  static constexpr std::string_view name = "Delete";
  static constexpr auto fields = std::tuple{
      json::required("entry_id", &offline::Delete::entry_id),
  };
};

template <>
struct json::Tagged<offline::Change> {
  static constexpr std::string_view name = "Change";
  static constexpr std::array<std::string_view, 3> words{"add", "set", "delete"};
};

template <>
struct json::Record<offline::Version> {
  static constexpr std::string_view name = "Version";
  static constexpr auto fields = std::tuple{
      json::required("hours", &offline::Version::hours),
      json::required("comments", &offline::Version::comments),
  };
};

template <>
struct json::Record<offline::Queued> {
  static constexpr std::string_view name = "Queued";
  // The optional values are defaulted so that the positional form may stop
  // after `change`.
  static constexpr auto fields = std::tuple{
      json::required("id", &offline::Queued::id),
      json::required("monday", &offline::Queued::monday),
      json::required("key", &offline::Queued::key),
      json::required("change", &offline::Queued::change),
      json::defaulted("ticket", &offline::Queued::ticket),
      json::defaulted("known", &offline::Queued::known),
      json::defaulted("sent", &offline::Queued::sent),
      json::defaulted("unsureSince", &offline::Queued::unsureSince),
      json::defaulted("withdrawn", &offline::Queued::withdrawn),
      json::defaulted("attempts", &offline::Queued::attempts),
      json::defaulted("failed", &offline::Queued::failed),
      json::defaulted("gone", &offline::Queued::gone),
  };
};

template <>
struct json::Record<offline::Queue> {
  static constexpr std::string_view name = "Queue";
  static constexpr auto fields = std::tuple{
      json::defaulted("next", &offline::Queue::next),
      json::defaulted("changes", &offline::Queue::changes),
      json::defaulted("resolved", &offline::Queue::resolved),
  };
};
