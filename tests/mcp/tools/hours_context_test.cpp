#include "mcp/tools/hours_context.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "json/writer.h"
#include "support/process.h"
#include "support/tool_world.h"

namespace {

using std::chrono::day;
using std::chrono::March;
using std::chrono::year;
using testing_support::compact;

calendar::Date march(unsigned d) { return calendar::Date{year{2020}, March, day{d}}; }

calendar::Calendar holidays(std::set<calendar::Date> days) {
  return calendar::Calendar{std::nullopt, calendar::Dates{std::move(days)}};
}

// The week of Monday 2020-03-09 with `logged` hours on each listed day, usual 8.
mcp::WeekHours week(std::vector<std::pair<std::string, double>> logged) {
  files::MyWeek saved{"2020-03-09", "2020-03-13T17:00:00+01:00", 8.0, {}};
  for (auto& [d, hours] : logged) saved.days.push_back({d, hours});
  return mcp::WeekHours{std::move(saved), {}};
}

proposals::Proposal log_time(std::uint64_t id, double hours, calendar::Date d) {
  proposals::Proposal p;
  p.id = id;
  p.action = proposals::LogTime{hours, proposals::Day{d}, ""};
  return p;
}

std::string shown(const mcp::FreeDay& free) {
  if (const auto* d = std::get_if<calendar::Date>(&free)) return calendar::format_ymd(*d);
  return std::get<mcp::NoRoom>(free).text;
}

TEST(HoursContext, TheFifthWorkingDay) {
  {
    calendar::ScopedCalendar none(holidays({}));
    EXPECT_EQ(mcp::fifth_working_day(march(13)), march(20));
    EXPECT_EQ(mcp::fifth_working_day(march(14)), march(20));  // from a Saturday
  }
  calendar::ScopedCalendar wednesday(holidays({march(18)}));
  EXPECT_EQ(mcp::fifth_working_day(march(13)), march(23));
}

TEST(HoursContext, TheSearchForADayWithRoom) {
  calendar::ScopedCalendar none(holidays({}));
  const auto full = week({{"2020-03-09", 7.5}, {"2020-03-10", 7.5}, {"2020-03-11", 7.5}, {"2020-03-12", 7.5},
                          {"2020-03-13", 7.5}, {"2020-03-16", 7.5}});
  struct Case {
    const char* what;
    double hours;
    calendar::Date from;
    std::string answer;
  };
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
  EXPECT_EQ(shown(mcp::find_free_day(hours, 1.5, march(9), std::nullopt)), "2020-03-16");
  EXPECT_EQ(shown(mcp::find_free_day(hours, 7.5, march(9), std::nullopt)), "2020-03-17");
  // Left out, the hour on the 16th no longer counts against it.
  EXPECT_EQ(shown(mcp::find_free_day(hours, 7.5, march(9), 2)), "2020-03-16");
  EXPECT_EQ(shown(mcp::find_free_day(hours, 1.25, march(9), std::nullopt)), "2020-03-10");
}

TEST(HoursContext, TheReplyLearnsTheDayAndWhereTheHoursFit) {
  calendar::ScopedCalendar none(holidays({}));
  auto hours = week({{"2020-03-10", 6}, {"2020-03-11", 8}});
  hours.pending = {log_time(7, 3, march(10))};
  const std::string my_day =
      R"("myDay":{"day":"2020-03-10","workday":true,"logged":6.0,"usualDay":8.0,"proposed":3.0,"left":0.0,)"
      R"("updatedAt":"2020-03-13T17:00:00+01:00","note":null})";
  struct Case {
    const char* what;
    double hours;
    std::string added;
  };
  const Case cases[] = {
      {"more than left: the next day with room", 3, R"(,"over":{"left":2.0,"nextFree":"2020-03-12"})"},
      {"exactly what is left", 2, ""},
      {"more than any day holds", 9, R"(,"over":{"left":2.0,"nextFree":null})"},
  };
  for (const Case& c : cases) {
    json::Object reply{{"id", 7}, {"myDay", "replaced in place"}};
    mcp::hours_context(hours, reply, 7, c.hours, march(10), march(10));
    EXPECT_EQ(json::write_compact(json::Value(reply)), compact(R"({"id":7,)" + my_day + c.added + "}")) << c.what;
  }

  // A day whose hours are unknown never gets "over".
  json::Object reply;
  mcp::hours_context(hours, reply, 7, 3, march(5), march(10));
  EXPECT_FALSE(reply.contains("over"));
  EXPECT_TRUE(reply.contains("myDay"));
}

// Today Friday 2020-03-13: back to 2020-01-17, ahead Monday to Friday of
// the next week; a holiday ahead moves the last coming day on.
TEST(ResolveSpentOn, TheDaysALogTimeMayBook) {
  struct Case {
    std::set<calendar::Date> holidays;
    std::optional<std::string_view> text;
    std::string answer;
  };
  const std::string not_a_date = "spentOn must be a date like 2020-03-13 or next-free";
  const std::string not_coming = "is not one of the next 5 workdays; a coming day must be a workday, from 2020-03-16 to ";
  const Case cases[] = {
      {{}, std::nullopt, "2020-03-13"},
      {{}, "2020-03-13", "2020-03-13"},
      {{}, " 2020-03-16\t", "2020-03-16"},
      {{}, "2020-03-20", "2020-03-20"},
      {{}, "2020-03-14", "spentOn 2020-03-14 " + not_coming + "2020-03-20"},
      {{}, "2020-03-23", "spentOn 2020-03-23 " + not_coming + "2020-03-20"},
      {{march(18)}, "2020-03-18", "spentOn 2020-03-18 " + not_coming + "2020-03-23"},
      {{march(18)}, "2020-03-23", "2020-03-23"},
      {{}, "2020-03-08", "2020-03-08"},  // a past Sunday
      {{}, "2020-01-17", "2020-01-17"},
      {{}, "2020-01-16", "spentOn 2020-01-16 is older than 56 days; the oldest day is 2020-01-17"},
      {{}, "2020-13-01", not_a_date},
      {{}, "", not_a_date},
      {{}, "next-free", not_a_date},
      {{}, "13.03.2020", not_a_date},
  };
  for (const Case& c : cases) {
    calendar::ScopedCalendar shared(holidays(c.holidays));
    auto day = mcp::resolve_spent_on(c.text, march(13));
    EXPECT_EQ(day ? calendar::format_ymd(*day) : day.error(), c.answer) << c.text.value_or("(none)");
  }
  // Today itself may be a Saturday.
  calendar::ScopedCalendar none(holidays({}));
  EXPECT_EQ(mcp::resolve_spent_on(std::nullopt, march(14)), march(14));
}

// Worked out inside the write, the context is the one a read after the
// write gives, and it needs no such read.
TEST(HoursContext, TheStepBeforeTheWriteAnswersAsAReadAfterIt) {
  calendar::ScopedCalendar none(holidays({}));
  testing_support::TempDir data, shared;
  mcp::ServerState state;
  state.data = data.path();
  state.shared = shared.path();
  data.write("my_week.json", R"({"monday": "2020-03-09", "updatedAt": "2020-03-13T17:00:00+01:00", "usualDay": 8,
                                 "days": [{"day": "2020-03-10", "logged": 6}, {"day": "2020-03-11", "logged": 8}]})");
  auto log_on_tenth = [](double hours) {
    return proposals::NewProposal{"agent", "s", "w", {}, proposals::LogTime{hours, proposals::Day{march(10)}, ""}, 4};
  };
  ASSERT_TRUE(proposals::add(shared.path(), log_on_tenth(1)));
  for (double hours : {3.0, 2.0}) {
    json::Object inside;
    auto added = proposals::add(shared.path(), log_on_tenth(hours),
                                mcp::hours_context_before_write(state, hours, march(10), march(10), inside));
    ASSERT_TRUE(added) << added.error();
    EXPECT_TRUE(added->replaced);
    json::Object after;
    ASSERT_TRUE(mcp::hours_context(state, after, added->id, hours, march(10), march(10)));
    EXPECT_EQ(json::write_compact(json::Value(inside)), json::write_compact(json::Value(after))) << hours;
    EXPECT_EQ(inside.contains("over"), hours == 3.0);
  }

  // With the hook failing every read, only the write's own read happens.
  proposals::ScopedReadFault fault([](int read) -> std::optional<std::string> {
    return read > 1 ? std::optional<std::string>("read twice") : std::nullopt;
  });
  json::Object inside;
  EXPECT_TRUE(proposals::add(shared.path(), log_on_tenth(5),
                             mcp::hours_context_before_write(state, 5, march(10), march(10), inside)));
  EXPECT_TRUE(inside.contains("over"));
}

}  // namespace
