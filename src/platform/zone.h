// The local time zone: turning instants into local dates and times and back.
//
// The zone is the one the process runs in: TZ when set (a zone name such as
// "Europe/Warsaw", the same with a leading ':', or a path into the system
// zone database), otherwise the zone /etc/localtime links to (or, when it is
// no link, the one /etc/timezone names); a TZ that names no known zone means
// UTC, as the C library does. A known zone is a file of the system zone
// database (/usr/share/zoneinfo) outside its "posix" and "right" copies and
// its tables. Its rules come from that one file, read once on first use:
// the changes it lists and, after the last of them, the yearly rule at the
// file's end, so summer time keeps coming after 2037 although Debian's files
// list changes only up to that year. No other zone file is opened. Tests
// replace the zone for the whole process with a ScopedZone.
//
// A local time that the wall clock shows twice stands for its earlier
// instant; one that the clock skips stands for none. The start of a day is
// its first instant whatever the clock does at midnight: 01:00 local where
// midnight is skipped (America/Santiago in September). A local time whose
// instant lies outside the range of Instant (1677 to 2262) stands for none.
//
// Thread-safety: every function may be called from any thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace platform {

// A date and time of day on the local wall clock.
struct LocalDateTime {
  std::chrono::year_month_day date;
  std::chrono::nanoseconds time{0};  // since the local midnight, below 24 hours

  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// The name of the zone in force, e.g. "Europe/Warsaw" or "Etc/UTC".
[[nodiscard]] std::string zone_name();

// The name of the zone that a TZ value stands for (nullptr: TZ unset). The
// process reads TZ once, at its first local-time question.
[[nodiscard]] std::string zone_name_for_tz(const char* tz);

[[nodiscard]] LocalDateTime to_local(Instant t);
[[nodiscard]] std::chrono::year_month_day local_date(Instant t);
// The local date of now().
[[nodiscard]] std::chrono::year_month_day today();
// The offset of local time from UTC at `t` (positive east of Greenwich).
[[nodiscard]] std::chrono::seconds utc_offset(Instant t);

// Every instant at which the local wall clock shows `time` on `date`,
// ascending: none where the clock skips it, two where it shows it twice
// (Warsaw, 2025-10-26 02:30: 00:30Z and 01:30Z), otherwise one.
[[nodiscard]] std::vector<Instant> local_instants(std::chrono::year_month_day date, std::chrono::nanoseconds time);
// The instant at which the local wall clock shows `time` on `date`: the
// earlier one when it shows it twice, none when it skips it.
[[nodiscard]] std::optional<Instant> to_instant(std::chrono::year_month_day date, std::chrono::nanoseconds time);
// The first instant of the local day `date`; none only outside Instant's range.
[[nodiscard]] std::optional<Instant> start_of_day(std::chrono::year_month_day date);

// Replaces the zone for the whole process until destroyed; scopes nest.
// A name the zone database does not know gives UTC (see known()).
class ScopedZone {
 public:
  explicit ScopedZone(std::string_view name);
  ~ScopedZone();
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

  // Whether the name was found in the zone database.
  [[nodiscard]] bool known() const { return known_; }

 private:
  const void* previous_;
  bool known_ = false;
};

}  // namespace platform
