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
#include <type_traits>

#include "json/record.h"
#include "json/value.h"

namespace screen {

inline constexpr std::size_t kReplyBudget = 14336;
inline constexpr std::size_t kMaxRows = 30;

// The rows kept, in order, and how many of the given rows were left out.
struct FittedList {
  json::Array rows;
  std::uint64_t more = 0;
};

// Lowers `budget` by the row's cost when the row fits in it; false, with
// `budget` left as it was, when it does not.
[[nodiscard]] bool take_row(const json::Value& row, std::size_t& budget);

// Fits `rows` into what is left of `budget`, lowering it by each kept row.
[[nodiscard]] FittedList fit_rows(json::Array rows, std::size_t& budget);

// The same for a list of `total` rows of which only the first ones are
// made (all of them, or at least the first 30): rows past the 30th are never
// measured, so a screen need not mask their texts.
[[nodiscard]] FittedList fit_rows(json::Array rows, std::size_t total, std::size_t& budget);

// The rows a list kept, each a `Row` record as written: a reply's list is
// declared with the kind of its rows, so nothing else can be put into it.
template <class Row>
class Rows {
 public:
  // Writes `row` and keeps it when it fits in `budget`, lowering the budget
  // by its cost; false, with both left as they were, when it does not.
  // The row is given up: its texts move into the written value.
  [[nodiscard]] bool take(Row row, std::size_t& budget) {
    json::Value written = json::to_value(std::move(row));
    if (!take_row(written, budget)) return false;
    rows_.push_back(std::move(written));
    return true;
  }

  [[nodiscard]] std::size_t size() const { return rows_.size(); }
  [[nodiscard]] bool empty() const { return rows_.empty(); }
  [[nodiscard]] const json::Array& values() const { return rows_; }
  // The written rows given up, for a reply written once.
  [[nodiscard]] json::Array take_values() && { return std::move(rows_); }

 private:
  json::Array rows_;
};

// The rows kept of one list, and how many were left out.
template <class Row>
struct Fitted {
  Rows<Row> rows;
  std::uint64_t more = 0;
};

// Fits the rows that `row` makes of `items`, making each only when the
// list takes the one before it: the rows after the first that does not fit
// (or after the 30th) are counted as left out without being made, so their
// texts are never masked and hand out no placeholder. A row may spend
// budget on a list of its own; a row left out gives that back.
template <class Items, class MakeRow>
[[nodiscard]] auto fit_each(const Items& items, std::size_t& budget, MakeRow&& row) {
  using Row = std::remove_cvref_t<decltype(row(*std::begin(items)))>;
  Fitted<Row> out;
  for (const auto& item : items) {
    if (out.rows.size() == kMaxRows) break;
    const std::size_t before = budget;
    if (!out.rows.take(row(item), budget)) {
      budget = before;
      break;
    }
  }
  out.more = std::size(items) - out.rows.size();
  return out;
}

}  // namespace screen

// Written as the array of the rows kept; never read.
template <class Row>
struct json::Codec<screen::Rows<Row>> {
  static Value write(const screen::Rows<Row>& rows) { return Value(rows.values()); }
  static Value write(screen::Rows<Row>&& rows) { return Value(std::move(rows).take_values()); }
};
