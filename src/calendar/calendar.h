// The working-day calendar: which dates are holidays, how many hours a
// working day has, and the working-day arithmetic built on it.
//
// One calendar is in force for the whole process. It is built from
// calendar.json in the shared folder before every tools/call:
//
//   if (auto fresh = calendar::load_calendar(shared_folder)) {
//     calendar::install_calendar(std::move(*fresh));
//   }
//
// When the file is missing the calendar built last stays in force; until one
// has been installed, readers get the default: the built-in Polish public
// holidays and 8 hours a day. A file that exists but does not read installs
// a calendar with no holidays at all (only weekends are days off).
//
// Thread-safety: the slot is guarded by a reader-writer lock held only to
// copy or replace the shared pointer, never while a calendar is built or
// asked. A reader keeps the calendar it took alive after a replacement.
//
// Saturdays and Sundays are never working days, whatever the calendar says.
// Every day test takes the shared calendar afresh.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "calendar/calendar_file.h"
#include "calendar/calendar_types.h"

namespace calendar {

// The Polish public holidays computed by the built-in rule.
struct BuiltInPolish {
  friend bool operator==(const BuiltInPolish&, const BuiltInPolish&) = default;
};

struct NoHolidays {
  friend bool operator==(const NoHolidays&, const NoHolidays&) = default;
};

// Exactly these dates.
struct Dates {
  std::set<Date> days;
  friend bool operator==(const Dates&, const Dates&) = default;
};

// One country's public holidays for the years its data covers. For other
// years, the code "PL" falls back to the built-in rule; any other code has
// no holidays.
struct Country {
  std::string code;
  std::optional<std::string> region;
  std::set<Date> days;
  std::set<std::int32_t> years;
  friend bool operator==(const Country&, const Country&) = default;
};

using HolidaySource = std::variant<BuiltInPolish, NoHolidays, Dates, Country>;

struct Calendar {
  // Present only when the file gives a number above 0.
  std::optional<double> hours_per_day;
  HolidaySource holidays = BuiltInPolish{};

  friend bool operator==(const Calendar&, const Calendar&) = default;
};

// --- Building and holding the calendar ---

// None when calendar.json in `shared_folder` is missing (or its metadata
// cannot be had): the caller keeps the installed calendar. Otherwise
// build_calendar(shared_folder).
[[nodiscard]] std::optional<Calendar> load_calendar(const std::filesystem::path& shared_folder);

// The calendar of calendar.json; a file that does not load counts as the
// default record. Never fails.
[[nodiscard]] Calendar build_calendar(const std::filesystem::path& shared_folder);

// The record the calendar is built from: the loaded one, or the default
// record when loading failed.
[[nodiscard]] CalendarFile read_calendar_result(std::expected<CalendarFile, platform::FileError> loaded);

// The calendar a record stands for.
[[nodiscard]] Calendar calendar_from_file(const CalendarFile& file);

// The holiday source chosen by the record's mode (without the "w5" rule).
[[nodiscard]] HolidaySource holiday_source(const CalendarFile& file);

void install_calendar(Calendar calendar);

// The installed calendar, or the default one while none is installed.
[[nodiscard]] std::shared_ptr<const Calendar> shared_calendar();

// Installs a calendar for the life of the object and then puts back exactly
// what was installed before (none included). For tests, which share the
// process-wide calendar one after another.
class ScopedCalendar {
 public:
  explicit ScopedCalendar(Calendar calendar);
  ~ScopedCalendar();
  ScopedCalendar(const ScopedCalendar&) = delete;
  ScopedCalendar& operator=(const ScopedCalendar&) = delete;

 private:
  std::shared_ptr<const Calendar> previous_;
};

// --- Holidays ---

[[nodiscard]] bool is_holiday(const HolidaySource& source, Date d);
[[nodiscard]] bool is_polish_public_holiday(Date d);

// The shared calendar's hours per working day, 8.0 when it has none.
[[nodiscard]] double working_hours_per_day();

// Every holiday of the shared calendar from 400 days before `d` to 400 days
// after it, both included, ascending, each written "%Y-%m-%d".
[[nodiscard]] std::vector<std::string> holidays_around(Date d);

// --- Working days ---

// Monday to Friday and not a holiday of the shared calendar.
[[nodiscard]] bool is_working_day(Date d);

// The working days d with a < d <= b; 0 when a >= b.
[[nodiscard]] std::uint32_t count_working_days(Date a, Date b);

// The same, not counting any day found in `skip` (a person's days off).
[[nodiscard]] std::uint32_t count_working_days_except(Date a, Date b, std::span<const Date> skip);

// The first working day after `d`; `d` itself when the date range ends first.
[[nodiscard]] Date next_working_day(Date d);

[[nodiscard]] Date second_working_day_after(Date d);

// `d` when it is a working day, else the latest working day before it; `d`
// itself when the date range ends first.
[[nodiscard]] Date last_working_day_on_or_before(Date d);

// With x the last working day on or before `a`: whether `b` is x, or x is
// the first working day after `b`.
[[nodiscard]] bool is_same_or_next_working_day(Date a, Date b);

// --- Timestamps ---

// The ticket server's timestamps: an RFC 3339 date-time with an offset
// ("2025-03-01T10:00:00Z", "2025-03-01 10:00:00.5+01:00"), nothing after
// it. The separator may be "T", "t" or a blank, the offset "Z", "z" or a
// sign ("+", "-", U+2212) with hours and minutes, and a second of 60 is a
// leap second, the first second of the next minute as
// platform::clock_reading reads it. Anything else gives none, and so does a moment
// that a Timestamp cannot hold (before 1677-09-21 or after 2262-04-11).
[[nodiscard]] std::optional<Timestamp> parse_date(std::string_view text);

// The length of a date written "%Y-%m-%d" with a four-digit year.
inline constexpr std::size_t kDayTextSize = 10;

// The first kDayTextSize bytes of a text as two numbers that compare as the
// bytes do, for the many texts compared with one date part. The text must
// hold at least kDayTextSize bytes.
struct DayKey {
  std::uint64_t high = 0;
  std::uint16_t low = 0;
  DayKey() = default;
  explicit DayKey(const char* bytes) {
    std::memcpy(&high, bytes, sizeof high);
    std::memcpy(&low, bytes + sizeof high, sizeof low);
    if constexpr (std::endian::native == std::endian::little) {
      high = std::byteswap(high);
      low = std::byteswap(low);
    }
  }
  friend auto operator<=>(const DayKey&, const DayKey&) = default;
};
static_assert(kDayTextSize == sizeof(std::uint64_t) + sizeof(std::uint16_t));

// A date text that rules out old timestamps by their first bytes alone:
// every text that `parse_date` reads to a moment at or after `t` begins
// with kDayTextSize bytes that compare not below it. It is the date three
// days before `t`'s date, as no time of day and offset reach further
// (2025-03-10T00:00:00Z gives "2025-03-07": "2025-03-06T23:59:59-23:59" is
// before it). None when that date's year is not between 0 and 9999.
[[nodiscard]] std::optional<std::string> day_floor_text(Timestamp t);

}  // namespace calendar
