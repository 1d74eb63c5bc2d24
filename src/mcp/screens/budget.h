// The reply budget of `on_screen`: every list a screen shows is cut to its
// first 30 rows and to the bytes left of one budget shared by the whole
// reply, so that a reply stays small.
//
// The budget starts at 14336 bytes per call and only goes down. A row costs
// the bytes of its compact JSON text (UTF-8: "ą" costs two) plus one; it is
// kept while it costs no more than what is left, and the first row that does
// not fit ends its list, however short the rows after it:
//
//   rows of 100, 900 and 50 bytes, 500 left -> the first kept, 399 left, 2 left out
//
// Lists are fitted in the order a screen fits them, so an earlier list can
// leave nothing for a later one. Only rows count; the keys beside them are
// free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "json/value.h"

namespace screen {

inline constexpr std::size_t kReplyBudget = 14336;
inline constexpr std::size_t kMaxRows = 30;

// The rows kept, in order, and how many of the given rows were left out.
struct FittedList {
  json::Array rows;
  std::uint64_t more = 0;
};

// Fits `rows` into what is left of `budget`, lowering it by each kept row.
[[nodiscard]] FittedList fit_rows(json::Array rows, std::size_t& budget);

// The same for a list of `total` rows of which only the first ones are
// made (all of them, or at least the first 30): rows past the 30th are never
// measured, so a screen need not mask their texts.
[[nodiscard]] FittedList fit_rows(json::Array rows, std::size_t total, std::size_t& budget);

// Fits the rows that `row` makes of `items`, making only the first 30: the
// rest are counted as left out without being made, so their texts are never
// masked.
template <class Items, class MakeRow>
[[nodiscard]] FittedList fit_each(const Items& items, std::size_t& budget, MakeRow&& row) {
  json::Array rows;
  std::size_t made = 0;
  for (const auto& item : items) {
    if (made++ == kMaxRows) break;
    rows.push_back(row(item));
  }
  return fit_rows(std::move(rows), std::size(items), budget);
}

}  // namespace screen
