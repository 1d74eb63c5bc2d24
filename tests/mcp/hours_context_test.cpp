/*
 * Checks the hours helpers on the week of Monday 2020-03-09. fifth_working_day counts working days
 * past holidays, find_free_day searches for a workday with room for some hours, and hours_context
 * writes myDay into a reply, adding an over object when the hours do not fit. Every test installs
 * a ScopedCalendar first, and the helpers go by the holidays it puts in place. Saved days are
 * built by week and pending log-time proposals by log_time. Pending hours count against their day
 * unless the call leaves their id out.
 */
#include "mcp/hours_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "json/writer.h"
#include "support/tool_world.h"

namespace {

using std::chrono::day;
using std::chrono::March;
using std::chrono::year;
using testing_support::compact;

calendar::Date march(unsigned d) { return calendar::Date{year{2020}, March, day{d}}; }

// A calendar whose only listed days are the given holidays, with nothing else set.
calendar::Calendar holidays(std::set<calendar::Date> days) {
  return calendar::Calendar{std::nullopt, calendar::Dates{std::move(days)}};
}

// The week of Monday 2020-03-09 with `logged` hours on each listed day, usual 8.
mcp::WeekHours week(std::vector<std::pair<std::string, double>> logged) {
  files::MyWeek saved{"2020-03-09", "2020-03-13T17:00:00+01:00", 8.0, {}};
  // Only the listed days are saved. Any other day is left out, and the searches treat it as
  // unknown or as nothing logged.
  for (auto& [d, hours] : logged) saved.days.push_back({d, hours});
  return mcp::WeekHours{std::move(saved), {}};
}

// A pending proposal that logs `hours` on day d, with its last field empty.
proposals::Proposal log_time(std::uint64_t id, double hours, calendar::Date d) {
  proposals::Proposal p;
  p.id = id;
  p.action = proposals::LogTime{hours, proposals::Day{d}, ""};
  return p;
}

// find_free_day answers with a date or a NoRoom. Either becomes one string to compare, the date as
// YYYY-MM-DD.
std::string shown(const mcp::FreeDay& free) {
  if (const auto* d = std::get_if<calendar::Date>(&free)) return calendar::format_ymd(*d);
  return std::get<mcp::NoRoom>(free).text;
}

TEST(HoursContext, TheFifthWorkingDay) {
  {
    calendar::ScopedCalendar none(holidays({}));
    // From Friday the 13th the working days are the 16th, 17th, 18th, 19th and 20th, so the fifth
    // is the 20th. A Saturday start counts the same days.
    EXPECT_EQ(mcp::fifth_working_day(march(13)), march(20));
    EXPECT_EQ(mcp::fifth_working_day(march(14)), march(20));  // from a Saturday
  }
  calendar::ScopedCalendar wednesday(holidays({march(18)}));
  // With the 18th a holiday the count runs 16, 17, 19, 20, 23.
  EXPECT_EQ(mcp::fifth_working_day(march(13)), march(23));
}

TEST(HoursContext, TheSearchForADayWithRoom) {
  calendar::ScopedCalendar none(holidays({}));
  // 7.5 h on each of six days against the usual 8 leaves 0.5 h on each.
  const auto full = week({{"2020-03-09", 7.5}, {"2020-03-10", 7.5}, {"2020-03-11", 7.5}, {"2020-03-12", 7.5},
                          {"2020-03-13", 7.5}, {"2020-03-16", 7.5}});
  struct Case {
    const char* what;
    double hours;
    calendar::Date from;
    std::string answer;
  };
  // From a workday the search checks that day and the next five, so six days are listed. From a
  // Saturday it checks the five working days after it. The 17th to the 20th are not saved and lie
  // ahead, so each shows the full 8 h.
  const Case cases[] = {
      {"six full days from a Monday", 2, march(9),
       "No workday in the next 5 has room for 2 h; days checked: 2020-03-09 0.5 h, 2020-03-10 0.5 h, "
       "2020-03-11 0.5 h, 2020-03-12 0.5 h, 2020-03-13 0.5 h, 2020-03-16 0.5 h"},
      {"left equal to the hours is room", 0.5, march(9), "2020-03-09"},
      {"from a Saturday: the five working days after it", 9, march(14),
       "No workday in the next 5 has room for 9 h; days checked: 2020-03-16 0.5 h, 2020-03-17 8 h, "
       "2020-03-18 8 h, 2020-03-19 8 h, 2020-03-20 8 h"},
      {"a later day counts as nothing logged", 1.5, march(14), "2020-03-17"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(mcp::find_free_day(full, c.hours, c.from, std::nullopt)), c.answer) << c.what;
}

TEST(HoursContext, TheSearchSkipsHolidaysAndDaysWithoutHours) {
  calendar::ScopedCalendar wednesday(holidays({march(11)}));
  auto hours = week({{"2020-03-10", 6.75}, {"2020-03-12", 8}, {"2020-03-13", 8}});
  hours.pending = {log_time(1, 1, march(13)), log_time(2, 1, march(16))};
  // The 9th is not listed and is the first day: unknown. The 16th lies
  // ahead and counts as nothing logged, less the hour proposed.
  EXPECT_EQ(shown(mcp::find_free_day(hours, 8.5, march(9), std::nullopt)),
            "No workday in the next 5 has room for 8.5 h; days checked: 2020-03-09 unknown, 2020-03-10 1.25 h, "
            "2020-03-12 0 h, 2020-03-13 0 h, 2020-03-16 7 h, 2020-03-17 8 h");
  // With 1.5 h the 9th is unknown and the 10th has 1.25. The 12th has none, and so does the 13th:
  // 8 logged plus 1 proposed shows as 0, not below. The 16th has 8 less its proposed hour, which
  // is 7.
  EXPECT_EQ(shown(mcp::find_free_day(hours, 1.5, march(9), std::nullopt)), "2020-03-16");
  // 7 h on the 16th is short of 7.5, so the next day, the 17th with 8, is the answer.
  EXPECT_EQ(shown(mcp::find_free_day(hours, 7.5, march(9), std::nullopt)), "2020-03-17");
  // Left out, the hour on the 16th no longer counts against it.
  EXPECT_EQ(shown(mcp::find_free_day(hours, 7.5, march(9), 2)), "2020-03-16");
  // The 10th has exactly 1.25 h left (8 − 6.75), and equal counts as room.
  EXPECT_EQ(shown(mcp::find_free_day(hours, 1.25, march(9), std::nullopt)), "2020-03-10");
}

TEST(HoursContext, TheReplyLearnsTheDayAndWhereTheHoursFit) {
  calendar::ScopedCalendar none(holidays({}));
  auto hours = week({{"2020-03-10", 6}, {"2020-03-11", 8}});
  // Proposal 7 puts 3 h on the 10th, where 6 of 8 are logged. myDay shows proposed 3 and left 0.
  // over reports left 2, the room with proposal 7 itself left out, since the call passes 7.
  hours.pending = {log_time(7, 3, march(10))};
  const std::string my_day =
      R"("myDay":{"day":"2020-03-10","workday":true,"logged":6.0,"usualDay":8.0,"proposed":3.0,"left":0.0,)"
      R"("updatedAt":"2020-03-13T17:00:00+01:00","note":null})";
  struct Case {
    const char* what;
    double hours;
    std::string added;
  };
  // 3 h does not fit the 2 left. The 11th is full at 8 logged, and the 12th, unsaved and ahead,
  // has 8, so it is nextFree. 9 h fits no day, so nextFree is null.
  const Case cases[] = {
      {"more than left: the next day with room", 3, R"(,"over":{"left":2.0,"nextFree":"2020-03-12"})"},
      {"exactly what is left", 2, ""},
      {"more than any day holds", 9, R"(,"over":{"left":2.0,"nextFree":null})"},
  };
  for (const Case& c : cases) {
    // A myDay already in the reply is overwritten where it stands, after id, and is not added a
    // second time.
    json::Object reply{{"id", 7}, {"myDay", "replaced in place"}};
    mcp::hours_context(hours, reply, 7, c.hours, march(10), march(10));
    EXPECT_EQ(json::write_compact(json::Value(reply)), compact(R"({"id":7,)" + my_day + c.added + "}")) << c.what;
  }

  // A day whose hours are unknown never gets "over".
  json::Object reply;
  // The 5th lies before the saved week. myDay is still written, but no over.
  mcp::hours_context(hours, reply, 7, 3, march(5), march(10));
  EXPECT_FALSE(reply.contains("over"));
  EXPECT_TRUE(reply.contains("myDay"));
}

}  // namespace
