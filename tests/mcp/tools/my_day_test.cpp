/*
 * Tests the my_day tool, which reports for one date the hours recorded in a saved week file, the
 * usual day length, the hours claimed by pending logTime proposals, the hours left, and a note on
 * how fresh the data is. A fixture pins the clock, time zone and calendar to Monday 2020-03-16 in
 * Warsaw with no holidays. It also seeds a tool world with an instance file and the saved week of
 * 2020-03-09. Each test calls the tool through that world and compares the reply text, compacting
 * any expected JSON first.
 */
#include "mcp/tools/my_day.h"

#include <gtest/gtest.h>

#include <string>

#include "calendar/calendar.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::ToolWorld;

// Monday 2020-03-09: 6.5 h on Tuesday, 2 h on Saturday, saved on Friday.
constexpr std::string_view kWeek =
    R"({"monday":"2020-03-09","updatedAt":"2020-03-13T17:00:00+01:00","usualDay":8,
        "days":[{"day":"2020-03-10","logged":6.5},{"day":"2020-03-14","logged":2},{"day":"2020-03-12","logged":9}]})";

// Builds one pending logTime proposal as JSON; hours is pasted unquoted, so it must be a valid
// JSON number such as "0.25".
std::string log_time(std::uint64_t id, std::string_view hours, std::string_view day) {
  return R"({"id":)" + std::to_string(id) +
         R"(,"createdAt":"2020-03-09T08:00:00Z","source":"agent","issueId":5,"subject":"s","why":"w","kind":"logTime","hours":)" +
         std::string(hours) + R"(,"spentOn":")" + std::string(day) + R"(","comment":""})";
}

// The scoped overrides are declared before world, so they are in place before world is built and
// are undone only after it is destroyed.
class MyDay : public ::testing::Test {
 protected:
  // Today is Monday 2020-03-16 in Warsaw.
  MyDay()
      : clock_(*json::DateTime::parse("2020-03-16T09:00:00Z")->instant()),
        zone_("Europe/Warsaw"),
        calendar_(calendar::Calendar{std::nullopt, calendar::NoHolidays{}}) {
    // Instance settings go to shared storage and the week goes to data storage; individual tests
    // later replace or delete these files.
    world.shared.write("instance.json", R"({"url":"https://tracker.example.com","kind":"redmine"})");
    world.data.write("my_week.json", std::string(kWeek));
  }

  // Sends only a date argument and returns the raw reply string.
  std::string day(std::string_view date) { return world.call("my_day", R"({"date":")" + std::string(date) + "\"}"); }

  platform::ScopedClock clock_;
  platform::ScopedZone zone_;
  calendar::ScopedCalendar calendar_;
  ToolWorld world;
};

TEST_F(MyDay, TheDaysOfTheSavedWeekAndAroundIt) {
  // Suffix shared by replies for days the saved week lists: the note quotes the saved timestamp.
  const std::string as_of =
      R"("updatedAt":"2020-03-13T17:00:00+01:00","note":"Hours as of 2020-03-13T17:00:00+01:00; open My time in Velloran to refresh.")";
  struct Case {
    const char* what;
    std::string arguments;
    std::string reply;
  };
  // Left is the usual day minus logged, floored at zero (9 logged gives 0), and is zero on a
  // Saturday. An unlisted past day or today gives null logged and left, while a later date assumes
  // 0 logged, which leaves 8.
  const Case cases[] = {
      {"a listed day, blanks around the date", R"({"date":" 2020-03-10 "})",
       R"({"day":"2020-03-10","workday":true,"logged":6.5,"usualDay":8.0,"proposed":0.0,"left":1.5,)" + as_of + "}"},
      {"more logged than usual leaves nothing", R"({"date":"2020-03-12"})",
       R"({"day":"2020-03-12","workday":true,"logged":9.0,"usualDay":8.0,"proposed":0.0,"left":0.0,)" + as_of + "}"},
      {"a Saturday", R"({"date":"2020-03-14"})",
       R"({"day":"2020-03-14","workday":false,"logged":2.0,"usualDay":8.0,"proposed":0.0,"left":0.0,)" + as_of + "}"},
      {"a past day the week does not list", R"({"date":"2020-03-11"})",
       R"({"day":"2020-03-11","workday":true,"logged":null,"usualDay":8.0,"proposed":0.0,"left":null,"updatedAt":"2020-03-13T17:00:00+01:00","note":"Velloran keeps hours only for the week of 2020-03-09; ask the user what is logged on 2020-03-11."})"},
      {"today, not listed", "{}",
       R"({"day":"2020-03-16","workday":true,"logged":null,"usualDay":8.0,"proposed":0.0,"left":null,"updatedAt":"2020-03-13T17:00:00+01:00","note":"Velloran keeps hours only for the week of 2020-03-09; ask the user what is logged on 2020-03-16."})"},
      {"a later day", R"({"date":"2099-03-10"})",
       R"({"day":"2099-03-10","workday":true,"logged":0.0,"usualDay":8.0,"proposed":0.0,"left":8.0,"updatedAt":"2020-03-13T17:00:00+01:00","note":"Assumes nothing is logged yet on 2099-03-10."})"},
      {"a date in another form", R"({"date":"2.3.2026"})", "error: date must be YYYY-MM-DD, like 2020-03-16"},
      {"an argument the tool does not take", R"({"day":"2020-03-10"})",
       "-32602: Invalid params: unknown field `day`, expected `date`"},
  };
  for (const Case& c : cases) {
    // Replies starting with "{" are JSON and get compacted; error strings are compared as written.
    const std::string expected = c.reply.rfind("{", 0) == 0 ? compact(c.reply) : c.reply;
    EXPECT_EQ(world.call("my_day", c.arguments), expected) << c.what;
  }
}

TEST_F(MyDay, PendingLogTimeProposalsClaimTheirHours) {
  world.shared.write("proposals.json", R"({"next":5,"list":[)" + log_time(1, "1", "2020-03-10") + "," +
                                           log_time(2, "0.25", "2020-03-10") + "," + log_time(3, "4", "2020-03-11") +
                                           "," + log_time(4, "0.125", "2099-03-10") + "]}");
  // Proposals of 1 and 0.25 for this date add to 1.25 proposed, so left is 8 - 6.5 - 1.25 = 0.25;
  // the 4 h proposal on 2020-03-11 is not counted.
  EXPECT_EQ(day("2020-03-10"),
            compact(R"({"day":"2020-03-10","workday":true,"logged":6.5,"usualDay":8.0,"proposed":1.25,"left":0.25,
              "updatedAt":"2020-03-13T17:00:00+01:00","note":"Hours as of 2020-03-13T17:00:00+01:00; open My time in Velloran to refresh."})"));
  // A proposal of 0.125 shows as 0.13, and the 8 - 0.125 left shows as 7.87.
  EXPECT_EQ(day("2099-03-10"),
            compact(R"({"day":"2099-03-10","workday":true,"logged":0.0,"usualDay":8.0,"proposed":0.13,"left":7.87,
              "updatedAt":"2020-03-13T17:00:00+01:00","note":"Assumes nothing is logged yet on 2099-03-10."})"));

  // With a truncated proposals file, the tool replies with an error prefix instead of hours.
  world.shared.write("proposals.json", "{\"next\":");
  EXPECT_EQ(day("2020-03-10").rfind("error: The proposals file can't be read: ", 0), 0u);
}

TEST_F(MyDay, WithoutASavedWeek) {
  // Without the saved week, logged, left and updatedAt are null, but pending proposals still
  // count.
  std::filesystem::remove(world.data.path() / "my_week.json");
  world.shared.write("proposals.json", R"({"next":2,"list":[)" + log_time(1, "1.5", "2020-03-10") + "]}");
  EXPECT_EQ(day("2020-03-10"),
            compact(R"({"day":"2020-03-10","workday":true,"logged":null,"usualDay":8.0,"proposed":1.5,"left":null,
              "updatedAt":null,"note":"Velloran has not saved this week's hours yet; open My time in Velloran to load them."})"));
}

TEST_F(MyDay, HoursSavedTodayNeedNoNote) {
  // 00:30 in Warsaw is still the day before in UTC: the local date counts.
  world.data.write("my_week.json",
                   R"({"monday":"2020-03-16","updatedAt":"2020-03-15T23:30:00Z","days":[{"day":"2020-03-16","logged":3}]})");
  // The update time is 00:30 on 2020-03-16 in Warsaw, the same local day as today, so no note is
  // given.
  EXPECT_EQ(day("2020-03-16"),
            compact(R"({"day":"2020-03-16","workday":true,"logged":3.0,"usualDay":8.0,"proposed":0.0,"left":5.0,
              "updatedAt":"2020-03-15T23:30:00Z","note":null})"));
  world.data.write("my_week.json",
                   R"({"monday":"2020-03-16","updatedAt":"yesterday","days":[{"day":"2020-03-16","logged":3}]})");
  // An updatedAt that is not a timestamp cannot match today, so the note quotes it as given.
  EXPECT_EQ(day("2020-03-16"),
            compact(R"({"day":"2020-03-16","workday":true,"logged":3.0,"usualDay":8.0,"proposed":0.0,"left":5.0,
              "updatedAt":"yesterday","note":"Hours as of yesterday; open My time in Velloran to refresh."})"));
}

}  // namespace
