/*
 * Implements the small text helpers that the masking pass builds on: the letter and vowel tests,
 * the Polish case endings of first names ending in "a", the reading of one percent escape, the
 * UTF-8 output of percent-decoded characters and the fixed refusal text for a person argument. The
 * helpers `drop_last` and `plus` build every case form. `soften_stem` is the last fallback of
 * `a_ending_case_form` for the dative/locative. Every function works only on its arguments.
 */
#include "privacy/mask.h"

#include <algorithm>
#include <array>

#include "json/reader.h"
#include "privacy/secrets.h"
#include "text/unicode.h"

namespace mask {

namespace {

constexpr std::array<char32_t, 18> kVowels = {U'a', U'ą', U'e', U'ę', U'i', U'o', U'ó', U'u', U'y',
                                              U'A', U'Ą', U'E', U'Ę', U'I', U'O', U'Ó', U'U', U'Y'};

bool is_vowel(char32_t c) { return std::ranges::find(kVowels, c) != kVowels.end(); }

bool is_letter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || unicode::is_alphabetic(c);
}

// The stem without its last `n` characters.
std::string drop_last(std::string_view stem, std::size_t n) {
  // Steps back whole code points with `unicode::previous`, so a two-byte letter such as "ł" counts
  // as one; it stops at the start when the stem is shorter than `n`.
  std::size_t pos = stem.size();
  for (std::size_t i = 0; i < n && pos > 0; ++i) (void)unicode::previous(stem, pos);
  return std::string(stem.substr(0, pos));
}

std::string plus(std::string_view stem, std::string_view ending) {
  std::string out(stem);
  out.append(ending);
  return out;
}

}  // namespace

bool has_vowel(std::span<const char32_t> chars) { return std::ranges::any_of(chars, is_vowel); }

bool is_consonant(char32_t c) { return is_letter(c) && !is_vowel(c); }

std::optional<std::string> soften_stem(std::string_view stem) {
  if (stem.empty()) return std::nullopt;
  std::size_t pos = stem.size();
  // `pos` moves to the start of the last code point, so the substring below drops exactly that
  // letter: "Barbar" ends in 'r' and gives "Barba" + "rze" = "Barbarze".
  const char32_t last = unicode::previous(stem, pos);
  std::string_view ending;
  switch (last) {
    case U'b': ending = "bie"; break;
    case U'd': ending = "dzie"; break;
    case U'f': ending = "fie"; break;
    case U'm': ending = "mie"; break;
    case U'n': ending = "nie"; break;
    case U'p': ending = "pie"; break;
    case U'r': ending = "rze"; break;
    case U's': ending = "sie"; break;
    case U't': ending = "cie"; break;
    case U'w': ending = "wie"; break;
    case U'z': ending = "zie"; break;
    case U'ł': ending = "le"; break;
    default: return std::nullopt;
  }
  return plus(stem.substr(0, pos), ending);
}

std::optional<std::string> a_ending_case_form(std::string_view stem, std::span<const char32_t> stem_chars,
                                              char32_t last, std::optional<char32_t> before, bool genitive) {
  (void)stem_chars;
  // Stem "Maj" (Maja) has a vowel before 'j', so the 'j' is dropped and "Mai" comes out; after a
  // consonant the 'i' is added to the whole stem.
  if (last == U'j') {
    if (before && std::u32string_view(U"aeiouy").find(*before) != std::u32string_view::npos)
      return plus(drop_last(stem, 1), "i");
    return plus(stem, "i");
  }
  if (last == U'i') {
    // "Kasi" (Kasia), with 's' before the 'i', is already the genitive and dative, so it is
    // returned unchanged.
    if (before && std::u32string_view(U"cnsz").find(*before) != std::u32string_view::npos) return std::string(stem);
    return plus(stem, "i");
  }
  if (last == U'l') return plus(stem, "i");
  // After these hard endings both cases take "y": "Grażyn" is not among them, but "Kasz" gives
  // "Kaszy".
  for (std::string_view hard : {"sz", "cz", "rz", "dz", "ż"})
    if (stem.ends_with(hard)) return plus(stem, "y");
  if (last == U'c') return plus(stem, "y");
  // For the genitive every stem gets a form here: "Monik" gives "Moniki", "Mart" gives "Marty".
  if (genitive) {
    if (stem.ends_with("ch")) return plus(stem, "y");
    if (last == U'g' || last == U'k') return plus(stem, "i");
    return plus(stem, "y");
  }
  // In the dative/locative 'g' and 'k' alternate: "Monik" drops 'k' and gives "Monice", "Agnieszk"
  // gives "Agnieszce".
  if (last == U'g') return plus(drop_last(stem, 1), "dze");
  if (last == U'k') return plus(drop_last(stem, 1), "ce");
  if (stem.ends_with("ch")) return plus(drop_last(stem, 2), "sze");
  // Any other last letter goes to `soften_stem`, which yields none for a letter outside its table:
  // "Mart" gives "Marcie".
  return soften_stem(stem);
}

std::optional<std::uint8_t> percent_byte_at(std::span<const char32_t> chars, std::size_t position) {
  // The escape needs three characters from `position`: "%2F" gives 2 * 16 + 15 = 47. A negative
  // `hex_value` marks a character that is not a hex digit.
  if (position + 3 > chars.size() || chars[position] != U'%') return std::nullopt;
  const int hi = json::hex_value(chars[position + 1]);
  const int lo = json::hex_value(chars[position + 2]);
  if (hi < 0 || lo < 0) return std::nullopt;
  return static_cast<std::uint8_t>(hi * 16 + lo);
}

void chars_to_string(std::span<const DecodedChar> chars, std::string& out) {
  for (const DecodedChar& d : chars) unicode::append_utf8(out, d.ch);
}

std::string_view person_arg_refusal() { return "Use the Person-<number> id from the read tools."; }

void release_placeholders(std::shared_ptr<secrets::PlaceholderTable>& table) { table.reset(); }

}  // namespace mask
