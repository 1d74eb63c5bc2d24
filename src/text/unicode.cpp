/*
 * Handles UTF-8 text: decoding and encoding code points, checking and repairing bytes, trimming
 * and truncating by characters, and case mapping, classification and NFC through ICU. Two decoders
 * coexist. sequence_length follows the strict well-formed table and drives validation, repair and
 * take_chars. next and previous decode one code point at a time and turn a bad sequence into
 * kReplacement after stepping one byte. Case mapping first tries a fast path for ASCII and Latin
 * letters, then falls back to ICU's root locale. nfc skips ICU's conversions when the text is
 * already valid and composed.
 */
#include "text/unicode.h"

#include <optional>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

namespace unicode {

namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed sequence that starts at `i`, or the length
// of its longest valid prefix as a negative number (at least -1).
int sequence_length(std::string_view s, std::size_t i) {
  // A continuation byte, C0, C1 or anything above F4 as lead gives -1.
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    // The narrowed second-byte ranges reject overlong forms after E0 and F0, surrogates after ED,
    // and code points past U+10FFFF after F4.
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    std::size_t at = i + static_cast<std::size_t>(k);
    // A cut or broken sequence reports its valid prefix. E2 82 followed by 'A' gives -2, so repair
    // replaces two bytes and resumes at 'A'.
    if (at >= s.size()) return -k;
    auto b = static_cast<unsigned char>(s[at]);
    unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
    if (b < lo || b > hi) return -k;
  }
  return length;
}

icu::UnicodeString to_icu(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string from_icu(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0; }

bool is_numeric(char32_t c) {
  // Numeric means decimal digits, letter numbers and other numbers, by general category.
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

bool is_white_space(char32_t c) {
  // The ASCII ones are the blank and the controls from tab to carriage return.
  if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

namespace {

// Below U+0250 the full mapping is the simple one, character by character,
// save for these, which map to more than one character.
bool maps_one_to_one(char32_t c) { return c < 0x250 && c != 0xDF && c != 0x130 && c != 0x149 && c != 0x1F0; }

// The text mapped character by character when it is ASCII and Latin letters
// that map one to one, as names and logins mostly are: spares the two
// conversions through ICU. None for any other text, or bytes not UTF-8.
std::optional<std::string> map_latin(std::string_view text, UChar32 (*map)(UChar32)) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(map(b)));
      ++i;
      continue;
    }
    // Lead bytes C2 to C9 with one continuation byte cover U+0080 to U+027F. Anything from U+0250
    // up fails the check below.
    if (b < 0xC2 || b > 0xC9 || i + 1 == text.size()) return std::nullopt;
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    if ((b1 & 0xC0) != 0x80) return std::nullopt;
    const char32_t c = (static_cast<char32_t>(b & 0x1F) << 6) | (b1 & 0x3F);
    if (!maps_one_to_one(c)) return std::nullopt;
    append_utf8(out, static_cast<char32_t>(map(static_cast<UChar32>(c))));
    i += 2;
  }
  return out;
}

}  // namespace

std::string to_lower(std::string_view text) {
  // When the fast path gives none, ICU's full mapping runs with the root locale, so no
  // language-specific rule applies.
  if (auto mapped = map_latin(text, u_tolower)) return std::move(*mapped);
  icu::UnicodeString s = to_icu(text);
  s.toLower(icu::Locale::getRoot());
  return from_icu(s);
}

std::string to_upper(std::string_view text) {
  if (auto mapped = map_latin(text, u_toupper)) return std::move(*mapped);
  icu::UnicodeString s = to_icu(text);
  s.toUpper(icu::Locale::getRoot());
  return from_icu(s);
}

// ASCII, most of what the texts hold, maps as ICU maps it without asking it.
char32_t lower_char(char32_t c) {
  if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}
char32_t upper_char(char32_t c) {
  if (c < 0x80) return c >= U'a' && c <= U'z' ? c - 0x20 : c;
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

std::string nfc(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  // If the NFC instance cannot be had, the text comes back unchanged.
  if (U_FAILURE(status) || normalizer == nullptr) return std::string(text);
  // Most texts are composed already; checking that on the UTF-8 bytes spares
  // two conversions of the whole text. Broken bytes take the long road, which
  // writes them as U+FFFD.
  if (is_valid_utf8(text) &&
      normalizer->isNormalizedUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status) &&
      U_SUCCESS(status)) {
    return std::string(text);
  }
  // Reset because a failure left by the check would make ICU's normalize return at once without
  // working.
  status = U_ZERO_ERROR;
  icu::UnicodeString out = normalizer->normalize(to_icu(text), status);
  if (U_FAILURE(status)) return std::string(text);
  return from_icu(out);
}

char32_t next(std::string_view text, std::size_t& pos) {
  // At or past the end, pos is pinned to the end, so loops bounded by the size stop.
  if (pos >= text.size()) {
    pos = text.size();
    return kReplacement;
  }
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len = 0;
  char32_t c = 0;
  char32_t min = 0;
  // The lead byte picks the length and the least code point that length may encode. A smaller
  // value is an overlong form.
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    // Any bad sequence consumes only its lead byte, so every stray byte yields one kReplacement.
    ++pos;
    return kReplacement;
  }
  if (pos + len > text.size()) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if (!is_continuation(b)) {
      ++pos;
      return kReplacement;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // C0 80 decodes to 0, below the minimum of 0x80, and is rejected as overlong.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += len;
  return c;
}

char32_t previous(std::string_view text, std::size_t& pos) {
  if (pos == 0 || pos > text.size()) {
    pos = 0;
    return kReplacement;
  }
  // Walks back over at most three continuation bytes to a candidate lead byte.
  std::size_t start = pos - 1;
  while (start > 0 && pos - start < 4 && is_continuation(static_cast<unsigned char>(text[start]))) --start;
  std::size_t probe = start;
  const char32_t c = next(text, probe);
  // The candidate counts only if it decodes exactly up to pos. For C3 A9 with pos 2, the walk
  // stops at 0 and decodes through 2.
  if (probe == pos) {
    pos = start;
    return c;
  }
  // Not a whole sequence ending here: the last byte stands alone.
  --pos;
  return kReplacement;
}

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    (void)next(text, pos);
    // Each bad byte counts as one character, as next steps over it alone.
    ++n;
  }
  return n;
}

std::u32string to_chars(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out.push_back(next(text, pos));
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  // Surrogates and values above U+10FFFF cannot be encoded, so they become kReplacement first.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string to_utf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) append_utf8(out, c);
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    int length = sequence_length(bytes, i);
    // The first negative length, meaning an ill-formed sequence, ends the check.
    if (length < 0) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    int length = sequence_length(bytes, i);
    if (length > 0) {
      out.append(bytes.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
    } else {
      out.append("\xEF\xBF\xBD");
      // Each ill-formed prefix of at least one byte becomes a single replacement sequence.
      i += static_cast<std::size_t>(-length);
    }
  }
  return out;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  // start trails pos, so it stays at the first non-blank character, or reaches the end.
  for (std::size_t pos = 0; pos < text.size(); start = pos) {
    if (!is_white_space(next(text, pos))) break;
  }
  std::size_t end = text.size();
  // The backward scan never passes start, so an all-blank text gives an empty view.
  for (std::size_t pos = end; pos > start; end = pos) {
    if (!is_white_space(previous(text, pos))) break;
  }
  return text.substr(start, end - start);
}

std::string take_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; count < n && i < text.size(); ++count) {
    int length = sequence_length(text, i);
    // A bad byte counts as one character, and the cut never splits a well-formed sequence.
    i += static_cast<std::size_t>(length < 0 ? 1 : length);
  }
  return std::string(text.substr(0, i));
}

}  // namespace unicode
