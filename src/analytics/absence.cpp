#include "analytics/absence.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "calendar/calendar.h"

namespace absence {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// How far ahead an absence that has not begun yet is still announced.
constexpr days kLookAhead{7};

}  // namespace

std::optional<Absent> next_absence(std::span<const calendar::Date> listed, calendar::Date today) {
  // Sorted and without repeats: the file's order must not decide whether
  // someone is away today.
  std::vector<calendar::Date> sorted(listed.begin(), listed.end());
  std::ranges::sort(sorted);
  const auto repeats = std::ranges::unique(sorted);
  sorted.erase(repeats.begin(), repeats.end());

  std::vector<Absent> ranges;
  for (const calendar::Date day : sorted) {
    if (!ranges.empty() && day == calendar::next_working_day(ranges.back().until)) {
      ranges.back().until = day;
    } else {
      ranges.push_back({day, day});
    }
  }

  const calendar::Date horizon{sys_days{today} + kLookAhead};
  for (const Absent& range : ranges) {
    if (range.until >= today && range.from <= horizon) {
      return Absent{std::max(range.from, today), range.until};
    }
  }
  return std::nullopt;
}

}  // namespace absence
