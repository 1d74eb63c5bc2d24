#include "velloran/habits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "support/cache_builder.h"
#include "support/process.h"

namespace {

using habits::Entry;
using habits::HabitKind;
using testing_support::TempDir;

json::DateTime dt(std::string_view text) { return *json::DateTime::parse(text); }

TEST(Habits, EachEventReadsOnItsOwn) {
  TempDir shared;
  auto none = habits::load_habits(shared.path());
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  shared.write("habits.json", R"({"version":1,"entries":[
    ["picked", 12, "2025-03-10T09:15:00+01:00"],
    {"kind":"reminderAt","issueId":12,"at":"2025-03-10T09:20:00Z","extra":"8:30","device":"desk"},
    ["opened", 12],
    7,
    {"kind":"Picked","issueId":12,"at":"2025-03-10T09:20:00Z"},
    ["acted", 12, "2025-03-10T09:20:00Z", null, "x"],
    {"kind":"acted","issueId":-1,"at":"2025-03-10T09:20:00Z"},
    {"kind":"acted","issueId":2.5,"at":"2025-03-10T09:20:00Z"},
    {"kind":"acted","issueId":3,"at":"2025-03-10T09:20:00Z","extra":5},
    {"kind":"hidden","issueId":4,"at":"2025-03-10 09:20:00z","extra":null}
  ],"owner":"velloran"})");
  auto read = habits::load_habits(shared.path());
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, (std::vector<Entry>{
                       {HabitKind::Picked, 12, dt("2025-03-10T08:15:00Z"), std::nullopt},
                       {HabitKind::ReminderAt, 12, dt("2025-03-10T09:20:00Z"), "8:30"},
                       {HabitKind::Hidden, 4, dt("2025-03-10T09:20:00Z"), std::nullopt},
                   }));

  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  const Case broken[] = {
      {"no version", R"({"entries":[]})", "missing field `version` at line 1 column 14"},
      {"a negative version", R"({"version":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 13"},
      {"entries that are no list", R"({"version":1,"entries":{}})",
       "invalid type: map, expected a sequence at line 1 column 23"},
  };
  for (const Case& c : broken) {
    shared.write("habits.json", c.text);
    auto refused = habits::load_habits(shared.path());
    ASSERT_FALSE(refused) << c.what;
    EXPECT_EQ(refused.error().message, c.error) << c.what;
  }
}

std::vector<Entry> reminders_at(const std::vector<std::pair<std::string, int>>& times) {
  std::vector<Entry> out;
  for (const auto& [text, count] : times)
    for (int i = 0; i < count; ++i) out.push_back({HabitKind::ReminderAt, 1, dt("2025-03-10T09:00:00Z"), text});
  return out;
}

TEST(Habits, FrequentReminderTimes) {
  struct Case {
    const char* what;
    std::vector<Entry> events;
    std::vector<std::string> expected;
  };
  auto mixed = reminders_at({{"8:30", 3}, {"16:00", 3}, {"15:00", 4}, {"7:45", 2}});
  mixed.push_back({HabitKind::Snoozed, 1, dt("2025-03-10T09:00:00Z"), "7:45"});
  mixed.push_back({HabitKind::ReminderAt, 1, dt("2025-03-10T09:00:00Z"), std::nullopt});
  const Case cases[] = {
      {"most often first, then byte order", mixed, {"15:00", "16:00", "8:30"}},
      {"texts count byte for byte", reminders_at({{"9:00", 3}, {"09:00", 2}}), {"9:00"}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(habits::frequent_reminder_times(c.events, 3), c.expected) << c.what;
}

TEST(Habits, LatestEventAndJournalTime) {
  const std::vector<Entry> events = {
      {HabitKind::Skipped, 5, dt("2025-03-10T10:00:00Z"), "first"},
      {HabitKind::Skipped, 5, dt("2025-03-10T11:00:00+01:00"), "second"},
      {HabitKind::Skipped, 6, dt("2025-03-11T10:00:00Z"), std::nullopt},
      {HabitKind::Picked, 5, dt("2025-03-12T10:00:00Z"), std::nullopt},
      {HabitKind::Skipped, 5, dt("2025-03-09T10:00:00Z"), std::nullopt},
  };
  auto latest = habits::find_latest_event(events, HabitKind::Skipped, 5);
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->extra, "second");
  EXPECT_FALSE(habits::find_latest_event(events, HabitKind::Opened, 5));

  using testing_support::Journal;
  cache::Issue ticket = testing_support::Ticket(1)
                            .journal(Journal(1).by(7).at("2025-03-03T10:00:00Z"))
                            .journal(Journal(2).by(7).at("2025-03-01T12:00:00+01:00"))
                            .journal(Journal(3).by(7).at("soon"))
                            .journal(Journal(4).by(8).at("2025-03-05T10:00:00Z"));
  EXPECT_EQ(habits::latest_journal_time_by(ticket, 7), calendar::parse_date("2025-03-03T10:00:00Z"));
  EXPECT_EQ(habits::latest_journal_time_by(ticket, 9), std::nullopt);
}

TEST(Habits, TenDaysBefore) {
  std::vector<std::string> days;
  for (auto d : habits::previous_day(*calendar::parse_ymd("2025-01-03"))) days.push_back(calendar::format_ymd(d));
  EXPECT_EQ(days, (std::vector<std::string>{"2025-01-02", "2025-01-01", "2024-12-31", "2024-12-30", "2024-12-29",
                                            "2024-12-28", "2024-12-27", "2024-12-26", "2024-12-25", "2024-12-24"}));
}

}  // namespace
