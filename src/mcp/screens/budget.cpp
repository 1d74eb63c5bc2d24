#include "mcp/screens/budget.h"

#include "json/writer.h"

namespace screen {

FittedList fit_rows(json::Array rows, std::size_t& budget) {
  const std::size_t total = rows.size();
  return fit_rows(std::move(rows), total, budget);
}

FittedList fit_rows(json::Array rows, std::size_t total, std::size_t& budget) {
  FittedList out;
  for (std::size_t i = 0; i < rows.size() && i < kMaxRows; ++i) {
    const std::size_t size = json::write_compact(rows[i]).size();
    if (size >= budget) break;
    budget -= size + 1;
    out.rows.push_back(std::move(rows[i]));
  }
  out.more = total - out.rows.size();
  return out;
}

}  // namespace screen
