/*
 * Tests standing detection. classify_standing weighs a ticket's creation day, the day it entered
 * its current status, a set of dates and an optional manual mark, as of a given day.
 * standing_tickets applies it to the open tickets of loaded data, taking dates from myWeeks and
 * marks from a map. read_standing_overrides loads the marks from standing.json in a folder, and
 * logs a warning and returns nothing when the file does not parse.
 */
#include "analytics/standing.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/log.h"
#include "support/cache_builder.h"
#include "support/data_files.h"

namespace standing {
namespace {

using testing_support::Journal;
using testing_support::Ticket;

using testing_support::ymd;

// As of Wednesday 2025-06-18: the cut-off is Monday 2025-04-28, creation must
// be on or before 2025-03-20 and the status entered on or before 2025-04-19.
constexpr const char* kAsOf = "2025-06-18";
// All four fall on or after the cut-off. In the failing case one is moved to 2025-04-27, which
// leaves three.
const std::vector<const char*> kFourRecent{"2025-04-28", "2025-05-05", "2025-06-02", "2025-07-07"};

// Ticket 5 in status 3. When entered is given, one journal moves it from status 1 to 3 at that
// time; otherwise the status counts from creation.
cache::Issue ticket(const char* created, std::optional<const char*> entered) {
  Ticket t = Ticket(5).status(3).created(created);
  if (entered) t.journal(Journal(1).at(*entered).status_change(1, 3));
  return t;
}

TEST(ClassifyStanding, DetectionAndMarks) {
  struct Case {
    const char* name;
    const char* created;
    std::optional<const char*> entered;
    std::vector<const char*> dates;
    // An override mark: true yields Marked even for a day-old ticket with no dates, and false
    // yields NotStanding even when every test passes.
    std::optional<bool> mark;
    StandingClass expected;
  };
  const Case cases[] = {
      {"all three tests pass", "2025-03-20T10:00:00Z", "2025-04-19T10:00:00Z", kFourRecent, {},
       StandingClass::Detected},
      {"status since creation", "2025-03-20T10:00:00Z", {}, kFourRecent, {}, StandingClass::Detected},
      {"89 days old", "2025-03-21T10:00:00Z", "2025-04-19T10:00:00Z", kFourRecent, {}, StandingClass::NotStanding},
      {"59 days in the status", "2025-03-20T10:00:00Z", "2025-04-20T10:00:00Z", kFourRecent, {},
       StandingClass::NotStanding},
      {"three dates since the cut-off", "2025-03-20T10:00:00Z", {}, {"2025-04-27", "2025-04-28", "2025-05-05", "2025-06-02"},
       {}, StandingClass::NotStanding},
      {"no dates", "2025-03-20T10:00:00Z", {}, {}, {}, StandingClass::NotStanding},
      // By the UTC date: 01:30 at +02:00 is the day before in UTC.
      {"creation counts by its UTC date", "2025-03-21T01:30:00+02:00", {}, kFourRecent, {}, StandingClass::Detected},
      {"a late hour keeps its date", "2025-03-20T23:30:00+02:00", {}, kFourRecent, {}, StandingClass::Detected},
      {"creation that does not read", "2025-03-20", {}, kFourRecent, {}, StandingClass::NotStanding},
      {"status since that does not read", "2025-03-20T10:00:00Z", "yesterday", kFourRecent, {},
       StandingClass::NotStanding},
      {"marked true, one day old", "2025-06-17T10:00:00Z", {}, {}, true, StandingClass::Marked},
      {"marked false though detected", "2025-03-20T10:00:00Z", {}, kFourRecent, false, StandingClass::NotStanding},
  };
  for (const Case& c : cases) {
    std::set<calendar::Date> dates;
    for (const char* day : c.dates) dates.insert(ymd(day));
    // A creation or status time that does not read, such as a bare date or "yesterday", makes the
    // ticket not standing.
    EXPECT_EQ(classify_standing(ticket(c.created, c.entered), dates, ymd(kAsOf), c.mark), c.expected) << c.name;
  }
}

TEST(StandingTickets, OpenTicketsWithTheirMarks) {
  cache::LoadedData loaded;
  // Only status 3 is open, so ticket 3 is left out despite its mark and dates.
  loaded.openStatusIds = {3};
  const auto add = [&](std::uint64_t id, std::uint64_t status, const char* created) {
    cache::Issue t = Ticket(id).status(status).created(created);
    loaded.issues.emplace(id, t);
  };
  add(1, 3, "2025-03-20T10:00:00Z");  // detected
  add(2, 3, "2025-06-17T10:00:00Z");  // marked true, young
  add(3, 9, "2025-03-20T10:00:00Z");  // marked true but closed
  add(4, 3, "2025-03-20T10:00:00Z");  // marked false
  add(5, 3, "2025-03-20T10:00:00Z");  // no dates
  for (const std::uint64_t id : {1, 3, 4}) {
    for (const char* day : kFourRecent) loaded.myWeeks[id].insert(ymd(day));
  }
  const std::map<std::uint64_t, bool> marks{{2, true}, {3, true}, {4, false}};
  // Detected tickets map to true, and tickets kept only by a true mark map to false. Ticket 4's
  // false mark drops it, and ticket 5 has no dates.
  EXPECT_EQ(standing_tickets(loaded, marks, ymd(kAsOf)), (std::map<std::uint64_t, bool>{{1, true}, {2, false}}));

  // Without marks, ticket 4 comes back as detected.
  EXPECT_EQ(standing_tickets(loaded, {}, ymd(kAsOf)), (std::map<std::uint64_t, bool>{{1, true}, {4, true}}));
}

TEST(ReadStandingOverrides, MarksOrNothingWithAWarning) {
  std::vector<std::string> warnings;
  const logging::ScopedSink sink([&](std::string_view target, std::string_view message) {
    warnings.push_back(std::string(target) + " " + std::string(message));
  });

  testing_support::DataFolder shared;
  // With no standing.json the result is empty and nothing is logged.
  EXPECT_TRUE(read_standing_overrides(shared.dir.path()).empty());
  shared.put("standing.json", R"({"ids": [123, 5], "standing": {"123": false, "7": true}})");
  // Only the "standing" object is read, with keys as numbers in quotes; "ids" is ignored.
  EXPECT_EQ(read_standing_overrides(shared.dir.path()), (std::map<std::uint64_t, bool>{{7, true}, {123, false}}));
  EXPECT_TRUE(warnings.empty());

  shared.put("standing.json", R"({"standing": {"x": true}})");
  // One key that is not a number fails the whole read: the result is empty and one warning is
  // logged under the target qm_team_lib::standing.
  EXPECT_TRUE(read_standing_overrides(shared.dir.path()).empty());
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings[0],
            "qm_team_lib::standing reading standing tickets failed: "
            "invalid value: expected key to be a number in quotes at line 1 column 17");
}

}  // namespace
}  // namespace standing
