// Small text helpers of the masking pass: the letter tests and the "-a"
// endings of the Polish declension of first names, percent escapes, and the
// refusal of a person argument that names nobody.
//
// Characters are Unicode scalar values; a letter is an ASCII letter or a
// character with the Alphabetic property. Nothing here fails or keeps state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace secrets {
class PlaceholderTable;
}

namespace mask {

// True when one of the characters is a Polish vowel ("aąeęioóuy", either case).
[[nodiscard]] bool has_vowel(std::span<const char32_t> chars);
// A letter that is not a vowel; digits and punctuation are not consonants.
[[nodiscard]] bool is_consonant(char32_t c);

// The stem without its last letter followed by the dative/locative ending
// that the letter selects ("b" "bie", "t" "cie", "ł" "le", ...); none for
// another letter or an empty stem.
[[nodiscard]] std::optional<std::string> soften_stem(std::string_view stem);

// The genitive (`genitive` set) or dative/locative of a first name ending in
// "a", from its stem (the name without the "a"): "Monik" gives "Moniki" and
// "Monice". None when the dative/locative has no rule for the stem; the caller
// then keeps the name as written.
[[nodiscard]] std::optional<std::string> a_ending_case_form(std::string_view stem,
                                                            std::span<const char32_t> stem_chars, char32_t last,
                                                            std::optional<char32_t> before, bool genitive);

// The byte of a percent escape ("%" and two hex digits) at `position`.
[[nodiscard]] std::optional<std::uint8_t> percent_byte_at(std::span<const char32_t> chars, std::size_t position);

// A character of the percent-decoding pass and the source characters
// [start, end) it stands for.
struct DecodedChar {
  std::size_t start = 0;
  char32_t ch = 0;
  std::size_t end = 0;
};

// Appends the characters, in order, as UTF-8.
void chars_to_string(std::span<const DecodedChar> chars, std::string& out);

// "Use the Person-<number> id from the read tools."
[[nodiscard]] std::string_view person_arg_refusal();

// Drops one holder's reference to a placeholder table; the last one frees it.
void release_placeholders(std::shared_ptr<secrets::PlaceholderTable>& table);

}  // namespace mask
