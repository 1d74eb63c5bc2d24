/*
 * Answers the letter questions of the name rules, with ASCII handled directly and every other
 * character passed to the unicode helpers. Diacritics are stripped by lookup in two arrays filled
 * at compile time from the built-in pairs, one indexed from U+00C0 and one from U+1E00. Three
 * keyboard rows give each lower-case ASCII letter a position, so two keys side by side can be told
 * apart from others.
 */
#include "privacy/people/letters.h"

#include <array>
#include <utility>

#include "text/unicode.h"

namespace mask {

namespace {

// Lower-case letters only: capitals, digits and marks have no position.
constexpr std::array<std::string_view, 3> kKeyboardRows = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};

// The Latin letters that ICU's Latin-ASCII writes as one ASCII letter, as
// the build wrote them: Latin-1 and Latin Extended-A and B (from U+00C0) and
// Latin Extended Additional (U+1E00), the letter or 0 where it stays.
struct LatinFolding {
  // extended covers U+00C0 up to U+024F, 400 entries, and additional holds the 256 from U+1E00.
  static constexpr char32_t extended_end = 0x250;
  std::array<char, extended_end - 0xC0> extended{};
  std::array<char, 0x100> additional{};
};
constexpr std::pair<char32_t, char> kFoldedLetters[] = {
#include "privacy/latin_folding.inc"
};
// Pairs outside both ranges are dropped, and a letter listed twice keeps its last folding.
constexpr LatinFolding kLatinFolding = [] {
  LatinFolding out;
  for (const auto& [letter, folded] : kFoldedLetters) {
    if (letter >= 0xC0 && letter < LatinFolding::extended_end) out.extended[letter - 0xC0] = folded;
    else if (letter >= 0x1E00 && letter < 0x1F00) out.additional[letter - 0x1E00] = folded;
  }
  return out;
}();

}  // namespace

// Nothing between U+0080 and U+00A9 counts as a letter.
bool is_wide_name_letter(char32_t c) { return c >= 0xAA && unicode::is_alphabetic(c); }

bool is_wide_name_alnum(char32_t c) {
  return (c >= 0xAA && unicode::is_alphabetic(c)) || (c >= 0xB2 && unicode::is_numeric(c));
}

// Counts code points, not bytes: "Łukasz" is 7 bytes and 6 letters.
std::size_t letter_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size();)
    if (is_name_letter(unicode::next(text, pos))) ++count;
  return count;
}

char32_t lower_letter(char32_t c) {
  // ASCII capitals sit 32 below their small letters: 'A' is 65, 'a' 97.
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return unicode::lower_char(c);
}

bool starts_upper(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return unicode::is_alphabetic(c) && unicode::lower_char(c) != c && unicode::upper_char(c) == c;
}

bool starts_lower(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return unicode::is_alphabetic(c) && unicode::upper_char(c) != c;
}

// Below U+00C0 nothing changes. A zero entry, or anything past the two ranges (Cyrillic included),
// comes back as it is.
char32_t strip_diacritic(char32_t c) {
  if (c < 0xC0) return c;
  if (c < kLatinFolding.extended_end) {
    const char folded = kLatinFolding.extended[c - 0xC0];
    return folded != 0 ? static_cast<char32_t>(folded) : c;
  }
  if (c >= 0x1E00 && c < 0x1F00) {
    const char folded = kLatinFolding.additional[c - 0x1E00];
    return folded != 0 ? static_cast<char32_t>(folded) : c;
  }
  return c;
}

std::string fold_name_chars(std::string_view text) {
  std::string out;
  // Each folded letter turns into a single ASCII byte, so the input's size is a fair first
  // reservation.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    // ASCII has no diacritic: copied as it is, without decoding.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      out.push_back(text[pos++]);
      continue;
    }
    unicode::append_utf8(out, strip_diacritic(unicode::next(text, pos)));
  }
  return out;
}

std::optional<KeyPosition> keyboard_rows(char32_t c) {
  if (c >= 0x80) return std::nullopt;
  for (std::size_t row = 0; row < kKeyboardRows.size(); ++row) {
    const std::size_t column = kKeyboardRows[row].find(static_cast<char>(c));
    if (column != std::string_view::npos) return KeyPosition{static_cast<int>(row), static_cast<int>(column)};
  }
  return std::nullopt;
}

bool keyboard_neighbours(char32_t a, char32_t b) {
  const std::optional<KeyPosition> ka = keyboard_rows(a);
  const std::optional<KeyPosition> kb = keyboard_rows(b);
  if (!ka || !kb) return false;
  // In the same row the columns must be one apart, so a key is never its own neighbour.
  if (ka->row == kb->row) return ka->column - kb->column == 1 || kb->column - ka->column == 1;
  const KeyPosition& upper = ka->row < kb->row ? *ka : *kb;
  const KeyPosition& lower = ka->row < kb->row ? *kb : *ka;
  // 'e' (0,2) pairs with 'd' (1,2) or 's' (1,1), giving true, but with 'f' (1,3) gives false. 'q'
  // and 'z' sit two rows apart, so they give false.
  return lower.row - upper.row == 1 && (lower.column == upper.column || lower.column == upper.column - 1);
}

}  // namespace mask
