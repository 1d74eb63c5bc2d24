/*
 * UTF-8 helpers built on one scanner: `sequence_length` measures the sequence at a byte offset,
 * with the narrowed second-byte ranges that refuse overlong forms, surrogates and values above
 * U+10FFFF, and `decode` joins the lead byte's low bits with six bits from each continuation byte.
 * The four public functions walk the text with it and differ only in how they treat a broken
 * sequence.
 */
#include "team/mcp/text.h"

namespace mcp {
namespace {

// The length of the well-formed sequence that starts at `i`, or the length
// of its longest valid prefix as a negative number (at least -1).
int sequence_length(std::string_view s, std::size_t i) {
  // Example: E0 A0 80 gives 3, while E0 9F BF gives -1, because 0x9F is below the raised low bound
  // 0xA0.
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    // 0x80 to 0xC1 and 0xF5 to 0xFF never start a sequence.
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    std::size_t at = i + static_cast<std::size_t>(k);
    // Cut off by the end of the text: k bytes form the valid prefix.
    if (at >= s.size()) return -k;
    auto b = static_cast<unsigned char>(s[at]);
    unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
    if (b < lo || b > hi) return -k;
  }
  return length;
}

char32_t decode(std::string_view s, std::size_t i, int length) {
  auto b0 = static_cast<unsigned char>(s[i]);
  if (length == 1) return b0;
  char32_t cp = b0 & (0x7F >> (length + 1));
  for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
  return cp;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    int length = sequence_length(bytes, i);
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
      // Each broken sequence becomes a single U+FFFD and skips its valid prefix of at least one
      // byte; for example, E2 82 at the very end gives one replacement.
      out.append("\xEF\xBF\xBD");
      i += static_cast<std::size_t>(-length);
    }
  }
  return out;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    int length = sequence_length(text, start);
    if (length < 0 || !is_white_space(decode(text, start, length))) break;
    start += static_cast<std::size_t>(length);
  }
  std::size_t end = start;
  // `end` moves past each character that is not white space; a broken byte counts as not white
  // space and is kept.
  for (std::size_t i = start; i < text.size();) {
    int length = sequence_length(text, i);
    bool space = length > 0 && is_white_space(decode(text, i, length));
    i += static_cast<std::size_t>(length > 0 ? length : 1);
    if (!space) end = i;
  }
  return text.substr(start, end - start);
}

std::string take_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  // A broken byte counts as one character, so the cut moves one byte past it.
  for (std::size_t count = 0; count < n && i < text.size(); ++count) {
    int length = sequence_length(text, i);
    i += static_cast<std::size_t>(length < 0 ? 1 : length);
  }
  return std::string(text.substr(0, i));
}

}  // namespace mcp
