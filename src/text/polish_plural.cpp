/*
 * Picks one of three given Polish plural forms from the count's last one and two decimal digits.
 */
#include "text/polish_plural.h"

namespace lang {

std::string_view polish_plural(std::uint64_t n, std::string_view one, std::string_view few, std::string_view many) {
  if (n == 1) return one;
  const std::uint64_t last = n % 10;
  const std::uint64_t last_two = n % 100;
  if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14)) return few;
  return many;
}

}  // namespace lang
