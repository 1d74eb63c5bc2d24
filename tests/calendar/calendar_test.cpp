/*
 * Checks the calendar's date rules: the built-in Polish public holidays derived from Easter, each
 * kind of holiday source, counting and walking working days, the installed calendar, and reading
 * timestamps and plain dates. is_working_day, the counts and the walks take no calendar argument
 * and consult the calendar in force. Most tests therefore install one with ScopedCalendar, which
 * restores the earlier calendar when its scope ends. ScopedZone and ScopedClock fix the zone and
 * the current time, showing that day arithmetic ignores the zone while today() follows it.
 */
#include "calendar/calendar.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/zone.h"

namespace calendar {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

std::string text(Date d) { return format_ymd(d); }

// The zones the day arithmetic must not care about.
constexpr std::array kZones{"Europe/Warsaw", "America/Santiago"};

// Easter Sundays written by hand from published tables, and checked against
// Python's dateutil.easter.easter for every year.
struct EasterCase {
  int year;
  unsigned month;
  unsigned day;
};
constexpr EasterCase kEaster[] = {
    {2020, 4, 12}, {2021, 4, 4},  {2022, 4, 17}, {2023, 4, 9},  {2024, 3, 31}, {2025, 4, 20},
    {2026, 4, 5},  {2027, 3, 28}, {2028, 4, 16}, {2029, 4, 1},  {2030, 4, 21}, {2031, 4, 13},
    {2032, 3, 28}, {2033, 4, 17}, {2034, 4, 9},  {2035, 3, 25},
};

Date date_of(int y, unsigned m, unsigned d) { return Date{year{y}, month{m}, day{d}}; }
// Adds through sys_days, so the sum crosses month and year ends; Easter plus 60 lands in May or
// June.
Date plus(Date d, int n) { return Date{sys_days{d} + days{n}}; }

// Walks every day of each year and compares the whole set found with the expected one. That set is
// nine fixed dates plus the day after Easter and the day 60 after it.
TEST(PolishHolidays, EveryHolidayOfEachYear) {
  for (const EasterCase& e : kEaster) {
    const Date easter = date_of(e.year, e.month, e.day);
    std::set<Date> expected = {
        date_of(e.year, 1, 1),  date_of(e.year, 1, 6),   date_of(e.year, 5, 1),   date_of(e.year, 5, 3),
        date_of(e.year, 8, 15), date_of(e.year, 11, 1),  date_of(e.year, 11, 11), date_of(e.year, 12, 25),
        date_of(e.year, 12, 26), plus(easter, 1),    plus(easter, 60),
    };
    // 24 December counts only from 2025 on, so earlier years must not report it.
    if (e.year >= 2025) expected.insert(date_of(e.year, 12, 24));
    std::set<Date> got;
    for (sys_days d{date_of(e.year, 1, 1)}; d <= sys_days{date_of(e.year, 12, 31)}; d += days{1}) {
      if (is_polish_public_holiday(Date{d})) got.insert(Date{d});
    }
    EXPECT_EQ(got, expected) << e.year;
  }
}

TEST(PolishHolidays, NamedDays) {
  struct Case {
    Date day;
    bool holiday;
  };
  const Case cases[] = {
      {date_of(2025, 4, 21), true},   // Easter Monday
      {date_of(2025, 6, 19), true},   // Easter Sunday + 60
      {date_of(2025, 4, 20), false},  // Easter Sunday itself is not listed
      {date_of(2025, 6, 8), false},   // nor Pentecost
      {date_of(2025, 12, 24), true},
      {date_of(2024, 12, 24), false},
      {date_of(2026, 1, 6), true},
      {date_of(2026, 5, 2), false},
      {date_of(2027, 11, 11), true},  // a Thursday
      {date_of(2027, 8, 15), true},   // a Sunday still counts
  };
  for (const Case& c : cases) EXPECT_EQ(is_polish_public_holiday(c.day), c.holiday) << text(c.day);
}

// A default Calendar means 8 hours and the built-in Polish rule. 24 December 2024, a Tuesday, is
// still a working day because that holiday starts in 2025.
TEST(Calendar, DefaultIsBuiltInPolishWithEightHours) {
  ScopedCalendar calendar{Calendar{}};
  EXPECT_EQ(working_hours_per_day(), 8.0);
  EXPECT_TRUE(std::holds_alternative<BuiltInPolish>(shared_calendar()->holidays));
  EXPECT_FALSE(is_working_day(date_of(2025, 4, 21)));
  EXPECT_TRUE(is_working_day(date_of(2024, 12, 24)));
}

// A Country holds its listed days and the years the list covers. Within a covered year only the
// list counts. Outside it, PL falls back to the built-in rule and any other code has no holidays.
TEST(Calendar, HolidaySources) {
  const Country pl_2025{.code = "PL", .region = std::nullopt, .days = {date_of(2025, 3, 3)}, .years = {2025}};
  const Country de_2025{.code = "DE", .region = std::nullopt, .days = {date_of(2025, 10, 3)}, .years = {2025}};
  struct Case {
    const char* what;
    HolidaySource source;
    Date day;
    bool holiday;
  };
  const Case cases[] = {
      {"none", NoHolidays{}, date_of(2025, 12, 25), false},
      {"dates: listed", Dates{{date_of(2025, 3, 3)}}, date_of(2025, 3, 3), true},
      {"dates: unlisted", Dates{{date_of(2025, 3, 3)}}, date_of(2025, 12, 25), false},
      {"PL covered year: listed", pl_2025, date_of(2025, 3, 3), true},
      {"PL covered year: not listed", pl_2025, date_of(2025, 1, 1), false},
      {"PL uncovered year: built-in", pl_2025, date_of(2026, 1, 1), true},
      {"PL uncovered year: built-in workday", pl_2025, date_of(2026, 3, 3), false},
      {"DE covered year", de_2025, date_of(2025, 10, 3), true},
      {"DE uncovered year", de_2025, date_of(2026, 10, 3), false},
      {"DE uncovered year, Polish holiday", de_2025, date_of(2026, 1, 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_holiday(c.source, c.day), c.holiday) << c.what;
}

// shared_calendar hands out a shared handle, so a reader holding it keeps the calendar it took
// after another one is installed.
TEST(Calendar, ReaderKeepsCalendarItTook) {
  ScopedCalendar first{Calendar{.hours_per_day = 6.0, .holidays = NoHolidays{}}};
  const auto held = shared_calendar();
  install_calendar(Calendar{.hours_per_day = 7.0, .holidays = BuiltInPolish{}});
  EXPECT_EQ(held->hours_per_day, 6.0);
  EXPECT_EQ(working_hours_per_day(), 7.0);
}

TEST(Calendar, AScopedCalendarPutsBackWhatWasInstalled) {
  ScopedCalendar outer{Calendar{.hours_per_day = 6.0, .holidays = NoHolidays{}}};
  {
    ScopedCalendar inner{Calendar{.hours_per_day = 7.0, .holidays = NoHolidays{}}};
    EXPECT_EQ(working_hours_per_day(), 7.0);
    install_calendar(Calendar{.hours_per_day = 5.0, .holidays = NoHolidays{}});  // as a tools/call does
    EXPECT_EQ(working_hours_per_day(), 5.0);
  }
  // The outer calendar returns even though install_calendar replaced the inner one: a scope
  // restores what was in force when it began, not what it installed.
  EXPECT_EQ(working_hours_per_day(), 6.0);
}

TEST(Calendar, HolidaysAround) {
  ScopedCalendar calendar{Calendar{}};
  // The window reaches 400 days either side of the date. 2025-06-15 minus 400 days is 2024-05-11
  // and plus 400 is 2026-07-20. Results are ymd strings in ascending order.
  const auto got = holidays_around(date_of(2025, 6, 15));
  // 2024-05-11 .. 2026-07-20 under the built-in rule.
  const std::vector<std::string> expected = {
      "2024-05-30", "2024-08-15", "2024-11-01", "2024-11-11", "2024-12-25", "2024-12-26", "2025-01-01",
      "2025-01-06", "2025-04-21", "2025-05-01", "2025-05-03", "2025-06-19", "2025-08-15", "2025-11-01",
      "2025-11-11", "2025-12-24", "2025-12-25", "2025-12-26", "2026-01-01", "2026-01-06", "2026-04-06",
      "2026-05-01", "2026-05-03", "2026-06-04",
  };
  EXPECT_EQ(got, expected);

  // Both ends are candidates.
  install_calendar(Calendar{.hours_per_day = std::nullopt, .holidays = Dates{{date_of(2024, 5, 10), date_of(2024, 5, 11),
                                                                               date_of(2026, 7, 20), date_of(2026, 7, 21)}}});
  // 10 May 2024 and 21 July 2026 lie one day outside the window and are left out.
  EXPECT_EQ(holidays_around(date_of(2025, 6, 15)), (std::vector<std::string>{"2024-05-11", "2026-07-20"}));
}

// The counts take the working days after `a` up to and including `b`, and give zero when `b` is
// not after `a`. Friday to Monday is therefore 1 and Monday to Friday is 4. The except form also
// drops each skip date once, but only when it falls in that range on a working day. A skip entry
// that is no real date changes nothing.
TEST(WorkingDays, Counts) {
  struct Case {
    const char* what;
    HolidaySource source;
    Date a;
    Date b;
    std::vector<Date> skip;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"same day", NoHolidays{}, date_of(2025, 3, 3), date_of(2025, 3, 3), {}, 0},
      {"backwards", NoHolidays{}, date_of(2025, 3, 7), date_of(2025, 3, 3), {}, 0},
      {"Friday to Monday", NoHolidays{}, date_of(2025, 3, 7), date_of(2025, 3, 10), {}, 1},
      {"Monday to Friday", NoHolidays{}, date_of(2025, 3, 3), date_of(2025, 3, 7), {}, 4},
      {"Sunday to Saturday", NoHolidays{}, date_of(2025, 3, 2), date_of(2025, 3, 8), {}, 5},
      {"four weeks", NoHolidays{}, date_of(2025, 3, 2), date_of(2025, 3, 30), {}, 20},
      {"across Easter", BuiltInPolish{}, date_of(2025, 4, 18), date_of(2025, 4, 22), {}, 1},
      {"across Christmas 2025", BuiltInPolish{}, date_of(2025, 12, 19), date_of(2026, 1, 2), {}, 6},
      {"across Christmas 2024", BuiltInPolish{}, date_of(2024, 12, 20), date_of(2025, 1, 3), {}, 7},
      {"whole of 2025", BuiltInPolish{}, date_of(2024, 12, 31), date_of(2025, 12, 31), {}, 251},
      {"skip a Saturday", NoHolidays{}, date_of(2025, 3, 3), date_of(2025, 3, 10), {date_of(2025, 3, 8)}, 5},
      {"skip the end day", NoHolidays{}, date_of(2025, 3, 3), date_of(2025, 3, 10), {date_of(2025, 3, 10)}, 4},
      {"skip the start day", NoHolidays{}, date_of(2025, 3, 3), date_of(2025, 3, 10), {date_of(2025, 3, 3)}, 5},
      {"skip twice the same", NoHolidays{}, date_of(2025, 3, 3), date_of(2025, 3, 10), {date_of(2025, 3, 5), date_of(2025, 3, 5)}, 4},
      {"skip a holiday", BuiltInPolish{}, date_of(2025, 4, 18), date_of(2025, 4, 22), {date_of(2025, 4, 21)}, 1},
      {"listed dates, one on a Sunday", Dates{{date_of(2025, 3, 5), date_of(2025, 3, 9)}}, date_of(2025, 3, 3), date_of(2025, 3, 10),
       {}, 4},
      {"skip a listed date", Dates{{date_of(2025, 3, 5)}}, date_of(2025, 3, 3), date_of(2025, 3, 10), {date_of(2025, 3, 5)}, 4},
      {"a country's listed year", Country{"DE", std::nullopt, {date_of(2025, 10, 3)}, {2025}}, date_of(2025, 9, 29),
       date_of(2025, 10, 6), {}, 4},
      {"Poland past its listed years", Country{"PL", std::nullopt, {date_of(2024, 1, 1)}, {2024}}, date_of(2025, 4, 18),
       date_of(2025, 4, 22), {}, 1},
      {"another country past its listed years", Country{"DE", std::nullopt, {}, {2024}}, date_of(2025, 4, 18),
       date_of(2025, 4, 22), {}, 2},
      {"a skipped day that is no date", NoHolidays{}, date_of(2025, 2, 27), date_of(2025, 3, 4),
       {Date{std::chrono::year{2025}, std::chrono::February, std::chrono::day{31}}}, 3},
  };
  // Each case runs in both zones. The counts work on dates alone, so the zone must not change
  // them.
  for (const char* zone_name : kZones) {
    platform::ScopedZone zone(zone_name);
    for (const Case& c : cases) {
      ScopedCalendar calendar{Calendar{.hours_per_day = std::nullopt, .holidays = c.source}};
      EXPECT_EQ(count_working_days_except(c.a, c.b, c.skip), c.expected) << c.what << " in " << zone_name;
      // The plain count takes no skip list, so it is compared only for cases without one.
      if (c.skip.empty()) {
        EXPECT_EQ(count_working_days(c.a, c.b), c.expected) << c.what;
      }
    }
  }
}

// Days off under the built-in holidays: each counts once, and only on a
// weekday in range that is no holiday. Easter Monday is 2025-04-21.
TEST(WorkingDays, DaysOffBesideBuiltInHolidays) {
  ScopedCalendar calendar{Calendar{}};
  const Date thursday = date_of(2025, 4, 17);
  const Date wednesday = date_of(2025, 4, 23);  // Friday, Tuesday and itself count
  struct Case {
    const char* what;
    std::vector<Date> skip;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"none", {}, 3},
      {"one weekday", {date_of(2025, 4, 22)}, 2},
      {"the same weekday twice, apart", {date_of(2025, 4, 22), date_of(2025, 4, 18), date_of(2025, 4, 22)}, 1},
      {"the holiday itself, twice", {date_of(2025, 4, 21), date_of(2025, 4, 21)}, 3},
      {"a Saturday", {date_of(2025, 4, 19)}, 3},
      {"the first day, before the range", {thursday}, 3},
      {"the last day, in the range", {wednesday}, 2},
      {"a day after the range", {date_of(2025, 4, 24)}, 3},
      {"no date", {Date{std::chrono::year{2025}, std::chrono::April, std::chrono::day{31}}}, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(count_working_days_except(thursday, wednesday, c.skip), c.expected) << c.what;
}

// Counting by weeks and by each year's holidays on weekdays must agree with
// asking day by day, for every kind of holiday source, over ranges that
// start and end on every weekday and cross Easter (its date moves from year
// to year), Christmas and New Year, and listed holidays that fall on a
// weekend.
TEST(WorkingDays, CountsAsDayByDay) {
  struct Case {
    const char* what;
    HolidaySource source;
  };
  const Case cases[] = {
      {"built-in", BuiltInPolish{}},
      {"no holidays", NoHolidays{}},
      {"listed dates across years, some on weekends",
       Dates{{date_of(2024, 12, 24), date_of(2025, 1, 4), date_of(2025, 4, 21), date_of(2025, 6, 19),
              date_of(2025, 11, 1), date_of(2026, 1, 6), date_of(2026, 4, 6), date_of(2026, 8, 15)}}},
      {"Poland listed for 2025 only, the rule around it",
       Country{"PL", std::nullopt, {date_of(2025, 1, 1), date_of(2025, 5, 3), date_of(2025, 8, 15), date_of(2025, 11, 11)},
               {2025}}},
      {"another country listed for 2025 only",
       Country{"DE", std::nullopt, {date_of(2025, 4, 18), date_of(2025, 10, 3), date_of(2025, 10, 4)}, {2025}}},
  };
  // The list holds a duplicate, a Saturday, a day before any range starts and days in several
  // years, so dropping duplicates, weekends and out-of-range dates is all checked against the
  // day-by-day count.
  const std::vector<Date> skip{date_of(2025, 4, 22), date_of(2025, 4, 26), date_of(2025, 12, 24), date_of(2025, 12, 31),
                               date_of(2025, 12, 31), date_of(2026, 4, 6), date_of(2024, 3, 29)};
  const std::chrono::sys_days start{date_of(2024, 1, 3)};
  for (const Case& c : cases) {
    ScopedCalendar calendar{Calendar{.hours_per_day = std::nullopt, .holidays = c.source}};
    // Starts move 23 days at a time over about three years. 23 leaves remainder 2 modulo 7, so
    // start weekdays cycle through all seven.
    for (int from = 0; from < 1100; from += 23) {
      for (int length : {0, 1, 3, 6, 13, 40, 97, 200, 400}) {
        const Date a{start + std::chrono::days{from}};
        const Date b{start + std::chrono::days{from + length}};
        std::uint32_t plain = 0;
        std::uint32_t skipping = 0;
        // The reference loop starts the day after `a` and includes `b`, the same bounds the counts
        // use.
        for (auto day = std::chrono::sys_days{a} + std::chrono::days{1}; day <= std::chrono::sys_days{b};
             day += std::chrono::days{1}) {
          if (!is_working_day(Date{day})) continue;
          ++plain;
          if (std::ranges::find(skip, Date{day}) == skip.end()) ++skipping;
        }
        EXPECT_EQ(count_working_days(a, b), plain) << c.what << ": " << format_ymd(a) << " " << format_ymd(b);
        EXPECT_EQ(count_working_days_except(a, b, skip), skipping)
            << c.what << ": " << format_ymd(a) << " " << format_ymd(b);
      }
    }
  }
}

// next_working_day is the first working day strictly after `from`, and second_working_day_after is
// the one after that. last_working_day_on_or_before returns `from` when it is a working day,
// otherwise the nearest earlier one. Good Friday is no holiday under the built-in rule, so it is
// the answer from Easter Monday.
TEST(WorkingDays, Walks) {
  struct Case {
    const char* what;
    HolidaySource source;
    Date from;
    Date next;
    Date second;
    Date on_or_before;
  };
  const Case cases[] = {
      {"mid-week", NoHolidays{}, date_of(2025, 3, 4), date_of(2025, 3, 5), date_of(2025, 3, 6), date_of(2025, 3, 4)},
      {"Friday", NoHolidays{}, date_of(2025, 3, 7), date_of(2025, 3, 10), date_of(2025, 3, 11), date_of(2025, 3, 7)},
      {"Saturday", NoHolidays{}, date_of(2025, 3, 8), date_of(2025, 3, 10), date_of(2025, 3, 11), date_of(2025, 3, 7)},
      {"Sunday", NoHolidays{}, date_of(2025, 3, 9), date_of(2025, 3, 10), date_of(2025, 3, 11), date_of(2025, 3, 7)},
      {"Good Friday", BuiltInPolish{}, date_of(2025, 4, 18), date_of(2025, 4, 22), date_of(2025, 4, 23), date_of(2025, 4, 18)},
      {"Easter Monday", BuiltInPolish{}, date_of(2025, 4, 21), date_of(2025, 4, 22), date_of(2025, 4, 23), date_of(2025, 4, 18)},
      {"before Christmas 2025", BuiltInPolish{}, date_of(2025, 12, 23), date_of(2025, 12, 29), date_of(2025, 12, 30),
       date_of(2025, 12, 23)},
      {"after Christmas 2025", BuiltInPolish{}, date_of(2025, 12, 28), date_of(2025, 12, 29), date_of(2025, 12, 30),
       date_of(2025, 12, 23)},
      {"New Year 2026", BuiltInPolish{}, date_of(2025, 12, 31), date_of(2026, 1, 2), date_of(2026, 1, 5), date_of(2025, 12, 31)},
      {"Epiphany 2026", BuiltInPolish{}, date_of(2026, 1, 6), date_of(2026, 1, 7), date_of(2026, 1, 8), date_of(2026, 1, 5)},
  };
  for (const char* zone_name : kZones) {
    platform::ScopedZone zone(zone_name);
    for (const Case& c : cases) {
      ScopedCalendar calendar{Calendar{.hours_per_day = std::nullopt, .holidays = c.source}};
      EXPECT_EQ(next_working_day(c.from), c.next) << c.what;
      EXPECT_EQ(second_working_day_after(c.from), c.second) << c.what;
      EXPECT_EQ(last_working_day_on_or_before(c.from), c.on_or_before) << c.what;
    }
  }
}

TEST(WorkingDays, WalksStopAtTheEndOfTheDateRange) {
  // 32767-12-29 is the last Friday the dates can hold; -32767-01-01 a Friday.
  const Date first = date_of(-32767, 1, 1);
  ScopedCalendar calendar{Calendar{.hours_per_day = std::nullopt, .holidays = Dates{{first}}}};
  // With no later date to step to, a walk returns its starting date. So Friday the 29th stays, and
  // Sunday the 31st, not a working day, also comes back unchanged.
  EXPECT_EQ(next_working_day(date_of(32767, 12, 29)), date_of(32767, 12, 29));
  EXPECT_EQ(next_working_day(date_of(32767, 12, 31)), date_of(32767, 12, 31));
  EXPECT_EQ(next_working_day(date_of(32767, 12, 28)), date_of(32767, 12, 29));
  // `first` is a listed holiday with no earlier date, so the backward walk returns it unchanged.
  EXPECT_EQ(last_working_day_on_or_before(first), first);
  EXPECT_EQ(last_working_day_on_or_before(date_of(-32767, 1, 4)), date_of(-32767, 1, 4));
  // Monday the 4th works and returns itself. From Sunday the 3rd, the walk back reaches only
  // Saturday and the listed Friday before the range ends, so it returns the Sunday.
  EXPECT_EQ(last_working_day_on_or_before(date_of(-32767, 1, 3)), date_of(-32767, 1, 3));
}

TEST(WorkingDays, SameOrNextWorkingDay) {
  ScopedCalendar calendar{Calendar{.hours_per_day = std::nullopt, .holidays = NoHolidays{}}};
  const Date monday = date_of(2025, 3, 10);
  struct Case {
    Date b;
    bool expected;
  };
  // True when `b` is `a` itself or `a` is the first working day after `b`. With `a` on a Monday,
  // the Friday and weekend before it qualify, but Thursday and any later day do not.
  const Case cases[] = {
      {date_of(2025, 3, 10), true},  {date_of(2025, 3, 9), true},   {date_of(2025, 3, 8), true},  {date_of(2025, 3, 7), true},
      {date_of(2025, 3, 6), false},  {date_of(2025, 3, 11), false}, {date_of(2025, 3, 17), false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_same_or_next_working_day(monday, c.b), c.expected) << text(c.b);
  // `a` on a weekend counts from the Friday before it.
  EXPECT_TRUE(is_same_or_next_working_day(date_of(2025, 3, 9), date_of(2025, 3, 7)));
  EXPECT_TRUE(is_same_or_next_working_day(date_of(2025, 3, 9), date_of(2025, 3, 6)));
  EXPECT_FALSE(is_same_or_next_working_day(date_of(2025, 3, 9), date_of(2025, 3, 10)));
}

// The next calls already see the newly installed calendar. Easter Monday 2025 becomes a working
// day, and the count from Good Friday to Tuesday goes from 1 to 2.
TEST(WorkingDays, NewCalendarChangesAnswers) {
  ScopedCalendar calendar{Calendar{}};
  EXPECT_FALSE(is_working_day(date_of(2025, 4, 21)));
  EXPECT_EQ(count_working_days(date_of(2025, 4, 18), date_of(2025, 4, 22)), 1u);
  install_calendar(Calendar{.hours_per_day = std::nullopt, .holidays = NoHolidays{}});
  EXPECT_TRUE(is_working_day(date_of(2025, 4, 21)));
  EXPECT_EQ(count_working_days(date_of(2025, 4, 18), date_of(2025, 4, 22)), 2u);
}

// Which day "today" is depends on the zone, and so does its answer.
TEST(WorkingDays, TodayFollowsTheZone) {
  ScopedCalendar calendar{Calendar{}};
  // The clock is fixed at 02:00 UTC on 22 April 2025. That is already the 22nd in Warsaw but still
  // the 21st, Easter Monday, in Santiago.
  platform::ScopedClock clock(platform::Instant{sys_days{date_of(2025, 4, 22)}.time_since_epoch() + 2h});
  {
    platform::ScopedZone zone("Europe/Warsaw");
    EXPECT_EQ(platform::today(), date_of(2025, 4, 22));
    EXPECT_TRUE(is_working_day(platform::today()));
  }
  {
    platform::ScopedZone zone("America/Santiago");
    EXPECT_EQ(platform::today(), date_of(2025, 4, 21));
    EXPECT_FALSE(is_working_day(platform::today()));
  }
}

TEST(Timestamps, Read) {
  struct Case {
    const char* text;
    sys_days day;
    nanoseconds time;
  };
  // Date and time may be separated by T, t or a space, and the text ends with Z, z or an offset,
  // which is subtracted to reach UTC. So 01:30 at +02:00 is 23:30 the day before, and 23:30 at
  // -05:30 is 05:00 the next day. A Unicode minus sign works like a hyphen, and fraction digits
  // past the ninth are dropped.
  const Case cases[] = {
      {"2025-03-01T10:00:00Z", sys_days{2025y / March / 1}, 10h},
      {"2025-03-01 10:00:00Z", sys_days{2025y / March / 1}, 10h},
      {"2025-03-01t10:00:00.123+01:00", sys_days{2025y / March / 1}, 9h + 123ms},
      {"2025-03-01T01:30:00+02:00", sys_days{2025y / February / 28}, 23h + 30min},
      {"2025-03-01T23:30:00-05:30", sys_days{2025y / March / 2}, 5h},
      {"2025-03-01T23:30:00\u221205:30", sys_days{2025y / March / 2}, 5h},
      {"2025-03-01T10:00:00z", sys_days{2025y / March / 1}, 10h},
      {"2025-03-01T10:00:00.123456789Z", sys_days{2025y / March / 1}, 10h + 123456789ns},
      {"2025-03-01T10:00:00.1234567891234Z", sys_days{2025y / March / 1}, 10h + 123456789ns},
      {"2025-03-01T10:00:00+23:59", sys_days{2025y / February / 28}, 10h + 1min},
      {"2024-02-29T00:00:00Z", sys_days{2024y / February / 29}, 0h},
      // A leap second runs into the next minute.
      {"2016-12-31T23:59:60Z", sys_days{2017y / January / 1}, 0h},
  };
  for (const Case& c : cases) {
    const auto got = parse_date(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, Timestamp{c.day} + c.time) << c.text;
  }
}

// A timestamp holds 1677-09-21T00:12:43.145224192Z to
// 2262-04-11T23:47:16.854775807Z; any other four-digit year reads as none,
// never as a date the count wrapped around to.
TEST(Timestamps, EveryFourDigitYear) {
  struct Case {
    const char* text;
    std::optional<Timestamp> expected;
  };
  // Both ends are exact to the nanosecond: one nanosecond past either end gives none. The offset
  // is applied before the range check, so 01:12:43 at +01:00 is still the minimum.
  const Case cases[] = {
      {"0001-01-01T00:00:00Z", std::nullopt},
      {"1000-06-15T12:00:00+02:00", std::nullopt},
      {"1677-09-20T23:59:59Z", std::nullopt},
      {"1677-09-21T00:12:43.145224191Z", std::nullopt},
      {"1677-09-21T00:12:43.145224192Z", Timestamp::min()},
      {"1677-09-21T01:12:43.145224192+01:00", Timestamp::min()},
      {"1678-01-01T00:00:00Z", Timestamp{sys_days{1678y / January / 1}}},
      {"1900-01-01T00:00:00.000000001Z", Timestamp{sys_days{1900y / January / 1}} + 1ns},
      {"1969-12-31T23:59:59.5Z", Timestamp{sys_days{1970y / January / 1}} - 500ms},
      {"2261-12-31T23:59:59Z", Timestamp{sys_days{2261y / December / 31}} + 23h + 59min + 59s},
      {"2262-04-11T23:47:16.854775807Z", Timestamp::max()},
      {"2262-04-12T01:47:16.854775807+02:00", Timestamp::max()},
      {"2262-04-11T23:59:59+01:00", Timestamp{sys_days{2262y / April / 11}} + 22h + 59min + 59s},
      {"2262-04-11T23:47:16.854775808Z", std::nullopt},
      {"2262-04-11T23:47:17Z", std::nullopt},
      {"2300-01-01T00:00:00+01:00", std::nullopt},
      {"9999-12-31T23:59:59Z", std::nullopt},
      {"9999-12-31T23:59:60Z", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_date(c.text), c.expected) << c.text;
}

// The server's own form, "YYYY-MM-DDTHH:MM:SSZ", reads as every other form
// does, whatever value sits in each field.
TEST(Timestamps, ServerFormFieldByField) {
  struct Case {
    const char* text;
    std::optional<Timestamp> expected;
  };
  const Case cases[] = {
      {"2025-03-01T10:20:30Z", Timestamp{sys_days{2025y / March / 1}} + 10h + 20min + 30s},
      {"1970-01-01T00:00:00Z", Timestamp{}},
      {"2000-02-29T23:59:59Z", Timestamp{sys_days{2000y / February / 29}} + 23h + 59min + 59s},
      {"2100-02-29T00:00:00Z", std::nullopt},
      {"2025-04-31T00:00:00Z", std::nullopt},
      {"2025-00-10T00:00:00Z", std::nullopt},
      {"2025-03-00T00:00:00Z", std::nullopt},
      {"2025-03-01T10:59:60Z", Timestamp{sys_days{2025y / March / 1}} + 11h},
      {"2025-03-01T23:59:60Z", Timestamp{sys_days{2025y / March / 2}}},
      {"2025-03-0aT10:00:00Z", std::nullopt},
      {"2025-03-01T1:000:00Z", std::nullopt},
      {"2025-03-01T10:00:00X", std::nullopt},
      {"2025/03/01T10:00:00Z", std::nullopt},
      {"0000-01-01T00:00:00Z", std::nullopt},
      {"1677-12-31T23:59:59Z", Timestamp{sys_days{1677y / December / 31}} + 23h + 59min + 59s},
      {"2262-01-01T00:00:00Z", Timestamp{sys_days{2262y / January / 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_date(c.text), c.expected) << c.text;
}

// The server's form reads as the same text with "+00:00" for its "Z",
// which the general reading takes, whatever single byte is changed: every
// byte value at every place before the "Z".
TEST(Timestamps, ServerFormAgreesWithItsOffsetForm) {
  const std::string bases[] = {"2025-03-01T10:20:30Z", "2024-02-29T23:59:59Z", "1678-01-01T00:00:00Z",
                               "2261-12-31T19:09:09Z"};
  for (const std::string& base : bases) {
    ASSERT_TRUE(parse_date(base).has_value()) << base;
    // `at` stops before the final Z. Each altered text is compared with the same text ending in
    // +00:00, and both must read to the same moment or both fail, about nineteen thousand checks
    // per base.
    for (std::size_t at = 0; at + 1 < base.size(); ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text = base;
        text[at] = static_cast<char>(byte);
        const std::string offset = text.substr(0, text.size() - 1) + "+00:00";
        EXPECT_EQ(parse_date(text), parse_date(offset)) << base << " with byte " << byte << " at " << at;
      }
    }
  }
}

TEST(Timestamps, Refused) {
  // Seconds are required, second 61 is refused, an offset must be written hh:mm up to 23:59, and
  // neither surrounding space nor trailing text is allowed.
  const char* cases[] = {
      "",
      "2025-03-01",
      "2025-03-01T10:00Z",
      "2025-03-01T10:00:00",
      "2025-03-01T10:00:00Z ",
      " 2025-03-01T10:00:00Z",
      "2025-03-01_10:00:00Z",
      "2025-3-01T10:00:00Z",
      "25-03-01T10:00:00Z",
      "+2025-03-01T10:00:00Z",
      "2025-02-29T10:00:00Z",
      "2025-13-01T10:00:00Z",
      "2025-03-01T24:00:00Z",
      "2025-03-01T10:60:00Z",
      "2025-03-01T10:00:61Z",
      "2025-03-01T10:00:00.Z",
      "2025-03-01T10:00:00+01",
      "2025-03-01T10:00:00+0100",
      "2025-03-01T10:00:00+01:60",
      "2025-03-01T10:00:00+24:00",
      "2025-03-01T10:00:00UTC",
      "2025-03-01T10:00:00+01:00:00",
      "2025-03-01T10:00:00ZZ",
  };
  for (const char* c : cases) EXPECT_FALSE(parse_date(c).has_value()) << c;
}

// A text whose first ten bytes sort below the floor of `since` is never
// read to a moment at or after it: the furthest a time of day, a leap second
// and an offset reach is under three days past the text's date.
TEST(Timestamps, DayFloorRulesOutOnlyEarlierTimes) {
  // The floor is always three days before the date of `since`, whatever its time of day. 10 March
  // gives 7 March, 2 March gives 27 February, and one nanosecond before 1970 lands on 28 December
  // 1969.
  EXPECT_EQ(day_floor_text(Timestamp{sys_days{2025y / March / 10}}), "2025-03-07");
  EXPECT_EQ(day_floor_text(Timestamp{sys_days{2025y / March / 10}} + 23h + 59min), "2025-03-07");
  EXPECT_EQ(day_floor_text(Timestamp{sys_days{2025y / March / 2}}), "2025-02-27");
  EXPECT_EQ(day_floor_text(Timestamp{sys_days{1970y / January / 1}} - 1ns), "1969-12-28");

  const Timestamp since = Timestamp{sys_days{2025y / March / 10}};
  struct Case {
    const char* text;
    bool ruled_out;
  };
  const Case cases[] = {
      // The latest moment a text dated three days earlier can stand for.
      {"2025-03-06T23:59:60.999999999-23:59", true},
      {"2025-03-06T10:00:00Z", true},
      {"2024-12-31T23:59:59\u221223:59", true},
      {"2025-03-07T23:59:59-23:59", false},
      {"2025-03-09T00:00:00Z", false},
      {"2025-03-10T00:00:00Z", false},
      {"2025-03-10T01:00:00+01:00", false},
      {"2025-03-11T00:00:00+23:59", false},
      // Texts that do not read are ruled out or not by their bytes alone.
      {" 2025-03-10T00:00:00Z", true},
      {"", true},
      {"2025-3-10T00:00:00Z", false},
      {"20250310T000000Z", false},
  };
  const std::optional<std::string> floor = day_floor_text(since);
  ASSERT_TRUE(floor.has_value());
  for (const Case& c : cases) {
    const std::string_view text(c.text);
    // Only the first kDayTextSize bytes are compared with the floor, as plain strings. For a text
    // that reads, these bytes are its date.
    EXPECT_EQ(text.substr(0, kDayTextSize) < *floor, c.ruled_out) << c.text;
    if (!c.ruled_out) continue;
    const auto read = parse_date(text);
    // A ruled-out text must either fail to read or read to a moment before `since`.
    EXPECT_TRUE(!read || *read < since) << c.text;
  }
}

// parse_ymd wants four, two and two digits joined by hyphens, forming a real date, with nothing
// around them. format_ymd pads the year to four digits, so 987 becomes 0987.
TEST(Dates, Text) {
  EXPECT_EQ(parse_ymd("2024-02-29"), date_of(2024, 2, 29));
  for (const char* bad : {"2025-02-29", "2025-13-01", "2025-1-01", "2025-01-01 ", "2025/01/01", "", "20250101"}) {
    EXPECT_FALSE(parse_ymd(bad).has_value()) << bad;
  }
  EXPECT_EQ(format_ymd(date_of(2025, 1, 6)), "2025-01-06");
  EXPECT_EQ(format_ymd(date_of(987, 12, 31)), "0987-12-31");
}

}  // namespace
}  // namespace calendar
