// Polish plural forms: "1 inny", "2 inne", "5 innych".
#pragma once

#include <cstdint>
#include <string_view>

namespace lang {

// `one` for 1; `few` when n ends in 2, 3 or 4 but not in 12, 13 or 14;
// `many` otherwise (0, 5 to 21, 25 to 31, 111 to 114, 1001...).
[[nodiscard]] std::string_view polish_plural(std::uint64_t n, std::string_view one, std::string_view few,
                                             std::string_view many);

}  // namespace lang
