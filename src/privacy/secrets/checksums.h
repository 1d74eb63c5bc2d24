// The checks of personal numbers: a candidate span [start, end) of a text
// is masked only when its digits carry a valid checksum (IBAN and Polish
// account numbers by ISO 7064 MOD 97-10, cards by Luhn, PESEL and NIP by
// their weights) and, for digits written in groups, it is not a piece of a
// longer run of digits. `iban_remainder` of privacy/secrets.h is defined
// here. Internal to the secrets module; pure and thread-safe.
//
//   pesel_ok("PESEL 44051401359", 6, 17)            // true: weights and date check
//   pesel_ok("PESEL 44051401358", 6, 17)            // false: last digit is wrong
//   card_ok("4111 1111 1111 1111", 0, 19)           // true: Visa, Luhn holds
//   boundary_ok("12 345 678 901 234", 3, 14)        // false: more groups stand around it
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "text/regex.h"

namespace secrets {

// A number that is only a piece of a longer run of digit groups fails.
[[nodiscard]] bool boundary_ok(std::string_view text, std::size_t start, std::size_t end);
[[nodiscard]] bool polish_account_ok(std::string_view text, std::size_t start, std::size_t end);
[[nodiscard]] bool iban_ok(std::string_view text, std::size_t start, std::size_t end);
// The longest cut of `span` that ends just before one of its blanks and is a
// valid IBAN.
[[nodiscard]] std::optional<std::size_t> iban_end_before_blank(std::string_view text, rx::Span span);
[[nodiscard]] bool card_ok(std::string_view text, std::size_t start, std::size_t end);
[[nodiscard]] bool pesel_ok(std::string_view text, std::size_t start, std::size_t end);
[[nodiscard]] bool nip_ok(std::string_view text, std::size_t start, std::size_t end);
// Groups written with blanks are pieces of a longer run when more digits
// follow or precede them; a compact or hyphenated number was already whole.
[[nodiscard]] bool nip_written_ok(std::string_view text, std::size_t start, std::size_t end);

}  // namespace secrets
