/*
 * Tests `next_absence`, which joins absence days into ranges and answers the range holding today,
 * clipped to start today, or the next range starting at most seven days ahead. Each case builds
 * dates with `ymd` and compares the answer printed as from..until, or "none".
 */
#include "analytics/absence.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "support/dates.h"

namespace absence {
namespace {

using testing_support::ymd;

// Prints both ends of a range joined by "..", so a failing case shows where its range started and
// stopped.
std::string show(const std::optional<Absent>& a) {
  if (!a) return "none";
  return calendar::format_ymd(a->from) + ".." + calendar::format_ymd(a->until);
}

// March 2025: Monday the 3rd, Friday the 7th, Monday the 10th; the 14th is
// a holiday in this calendar.
calendar::Calendar with_holiday() { return {.holidays = calendar::Dates{{ymd("2025-03-14")}}}; }

TEST(NextAbsence, JoinsDaysIntoRangesAndAnswersTheCurrentOrNextOne) {
  const calendar::ScopedCalendar calendar(with_holiday());
  struct Case {
    const char* name;
    std::vector<const char*> days;
    const char* today;
    const char* expected;
  };
  // Thursday the 13th and Monday the 17th join because the holiday and the weekend lie between
  // them. The cases expect Friday and Saturday as separate ranges, while a Saturday joins the
  // following Monday.
  const Case cases[] = {
      {"no days", {}, "2025-03-03", "none"},
      {"Friday and Monday are one range", {"2025-03-07", "2025-03-10"}, "2025-03-07", "2025-03-07..2025-03-10"},
      {"today inside a range starts today", {"2025-03-06", "2025-03-07", "2025-03-10"}, "2025-03-07",
       "2025-03-07..2025-03-10"},
      {"a missing working day splits", {"2025-03-03", "2025-03-05"}, "2025-03-04", "2025-03-05..2025-03-05"},
      {"a holiday does not split", {"2025-03-13", "2025-03-17"}, "2025-03-13", "2025-03-13..2025-03-17"},
      {"Friday then Saturday are two ranges", {"2025-03-07", "2025-03-08"}, "2025-03-08", "2025-03-08..2025-03-08"},
      {"Saturday grows by the Monday", {"2025-03-07", "2025-03-08", "2025-03-10"}, "2025-03-08",
       "2025-03-08..2025-03-10"},
      {"seven days ahead is announced", {"2025-03-10"}, "2025-03-03", "2025-03-10..2025-03-10"},
      {"eight days ahead is not", {"2025-03-11", "2025-03-12"}, "2025-03-03", "none"},
      {"a range that ended yesterday is skipped", {"2025-03-03", "2025-03-04", "2025-03-06"}, "2025-03-05",
       "2025-03-06..2025-03-06"},
      {"everything past", {"2025-03-03"}, "2025-03-04", "none"},
  };
  for (const Case& c : cases) {
    std::vector<calendar::Date> days;
    for (const char* day : c.days) days.push_back(ymd(day));
    // The case name goes into the failure message, so a failure says which case broke.
    EXPECT_EQ(show(next_absence(days, ymd(c.today))), c.expected) << c.name;
  }
}

// The file's order and repeats must not change the answer.
TEST(NextAbsence, DaysAreTakenInDateOrderWithoutRepeats) {
  const calendar::ScopedCalendar calendar(with_holiday());
  struct Case {
    std::vector<const char*> days;
    const char* today;
    const char* expected;
  };
  const Case cases[] = {
      {{"2025-03-04", "2025-03-03"}, "2025-03-03", "2025-03-03..2025-03-04"},
      {{"2025-03-03", "2025-03-03", "2025-03-04"}, "2025-03-03", "2025-03-03..2025-03-04"},
      {{"2025-03-10", "2025-03-07", "2025-03-06", "2025-03-07"}, "2025-03-06", "2025-03-06..2025-03-10"},
  };
  for (const Case& c : cases) {
    std::vector<calendar::Date> days;
    for (const char* day : c.days) days.push_back(ymd(day));
    // These cases have no name, so the first listed day tells them apart in a failure.
    EXPECT_EQ(show(next_absence(days, ymd(c.today))), c.expected) << c.days.front();
  }
}

}  // namespace
}  // namespace absence
