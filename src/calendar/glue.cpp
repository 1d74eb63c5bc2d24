/*
 * Sorts doubles stably by std::strong_order, the IEEE 754 total order.
 */
#include "calendar/glue.h"

#include <algorithm>
#include <compare>

namespace glue {

void sort_f64(std::span<double> values) {
  std::ranges::stable_sort(values, [](double a, double b) { return std::strong_order(a, b) < 0; });
}

}  // namespace glue
