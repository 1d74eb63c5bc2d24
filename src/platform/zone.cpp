#include "platform/zone.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <date/tz.h>

#include "platform/files.h"

namespace platform {
namespace {

using std::chrono::days;
using std::chrono::local_days;
using std::chrono::local_seconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr std::string_view kZoneFolder = "/usr/share/zoneinfo/";

// --- The rule at the end of a zone file ---
//
// Zone files list their clock changes up to some year (Debian's up to 2037)
// and end with a rule in the form of TZ, such as "CET-1CEST,M3.5.0,M10.5.0/3",
// that gives every change after the last one listed.

// The day and local time of one yearly change.
struct ChangeDay {
  enum class Kind { kJulianNoLeap, kZeroBased, kMonthWeek };
  Kind kind = Kind::kMonthWeek;
  int n = 0;  // the day for the first two kinds; the week (1 to 5, 5 the last) for the third
  unsigned month = 1;
  unsigned weekday = 0;  // 0 Sunday
  seconds time{7200};    // on the clock in force before the change; may be negative or past 24 hours

  [[nodiscard]] local_seconds in(int year) const {
    using namespace std::chrono;
    const std::chrono::year y{year};
    local_days day;
    switch (kind) {
      case Kind::kJulianNoLeap:
        day = local_days{y / January / 1} + days{n - 1 + (y.is_leap() && n >= 60 ? 1 : 0)};
        break;
      case Kind::kZeroBased:
        day = local_days{y / January / 1} + days{n};
        break;
      case Kind::kMonthWeek:
        day = n == 5 ? local_days{y / std::chrono::month{month} / std::chrono::weekday{weekday}[last]}
                     : local_days{y / std::chrono::month{month} / std::chrono::weekday{weekday}[static_cast<unsigned>(n)]};
        break;
    }
    return day + time;
  }
};

struct Rule {
  seconds standard{0};  // east of UTC
  bool has_summer = false;
  seconds summer{0};
  ChangeDay start;  // into summer time
  ChangeDay end;    // back to standard time
};

class RuleText {
 public:
  explicit RuleText(std::string_view text) : s_(text) {}

  [[nodiscard]] bool at_end() const { return i_ == s_.size(); }
  bool take(char c) {
    if (at_end() || s_[i_] != c) return false;
    ++i_;
    return true;
  }

  bool name() {
    if (take('<')) {
      const auto close = s_.find('>', i_);
      if (close == std::string_view::npos || close == i_) return false;
      i_ = close + 1;
      return true;
    }
    const std::size_t first = i_;
    while (!at_end() && ((s_[i_] >= 'A' && s_[i_] <= 'Z') || (s_[i_] >= 'a' && s_[i_] <= 'z'))) ++i_;
    return i_ - first >= 3;
  }

  // [+-]h[hh][:mm[:ss]]
  std::optional<seconds> time() {
    const bool negative = take('-');
    if (!negative) take('+');
    const auto h = number(3);
    if (!h || *h > 167) return std::nullopt;
    int total = *h * 3600;
    for (int unit : {60, 1}) {
      if (!take(':')) break;
      const auto part = number(2);
      if (!part || *part > 59) return std::nullopt;
      total += *part * unit;
    }
    return seconds{negative ? -total : total};
  }

  std::optional<ChangeDay> change_day() {
    ChangeDay day;
    if (take('J')) {
      day.kind = ChangeDay::Kind::kJulianNoLeap;
      const auto n = number(3);
      if (!n || *n < 1 || *n > 365) return std::nullopt;
      day.n = *n;
    } else if (take('M')) {
      day.kind = ChangeDay::Kind::kMonthWeek;
      const auto m = number(2);
      if (!m || *m < 1 || *m > 12 || !take('.')) return std::nullopt;
      const auto w = number(1);
      if (!w || *w < 1 || *w > 5 || !take('.')) return std::nullopt;
      const auto d = number(1);
      if (!d || *d > 6) return std::nullopt;
      day.month = static_cast<unsigned>(*m);
      day.n = *w;
      day.weekday = static_cast<unsigned>(*d);
    } else {
      day.kind = ChangeDay::Kind::kZeroBased;
      const auto n = number(3);
      if (!n || *n > 365) return std::nullopt;
      day.n = *n;
    }
    if (take('/')) {
      const auto t = time();
      if (!t) return std::nullopt;
      day.time = *t;
    }
    return day;
  }

 private:
  std::optional<int> number(int max_digits) {
    int value = 0;
    int digits = 0;
    while (digits < max_digits && !at_end() && s_[i_] >= '0' && s_[i_] <= '9') {
      value = value * 10 + (s_[i_] - '0');
      ++digits;
      ++i_;
    }
    if (digits == 0) return std::nullopt;
    return value;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// None for a rule this reader does not follow; the listed changes then stand alone.
std::optional<Rule> parse_rule(std::string_view text) {
  RuleText in(text);
  Rule rule;
  if (!in.name()) return std::nullopt;
  const auto standard = in.time();
  if (!standard) return std::nullopt;
  rule.standard = -*standard;  // the text counts west of UTC
  if (in.at_end()) return rule;
  if (!in.name()) return std::nullopt;
  rule.has_summer = true;
  rule.summer = rule.standard + std::chrono::hours{1};
  if (!in.at_end() && !in.take(',')) {
    const auto summer = in.time();
    if (!summer || !in.take(',')) return std::nullopt;
    rule.summer = -*summer;
  } else if (in.at_end()) {
    return std::nullopt;  // summer time without the days it runs
  }
  const auto start = in.change_day();
  if (!start || !in.take(',')) return std::nullopt;
  const auto end = in.change_day();
  if (!end || !in.at_end()) return std::nullopt;
  rule.start = *start;
  rule.end = *end;
  return rule;
}

// The rule line of a zone file of version 2 or later: the text between the
// last two line breaks.
std::optional<Rule> rule_of_file(std::string_view file) {
  if (file.size() < 5 || !file.starts_with("TZif") || file[4] < '2' || !file.ends_with('\n')) return std::nullopt;
  const std::string_view body = file.substr(0, file.size() - 1);
  const auto start = body.rfind('\n');
  if (start == std::string_view::npos) return std::nullopt;
  return parse_rule(body.substr(start + 1));
}

// --- Zones ---

// The offset in force at an instant, and when it came into force.
struct Period {
  seconds offset{0};
  sys_seconds begin = sys_seconds::min();
};

struct Zone {
  const date::time_zone* listed = nullptr;  // none: UTC
  std::optional<Rule> rule;
  sys_seconds rule_from = sys_seconds::max();  // the last listed change; the rule holds from there
};

Period rule_period(const Rule& rule, sys_seconds t) {
  if (!rule.has_summer) return {rule.standard, sys_seconds::min()};
  struct Change {
    sys_seconds at;
    seconds offset;
    int order;  // a change back and one forward at the same instant: forward wins
  };
  std::array<Change, 6> changes;
  const int year = static_cast<int>(std::chrono::year_month_day{std::chrono::floor<days>(t)}.year());
  std::size_t k = 0;
  for (int y = year - 1; y <= year + 1; ++y) {
    changes[k++] = {sys_seconds{rule.start.in(y).time_since_epoch()} - rule.standard, rule.summer, 1};
    changes[k++] = {sys_seconds{rule.end.in(y).time_since_epoch()} - rule.summer, rule.standard, 0};
  }
  std::ranges::sort(changes, [](const Change& a, const Change& b) {
    return a.at != b.at ? a.at < b.at : a.order < b.order;
  });
  Period period{rule.standard, t};
  for (const Change& c : changes) {
    if (c.at <= t) period = {c.offset, c.at};
  }
  return period;
}

Period period_at(const Zone& zone, sys_seconds t) {
  if (zone.listed == nullptr) return {};
  if (zone.rule && t >= zone.rule_from) {
    Period period = rule_period(*zone.rule, t);
    period.begin = std::max(period.begin, zone.rule_from);
    return period;
  }
  const auto info = zone.listed->get_info(t);
  return {info.offset, info.begin};
}

Zone build_zone(const date::time_zone* listed) {
  Zone zone{.listed = listed, .rule = std::nullopt, .rule_from = sys_seconds::max()};
  if (listed == nullptr) return zone;
  const auto file = read_file(std::filesystem::path(kZoneFolder) / std::string(listed->name()));
  if (!file) return zone;
  zone.rule = rule_of_file(*file);
  // The period in force far in the future began at the last listed change.
  using namespace std::chrono;
  zone.rule_from = listed->get_info(sys_seconds{sys_days{9000y / January / 1}}).begin;
  return zone;
}

// The zone database throws on unknown names; nothing of that leaves here.
const date::time_zone* find_listed(std::string_view name) {
  try {
    return date::locate_zone(name);
  } catch (...) {
    return nullptr;
  }
}

// Each zone is read once and lives as long as the process.
const Zone* zone_for(const date::time_zone* listed) {
  static std::mutex mutex;
  static std::map<const date::time_zone*, std::unique_ptr<const Zone>> zones;
  std::scoped_lock lock(mutex);
  auto& slot = zones[listed];
  if (!slot) slot = std::make_unique<const Zone>(build_zone(listed));
  return slot.get();
}

const Zone* utc_zone() {
  static const Zone* zone = [] {
    const auto* listed = find_listed("Etc/UTC");
    return zone_for(listed != nullptr ? listed : find_listed("UTC"));
  }();
  return zone;
}

const Zone* system_default_zone() {
  try {
    return zone_for(date::current_zone());
  } catch (...) {
    return utc_zone();
  }
}

const Zone* zone_for_tz(const char* tz) {
  if (tz == nullptr) return system_default_zone();
  std::string_view name(tz);
  if (name.starts_with(':')) name.remove_prefix(1);
  if (name.empty()) return utc_zone();
  if (name == "/etc/localtime") return system_default_zone();
  for (std::string_view prefix : {"/usr/share/zoneinfo/", "/usr/share/zoneinfo/posix/"}) {
    if (name.starts_with(prefix)) {
      if (const auto* listed = find_listed(name.substr(prefix.size()))) return zone_for(listed);
    }
  }
  if (const auto* listed = find_listed(name)) return zone_for(listed);
  return utc_zone();
}

std::atomic<const Zone*> g_override{nullptr};

const Zone& zone() {
  if (const auto* fixed = g_override.load()) return *fixed;
  static const Zone* from_environment = zone_for_tz(std::getenv("TZ"));
  return *from_environment;
}

std::string name_of(const Zone& zone) { return zone.listed != nullptr ? std::string(zone.listed->name()) : "UTC"; }

// An instant as whole seconds and the nanoseconds after them, without
// leaving the range of either.
struct Split {
  sys_seconds whole;
  nanoseconds fraction;
};

Split split(Instant t) {
  const std::int64_t ns = t.time_since_epoch().count();
  std::int64_t s = ns / 1'000'000'000;
  std::int64_t rest = ns % 1'000'000'000;
  if (rest < 0) {
    s -= 1;
    rest += 1'000'000'000;
  }
  return {sys_seconds{seconds{s}}, nanoseconds{rest}};
}

// Every instant at which the wall clock shows `local`, ascending, and, when
// there is none, the instant the gap ends.
struct Readings {
  std::array<sys_seconds, 2> at{};
  std::size_t count = 0;
  sys_seconds gap_end{};
};

Readings readings_of(const Zone& zone, local_seconds local) {
  const sys_seconds as_utc{local.time_since_epoch()};
  Readings r;
  if (zone.listed == nullptr) {
    r.at[r.count++] = as_utc;
    return r;
  }
  if (as_utc + days{2} < zone.rule_from) {
    const auto info = zone.listed->get_info(date::local_seconds{local.time_since_epoch()});
    switch (info.result) {
      case date::local_info::unique:
        r.at[r.count++] = as_utc - info.first.offset;
        break;
      case date::local_info::ambiguous:
        r.at[r.count++] = as_utc - info.first.offset;
        r.at[r.count++] = as_utc - info.second.offset;
        break;
      case date::local_info::nonexistent:
        r.gap_end = info.second.begin;
        break;
    }
    return r;
  }
  // A yearly rule changes the clock twice a year, so the offsets a day
  // before and a day after are the only ones a local time can carry.
  const std::array<seconds, 2> offsets{period_at(zone, as_utc - days{1}).offset,
                                       period_at(zone, as_utc + days{1}).offset};
  for (std::size_t k = 0; k < (offsets[0] == offsets[1] ? 1u : 2u); ++k) {
    const sys_seconds t = as_utc - offsets[k];
    if (period_at(zone, t).offset == offsets[k]) r.at[r.count++] = t;
  }
  if (r.count == 2 && r.at[1] < r.at[0]) std::swap(r.at[0], r.at[1]);
  // Read with the offset before a gap, a skipped time lands after it.
  if (r.count == 0) r.gap_end = period_at(zone, as_utc - offsets[0]).begin;
  return r;
}

// Dates this far out lie beyond every Instant whatever the zone.
bool beyond_instants(std::chrono::year_month_day date) {
  const int y = static_cast<int>(date.year());
  return !date.ok() || y < 1600 || y > 2400;
}

struct LocalQuery {
  Readings readings;
  nanoseconds fraction;
};

LocalQuery query(std::chrono::year_month_day date, nanoseconds time) {
  const auto whole = std::chrono::floor<seconds>(time);
  return {readings_of(zone(), local_days{date} + whole), time - whole};
}

}  // namespace

std::string zone_name() { return name_of(zone()); }

std::string zone_name_for_tz(const char* tz) { return name_of(*zone_for_tz(tz)); }

LocalDateTime to_local(Instant t) {
  const Split s = split(t);
  const local_seconds local{(s.whole + period_at(zone(), s.whole).offset).time_since_epoch()};
  const auto day = std::chrono::floor<days>(local);
  return {std::chrono::year_month_day{day}, (local - day) + s.fraction};
}

std::chrono::year_month_day local_date(Instant t) { return to_local(t).date; }

std::chrono::year_month_day today() { return local_date(now()); }

seconds utc_offset(Instant t) { return period_at(zone(), split(t).whole).offset; }

std::vector<Instant> local_instants(std::chrono::year_month_day date, nanoseconds time) {
  if (beyond_instants(date)) return {};
  const LocalQuery q = query(date, time);
  std::vector<Instant> out;
  for (std::size_t k = 0; k < q.readings.count; ++k) {
    if (const auto instant = instant_from(q.readings.at[k], q.fraction)) out.push_back(*instant);
  }
  return out;
}

std::optional<Instant> to_instant(std::chrono::year_month_day date, nanoseconds time) {
  if (beyond_instants(date)) return std::nullopt;
  const LocalQuery q = query(date, time);
  if (q.readings.count == 0) return std::nullopt;
  return instant_from(q.readings.at[0], q.fraction);
}

// A skipped midnight: the day begins where the gap ends.
std::optional<Instant> start_of_day(std::chrono::year_month_day date) {
  if (beyond_instants(date)) return std::nullopt;
  const Readings r = query(date, nanoseconds{0}).readings;
  return instant_from(r.count > 0 ? r.at[0] : r.gap_end, nanoseconds{0});
}

ScopedZone::ScopedZone(std::string_view name) : previous_(g_override.load()) {
  const auto* listed = find_listed(name);
  known_ = listed != nullptr;
  g_override.store(listed != nullptr ? zone_for(listed) : utc_zone());
}

ScopedZone::~ScopedZone() { g_override.store(static_cast<const Zone*>(previous_)); }

}  // namespace platform
