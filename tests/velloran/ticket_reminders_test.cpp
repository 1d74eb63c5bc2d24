/*
 * Checks the reminder-time menu and the loading of the reminders file. Each menu case makes a
 * fresh temporary shared folder and, when the case has habits, writes a habits file of repeated
 * reminderAt entries. It then asks suggest_reminder_times for the choices at a fixed local instant
 * and compares both the joined menu text and each choice's local date and minute. The standard
 * cases run once per zone under a ScopedZone, and a zone with a skipped hour checks local times
 * that do not exist. The calendar is installed before any suggestion is asked for, because the
 * workday and holiday answers depend on it.
 */
#include "velloran/ticket_reminders.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "support/process.h"

namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;
using ticket_reminders::ReminderChoice;

// Dereferences the parse result without a check, so callers pass only fixed year-month-day
// literals that parse.
calendar::Date date_of(std::string_view text) { return *calendar::parse_ymd(text); }

// The instant of a local wall-clock time in the zone in force.
platform::Instant local(std::string_view date, std::chrono::nanoseconds time) {
  // to_instant gives an empty result for a local time the zone skips, as the skipped-hour test
  // asserts, so callers here pass only times that exist.
  return *platform::to_instant(date_of(date), time);
}

std::string shown(const ReminderChoice& c) {
  const auto l = platform::to_local(c.at);
  // duration_cast truncates, so seconds and fractions are dropped: a choice at 14:59:59.9 counts
  // 899 minutes and prints as 14:59, and 680 minutes splits into 680 / 60 = 11 and 680 % 60 = 20,
  // printed 11:20.
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(l.time).count();
  return fmt::format("{} {:02}:{:02}", calendar::format_ymd(l.date), minutes / 60, minutes % 60);
}

std::vector<std::string> shown(const std::vector<ReminderChoice>& choices) {
  std::vector<std::string> out;
  for (const auto& c : choices) out.push_back(shown(c));
  return out;
}

std::string menu(const std::vector<ReminderChoice>& choices) {
  std::string out;
  // Joins each choice's menu wording with a comma and a space; the empty check keeps a separator
  // off the front, so the result can be compared with the k constants below.
  for (const auto& c : choices) out += (out.empty() ? "" : ", ") + ticket_reminders::reminder_menu_text(c);
  return out;
}

std::string habits_with(const std::vector<std::pair<std::string, int>>& times) {
  std::string entries;
  for (const auto& [text, count] : times) {
    for (int i = 0; i < count; ++i) {
      entries += (entries.empty() ? "" : ",");
      // Every entry shares the same kind, issue and instant, so only the extra text and the repeat
      // count vary; {{"8:30", 3}} yields three identical entries.
      entries += R"({"kind":"reminderAt","issueId":1,"at":"2025-01-01T10:00:00Z","extra":")" + text + R"("})";
    }
  }
  return R"({"version":1,"entries":[)" + entries + "]}";
}

// One menu scenario: a label for failure output, the local date and time taken as now, the habit
// texts with their repeat counts, the expected menu text, and the expected times in menu order.
struct MenuCase {
  const char* what;
  const char* date;
  std::chrono::nanoseconds time;
  std::vector<std::pair<std::string, int>> usual;  // reminderAt texts and how often
  std::string text;
  std::vector<std::string> at;  // each choice's local date and time, in order
};

// kNoAfternoon lacks the afternoon, kWeekend lacks next week and kFridayLate lacks both; the cases
// below pin which set the code under test offers on each day and hour.
const char* const kFull =
    "in an hour = now plus one hour, afternoon = today at 15:00, morning = the next workday at 09:00, "
    "next week = next Monday at 09:00";
const char* const kNoAfternoon =
    "in an hour = now plus one hour, morning = the next workday at 09:00, next week = next Monday at 09:00";
const char* const kWeekend =
    "in an hour = now plus one hour, afternoon = today at 15:00, morning = the next workday at 09:00";
const char* const kFridayLate = "in an hour = now plus one hour, morning = the next workday at 09:00";

void run_menu_cases(const std::vector<MenuCase>& cases) {
  // Installed before any suggestion so that every batch sees the same holidays, whichever test ran
  // before it.
  calendar::install_calendar(calendar::Calendar{});  // the built-in Polish holidays
  for (const MenuCase& c : cases) {
    // A fresh folder per case keeps one case's habits from reaching the next; a case with no
    // habits writes no file at all.
    TempDir shared;
    if (!c.usual.empty()) shared.write("habits.json", habits_with(c.usual));
    const auto choices = ticket_reminders::suggest_reminder_times(shared.path(), local(c.date, c.time));
    // The zone name goes into the failure message because the same cases run under more than one
    // zone.
    EXPECT_EQ(menu(choices), c.text) << c.what << " in " << platform::zone_name();
    EXPECT_EQ(shown(choices), c.at) << c.what << " in " << platform::zone_name();
  }
}

// Plain days and the days around Polish holidays, with no habits; the same
// wall-clock answers in any zone that keeps its clock on these days.
TEST(ReminderMenu, StandardChoicesByDayAndHour) {
  // Worked through the first case: Tuesday 10:20 gives 11:20 for in an hour, 15:00 today,
  // Wednesday 09:00 as the next workday and the following Monday 09:00. The afternoon is kept at
  // 13:59:59.9 and dropped at 14:00, so 14:00 is the cut-off. At 23:30, in an hour crosses
  // midnight to 00:30. The holiday cases show the next workday skipping the days the calendar
  // marks free.
  const std::vector<MenuCase> cases = {
      {"a plain Tuesday morning", "2025-03-11", 10h + 20min, {}, kFull,
       {"2025-03-11 11:20", "2025-03-11 15:00", "2025-03-12 09:00", "2025-03-17 09:00"}},
      {"seconds are dropped from in an hour", "2025-03-11", 10h + 20min + 45s, {}, kFull,
       {"2025-03-11 11:20", "2025-03-11 15:00", "2025-03-12 09:00", "2025-03-17 09:00"}},
      {"the last afternoon moment", "2025-03-10", 13h + 59min + 59s + 900ms, {}, kFull,
       {"2025-03-10 14:59", "2025-03-10 15:00", "2025-03-11 09:00", "2025-03-17 09:00"}},
      {"two o'clock ends the afternoon", "2025-03-10", 14h, {}, kNoAfternoon,
       {"2025-03-10 15:00", "2025-03-11 09:00", "2025-03-17 09:00"}},
      {"a Thursday", "2025-03-13", 16h, {}, kNoAfternoon,
       {"2025-03-13 17:00", "2025-03-14 09:00", "2025-03-17 09:00"}},
      {"a Friday afternoon", "2025-03-14", 15h, {}, kFridayLate, {"2025-03-14 16:00", "2025-03-17 09:00"}},
      {"a Saturday", "2025-03-15", 11h, {}, kWeekend, {"2025-03-15 12:00", "2025-03-15 15:00", "2025-03-17 09:00"}},
      {"late evening runs into the next day", "2025-03-11", 23h + 30min, {}, kNoAfternoon,
       {"2025-03-12 00:30", "2025-03-12 09:00", "2025-03-17 09:00"}},
      {"before 11 November", "2025-11-10", 10h, {}, kFull,
       {"2025-11-10 11:00", "2025-11-10 15:00", "2025-11-12 09:00", "2025-11-17 09:00"}},
      {"on 11 November", "2025-11-11", 10h, {}, kWeekend,
       {"2025-11-11 11:00", "2025-11-11 15:00", "2025-11-12 09:00"}},
      {"the Friday before Easter Monday", "2025-04-18", 10h, {}, kWeekend,
       {"2025-04-18 11:00", "2025-04-18 15:00", "2025-04-22 09:00"}},
      {"Easter Monday", "2025-04-21", 10h, {}, kWeekend,
       {"2025-04-21 11:00", "2025-04-21 15:00", "2025-04-22 09:00"}},
      {"the day before Corpus Christi", "2025-06-18", 14h, {}, kNoAfternoon,
       {"2025-06-18 15:00", "2025-06-20 09:00", "2025-06-23 09:00"}},
      {"before 24 December 2025", "2025-12-23", 10h, {}, kFull,
       {"2025-12-23 11:00", "2025-12-23 15:00", "2025-12-29 09:00", "2025-12-29 09:00"}},
      {"24 December 2024 was a working day", "2024-12-23", 10h, {}, kFull,
       {"2024-12-23 11:00", "2024-12-23 15:00", "2024-12-24 09:00", "2024-12-30 09:00"}},
  };
  for (const char* zone : {"Europe/Warsaw", "America/New_York"}) {
    platform::ScopedZone in_zone(zone);
    // Stops the test when the zone is unknown, instead of running the cases in some other zone.
    ASSERT_TRUE(in_zone.known()) << zone;
    run_menu_cases(cases);
  }
}

TEST(ReminderMenu, UsualTimeFromHabits) {
  platform::ScopedZone warsaw("Europe/Warsaw");
  // Expected opening of the menu when a habit is usual. The time is written with a two-digit hour,
  // so a habit text of 8:30 appears as 08:30, and this choice comes first in the list.
  auto usual = [](const char* t) {
    return fmt::format("their usual time = {} on the next workday, or today if it is still ahead, ", t);
  };
  // A time is usual from three repeats, not two. It falls today only when it is at least half an
  // hour ahead: 10:50 at 10:20 is today, but at 10:20:01 it moves to the next workday. A habit
  // text matching a standard choice's text gives way to the next most frequent. So 15:00 four
  // times yields 16:00 while the afternoon is offered and 15:00 once it is not, and 9:00 yields
  // nothing while 09:00 stays. An unreadable top text such as 25:00 hides 8:30 altogether.
  const std::vector<MenuCase> cases = {
      {"8:30 three times on a Tuesday", "2025-03-11", 10h + 20min, {{"8:30", 3}}, usual("08:30") + kFull,
       {"2025-03-12 08:30", "2025-03-11 11:20", "2025-03-11 15:00", "2025-03-12 09:00", "2025-03-17 09:00"}},
      {"8:30 twice is not usual", "2025-03-11", 10h + 20min, {{"8:30", 2}}, kFull,
       {"2025-03-11 11:20", "2025-03-11 15:00", "2025-03-12 09:00", "2025-03-17 09:00"}},
      {"exactly half an hour ahead is today", "2025-03-11", 10h + 20min, {{"10:50", 3}}, usual("10:50") + kFull,
       {"2025-03-11 10:50", "2025-03-11 11:20", "2025-03-11 15:00", "2025-03-12 09:00", "2025-03-17 09:00"}},
      {"one second less is the next workday", "2025-03-11", 10h + 20min + 1s, {{"10:50", 3}},
       usual("10:50") + kFull,
       {"2025-03-12 10:50", "2025-03-11 11:20", "2025-03-11 15:00", "2025-03-12 09:00", "2025-03-17 09:00"}},
      {"15:00 gives way to the afternoon", "2025-03-11", 10h, {{"15:00", 4}, {"16:00", 3}}, usual("16:00") + kFull,
       {"2025-03-11 16:00", "2025-03-11 11:00", "2025-03-11 15:00", "2025-03-12 09:00", "2025-03-17 09:00"}},
      {"without the afternoon 15:00 is usual", "2025-03-11", 14h + 10min, {{"15:00", 4}, {"16:00", 3}},
       usual("15:00") + kNoAfternoon,
       {"2025-03-11 15:00", "2025-03-11 15:10", "2025-03-12 09:00", "2025-03-17 09:00"}},
      {"9:00 gives way to the morning", "2025-03-11", 10h + 20min, {{"9:00", 3}}, kFull,
       {"2025-03-11 11:20", "2025-03-11 15:00", "2025-03-12 09:00", "2025-03-17 09:00"}},
      {"09:00 is written apart from 9:00", "2025-03-11", 10h + 20min, {{"09:00", 3}}, usual("09:00") + kFull,
       {"2025-03-12 09:00", "2025-03-11 11:20", "2025-03-11 15:00", "2025-03-12 09:00", "2025-03-17 09:00"}},
      {"a usual 25:00 hides the next text", "2025-03-11", 10h + 20min, {{"25:00", 4}, {"8:30", 3}}, kFull,
       {"2025-03-11 11:20", "2025-03-11 15:00", "2025-03-12 09:00", "2025-03-17 09:00"}},
      {"on a Saturday the usual time is Monday's", "2025-03-15", 7h, {{"8:30", 3}}, usual("08:30") + kWeekend,
       {"2025-03-17 08:30", "2025-03-15 08:00", "2025-03-15 15:00", "2025-03-17 09:00"}},
      {"before a holiday the usual time skips it", "2025-11-10", 10h, {{"8:30", 3}}, usual("08:30") + kFull,
       {"2025-11-12 08:30", "2025-11-10 11:00", "2025-11-10 15:00", "2025-11-12 09:00", "2025-11-17 09:00"}},
  };
  run_menu_cases(cases);

  TempDir shared;
  // Unlike the output of habits_with, this object has no version key, and the menu must then match
  // the habit-free answer for Friday 15:00.
  shared.write("habits.json", R"({"entries":[]})");
  EXPECT_EQ(menu(ticket_reminders::suggest_reminder_times(shared.path(), local("2025-03-14", 15h))), kFridayLate)
      << "an unreadable habits file counts as no habits";
}

// Iran moved its clocks from 00:00 to 01:00 on Monday 22 March 2021.
TEST(ReminderMenu, SkippedLocalTimes) {
  platform::ScopedZone tehran("Asia/Tehran");
  ASSERT_TRUE(tehran.known());
  calendar::install_calendar(calendar::Calendar{});
  // Confirms the zone data still skips 00:30 on the jump day; without that gap the expectations
  // below would not reach a missing local time.
  ASSERT_FALSE(platform::to_instant(date_of("2021-03-22"), 30min)) << "the zone data moved";

  TempDir shared;
  // Three repeats make 0:30 a usual time.
  shared.write("habits.json", habits_with({{"0:30", 3}}));
  // Friday: the usual 00:30 falls into Monday's lost hour, so it is left out.
  auto friday = ticket_reminders::suggest_reminder_times(shared.path(), local("2021-03-19", 10h));
  EXPECT_EQ(shown(friday), (std::vector<std::string>{"2021-03-19 11:00", "2021-03-19 15:00", "2021-03-22 09:00"}));
  // Sunday 23:30: in an hour is 01:30 after the jump, still to the minute.
  auto sunday = ticket_reminders::standard_reminder_times(local("2021-03-21", 23h + 30min + 15s));
  // standard_reminder_times takes no folder, so no habit choice can appear here, whatever the
  // habits file holds.
  EXPECT_EQ(shown(sunday), (std::vector<std::string>{"2021-03-22 01:30", "2021-03-22 09:00"}));
}

TEST(ReminderMenu, DescribedFromTheSharedFolder) {
  platform::ScopedZone warsaw("Europe/Warsaw");
  calendar::install_calendar(calendar::Calendar{});
  TempDir shared;
  shared.write("habits.json", habits_with({{"8:30", 3}}));
  // describe_reminder_choices takes only the folder, so the clock is fixed at Tuesday 10:20 for it
  // and for platform::now below.
  platform::ScopedClock clock(local("2025-03-11", 10h + 20min));
  EXPECT_EQ(ticket_reminders::describe_reminder_choices(shared.path()),
            "their usual time = 08:30 on the next workday, or today if it is still ahead, in an hour = now plus "
            "one hour, afternoon = today at 15:00, morning = the next workday at 09:00, next week = next Monday at "
            "09:00");
  // Only the fixed-clock choices have texts here: afternoon 15:00, morning 9:00 and next week
  // 9:00. In an hour has no entry, and the hours are written without a leading zero, unlike the
  // menu's 08:30.
  EXPECT_EQ(ticket_reminders::standard_time_texts(ticket_reminders::standard_reminder_times(platform::now())),
            (std::vector<std::string>{"15:00", "9:00", "9:00"}));
}

TEST(Reminders, FileIsReadWholeOrNotAtAll) {
  TempDir shared;
  // A missing file is not an error: it reads as version 1 with no reminders.
  auto missing = ticket_reminders::load_reminders(shared.path());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->version, 1u);
  EXPECT_TRUE(missing->reminders.empty());

  // Keys the reader does not know are kept, both per reminder and at the top level, and a null
  // notifiedAt and an absent seenAt both read as empty.
  shared.write("reminders.json", R"({"version":2,"reminders":[{"issueId":42,"at":"2025-03-12T09:00:00+01:00",
    "setAt":"2025-03-11T10:00:00Z","setIn":"plan","subject":"Login fails","project":"Portal",
    "notifiedAt":null,"pinned":true}],"device":"desk"})");
  auto read = ticket_reminders::load_reminders(shared.path());
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->version, 2u);
  ASSERT_EQ(read->reminders.size(), 1u);
  const auto& r = read->reminders[0];
  EXPECT_EQ(r.issueId, 42u);
  // The instant keeps the offset it was written with.
  EXPECT_EQ(r.at.to_string(), "2025-03-12T09:00:00+01:00");
  EXPECT_EQ(r.project, "Portal");
  EXPECT_FALSE(r.notifiedAt);
  EXPECT_FALSE(r.seenAt);
  ASSERT_NE(r.otherKeys.find("pinned"), nullptr);
  EXPECT_EQ(*r.otherKeys.find("pinned"), json::Value(true));
  ASSERT_NE(read->otherKeys.find("device"), nullptr);

  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  // Any single fault refuses the whole file, and the message gives the line and column where the
  // reader stopped.
  const Case cases[] = {
      {"a reminder without project",
       R"({"version":1,"reminders":[{"issueId":1,"at":"2025-03-12T09:00:00Z","setAt":"2025-03-11T10:00:00Z","setIn":"p","subject":"s"}]})",
       "missing field `project` at line 1 column 124"},
      {"no version", R"({"reminders":[]})", "missing field `version` at line 1 column 16"},
      {"text after the object", R"({"version":1} x)", "trailing characters at line 1 column 15"},
  };
  for (const Case& c : cases) {
    shared.write("reminders.json", c.text);
    auto refused = ticket_reminders::load_reminders(shared.path());
    ASSERT_FALSE(refused) << c.what;
    EXPECT_EQ(refused.error().message, c.error) << c.what;
  }
}

}  // namespace
