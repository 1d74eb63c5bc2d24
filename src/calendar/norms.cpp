/*
 * Takes the nearest-rank percentile of a sorted list in integer arithmetic.
 */
#include "calendar/norms.h"

namespace norms {

std::optional<std::uint32_t> percentile(std::span<const std::uint32_t> values, std::uint32_t p) {
  if (values.empty() || p > 100) return std::nullopt;
  // Adding 99 rounds the rank up: p = 50 over 5 values gives 349 / 100 = 3, the third value.
  const std::uint64_t rank = (static_cast<std::uint64_t>(p) * values.size() + 99) / 100;
  return values[rank == 0 ? 0 : rank - 1];
}

}  // namespace norms
