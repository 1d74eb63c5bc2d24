// Unicode for the text passes: character properties, full case mapping, NFC
// and walking UTF-8 by code point.
//
// Texts are UTF-8. Bytes that do not form a valid sequence read as U+FFFD,
// one byte at a time, so every walk makes progress and never fails. Case
// mapping is the full mapping of the root locale ("ß" upper-cases to "SS"),
// not a per-character table. All functions are thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace unicode {

inline constexpr char32_t kReplacement = 0xFFFD;

// The Alphabetic property.
[[nodiscard]] bool is_alphabetic(char32_t c);
// A numeric character: general category Nd, Nl or No.
[[nodiscard]] bool is_numeric(char32_t c);
[[nodiscard]] bool is_alphanumeric(char32_t c);
// The White_Space property.
[[nodiscard]] bool is_white_space(char32_t c);

// Full case mapping of a whole text with the root locale.
[[nodiscard]] std::string to_lower(std::string_view text);
[[nodiscard]] std::string to_upper(std::string_view text);
// Simple one-to-one mapping of one character, for comparisons that must keep
// character positions.
[[nodiscard]] char32_t lower_char(char32_t c);
[[nodiscard]] char32_t upper_char(char32_t c);

// Canonical composition (NFC).
[[nodiscard]] std::string nfc(std::string_view text);

// The code point that starts at `pos`; `pos` moves past it. At or past the
// end it returns U+FFFD and leaves `pos` at the end.
[[nodiscard]] char32_t next(std::string_view text, std::size_t& pos);
// The code point that ends at `pos`; `pos` moves back to its first byte.
[[nodiscard]] char32_t previous(std::string_view text, std::size_t& pos);
[[nodiscard]] std::size_t char_count(std::string_view text);
[[nodiscard]] std::u32string to_chars(std::string_view text);
void append_utf8(std::string& out, char32_t c);
[[nodiscard]] std::string to_utf8(std::u32string_view chars);

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);
// How a reader reports bytes that are not UTF-8.
inline constexpr std::string_view kInvalidUtf8Text = "stream did not contain valid UTF-8";
// The bytes as UTF-8, each broken sequence (its longest valid prefix, or one
// byte) replaced by one U+FFFD.
[[nodiscard]] std::string to_valid_utf8(std::string_view bytes);
// The text without White_Space characters at either end.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);
// The first `n` characters of the text, the whole text when it is shorter;
// never splits a character.
[[nodiscard]] std::string take_chars(std::string_view text, std::size_t n);

}  // namespace unicode
