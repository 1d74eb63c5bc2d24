// JSON text out. Compact for reply lines, pretty (two-space indent, `[]` and
// `{}` for empty containers, no final line break) for files and tool results.
//
// Strings are written as UTF-8 as they are, with quotes, backslashes and
// control characters escaped. Floats take the shortest form that reads back
// to the same double, always with a fraction or an exponent: plain from 1e-5
// up to below 1e16 (8.0, 0.00001), scientific outside (1e16, 1.5e-7).
// Non-finite floats are written as null.
#pragma once

#include <string>

#include "json/value.h"

namespace json {

[[nodiscard]] std::string write_compact(const Value& value);
[[nodiscard]] std::string write_pretty(const Value& value);

// Appends one float as the writers write it.
void append_float(std::string& out, double d);
// Which of two shortest forms a float takes when it lies exactly halfway
// between them: the writers keep the even one, error texts the one further
// from zero (751228566296996.25 is shown as 751228566296996.3).
enum class Tie { Even, AwayFromZero };
// A finite float in plain decimal notation at any magnitude, with the same
// shortest digits and ".0" when there is no fraction (`1000000000000000000000.0`).
void append_plain_float(std::string& out, double d, Tie tie = Tie::Even);

}  // namespace json
