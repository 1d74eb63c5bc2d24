/*
 * Derives a person's usual open-ticket count from two day tables, recorded and rebuilt. usual_load
 * walks both from their newest date and collects at most 20 of the person's counts, and
 * median_days sorts them and takes the 50th percentile once there are at least 5.
 */
#include "cache/usual_load.h"

#include <algorithm>

#include "calendar/norms.h"

namespace mcp {
namespace {

constexpr std::size_t kNewestCounts = 20;
constexpr std::size_t kFewestCounts = 5;

// Absent both when the date is missing and when the person has no entry on it; such a date adds no
// count and does not use up one of the 20.
std::optional<std::uint32_t> count_on(const files::CountsByDay& table, const calendar::Date& date,
                                      std::uint64_t person) {
  const auto day = table.find(date);
  if (day == table.end()) return std::nullopt;
  const auto count = day->second.find(person);
  if (count == day->second.end()) return std::nullopt;
  return count->second;
}

}  // namespace

std::optional<std::uint32_t> median_days(std::vector<std::uint32_t> values) {
  if (values.size() < kFewestCounts) return std::nullopt;
  std::ranges::sort(values);
  return norms::percentile(values, 50);
}

std::optional<std::uint32_t> usual_load(const files::LoadFile& loads, std::uint64_t person) {
  std::vector<std::uint32_t> counts;
  // Both tables walked together from their newest date, each date once.
  auto recorded = loads.days.rbegin();
  auto rebuilt = loads.estimated.rbegin();
  while (counts.size() < kNewestCounts && (recorded != loads.days.rend() || rebuilt != loads.estimated.rend())) {
    calendar::Date date;
    // The later of the two current dates is taken, the recorded one on a tie. For example,
    // recorded 10, 8 and rebuilt 9, 8 visit 10, 9, then 8 once.
    if (rebuilt == loads.estimated.rend() || (recorded != loads.days.rend() && recorded->first >= rebuilt->first)) {
      date = recorded->first;
    } else {
      date = rebuilt->first;
    }
    std::optional<std::uint32_t> count = count_on(loads.days, date, person);
    if (!count) count = count_on(loads.estimated, date, person);
    if (count) counts.push_back(*count);
    // Each table moves on only past the date just visited, so a date held by both is read once.
    if (recorded != loads.days.rend() && recorded->first == date) ++recorded;
    if (rebuilt != loads.estimated.rend() && rebuilt->first == date) ++rebuilt;
  }
  return median_days(std::move(counts));
}

}  // namespace mcp
