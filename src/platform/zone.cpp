#include "platform/zone.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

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

// --- The listed changes of a zone file ---
//
// A zone file (TZif) lists the instants at which the offset changed and,
// for each, the type of local time that began: its offset and whether it is
// summer time (and an abbreviation, which nothing here needs). Before the
// first change the first standard-time type holds. Version 2 and later files carry the list twice,
// with 32-bit and then with 64-bit instants; the second one is read.

struct LocalType {
  seconds offset{0};
  bool summer = false;
};

// A period of one offset, from `begin` to the next period's begin.
struct Listed {
  sys_seconds begin;
  seconds offset;
};

class TzifText {
 public:
  explicit TzifText(std::string_view bytes) : s_(bytes) {}

  [[nodiscard]] bool has(std::size_t n) const { return s_.size() - i_ >= n; }
  void skip(std::size_t n) { i_ += n; }
  std::uint64_t big_endian(std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < n; ++k) v = (v << 8) | static_cast<unsigned char>(s_[i_ + k]);
    i_ += n;
    return v;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

struct TzifCounts {
  std::size_t ut_flags, standard_flags, leaps, times, types, chars;

  [[nodiscard]] std::size_t block_size(std::size_t time_size) const {
    return times * time_size + times + types * 6 + chars + leaps * (time_size + 4) + standard_flags + ut_flags;
  }
};

constexpr std::size_t kTzifHeaderSize = 44;

std::optional<TzifCounts> read_header(TzifText& in) {
  if (!in.has(kTzifHeaderSize)) return std::nullopt;
  in.skip(20);  // magic, version, reserved
  TzifCounts c{};
  for (std::size_t* field : {&c.ut_flags, &c.standard_flags, &c.leaps, &c.times, &c.types, &c.chars})
    *field = static_cast<std::size_t>(in.big_endian(4));
  if (c.types == 0) return std::nullopt;
  return c;
}

// The periods of the file, ascending and each with an offset other than the
// one before; none for a file that is not a zone file.
std::optional<std::vector<Listed>> listed_periods(std::string_view file) {
  if (file.size() < 5 || !file.starts_with("TZif")) return std::nullopt;
  TzifText in(file);
  auto counts = read_header(in);
  if (!counts) return std::nullopt;
  std::size_t time_size = 4;
  if (file[4] != '\0') {
    if (!in.has(counts->block_size(4))) return std::nullopt;
    in.skip(counts->block_size(4));
    counts = read_header(in);
    if (!counts) return std::nullopt;
    time_size = 8;
  }
  if (!in.has(counts->block_size(time_size))) return std::nullopt;
  std::vector<sys_seconds> times(counts->times);
  for (auto& t : times) {
    const std::uint64_t raw = in.big_endian(time_size);
    t = sys_seconds{seconds{time_size == 4 ? static_cast<std::int32_t>(raw) : static_cast<std::int64_t>(raw)}};
  }
  std::vector<std::size_t> indices(counts->times);
  for (auto& index : indices) index = static_cast<std::size_t>(in.big_endian(1));
  std::vector<LocalType> types(counts->types);
  for (auto& type : types) {
    type.offset = seconds{static_cast<std::int32_t>(static_cast<std::uint32_t>(in.big_endian(4)))};
    type.summer = in.big_endian(1) != 0;
    in.skip(1);  // the abbreviation
  }
  for (std::size_t index : indices)
    if (index >= types.size()) return std::nullopt;

  const auto first_standard = std::ranges::find(types, false, &LocalType::summer);
  const LocalType* before = first_standard != types.end() ? &*first_standard : &types.front();
  std::vector<Listed> periods{{sys_seconds::min(), before->offset}};
  for (std::size_t k = 0; k < times.size(); ++k) {
    const LocalType& type = types[indices[k]];
    // A change of abbreviation or of the summer flag alone moves no clock.
    if (type.offset == periods.back().offset) continue;
    periods.push_back({times[k], type.offset});
  }
  return periods;
}

// --- Zones ---

// The offset in force at an instant, and when it came into force.
struct Period {
  seconds offset{0};
  sys_seconds begin = sys_seconds::min();
};

struct Zone {
  std::string name;              // empty: UTC
  std::vector<Listed> listed;    // ascending; the first from the beginning of time
  std::optional<Rule> rule;
  sys_seconds rule_from = sys_seconds::max();  // the last listed change; the rule holds from there
};

// The index of the listed period in force at `t`.
std::size_t listed_index(const Zone& zone, sys_seconds t) {
  const auto after = std::ranges::upper_bound(zone.listed, t, {}, &Listed::begin);
  return static_cast<std::size_t>(after - zone.listed.begin()) - 1;
}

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
  if (zone.listed.empty()) return {};
  if (zone.rule && t >= zone.rule_from) {
    Period period = rule_period(*zone.rule, t);
    period.begin = std::max(period.begin, zone.rule_from);
    return period;
  }
  const Listed& listed = zone.listed[listed_index(zone, t)];
  return {listed.offset, listed.begin};
}

// The zone file of `name`, when the name is one of the zone database's:
// a path below the zone folder whose every part is a plain name, not one
// of the folder's own files (the tables, the leap seconds, the version),
// not the "posix" and "right" variants and not "Factory".
std::optional<std::string> zone_file(std::string_view name) {
  if (name.empty()) return std::nullopt;
  static constexpr std::array<std::string_view, 10> kNotZones = {
      "Factory", "iso3166.tab", "right",  "+VERSION",   "version",
      "zone.tab", "zone1970.tab", "tzdata.zi", "leapseconds", "leap-seconds.list"};
  std::string_view rest = name;
  for (;;) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part.starts_with('.') || part.starts_with("posix") ||
        std::ranges::find(kNotZones, part) != kNotZones.end())
      return std::nullopt;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  auto file = read_file(std::filesystem::path(kZoneFolder) / std::string(name));
  if (!file) return std::nullopt;
  return std::move(*file);
}

// Each zone is read once and lives as long as the process; a name that
// names no zone file is remembered as none.
const Zone* find_zone(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<const Zone>, std::less<>> zones;
  std::scoped_lock lock(mutex);
  if (const auto found = zones.find(name); found != zones.end()) return found->second.get();
  std::unique_ptr<const Zone> zone;
  if (const auto file = zone_file(name)) {
    if (auto listed = listed_periods(*file)) {
      Zone built{.name = std::string(name), .listed = std::move(*listed), .rule = rule_of_file(*file)};
      // The period in force far in the future began at the last listed change.
      built.rule_from = built.listed.back().begin;
      zone = std::make_unique<const Zone>(std::move(built));
    }
  }
  return zones.emplace(std::string(name), std::move(zone)).first->second.get();
}

const Zone* utc_zone() {
  static const Zone* zone = [] {
    if (const auto* etc = find_zone("Etc/UTC")) return etc;
    if (const auto* utc = find_zone("UTC")) return utc;
    static const Zone none;
    return &none;
  }();
  return zone;
}

// What the symbolic link at `path` holds; none when it is no link or an
// empty one.
std::optional<std::string> link_target(const char* path) {
  struct stat st {};
  if (::lstat(path, &st) != 0 || !S_ISLNK(st.st_mode) || st.st_size <= 0) return std::nullopt;
  std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
  const ssize_t n = ::readlink(path, target.data(), target.size());
  if (n <= 0) return std::nullopt;
  target.resize(static_cast<std::size_t>(n));
  return target;
}

// The name of the system's zone: where /etc/localtime links to below a
// "zoneinfo" folder, else the first line of /etc/timezone.
std::optional<std::string> system_zone_name() {
  constexpr std::string_view kZoneinfo = "zoneinfo";
  if (auto link = link_target("/etc/localtime")) {
    // The fully resolved target names the zone, unless it resolves to the
    // rules file that only stands for POSIX rules; then the link itself does.
    auto target = canonical_path("/etc/localtime");
    if (!target) return std::nullopt;
    std::string resolved = target->string();
    const auto name_from = [&](const std::string& path) -> std::optional<std::string> {
      const auto at = path.rfind(kZoneinfo);
      if (at == std::string::npos) return std::nullopt;
      const auto slash = path.find('/', at);
      return slash == std::string::npos ? std::string() : path.substr(slash + 1);
    };
    auto name = name_from(resolved);
    if (name && *name == "posixrules") name = name_from(*link);
    return name;
  }
  if (auto file = read_file("/etc/timezone")) {
    std::string line = file->substr(0, file->find('\n'));
    if (!line.empty()) return line;
  }
  return std::nullopt;
}

const Zone* system_default_zone() {
  const auto name = system_zone_name();
  const Zone* zone = name ? find_zone(*name) : nullptr;
  return zone != nullptr ? zone : utc_zone();
}

const Zone* zone_for_tz(const char* tz) {
  if (tz == nullptr) return system_default_zone();
  std::string_view name(tz);
  if (name.starts_with(':')) name.remove_prefix(1);
  if (name.empty()) return utc_zone();
  if (name == "/etc/localtime") return system_default_zone();
  for (std::string_view prefix : {"/usr/share/zoneinfo/", "/usr/share/zoneinfo/posix/"}) {
    if (name.starts_with(prefix)) {
      if (const auto* found = find_zone(name.substr(prefix.size()))) return found;
    }
  }
  if (const auto* found = find_zone(name)) return found;
  return utc_zone();
}

std::atomic<const Zone*> g_override{nullptr};

const Zone& zone() {
  if (const auto* fixed = g_override.load()) return *fixed;
  static const Zone* from_environment = zone_for_tz(std::getenv("TZ"));
  return *from_environment;
}

std::string name_of(const Zone& zone) { return zone.name.empty() ? "UTC" : zone.name; }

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
  if (zone.listed.empty()) {
    r.at[r.count++] = as_utc;
    return r;
  }
  if (as_utc + days{2} < zone.rule_from) {
    // No offset reaches a day, so every period a reading can fall in is in
    // force within a day of the local time read as UTC.
    const std::size_t last = listed_index(zone, as_utc + days{1});
    bool gap_found = false;
    for (std::size_t k = listed_index(zone, as_utc - days{1}); k <= last; ++k) {
      const Listed& period = zone.listed[k];
      const sys_seconds t = as_utc - period.offset;
      if (t < period.begin) {
        // Read with this period's offset, the time falls before it begins:
        // unread so far, it lies in the gap this period ends.
        if (r.count == 0 && !gap_found) {
          r.gap_end = period.begin;
          gap_found = true;
        }
      } else if ((k + 1 == zone.listed.size() || t < zone.listed[k + 1].begin) && r.count < r.at.size()) {
        r.at[r.count++] = t;
      }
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
  const auto* found = find_zone(name);
  known_ = found != nullptr;
  g_override.store(found != nullptr ? found : utc_zone());
}

ScopedZone::~ScopedZone() { g_override.store(static_cast<const Zone*>(previous_)); }

}  // namespace platform
