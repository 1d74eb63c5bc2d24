/*
 * Checks how a promise kind turns a day into a promised date under an installed calendar, and how
 * whole words are found in a promise's text. Working-day promises step over weekends and the
 * calendar's holidays. Weekday and next-week promises go by the weekday alone, whatever the
 * holidays.
 */
#include "calendar/promises.h"

#include <chrono>

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "support/dates.h"

namespace promises {
namespace {

using calendar::Date;
using namespace std::chrono;

using testing_support::ymd;

TEST(PromisedDates, Resolve) {
  // From Tuesday 2025-12-23 under BuiltInPolish, two working days end on the 30th. The 24th to the
  // 26th and the weekend count for nothing, and the 29th counts as one.
  struct Case {
    const char* what;
    calendar::HolidaySource holidays;
    Date day;
    // OnWeekday counts Monday as 0 and Sunday as 6. A promise made on its own weekday gives that
    // weekday a week later, and InWorkingDays{0} returns the day itself even on a Sunday.
    PromiseKind kind;
    Date expected;
  };
  // 2025-03-07 is a Friday, 2025-03-09 a Sunday, 2025-03-10 a Monday.
  const Case cases[] = {
      {"tomorrow on a Friday", calendar::NoHolidays{}, ymd(2025, 3, 7), InWorkingDays{1}, ymd(2025, 3, 10)},
      {"zero days on a Sunday", calendar::NoHolidays{}, ymd(2025, 3, 9), InWorkingDays{0}, ymd(2025, 3, 9)},
      {"three days over a weekend", calendar::NoHolidays{}, ymd(2025, 3, 6), InWorkingDays{3}, ymd(2025, 3, 11)},
      {"two days before Christmas", calendar::BuiltInPolish{}, ymd(2025, 12, 23), InWorkingDays{2}, ymd(2025, 12, 30)},
      {"over Easter Monday", calendar::BuiltInPolish{}, ymd(2025, 4, 18), InWorkingDays{1}, ymd(2025, 4, 22)},
      {"Monday on a Monday", calendar::NoHolidays{}, ymd(2025, 3, 10), OnWeekday{0}, ymd(2025, 3, 17)},
      {"Monday on a Sunday", calendar::NoHolidays{}, ymd(2025, 3, 9), OnWeekday{0}, ymd(2025, 3, 10)},
      {"Friday on a Monday", calendar::NoHolidays{}, ymd(2025, 3, 10), OnWeekday{4}, ymd(2025, 3, 14)},
      {"Sunday on a Monday", calendar::NoHolidays{}, ymd(2025, 3, 10), OnWeekday{6}, ymd(2025, 3, 16)},
      {"Thursday on a Friday", calendar::NoHolidays{}, ymd(2025, 3, 7), OnWeekday{3}, ymd(2025, 3, 13)},
      {"weekday ignores holidays", calendar::BuiltInPolish{}, ymd(2025, 4, 17), OnWeekday{0}, ymd(2025, 4, 21)},
      {"next week on a Sunday", calendar::NoHolidays{}, ymd(2025, 3, 9), NextWeek{}, ymd(2025, 3, 10)},
      {"next week on a Monday", calendar::NoHolidays{}, ymd(2025, 3, 10), NextWeek{}, ymd(2025, 3, 17)},
      {"next week on a Wednesday", calendar::NoHolidays{}, ymd(2025, 12, 31), NextWeek{}, ymd(2026, 1, 5)},
      {"next week ignores holidays", calendar::BuiltInPolish{}, ymd(2025, 4, 16), NextWeek{}, ymd(2025, 4, 21)},
  };
  for (const Case& c : cases) {
    // Each case installs its own calendar for the loop body, so its holiday source is the one
    // resolve_promised_date sees.
    calendar::ScopedCalendar installed{calendar::Calendar{.hours_per_day = std::nullopt, .holidays = c.holidays}};
    EXPECT_EQ(resolve_promised_date(c.day, c.kind), c.expected) << c.what;
  }
}

TEST(PromisedDates, WholeWord) {
  struct Case {
    const char* text;
    const char* word;
    bool expected;
  };
  // contains_whole_word matches with case. A letter or digit next to the match spoils it, Polish
  // letters and superscript digits included, while spaces, punctuation, '_' and '-' do not. A
  // spoiled occurrence does not stop a later one from matching.
  const Case cases[] = {
      {"I will do it next week.", "next week", true},
      {"next week", "next week", true},
      {"maybe next weekend", "next week", false},
      {"next weekend, or next week", "next week", true},  // the second occurrence counts
      {"(next week)", "next week", true},
      {"next_week", "next", true},
      {"next-week", "week", true},
      {"NEXT WEEK", "next week", false},  // case matters
      {"do jutra", "jutra", true},
      {"jutrą", "jutr", false},           // a Polish letter after it is a letter
      {"żjutro", "jutro", false},         // and before it
      {"1jutro", "jutro", false},
      {"jutro²", "jutro", false},         // superscript two is a number
      {"w piątek.", "piątek", true},
      {"", "jutro", false},
  };
  for (const Case& c : cases) EXPECT_EQ(contains_whole_word(c.text, c.word), c.expected) << c.text << " / " << c.word;
}

}  // namespace
}  // namespace promises
