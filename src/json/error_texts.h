// The texts of reading errors, in one place. Custom codecs build their errors
// from these so that every record speaks the same way.
//
//   json::invalid_type(json::found_string("5"), "u32")
//     == "invalid type: string \"5\", expected u32"
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "json/value.h"

namespace json {

// What was found, as type and value errors name it.
[[nodiscard]] std::string found_integer(std::uint64_t n);  // integer `5`
[[nodiscard]] std::string found_integer(std::int64_t n);
[[nodiscard]] std::string found_float(double d);  // floating point `1.5`, never scientific
[[nodiscard]] std::string found_string(std::string_view s);  // string "a\"b"
[[nodiscard]] std::string found_bool(bool b);  // boolean `true`
[[nodiscard]] std::string found_value(const Value& v);  // any of the above, null, sequence, map

[[nodiscard]] std::string invalid_type(std::string_view found, std::string_view expected);
[[nodiscard]] std::string invalid_value(std::string_view found, std::string_view expected);
[[nodiscard]] std::string invalid_length(std::size_t n, std::string_view expected);

// `a`; `a` or `b`; one of `a`, `b`, `c`.
[[nodiscard]] std::string word_list(std::span<const std::string_view> words);
[[nodiscard]] std::string unknown_variant(std::string_view word, std::span<const std::string_view> words);
[[nodiscard]] std::string unknown_field(std::string_view key, std::span<const std::string_view> keys);
[[nodiscard]] std::string missing_field(std::string_view key);
[[nodiscard]] std::string duplicate_field(std::string_view key);

// A float in plain decimal with the shortest digits that read back, with
// ".0" when it has no decimal point: 5.0, 0.00000015.
[[nodiscard]] std::string plain_float(double d);

}  // namespace json
