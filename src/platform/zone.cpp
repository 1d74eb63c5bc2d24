#include "platform/zone.h"

#include <atomic>
#include <cstdlib>
#include <date/tz.h>

namespace platform {
namespace {

using std::chrono::nanoseconds;
using LocalNs = date::local_time<nanoseconds>;

// The zone database throws on unknown names; nothing of that leaves here.
const date::time_zone* find_zone(std::string_view name) {
  try {
    return date::locate_zone(name);
  } catch (...) {
    return nullptr;
  }
}

const date::time_zone* utc_zone() {
  static const date::time_zone* zone = find_zone("Etc/UTC") != nullptr ? find_zone("Etc/UTC") : find_zone("UTC");
  return zone;
}

const date::time_zone* system_default_zone() {
  try {
    return date::current_zone();
  } catch (...) {
    return utc_zone();
  }
}

const date::time_zone* zone_for_tz(const char* tz) {
  if (tz == nullptr) return system_default_zone();
  std::string_view name(tz);
  if (name.starts_with(':')) name.remove_prefix(1);
  if (name.empty()) return utc_zone();
  if (name == "/etc/localtime") return system_default_zone();
  for (std::string_view prefix : {"/usr/share/zoneinfo/", "/usr/share/zoneinfo/posix/"}) {
    if (name.starts_with(prefix)) {
      if (const auto* zone = find_zone(name.substr(prefix.size()))) return zone;
    }
  }
  if (const auto* zone = find_zone(name)) return zone;
  return utc_zone();
}

const date::time_zone* zone_from_environment() { return zone_for_tz(std::getenv("TZ")); }

std::atomic<const date::time_zone*> g_override{nullptr};

const date::time_zone* zone() {
  if (const auto* fixed = g_override.load()) return fixed;
  static const date::time_zone* from_environment = zone_from_environment();
  return from_environment;
}

std::chrono::year_month_day to_std(date::year_month_day d) {
  return std::chrono::year_month_day{std::chrono::year{static_cast<int>(d.year())},
                                     std::chrono::month{static_cast<unsigned>(d.month())},
                                     std::chrono::day{static_cast<unsigned>(d.day())}};
}

date::local_days to_local_days(std::chrono::year_month_day d) {
  return date::local_days{date::year{static_cast<int>(d.year())} / static_cast<unsigned>(d.month()) /
                          static_cast<unsigned>(d.day())};
}

}  // namespace

std::string zone_name() {
  const auto* z = zone();
  return z != nullptr ? std::string(z->name()) : "UTC";
}

std::string zone_name_for_tz(const char* tz) {
  const auto* z = zone_for_tz(tz);
  return z != nullptr ? std::string(z->name()) : "UTC";
}

LocalDateTime to_local(Instant t) {
  const auto* z = zone();
  const auto sys = date::sys_time<nanoseconds>{std::chrono::duration_cast<nanoseconds>(t.time_since_epoch())};
  const LocalNs local = z != nullptr ? z->to_local(sys) : LocalNs{sys.time_since_epoch()};
  const auto day = date::floor<date::days>(local);
  return {to_std(date::year_month_day{day}), local - day};
}

std::chrono::year_month_day local_date(Instant t) { return to_local(t).date; }

std::chrono::year_month_day today() { return local_date(now()); }

std::chrono::seconds utc_offset(Instant t) {
  const auto* z = zone();
  if (z == nullptr) return std::chrono::seconds{0};
  return z->get_info(date::floor<std::chrono::seconds>(t)).offset;
}

namespace {

// How a local time maps to instants: its earlier reading, or, inside a gap,
// the instant the gap ends.
struct Resolved {
  Instant instant;
  bool skipped = false;
};

Resolved resolve(std::chrono::year_month_day date, nanoseconds time) {
  const LocalNs local = to_local_days(date) + time;
  const auto* z = zone();
  date::sys_time<nanoseconds> sys{local.time_since_epoch()};
  bool skipped = false;
  if (z != nullptr) {
    const auto info = z->get_info(date::floor<std::chrono::seconds>(local));
    switch (info.result) {
      case date::local_info::unique:
      case date::local_info::ambiguous:
        // The earlier of two readings carries the offset in force before the change.
        sys = date::sys_time<nanoseconds>{local.time_since_epoch()} - info.first.offset;
        break;
      case date::local_info::nonexistent:
        sys = info.second.begin;
        skipped = true;
        break;
    }
  }
  return {Instant{std::chrono::duration_cast<Instant::duration>(sys.time_since_epoch())}, skipped};
}

}  // namespace

std::optional<Instant> to_instant(std::chrono::year_month_day date, nanoseconds time) {
  const Resolved r = resolve(date, time);
  if (r.skipped) return std::nullopt;
  return r.instant;
}

// A skipped midnight: the day begins where the gap ends.
Instant start_of_day(std::chrono::year_month_day date) { return resolve(date, nanoseconds{0}).instant; }

ScopedZone::ScopedZone(std::string_view name) : previous_(g_override.load()) {
  const auto* found = find_zone(name);
  known_ = found != nullptr;
  g_override.store(found != nullptr ? found : utc_zone());
}

ScopedZone::~ScopedZone() { g_override.store(static_cast<const date::time_zone*>(previous_)); }

}  // namespace platform
