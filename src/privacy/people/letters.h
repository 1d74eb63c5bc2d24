// The letter classes the people's rules read text by: what counts as a
// letter of a name, where a word starts in capitals, and a Latin letter
// without its diacritic.
//
//   is_name_letter(U'ż')          // true; U'_', U'2' are no letters
//   is_name_alnum(U'7')           // true: a digit of a login ("jkowalski7")
//   starts_upper(U'Ł')            // true: "Łukasz" may be a name
//   starts_lower(U'ł')            // true: "łukasz" is a lower-case word
//   strip_diacritic(U'Ż')         // U'Z'; U'ı' U'i', U'ễ' U'e'; U'ß' stays
//   fold_name_chars("Łukasz")     // "Lukasz": a name typed without diacritics
//   keyboard_neighbours('s', 'd') // true: "Kowalsdki" is one slip of a key
//
// Pure functions of one character or text, safe from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mask {

// Whether a character from U+0080 on is a letter of a name, or a letter or
// digit of one; `is_name_letter` and `is_name_alnum` answer the rest inline,
// as they are asked at nearly every character of a text.
[[nodiscard]] bool is_wide_name_letter(char32_t c);
[[nodiscard]] bool is_wide_name_alnum(char32_t c);

// An ASCII letter, or a character from U+00AA on with the Alphabetic property.
[[nodiscard]] inline bool is_name_letter(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return is_wide_name_letter(c);
}
// A letter, an ASCII digit, or a character from U+00B2 on with the Numeric property.
[[nodiscard]] inline bool is_name_alnum(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  return is_wide_name_alnum(c);
}
// The letters of a text.
[[nodiscard]] std::size_t letter_count(std::string_view text);

[[nodiscard]] inline bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
// "-", "." or "_": the marks that join the parts of a login ("jan.kowalski").
[[nodiscard]] inline bool is_name_separator(char32_t c) { return c == U'-' || c == U'.' || c == U'_'; }
// A space or a no-break space: what stands between the words of a name.
[[nodiscard]] inline bool is_blank(char32_t c) { return c == U' ' || c == 0xA0; }

// The letter in lower case; any other character unchanged.
[[nodiscard]] char32_t lower_letter(char32_t c);
// A capital letter: one that has a lower-case form and is its own capital.
[[nodiscard]] bool starts_upper(char32_t c);
// A lower-case letter: one that has a capital.
[[nodiscard]] bool starts_lower(char32_t c);

// A Latin letter without its diacritic ("ł" → "l", "Ż" → "Z", "ı" → "i",
// "ễ" → "e"): the one ASCII letter ICU's Latin-ASCII writes for it; any
// other character unchanged ("ß", Cyrillic).
[[nodiscard]] char32_t strip_diacritic(char32_t c);
// The text with every Latin letter stripped of its diacritic; case stays.
[[nodiscard]] std::string fold_name_chars(std::string_view text);

// The position of a lower-case ASCII letter on the keyboard: row 0
// "qwertyuiop", 1 "asdfghjkl", 2 "zxcvbnm", and its column in the row.
struct KeyPosition {
  int row = 0;
  int column = 0;
  friend bool operator==(const KeyPosition&, const KeyPosition&) = default;
};
[[nodiscard]] std::optional<KeyPosition> keyboard_rows(char32_t c);
// Keys side by side in a row, or one row apart where the lower key sits
// under the upper one or under its left neighbour.
[[nodiscard]] bool keyboard_neighbours(char32_t a, char32_t b);

}  // namespace mask
