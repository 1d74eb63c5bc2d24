/*
 * Strips at most one Polish ending from a word. The word is decoded to code points, and the
 * endings table is tried in order. The first ending that matches and leaves at least three
 * characters is replaced, and the result is re-encoded.
 */
#include "text/polish_stem.h"

#include <array>

#include "text/unicode.h"

namespace lang {

namespace {

struct Ending {
  std::u32string_view suffix;
  std::u32string_view replacement;
};

// Longest first, so that "iami" wins over "ami" and "i".
constexpr std::array kEndings{
    Ending{U"iami", U""}, Ending{U"iach", U""}, Ending{U"owie", U""}, 
    Ending{U"ami", U""},
    Ending{U"ach", U""},   Ending{U"owi", U""},   Ending{U"ego", U""},   Ending{U"emu", U""},
    Ending{U"ych", U""},   Ending{U"ymi", U""},   Ending{U"ich", U""},   Ending{U"imi", U""},
    Ending{U"iom", U""},   Ending{U"iem", U""},   Ending{U"iej", U""},   Ending{U"ają", U""},   Ending{U"rze", U"r"},
    Ending{U"ać", U""},    Ending{U"eć", U""},    Ending{U"ić", U""},    Ending{U"ów", U""},
    Ending{U"om", U""},    Ending{U"em", U""},    Ending{U"ie", U""},    Ending{U"ia", U""},
    Ending{U"iu", U""},    Ending{U"ią", U""},    Ending{U"ię", U""},    Ending{U"ii", U""},
    Ending{U"ej", U""},    Ending{U"ym", U""},    Ending{U"im", U""},    Ending{U"a", U""},
    Ending{U"e", U""},     Ending{U"i", U""},     Ending{U"o", U""},     Ending{U"u", U""},
    Ending{U"y", U""},     Ending{U"ą", U""},     Ending{U"ę", U""},
};

constexpr std::size_t kShortestStem = 3;

}  // namespace

std::string polish_stem(std::string_view word) {
  std::u32string chars = unicode::to_chars(word);
  for (const auto& [suffix, replacement] : kEndings) {
    // A fitting ending is passed over when too little would remain, so shorter endings still get
    // their turn. For the 12 characters of "zgłoszeniami", "iami" fits first and leaves
    // "zgłoszen".
    if (chars.size() < suffix.size() + kShortestStem || !chars.ends_with(suffix)) continue;
    chars.resize(chars.size() - suffix.size());
    chars += replacement;
    break;
  }
  return unicode::to_utf8(chars);
}

}  // namespace lang
