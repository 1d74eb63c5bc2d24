// The offline time data: loading both files, finding a saved week, and the
// queued changes replayed onto a copy of it.
#include "velloran/offline.h"

#include <gtest/gtest.h>

#include "support/data_files.h"

namespace {

using TimeEntry = files::Entry;
using files::PendingKind;
using files::Timesheet;
using testing_support::DataFolder;
using testing_support::ymd;

// A saved week of three entries, one without a ticket, marked offline and already listing one
// pending change.
Timesheet saved_week() {
  Timesheet week;
  week.monday = "2026-03-02";
  week.entries = {
      TimeEntry{501, 42, "Billing", 9, "Development", 3.0, "2026-03-02", "export"},
      TimeEntry{502, std::nullopt, "Internal", 11, "Meeting", 1.5, "2026-03-03", ""},
      TimeEntry{503, 7, "Web", 9, "Development", 1.0, "2026-03-03", "x"},
  };
  week.tickets = {{42, {"Invoice export", "Billing"}}};
  week.defaultActivityId = 9;
  week.offline = true;
  week.asOf = "2026-03-01T08:00:00Z";
  week.pending = {{"old:1", PendingKind::Set, 90}};
  return week;
}

// Wraps the rows in the queue file's shape and parses them; a parse failure is recorded as a test
// failure and leaves the queue empty.
offline::OfflineTime with_queue(const std::string& changes) {
  offline::OfflineTime data;
  auto queue = offline::read_queue(R"({"changes": [)" + changes + "]}");
  EXPECT_TRUE(queue) << queue.error().message();
  if (queue) data.queue = std::move(*queue);
  return data;
}

TEST(Offline, QueueReplayedOntoTheWeek) {
  // Row 9 belongs to another week and is ignored. Row 4 is a withdrawn add and makes no entry. Row
  // 5 sets 501 to 4 with a null comment, so the comment is kept. Row 6 sets the entry that row 2
  // added. Row 8 names no existing entry and changes nothing. Row 11 sets row 3's new entry to 2.
  const auto data = with_queue(R"(
    {"id": 1, "monday": "2026-03-02", "key": "42:a", "ticket": {"subject": "Other", "project": "Other"},
     "change": ["add", 42, "2026-03-04", 2, 9, "tests"]},
    {"id": 2, "monday": "2026-03-02", "key": "55:a", "ticket": {"subject": "Docs", "project": "Wiki"},
     "change": ["add", 55, "2026-03-05", 1, 12, "docs"]},
    {"id": 3, "monday": "2026-03-02", "key": "56:a", "change": ["add", 56, "2026-03-05", 1, 12, ""]},
    {"id": 4, "monday": "2026-03-02", "key": "42:w", "withdrawn": true, "change": ["add", 42, "2026-03-05", 8, 9, ""]},
    {"id": 5, "monday": "2026-03-02", "key": "+501:s", "ticket": {"subject": "X", "project": "Y"},
     "change": ["set", 501, 4, null]},
    {"id": 6, "monday": "2026-03-02", "key": "-2:s", "ticket": {"subject": "Z", "project": "Z"},
     "change": ["set", -2, 0.5, "fixed"]},
    {"id": 7, "monday": "2026-03-02", "key": "503:d", "failed": "Ticket closed", "gone": true, "change": ["delete", 503]},
    {"id": 8, "monday": "2026-03-02", "key": "999:s", "change": ["set", 999, 1, "never"]},
    {"id": 9, "monday": "2026-02-23", "key": "42:old", "change": ["add", 42, "2026-02-24", 5, 9, ""]},
    {"id": 10, "monday": "2026-03-02", "key": "12a:d", "withdrawn": true, "ticket": {"subject": "Q", "project": "Q"},
     "change": ["delete", 502]},
    {"id": 11, "monday": "2026-03-02", "key": "3:x", "change": ["set", -3, 2, null]})");

  Timesheet expected = saved_week();
  // New entries get ids -1, -2 and -3 in the order their adds apply. Ticket 42 takes Billing and
  // Development like the saved entries; activity 12 appears in no saved entry and gets an empty
  // name.
  expected.entries = {
      TimeEntry{501, 42, "Billing", 9, "Development", 4.0, "2026-03-02", "export"},
      TimeEntry{-1, 42, "Billing", 9, "Development", 2.0, "2026-03-04", "tests"},
      TimeEntry{-2, 55, "Wiki", 12, "", 0.5, "2026-03-05", "fixed"},
      TimeEntry{-3, 56, "", 12, "", 2.0, "2026-03-05", ""},
  };
  // Tickets come from rows whose key starts with an unsigned number: 55 and 501 are added, and 42
  // keeps its saved title. Keys -2 and 12a add none, nor do rows without ticket info.
  expected.tickets = {{42, {"Invoice export", "Billing"}}, {55, {"Docs", "Wiki"}}, {501, {"X", "Y"}}};
  // Pending keeps the saved item first, then one item per row of this week with its id. Withdrawn
  // rows are listed as deletes; failed row 7 and the other week's row 9 are left out.
  expected.pending = {
      {"old:1", PendingKind::Set, 90}, {"42:a", PendingKind::Add, 1},    {"55:a", PendingKind::Add, 2},
      {"56:a", PendingKind::Add, 3},   {"42:w", PendingKind::Delete, 4}, {"+501:s", PendingKind::Set, 5},
      {"-2:s", PendingKind::Set, 6},   {"999:s", PendingKind::Set, 8},   {"12a:d", PendingKind::Delete, 10},
      {"3:x", PendingKind::Set, 11},
  };
  // The failed row is listed with its message, its id and its gone flag, and entry 503 is removed.
  expected.failed = {{"503:d", "Ticket closed", 7, true}};
  // False as third argument clears offline, and the fourth argument becomes asOf.
  expected.offline = false;
  expected.asOf = "2026-03-04T18:00:00+01:00";

  EXPECT_EQ(offline::apply_time_queue(data, saved_week(), false, "2026-03-04T18:00:00+01:00"), expected);
}

TEST(Offline, TicketNumberOfAKey) {
  struct Case {
    std::string key;
    bool added;
  };
  // The ticket is the number before the first colon, with an optional leading + and at most the
  // largest 64-bit unsigned value; one more fails. A minus, empty digits, letters or no colon add
  // nothing.
  const Case cases[] = {
      {"123:x", true},  {"+123:x", true},   {"123:x:y", true}, {"123", false},
      {"-1:x", false},  {":x", false},      {"+:x", false},    {"12a:x", false},
      {"18446744073709551616:x", false},    {"18446744073709551615:x", true},
  };
  for (const auto& c : cases) {
    const auto data = with_queue(R"({"id": 1, "monday": "2026-03-02", "key": ")" + c.key +
                                 R"(", "ticket": {"subject": "S", "project": "P"}, "change": ["delete", 1]})");
    const auto week = offline::apply_time_queue(data, saved_week(), false, "");
    // The saved week already holds ticket 42, so an added ticket makes two.
    EXPECT_EQ(week.tickets.size(), c.added ? 2u : 1u) << c.key;
  }
}

TEST(Offline, MondayWithoutLeadingZerosMatchesNoChange) {
  Timesheet week = saved_week();
  // Mondays are compared as text, so 2026-3-2 does not match the row's 2026-03-02 and the delete
  // is not applied.
  week.monday = "2026-3-2";
  const auto data = with_queue(R"({"id": 1, "monday": "2026-03-02", "key": "k", "change": ["delete", 501]})");
  Timesheet expected = week;
  expected.offline = false;
  // With no matching change, offline and asOf are still set from the arguments.
  expected.asOf = "s";
  EXPECT_EQ(offline::apply_time_queue(data, week, false, "s"), expected);
}

TEST(Offline, DeleteRemovesEveryEntryWithTheId) {
  Timesheet week = saved_week();
  // A second entry with id 501 is appended.
  week.entries.push_back(week.entries[0]);
  const auto data = with_queue(R"({"id": 1, "monday": "2026-03-02", "key": "k", "change": ["delete", 501]})");
  // Passing true keeps the week marked offline.
  const auto result = offline::apply_time_queue(data, week, true, "s");
  ASSERT_EQ(result.entries.size(), 2u);
  EXPECT_EQ(result.entries[0].id, 502);
  EXPECT_EQ(result.entries[1].id, 503);
  EXPECT_TRUE(result.offline);
}

TEST(Offline, LoadingAndFindingTheWeek) {
  DataFolder data;
  // Two weeks share the Monday text; the first match wins, which is activity 2 with savedAt b. The
  // week spelled without zeros never matches.
  data.put("timesheets.json", R"([
    {"sheet": {"monday": "2026-3-2", "days": [], "entries": [], "tickets": {}, "recent": [], "defaultActivityId": 1}, "savedAt": "a"},
    {"sheet": {"monday": "2026-03-02", "days": [], "entries": [], "tickets": {}, "recent": [], "defaultActivityId": 2}, "savedAt": "b"},
    {"sheet": {"monday": "2026-03-02", "days": [], "entries": [], "tickets": {}, "recent": [], "defaultActivityId": 3}, "savedAt": "c"}
  ])");
  const auto loaded = offline::load_offline_time(data.dir.path());
  // With no queue file the queue is empty and is not marked unreadable.
  EXPECT_FALSE(loaded.queue_unreadable);
  EXPECT_EQ(loaded.queue, offline::Queue{});
  const auto found = offline::find_offline_entry(loaded, ymd(2026, 3, 2));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first.defaultActivityId, 2u);
  EXPECT_EQ(found->second, "b");
  EXPECT_FALSE(offline::find_offline_entry(loaded, ymd(2026, 3, 9)));

  // The found week comes back as saved but for the flags the replay sets.
  Timesheet expected = found->first;
  // asOf takes the savedAt text of the found week.
  expected.asOf = "b";
  EXPECT_EQ(offline::apply_time_queue(loaded, found->first, false, found->second), expected);

  DataFolder empty;
  // A folder with only the queue file: three changes are read, but no week is found.
  empty.put_fixture("time-queue.json");
  const auto no_weeks = offline::load_offline_time(empty.dir.path());
  EXPECT_EQ(no_weeks.queue.changes.size(), 3u);
  EXPECT_FALSE(offline::find_offline_entry(no_weeks, ymd(2026, 3, 2)));
}

// A queue file that is there but cannot be read or parsed is reported as
// unreadable rather than shown as an empty queue.
TEST(Offline, BrokenQueueIsNotAnEmptyQueue) {
  struct Case {
    std::string name;
    std::optional<std::string> text;  // none: a folder in the file's place
    bool unreadable;
  };
  // A file without a changes key reads as an empty queue. Cut or empty text, an unknown change
  // kind such as a capitalised Add, or a folder at the queue's path are unreadable.
  const Case cases[] = {
      {"sound", testing_support::data_fixture("time-queue.json"), false},
      {"empty object", "{}", false},
      {"cut", R"({"changes": [)", true},
      {"empty", "", true},
      {"wrong kind", R"({"changes": [{"id": 1, "monday": "2026-03-02", "key": "k", "change": ["Add"]}]})", true},
      {"folder", std::nullopt, true},
  };
  for (const auto& c : cases) {
    DataFolder data;
    data.put_fixture("timesheets.json");
    // The folder case puts a directory at the queue file's path so that reading it fails.
    if (c.text)
      data.put("time-queue.json", *c.text);
    else
      std::filesystem::create_directories(data.at("time-queue.json"));
    const auto loaded = offline::load_offline_time(data.dir.path());
    EXPECT_EQ(loaded.queue_unreadable, c.unreadable) << c.name;
    if (c.unreadable) {
      EXPECT_EQ(loaded.queue, offline::Queue{}) << c.name;
    }
    EXPECT_EQ(loaded.saved.size(), 2u) << c.name;  // the other file reads all the same
    const auto found = offline::find_offline_entry(loaded, ymd(2026, 3, 2));
    ASSERT_TRUE(found) << c.name;
    // The flag carries through the replay as queueUnreadable on the returned week.
    EXPECT_EQ(offline::apply_time_queue(loaded, found->first, false, found->second).queueUnreadable, c.unreadable)
        << c.name;
  }
}

}  // namespace
