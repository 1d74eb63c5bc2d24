// Velloran's record of how the user answered its suggestions, and the
// journals the user accepted, both in the shared folder.
//
// `signals.json` logs one signal per answer: which feature suggested what,
// whether the user accepted or dismissed it, for which ticket and when. The
// file is read strictly as a whole, but each entry on its own: an entry that
// does not read is dropped and the rest keep their order. An entry is an
// object, or an array of its five to nine values in field order.
//
// `accepted.json` lists the journals (ticket id, journal id) the user
// accepted; it is read strictly, one bad element spoils the file.
//
// Velloran writes both files; this program reads them without a lock and
// keeps nothing between calls. A signal is dated by the calendar date written
// in its `at`, in the offset written there, never in the local zone.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/calendar_types.h"
#include "json/datetime.h"
#include "json/record.h"
#include "json/value.h"
#include "store/store_files.h"

namespace signals {

enum class Feature { Proposal, Picker, Notice, Draft };
enum class Outcome { Accepted, Dismissed };

struct Signal {
  Feature feature = Feature::Proposal;
  std::string kind;  // for proposals, the action kind ("logTime")
  Outcome outcome = Outcome::Accepted;
  std::uint64_t issueId = 0;
  json::DateTime at;
  bool edited = false;
  std::optional<double> value;  // for "logTime", the proposed hours
  std::optional<double> suggested;
  std::optional<calendar::Date> on;  // for "logTime", the day of the hours
  friend bool operator==(const Signal&, const Signal&) = default;
};

struct File {
  std::uint32_t version = 1;
  std::vector<json::Value> entries;
  json::Object otherKeys;
};

struct OutcomeCount {
  std::string name;
  std::uint64_t accepted = 0;
  std::uint64_t total = 0;
  friend bool operator==(const OutcomeCount&, const OutcomeCount&) = default;
};

struct Accept {
  std::uint64_t issueId = 0;
  std::uint64_t journalId = 0;
  json::Object otherKeys;
};

struct AcceptedFile {
  std::uint32_t version = 1;
  std::vector<Accept> accepted;
  json::Object otherKeys;
};

// (ticket id, journal id)
using AcceptedSet = std::set<std::pair<std::uint64_t, std::uint64_t>>;

inline constexpr std::string_view kSignalsStore = "signals";
inline constexpr std::string_view kAcceptedStore = "accepted";

// The calendar date written in `at`, in the offset written there; none when
// that date cannot be formed.
[[nodiscard]] std::optional<calendar::Date> written_date(const json::DateTime& at);

// The signals that read, in file order; a missing file gives none.
[[nodiscard]] std::expected<std::vector<Signal>, store::Error> load_signals(const std::filesystem::path& shared);

// One line per `kind` of the feature's signals dated on or after `since`,
// most counted first, equal totals in byte order of the name.
[[nodiscard]] std::vector<OutcomeCount> outcome_counts_by_name(const std::vector<Signal>& signals, Feature feature,
                                                               calendar::Date since);

// The rounded median of logged hours over proposed hours, for the "logTime"
// proposals dated on or after `since` whose day lies before `today`. Proposals
// for one ticket and day count as one of their summed hours; a day without
// logged hours gives no ratio.
[[nodiscard]] std::optional<double> median_logged_hours(
    const std::vector<Signal>& signals, const std::map<std::uint64_t, std::map<calendar::Date, double>>& logged,
    calendar::Date today, calendar::Date since);

// None for fewer than three values; otherwise the median (IEEE total order)
// rounded to two decimals, halves away from zero.
[[nodiscard]] std::optional<double> median_rounded(std::vector<double> values);

// The accepted journals; a missing file gives none.
[[nodiscard]] std::expected<AcceptedSet, store::Error> load_accepted(const std::filesystem::path& shared);

}  // namespace signals

namespace store {

[[nodiscard]] std::expected<signals::File, Error> load_signals(const std::filesystem::path& folder,
                                                               std::string_view name);
[[nodiscard]] std::expected<signals::AcceptedFile, Error> load_accepted(const std::filesystem::path& folder,
                                                                        std::string_view name);

}  // namespace store

template <>
struct json::Words<signals::Feature> {
  static constexpr std::array<std::string_view, 4> words{"proposal", "picker", "notice", "draft"};
};

template <>
struct json::Words<signals::Outcome> {
  static constexpr std::array<std::string_view, 2> words{"accepted", "dismissed"};
};

template <>
struct json::Record<signals::Signal> {
  static constexpr std::string_view name = "Signal";
  static constexpr auto fields = std::tuple{
      json::required("feature", &signals::Signal::feature),
      json::required("kind", &signals::Signal::kind),
      json::required("outcome", &signals::Signal::outcome),
      json::required("issueId", &signals::Signal::issueId),
      json::required("at", &signals::Signal::at),
      json::defaulted("edited", &signals::Signal::edited),
      json::omitted("value", &signals::Signal::value),
      json::omitted("suggested", &signals::Signal::suggested),
      json::omitted("on", &signals::Signal::on),
  };
};

template <>
struct json::Record<signals::File> {
  static constexpr std::string_view name = "File";
  static constexpr auto fields = std::tuple{
      json::required("version", &signals::File::version),
      json::defaulted("entries", &signals::File::entries),
      json::rest(&signals::File::otherKeys),
  };
};

template <>
struct json::Record<signals::Accept> {
  static constexpr std::string_view name = "Accept";
  static constexpr auto fields = std::tuple{
      json::required("issueId", &signals::Accept::issueId),
      json::required("journalId", &signals::Accept::journalId),
      json::rest(&signals::Accept::otherKeys),
  };
};

template <>
struct json::Record<signals::AcceptedFile> {
  static constexpr std::string_view name = "AcceptedFile";
  static constexpr auto fields = std::tuple{
      json::required("version", &signals::AcceptedFile::version),
      json::defaulted("accepted", &signals::AcceptedFile::accepted),
      json::rest(&signals::AcceptedFile::otherKeys),
  };
};
