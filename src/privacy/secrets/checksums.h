// The checks of personal numbers: a candidate span [start, end) of a text
// is masked only when its digits carry a valid checksum (IBAN and Polish
// account numbers by ISO 7064 MOD 97-10, cards by Luhn, PESEL and NIP by
// their weights) and it is not a piece of a longer run of digits. Letters,
// "_" and other word characters may touch a number that has a checksum, as
// offices name files ("skan_44051401359_dowod.pdf"); the checksum decides.
// Only a telephone number, which has none, must stand apart from letters.
// `iban_remainder` of privacy/secrets.h is defined here. Internal to the
// secrets module; pure and thread-safe.
//
//   pesel_ok("PESEL 44051401359", 6, 17)            // true: weights and date check
//   pesel_ok("PESEL 44051401358", 6, 17)            // false: last digit is wrong
//   pesel_ok("skan_44051401359_x", 5, 16)           // true: "_" is no digit
//   pesel_ok("440514013591", 0, 11)                 // false: a piece of 12 digits
//   card_ok("4111 1111 1111 1111", 0, 19)           // true: Visa, Luhn holds
//   boundary_ok("12 345 678 901 234", 3, 14)        // false: more groups stand around it
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "text/regex.h"

namespace secrets {

// No digit touches the span: it is no piece of a longer run of digits.
[[nodiscard]] bool digits_apart(std::string_view text, std::size_t start, std::size_t end);
// Nor does a blank or a hyphen stand between it and more digits.
[[nodiscard]] bool groups_apart(std::string_view text, std::size_t start, std::size_t end);
// Letters touch it that with their digits write a hash or an identifier in
// hexadecimal ("...3fa44051401359b2c..."): the letters and digits beside the
// span on one side, up to the next character that is neither, are all
// hexadecimal digits and hold a digit. A word glued to a number
// ("PESEL44051401359", "dowod44051401359") holds other letters.
[[nodiscard]] bool in_hex_word(std::string_view text, std::size_t start, std::size_t end);
// Nor does a letter or a digit touch it: a number without a checksum.
[[nodiscard]] bool boundary_ok(std::string_view text, std::size_t start, std::size_t end);
// The account's digits must stand apart; more groups after it or before it
// do not count, the checksum decides ("61 1090 ... 2874-2024").
[[nodiscard]] bool polish_account_ok(std::string_view text, std::size_t start, std::size_t end);
// An IBAN of its country's length (the IBAN registry's), digits only after
// its check digits where the country's accounts are, whose check digits
// hold.
[[nodiscard]] bool iban_ok(std::string_view text, std::size_t start, std::size_t end);
// Where the IBAN that `span` begins with ends: after its country's length
// of letters and digits, when its check digits hold there and no letter or
// digit follows. What the match took beyond the number ("-1", " 2024",
// "-P", " PLN") stays text. None when the span begins none.
[[nodiscard]] std::optional<std::size_t> iban_end(std::string_view text, rx::Span span);
[[nodiscard]] bool card_ok(std::string_view text, std::size_t start, std::size_t end);
[[nodiscard]] bool pesel_ok(std::string_view text, std::size_t start, std::size_t end);
[[nodiscard]] bool nip_ok(std::string_view text, std::size_t start, std::size_t end);
// Groups written with blanks are pieces of a longer run when more digits
// follow or precede them; a compact or hyphenated number was already whole.
[[nodiscard]] bool nip_written_ok(std::string_view text, std::size_t start, std::size_t end);

inline constexpr std::string_view kSocialSecurityLabel = "[secret: Social Security number]";
inline constexpr std::string_view kNationalInsuranceLabel = "[secret: National Insurance number]";
// A US Social Security number: area 001 to 899 but 666, group 01 to 99,
// serial 0001 to 9999, its digits apart.
[[nodiscard]] bool social_security_ok(std::string_view text, std::size_t start, std::size_t end);
// A UK National Insurance number with its name ("NI", "NINO", "National
// Insurance") on the line before it, or in capitals in its spaced form
// ("AB 12 34 56 C") with letters that begin one.
[[nodiscard]] bool national_insurance_ok(std::string_view text, std::size_t start, std::size_t end);

}  // namespace secrets
