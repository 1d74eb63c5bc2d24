// The numbering plans of the world's telephone networks, as libphonenumber
// carries them: for each region its country calling code, national prefix
// and the patterns of the national numbers of each kind of line (fixed,
// mobile, toll-free, premium, shared cost, personal, VoIP, pager, UAN,
// voicemail). The table is written from the library's metadata when the
// build is configured (scripts/phone_plan.cpp); a number is valid as the
// library's own validity check has it: a region of its calling code claims
// it by its leading digits or by its patterns, and one of that region's
// kinds of line matches it whole, at one of its lengths. A region's
// patterns are compiled the first time a number of its calling code is
// asked about. Internal to the secrets module; thread-safe.
//
//   valid_phone(48, "601203040")         // true: a Polish mobile
//   valid_phone(48, "123456789")         // true: a landline of Kraków (12)
//   valid_phone(48, "012345678")         // false
//   valid_phone(1, "4155550132")         // true
//   valid_phone(44, "7700900123")        // false: kept for drama
//   possible_phone(44, "7700900123")     // true
//   country_code_length("4860120304")    // 2: "48"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace secrets {

enum class LineKinds : std::uint8_t { Any, Mobile };

// Whether `national` (digits only) is a valid number of `country_code`, of
// any kind of line or a mobile's.
[[nodiscard]] bool valid_phone(int country_code, std::string_view national, LineKinds kinds = LineKinds::Any);

// Whether `national` has the form of a number of `country_code` (its
// plan's general pattern and lengths), in service or not: "07700 900123",
// kept for fiction, is possible in the UK, not valid.
[[nodiscard]] bool possible_phone(int country_code, std::string_view national);

// The length of the country calling code that begins `digits` (1 to 3; the
// codes are a prefix code and none begins with 0), or 0 when no code does.
[[nodiscard]] std::size_t country_code_length(std::string_view digits);

// Compiles every region's patterns now, not when a number first names it.
void compile_phone_plans();

}  // namespace secrets
