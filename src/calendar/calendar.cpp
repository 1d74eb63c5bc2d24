#include "calendar/calendar.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/clock.h"

namespace calendar {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// The range of dates the walks may reach.
constexpr Date kFirstDate{std::chrono::year::min(), std::chrono::January, std::chrono::day{1}};
constexpr Date kLastDate{std::chrono::year::max(), std::chrono::December, std::chrono::day{31}};

std::shared_mutex g_slot_mutex;
std::shared_ptr<const Calendar> g_slot;

bool is_weekend(sys_days d) {
  const std::chrono::weekday w{d};
  return w == std::chrono::Saturday || w == std::chrono::Sunday;
}

// Easter Sunday by the anonymous Gregorian algorithm (Meeus/Jones/Butcher).
std::optional<Date> easter_sunday(int y) {
  const int a = y % 19;
  const int b = y / 100;
  const int c = y % 100;
  const int d = b / 4;
  const int e = b % 4;
  const int f = (b + 8) / 25;
  const int g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4;
  const int k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31;
  const int day = (h + l - 7 * m + 114) % 31 + 1;
  if (month < 1 || day < 1) return std::nullopt;
  const Date easter{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(month)},
                    std::chrono::day{static_cast<unsigned>(day)}};
  if (!easter.ok()) return std::nullopt;
  return easter;
}

bool public_day_applies(const PublicDay& day, const std::optional<std::string>& region) {
  if (!day.counties) return true;
  if (!region) return false;
  return std::ranges::find(*day.counties, *region) != day.counties->end();
}

HolidaySource country_source(const CalendarFile& file, std::string code) {
  Country country{.code = std::move(code), .region = file.region, .days = {}, .years = {}};
  if (file.public_holidays && file.public_holidays->country == country.code) {
    for (const auto& [year, list] : file.public_holidays->years) {
      country.years.insert(year);
      for (const PublicDay& day : list) {
        if (public_day_applies(day, country.region)) country.days.insert(day.date);
      }
    }
  }
  return country;
}

bool is_holiday_now(Date d) {
  const auto calendar = shared_calendar();
  return is_holiday(calendar->holidays, d);
}

bool is_working(sys_days d) { return !is_weekend(d) && !is_holiday_now(Date{d}); }

int two_digits(std::string_view s, std::size_t at) {
  if (at + 2 > s.size()) return -1;
  const char a = s[at];
  const char b = s[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

std::optional<Date> read_ymd(std::string_view s) {
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  const int hi = two_digits(s, 0);
  const int lo = two_digits(s, 2);
  const int month = two_digits(s, 5);
  const int day = two_digits(s, 8);
  if (hi < 0 || lo < 0 || month < 0 || day < 0) return std::nullopt;
  const Date d{std::chrono::year{hi * 100 + lo}, std::chrono::month{static_cast<unsigned>(month)},
               std::chrono::day{static_cast<unsigned>(day)}};
  if (!d.ok()) return std::nullopt;
  return d;
}

}  // namespace

// --- Dates as text ---

std::optional<Date> parse_ymd(std::string_view text) {
  if (text.size() != 10) return std::nullopt;
  return read_ymd(text);
}

std::string format_ymd(Date d) {
  const int y = static_cast<int>(d.year());
  const unsigned m = static_cast<unsigned>(d.month());
  const unsigned day = static_cast<unsigned>(d.day());
  if (y >= 0 && y <= 9999) return fmt::format("{:04}-{:02}-{:02}", y, m, day);
  return fmt::format("{}{:04}-{:02}-{:02}", y < 0 ? '-' : '+', y < 0 ? -y : y, m, day);
}

}  // namespace calendar

namespace {

constexpr std::string_view kDateExpected = "a date written %Y-%m-%d";

}  // namespace

bool json::Codec<calendar::Date>::read(json::PullReader& in, calendar::Date& out) {
  if (in.peek() != '"') return in.fail_invalid_type(kDateExpected);
  in.bump();
  std::string_view text;
  if (!in.string_after_quote(text)) return false;
  const auto d = calendar::parse_ymd(text);
  if (!d) return in.fail_here(json::invalid_value(json::found_string(text), kDateExpected));
  out = *d;
  return true;
}

bool json::Codec<calendar::Date>::read(json::ValueReader& in, const json::Value& v, calendar::Date& out) {
  const std::string* text = v.as_string();
  if (!text) return in.fail(json::invalid_type(json::found_value(v), kDateExpected));
  const auto d = calendar::parse_ymd(*text);
  if (!d) return in.fail(json::invalid_value(json::found_string(*text), kDateExpected));
  out = *d;
  return true;
}

namespace calendar {

// --- Building and holding the calendar ---

std::optional<Calendar> load_calendar(const std::filesystem::path& shared_folder) {
  std::error_code error;
  const auto status = std::filesystem::status(shared_folder / "calendar.json", error);
  if (error || !std::filesystem::exists(status)) return std::nullopt;
  return build_calendar(shared_folder);
}

Calendar build_calendar(const std::filesystem::path& shared_folder) {
  return calendar_from_file(read_calendar_result(store::load_calendar(shared_folder)));
}

CalendarFile read_calendar_result(std::expected<CalendarFile, platform::FileError> loaded) {
  if (!loaded) return CalendarFile{};
  return std::move(*loaded);
}

HolidaySource holiday_source(const CalendarFile& file) {
  if (!file.holidays) return NoHolidays{};
  const std::string& mode = *file.holidays;
  if (mode == "days") return Dates{std::set<Date>(file.days.begin(), file.days.end())};
  if (mode == "pl") return country_source(file, "PL");
  if (mode == "country" && file.country) return country_source(file, *file.country);
  return NoHolidays{};
}

Calendar calendar_from_file(const CalendarFile& file) {
  Calendar calendar;
  if (file.w5 && !file.w5->days.empty()) {
    calendar.holidays = Dates{std::set<Date>(file.w5->days.begin(), file.w5->days.end())};
  } else {
    calendar.holidays = holiday_source(file);
  }
  if (file.workingTime && file.workingTime->hours && *file.workingTime->hours > 0) {
    calendar.hours_per_day = *file.workingTime->hours;
  }
  return calendar;
}

void install_calendar(Calendar calendar) {
  auto fresh = std::make_shared<const Calendar>(std::move(calendar));
  std::unique_lock lock(g_slot_mutex);
  g_slot.swap(fresh);
  // The previous calendar is let go with `fresh`, after the lock; a reader
  // that still holds it keeps it alive.
}

std::shared_ptr<const Calendar> shared_calendar() {
  {
    std::shared_lock lock(g_slot_mutex);
    if (g_slot) return g_slot;
  }
  // One default for the process, so that what is built once per calendar
  // is built once for it too.
  static const std::shared_ptr<const Calendar> kDefault = std::make_shared<const Calendar>();
  return kDefault;
}

ScopedCalendar::ScopedCalendar(Calendar calendar) {
  auto fresh = std::make_shared<const Calendar>(std::move(calendar));
  std::unique_lock lock(g_slot_mutex);
  previous_ = std::exchange(g_slot, std::move(fresh));
}

ScopedCalendar::~ScopedCalendar() {
  std::shared_ptr<const Calendar> current;
  std::unique_lock lock(g_slot_mutex);
  current = std::exchange(g_slot, std::move(previous_));
}

// --- Holidays ---

namespace {

// The holidays on the same day every year, as (month, day).
constexpr std::array<std::pair<std::chrono::month, unsigned>, 9> kPolishFixedHolidays{{
    {std::chrono::January, 1},
    {std::chrono::January, 6},
    {std::chrono::May, 1},
    {std::chrono::May, 3},
    {std::chrono::August, 15},
    {std::chrono::November, 1},
    {std::chrono::November, 11},
    {std::chrono::December, 25},
    {std::chrono::December, 26},
}};
// Christmas Eve became a public holiday in 2025.
constexpr int kChristmasEveSince = 2025;

}  // namespace

bool is_polish_public_holiday(Date d) {
  using namespace std::chrono;
  const month m = d.month();
  const unsigned day = static_cast<unsigned>(d.day());
  const auto fixed = [&](month fm, unsigned fd) { return m == fm && day == fd; };
  if (std::ranges::any_of(kPolishFixedHolidays, [&](const auto& md) { return fixed(md.first, md.second); })) {
    return true;
  }
  if (fixed(December, 24)) return static_cast<int>(d.year()) >= kChristmasEveSince;
  const auto easter = easter_sunday(static_cast<int>(d.year()));
  if (!easter) return false;
  const sys_days e{*easter};
  const sys_days day_point{d};
  return day_point == e + days{1} || day_point == e + days{60};
}

bool is_holiday(const HolidaySource& source, Date d) {
  struct Visitor {
    Date d;
    bool operator()(const BuiltInPolish&) const { return is_polish_public_holiday(d); }
    bool operator()(const NoHolidays&) const { return false; }
    bool operator()(const Dates& dates) const { return dates.days.contains(d); }
    bool operator()(const Country& country) const {
      if (country.years.contains(static_cast<int>(d.year()))) return country.days.contains(d);
      return country.code == "PL" && is_polish_public_holiday(d);
    }
  };
  return std::visit(Visitor{d}, source);
}

double working_hours_per_day() { return shared_calendar()->hours_per_day.value_or(8.0); }

std::vector<std::string> holidays_around(Date d) {
  const auto calendar = shared_calendar();
  const sys_days centre{d};
  const sys_days first = std::max(centre - days{400}, sys_days{kFirstDate});
  const sys_days last = std::min(centre + days{400}, sys_days{kLastDate});
  std::vector<std::string> out;
  for (sys_days day = first; day <= last; day += days{1}) {
    if (is_holiday(calendar->holidays, Date{day})) out.push_back(format_ymd(Date{day}));
  }
  return out;
}

// --- Working days ---

namespace {

// Every day in [first, last] that may be a holiday of `source`, and maybe
// some more; the caller checks each.
// Every Polish public holiday of the year, by the same rule as
// is_polish_public_holiday; none falls on another's date (Easter Monday
// stays within March and April, Corpus Christi within May and June, clear
// of the fixed days).
template <class Visit>
void for_each_polish_holiday(int y, Visit visit) {
  using namespace std::chrono;
  const year in{y};
  for (const auto& [m, d] : kPolishFixedHolidays) visit(sys_days{in / m / day{d}});
  if (y >= kChristmasEveSince) visit(sys_days{in / December / day{24}});
  if (const auto easter = easter_sunday(y)) {
    visit(sys_days{*easter} + days{1});
    visit(sys_days{*easter} + days{60});
  }
}

// The holidays of one year that fall on a weekday, ascending, each once.
std::vector<sys_days> weekday_holidays(const HolidaySource& source, int y) {
  using namespace std::chrono;
  std::vector<sys_days> out;
  const auto polish = [&] {
    for_each_polish_holiday(y, [&](sys_days day) { out.push_back(day); });
  };
  const auto listed = [&](const std::set<Date>& dates) {
    const Date from{year{y}, January, day{1}};
    for (auto it = dates.lower_bound(from); it != dates.end() && it->year() == year{y}; ++it)
      out.push_back(sys_days{*it});
  };
  if (std::holds_alternative<BuiltInPolish>(source)) polish();
  if (const auto* dates = std::get_if<Dates>(&source)) listed(dates->days);
  if (const auto* country = std::get_if<Country>(&source)) {
    if (country->years.contains(y)) {
      listed(country->days);
    } else if (country->code == "PL") {
      polish();
    }
  }
  std::erase_if(out, [](sys_days day) { return is_weekend(day); });
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The weekday holidays of the years counts ask for, built once per year of
// one calendar. A thread keeps those of the calendar it counted with last,
// and the calendar with them, so that a calendar installed later at the
// same address is never taken for it.
class YearLists {
 public:
  std::span<const sys_days> of(const std::shared_ptr<const Calendar>& calendar, int y) {
    if (calendar_ != calendar) {
      calendar_ = calendar;
      years_.clear();
    }
    auto found = years_.find(y);
    if (found == years_.end()) found = years_.emplace(y, weekday_holidays(calendar->holidays, y)).first;
    return found->second;
  }

 private:
  std::shared_ptr<const Calendar> calendar_;
  std::unordered_map<int, std::vector<sys_days>> years_;
};

}  // namespace


bool is_working_day(Date d) { return is_working(sys_days{d}); }

std::uint32_t count_working_days(Date a, Date b) { return count_working_days_except(a, b, {}); }

std::uint32_t count_working_days_except(Date a, Date b, std::span<const Date> skip) {
  if (a >= b) return 0;
  const sys_days first = sys_days{a} + days{1};
  const sys_days last{b};
  // Monday to Friday by whole weeks, then the days left over; then every
  // day off that falls on one of them, once.
  const std::int64_t length = (last - first).count() + 1;
  std::int64_t count = length / 7 * 5;
  for (sys_days day = first + days{length / 7 * 7}; day <= last; day += days{1}) {
    if (!is_weekend(day)) ++count;
  }
  thread_local YearLists lists;
  const auto calendar = shared_calendar();
  // Each holiday on a weekday in range is one working day less.
  const auto is_listed = [&](sys_days day) {
    const std::span<const sys_days> year = lists.of(calendar, static_cast<int>(Date{day}.year()));
    return std::binary_search(year.begin(), year.end(), day);
  };
  for (int y = static_cast<int>(Date{first}.year()); y <= static_cast<int>(Date{last}.year()); ++y) {
    const std::span<const sys_days> year = lists.of(calendar, y);
    const auto from = std::lower_bound(year.begin(), year.end(), first);
    const auto to = std::upper_bound(from, year.end(), last);
    count -= to - from;
  }
  // A day off takes one more, once, unless it is a holiday already taken.
  for (std::size_t i = 0; i < skip.size(); ++i) {
    const Date off = skip[i];
    if (!off.ok() || sys_days{off} < first || sys_days{off} > last || is_weekend(sys_days{off})) continue;
    if (std::find(skip.begin(), skip.begin() + static_cast<std::ptrdiff_t>(i), off) !=
        skip.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    if (!is_listed(sys_days{off})) --count;
  }
  return static_cast<std::uint32_t>(count);
}

Date next_working_day(Date d) {
  const sys_days last{kLastDate};
  for (sys_days day = sys_days{d}; day < last;) {
    day += days{1};
    if (is_working(day)) return Date{day};
  }
  return d;
}

Date second_working_day_after(Date d) { return next_working_day(next_working_day(d)); }

Date last_working_day_on_or_before(Date d) {
  const sys_days first{kFirstDate};
  for (sys_days day = sys_days{d};; day -= days{1}) {
    if (is_working(day)) return Date{day};
    if (day <= first) return d;
  }
}

bool is_same_or_next_working_day(Date a, Date b) {
  const Date x = last_working_day_on_or_before(a);
  return b == x || next_working_day(b) == x;
}

// --- Timestamps ---

namespace {

// The form the ticket server writes its times in, "2025-03-01T10:00:00Z",
// read in one pass for a year a timestamp holds whole; none for any other
// form or value, which the full reading then decides.
std::optional<Timestamp> read_plain_utc(std::string_view s) {
  using namespace std::chrono;
  if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[19] != 'Z')
    return std::nullopt;
  const auto digit = [s](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(s[at]) - '0'); };
  const unsigned y1 = digit(0), y2 = digit(1), y3 = digit(2), y4 = digit(3), m1 = digit(5), m2 = digit(6),
                 d1 = digit(8), d2 = digit(9), h1 = digit(11), h2 = digit(12), mi1 = digit(14), mi2 = digit(15),
                 s1 = digit(17), s2 = digit(18);
  // Unsigned, so that a byte below '0' is out of range as well.
  if (y1 > 9 || y2 > 9 || y3 > 9 || y4 > 9 || m1 > 9 || m2 > 9 || d1 > 9 || d2 > 9 || h1 > 9 || h2 > 9 || mi1 > 9 ||
      mi2 > 9 || s1 > 9 || s2 > 9)
    return std::nullopt;
  const int y = static_cast<int>(y1 * 1000 + y2 * 100 + y3 * 10 + y4);
  const int h = static_cast<int>(h1 * 10 + h2);
  const int mi = static_cast<int>(mi1 * 10 + mi2);
  const int se = static_cast<int>(s1 * 10 + s2);
  if (y < 1678 || y > 2261 || h > 23 || mi > 59 || se > 59) return std::nullopt;
  const Date date{year{y}, month{m1 * 10 + m2}, day{d1 * 10 + d2}};
  if (!date.ok()) return std::nullopt;
  return Timestamp{sys_days{date} + hours{h} + minutes{mi} + seconds{se}};
}

}  // namespace

std::optional<Timestamp> parse_date(std::string_view s) {
  using namespace std::chrono;
  if (const auto plain = read_plain_utc(s)) return plain;
  const auto date = read_ymd(s);
  if (!date) return std::nullopt;
  std::size_t at = 10;
  if (at >= s.size() || (s[at] != 'T' && s[at] != 't' && s[at] != ' ')) return std::nullopt;
  ++at;
  const int hour = two_digits(s, at);
  if (hour < 0 || hour > 23 || at + 2 >= s.size() || s[at + 2] != ':') return std::nullopt;
  at += 3;
  const int minute = two_digits(s, at);
  if (minute < 0 || minute > 59 || at + 2 >= s.size() || s[at + 2] != ':') return std::nullopt;
  at += 3;
  const auto time = platform::clock_reading(hour, minute, two_digits(s, at));
  if (!time) return std::nullopt;
  at += 2;
  std::int64_t nanos = 0;
  if (at < s.size() && s[at] == '.') {
    ++at;
    int digits = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
      // Digits past nanoseconds are read and dropped.
      if (digits < 9) {
        nanos = nanos * 10 + (s[at] - '0');
        ++digits;
      }
      ++at;
    }
    if (digits == 0) return std::nullopt;
    for (int i = digits; i < 9; ++i) nanos *= 10;
  }
  std::int64_t offset = 0;
  if (at >= s.size()) return std::nullopt;
  if (s[at] == 'Z' || s[at] == 'z') {
    ++at;
  } else {
    int sign = 0;
    if (s[at] == '+') {
      sign = 1;
      ++at;
    } else if (s[at] == '-') {
      sign = -1;
      ++at;
    } else if (s.substr(at).starts_with("\u2212")) {
      sign = -1;
      at += 3;
    } else {
      return std::nullopt;
    }
    const int oh = two_digits(s, at);
    if (oh < 0 || at + 2 >= s.size() || s[at + 2] != ':') return std::nullopt;
    at += 3;
    const int om = two_digits(s, at);
    if (om < 0 || om > 59) return std::nullopt;
    at += 2;
    offset = sign * (static_cast<std::int64_t>(oh) * 3600 + om * 60);
    if (offset <= -86400 || offset >= 86400) return std::nullopt;
  }
  if (at != s.size()) return std::nullopt;
  // Whole seconds hold every four-digit year; a year the timestamp cannot
  // hold reads as none.
  const sys_seconds whole = sys_days{*date} + *time - seconds{offset};
  return platform::instant_from(whole, nanoseconds{nanos});
}

std::optional<std::string> day_floor_text(Timestamp t) {
  using namespace std::chrono;
  // A text's moment is its date, plus under a day and a second of time,
  // less an offset under a day: before its date plus three days.
  const Date first{floor<days>(t) - days{3}};
  const int year = static_cast<int>(first.year());
  if (year < 0 || year > 9999) return std::nullopt;
  return format_ymd(first);
}

}  // namespace calendar
