// Promised dates: the day that "tomorrow", "on Friday" or "next week" in a
// ticket comment stands for, counted from the day the comment was written.
// The week plan holds the phrases and scans the comments; this module only
// turns a kind of promise into a date and finds a phrase as a whole word.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "calendar/calendar_types.h"

namespace promises {

// So many working days later.
struct InWorkingDays {
  std::uint32_t count = 0;
};

// On the next such weekday: 0 is Monday, 6 is Sunday.
struct OnWeekday {
  std::uint32_t weekday = 0;
};

// On the next Monday.
struct NextWeek {};

using PromiseKind = std::variant<InWorkingDays, OnWeekday, NextWeek>;

// The date promised on `day`. Only InWorkingDays follows the working-day
// calendar; a weekday always lies 1 to 7 days after `day` (today's weekday
// means a week later), and next week is the Monday after `day`.
[[nodiscard]] calendar::Date resolve_promised_date(calendar::Date day, PromiseKind kind);

// Whether `word` occurs in `text` (exactly, case-sensitively) with no
// Unicode letter or number directly before or after it.
[[nodiscard]] bool contains_whole_word(std::string_view text, std::string_view word);

}  // namespace promises
