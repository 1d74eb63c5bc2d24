/*
 * Cuts reply lists by measuring each row's compact JSON and subtracting that size plus one from
 * the shared budget, until a row does not fit.
 */
#include "mcp/screens/budget.h"

#include "json/writer.h"

namespace screen {

FittedList fit_rows(json::Array rows, std::size_t& budget) {
  const std::size_t total = rows.size();
  return fit_rows(std::move(rows), total, budget);
}

bool take_row(const json::Value& row, std::size_t& budget) {
  const std::size_t size = json::write_compact(row).size();
  // A row whose size equals what is left is refused: a 100-byte row with 101 left is kept and
  // leaves 0.
  if (size >= budget) return false;
  budget -= size + 1;
  return true;
}

FittedList fit_rows(json::Array rows, std::size_t total, std::size_t& budget) {
  FittedList out;
  for (std::size_t i = 0; i < rows.size() && i < kMaxRows; ++i) {
    if (!take_row(rows[i], budget)) break;
    out.rows.push_back(std::move(rows[i]));
  }
  out.more = total - out.rows.size();
  return out;
}

}  // namespace screen
