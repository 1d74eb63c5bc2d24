// Days for tests, by their numbers or by their "YYYY-MM-DD" text; one
// definition for every test file, so that files compiled in one group never
// meet two of them.
#pragma once

#include <chrono>
#include <string_view>

#include "calendar/calendar_types.h"

namespace testing_support {

[[nodiscard]] inline std::chrono::year_month_day ymd(int y, unsigned m, unsigned d) {
  return std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

// A text that is no date is the test's own mistake.
[[nodiscard]] inline calendar::Date ymd(std::string_view text) { return *calendar::parse_ymd(text); }

}  // namespace testing_support
