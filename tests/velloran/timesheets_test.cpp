// The saved weeks of timesheets.json: the fixture read whole, the short
// positional forms, and one fault anywhere gives no saved week at all.
#include "velloran/timesheets.h"

#include <gtest/gtest.h>

#include "support/data_files.h"
#include "velloran/readers.h"

namespace {

using files::Entry;
using files::Timesheet;
using offline::Saved;
using testing_support::broken_texts;
using testing_support::DataFolder;

// read_timesheets returns the list of saved weeks. The fixture holds two: the first with every key
// filled and the second in the short positional form.
TEST(Timesheets, ReadsTheFixture) {
  DataFolder data;
  const auto saved = files::read_timesheets(data.put_fixture("timesheets.json"));
  ASSERT_EQ(saved.size(), 2u);

  Timesheet first;
  first.monday = "2026-03-02";
  first.days = {"2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06"};
  first.entries = {
      Entry{501, 42, "Billing", 9, "Development", 3.0, "2026-03-02", "export"},
      Entry{502, std::nullopt, "Internal", 11, "Meeting", 1.5, "2026-03-03", ""},
  };
  first.tickets = {{42, {"Invoice export", "Billing"}}};
  files::Ticket recent;
  recent.id = 42;
  recent.subject = "Invoice export";
  recent.project = "Billing";
  recent.projectId = 3;
  recent.tracker = "Bug";
  recent.status = "In progress";
  recent.priority = "Normal";
  recent.assignee = "Ann Lee";
  recent.author = "Bo Ek";
  recent.updatedOn = "2026-03-01T10:00:00Z";
  recent.url = "https://redmine.example.com/issues/42";
  recent.comment = files::Comment{900, "Bo Ek", "2026-03-01T09:00:00Z", "<p>Done?</p>", false, false, std::nullopt};
  recent.bounce = files::Bounce{2, {"Ann Lee", "Bo Ek"}};
  recent.sprint = cache::Named{5, "Sprint 5"};
  recent.storyPoints = 3.0;
  first.recent = {recent};
  first.defaultActivityId = 9;
  first.activities = {{9, {9, "Development"}}, {11, {11, "Meeting"}}};
  first.usualDay = 8.0;
  first.offline = true;
  first.asOf = "2026-03-02T08:00:00Z";
  first.pending = {{"42:old", files::PendingKind::Set, 3}};
  first.failed = {{"7:x", "Closed ticket", 2, true}};
  // Each saved week pairs its sheet with the savedAt text, kept as written with its offset.
  EXPECT_EQ(saved[0], (Saved{first, "2026-03-04T18:00:00+01:00"}));

  Timesheet second;  // eight positional values: the last six keys take their defaults
  second.monday = "2026-02-23";
  second.defaultActivityId = 9;
  // Only monday and defaultActivityId differ from a default-constructed Timesheet.
  EXPECT_EQ(saved[1], (Saved{second, "2026-02-27T18:00:00+01:00"}));
}

TEST(Timesheets, AnyFaultGivesNoSavedWeek) {
  // A sheet with its required keys; each case adds to it or takes from it.
  const std::string head = R"("monday": "2026-03-02", "days": [], "tickets": {}, "recent": [])";
  const std::string entry = R"("id": -5, "projectName": "P", "activityId": 9, "activityName": "A", "spentOn": "d", "comments": "")";
  // sheet appends extra after defaultActivityId, so extra can add optional keys or repeat an
  // existing one. with_entry makes the given fields the only entry, and since entry lacks hours
  // and issueId, each case supplies them.
  auto sheet = [&](const std::string& extra) {
    return R"([{"savedAt": "s", "sheet": {)" + head + R"(, "entries": [], "defaultActivityId": 9)" + extra + "}}]";
  };
  auto with_entry = [&](const std::string& fields) {
    return R"([{"savedAt": "s", "sheet": {)" + head + R"(, "defaultActivityId": 9, "entries": [{)" + fields + "}]}}]";
  };

  DataFolder data;
  // The sound forms first: each reads one week.
  const std::vector<std::string> sound = {
           sheet(""),
           sheet(R"(, "usualDay": null, "asOf": null, "extra": {"deep": [1]})"),
           sheet(R"(, "pending": [{"key": "k", "kind": "delete", "id": 1}])"),
           with_entry(entry + R"(, "hours": 2)"),
           with_entry(entry + R"(, "hours": 2, "issueId": null)"),
           R"([{"savedAt": "s", "sheet": ["m", [], [], {}, [], 1, {}, null, false, null, [], [], false, false]}])",
       };
  for (const auto& text : sound)
    EXPECT_EQ(files::read_timesheets(data.put("timesheets.json", text)).size(), 1u) << text;

  // Each of these faults alone empties the result. They are a missing, repeated, null or negative
  // defaultActivityId; null for pending, activities or offline; a ticket key that is not a number;
  // and a pending kind in the wrong case or given as an object. They also include a recent ticket
  // with only an id, hours as text or repeated, a negative issueId and a fractional activityId. A
  // positional sheet of 7 or 15 values also fails, so 8 to 14 are taken. So do a short positional
  // entry, no savedAt, and an object at the top.
  std::vector<std::string> faulty = broken_texts("timesheets.json");
  faulty.insert(faulty.end(), {
                                  R"([{"savedAt": "s", "sheet": {)" + head + R"(, "entries": []}}])",
                                  sheet(R"(, "defaultActivityId": 9)"),
                                  R"([{"savedAt": "s", "sheet": {)" + head + R"(, "entries": [], "defaultActivityId": null}}])",
                                  R"([{"savedAt": "s", "sheet": {)" + head + R"(, "entries": [], "defaultActivityId": -1}}])",
                                  sheet(R"(, "pending": null)"),
                                  sheet(R"(, "activities": null)"),
                                  sheet(R"(, "offline": null)"),
                                  sheet(R"(, "tickets": {"4x": {"subject": "s", "project": "p"}})"),
                                  sheet(R"(, "pending": [{"key": "k", "kind": "Set", "id": 1}])"),
                                  sheet(R"(, "pending": [{"key": "k", "kind": {"set": 1}, "id": 1}])"),
                                  sheet(R"(, "recent": [{"id": 1}])"),
                                  with_entry(entry + R"(, "hours": "2")"),
                                  with_entry(entry + R"(, "hours": 2, "hours": 3)"),
                                  with_entry(entry + R"(, "hours": 2, "issueId": -4)"),
                                  with_entry(R"("id": 1, "projectName": "P", "activityId": 2.0, "activityName": "A", "hours": 1, "spentOn": "d", "comments": "")"),
                                  R"([{"savedAt": "s", "sheet": ["m", [], [], {}, [], 1, {}]}])",
                                  R"([{"savedAt": "s", "sheet": ["m", [], [], {}, [], 1, {}, null, false, null, [], [], false, false, 0]}])",
                                  R"([{"savedAt": "s", "sheet": ["m", [], [[1, null, "P", 9, "A", 1, "d"]], {}, [], 1, {}, null]}])",
                                  R"([{"sheet": {}}])",
                                  R"({})",
                              });
  for (const auto& text : faulty)
    EXPECT_TRUE(files::read_timesheets(data.put("timesheets.json", text)).empty()) << text;
  // A file that does not exist also gives no saved week.
  EXPECT_TRUE(files::read_timesheets(data.at("none.json")).empty());
}

// A repeated ticket id inside tickets is taken rather than refused, with the later value winning,
// while repeated keys elsewhere, such as hours, make the file unreadable. The saved week here is
// the positional pair of sheet and savedAt, and the second ticket uses the positional subject and
// project form.
TEST(Timesheets, RepeatedTicketKeepsTheLater) {
  DataFolder data;
  const auto saved = files::read_timesheets(data.put(
      "timesheets.json",
      R"([[{"monday": "m", "days": [], "entries": [], "recent": [], "defaultActivityId": 1,
          "tickets": {"4": {"subject": "a", "project": "p"}, "4": ["b", "q"]}}, "s"]])"));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].sheet.tickets, (std::map<std::uint64_t, files::TicketName>{{4, {"b", "q"}}}));
}

}  // namespace
