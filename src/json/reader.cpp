/*
 * Reads JSON text with a PullReader that moves p_ from begin_ toward end_. value builds a Value
 * tree and skip_value checks a value without keeping it. Smaller steps read one token at a time:
 * next_key, colon_after_blanks, next_element_after_blanks, end_array, string_into and number. Each
 * step returns false on its first fault after storing the fault's text and position in error_. A
 * string without escapes comes back as a view into the input, and an escaped one as a view into
 * scratch_, which the next string read overwrites. enter counts nesting down in remaining_depth_.
 */
#include "json/reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <tuple>

#include "json/error_texts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the valid UTF-8 sequence at p (p[0] >= 0x80), or 0.
std::size_t utf8_length(const char* p, const char* end) {
  const auto b0 = static_cast<unsigned char>(p[0]);
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xbf;
  // Bytes 80 to C1 never lead a sequence: they are continuation bytes, or C0 and C1, which could
  // only start an overlong two-byte form.
  if (b0 < 0xc2) return 0;
  if (b0 < 0xe0) {
    len = 2;
  } else if (b0 < 0xf0) {
    len = 3;
    // After E0 the second byte must be A0 or above, or the three bytes would spell a code point
    // that fits in two.
    if (b0 == 0xe0) lo = 0xa0;
    if (b0 == 0xed) hi = 0x9f;  // no surrogates
  } else if (b0 < 0xf5) {
    len = 4;
    // F0 needs 90 or above for the same reason, and F4 with at most 8F keeps the code point at or
    // below 10FFFF. F5 and above would go past it.
    if (b0 == 0xf0) lo = 0x90;
    if (b0 == 0xf4) hi = 0x8f;
  } else {
    return 0;
  }
  // A sequence cut short by the end is invalid, and this is checked before any following byte is
  // read.
  if (static_cast<std::size_t>(end - p) < len) return 0;
  // For example, C3 A9 gives len 2 with A9 inside 80..BF, so the result is 2, while E0 80 80 fails
  // here because 80 < A0.
  const auto b1 = static_cast<unsigned char>(p[1]);
  if (b1 < lo || b1 > hi) return 0;
  for (std::size_t k = 2; k < len; ++k) {
    const auto b = static_cast<unsigned char>(p[k]);
    if (b < 0x80 || b > 0xbf) return 0;
  }
  return len;
}

// Writes c as UTF-8 at `to`; the number of bytes written (at most four).
std::size_t put_utf8(char* to, std::uint32_t c) {
  // c is at most 10FFFF, as escape builds it, so four bytes are enough: E9 gives C3 A9 and 1F600
  // gives F0 9F 98 80.
  if (c < 0x80) {
    to[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    to[0] = static_cast<char>(0xc0 | (c >> 6));
    to[1] = static_cast<char>(0x80 | (c & 0x3f));
    return 2;
  }
  if (c < 0x10000) {
    to[0] = static_cast<char>(0xe0 | (c >> 12));
    to[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    to[2] = static_cast<char>(0x80 | (c & 0x3f));
    return 3;
  }
  to[0] = static_cast<char>(0xf0 | (c >> 18));
  to[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3f));
  to[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
  to[3] = static_cast<char>(0x80 | (c & 0x3f));
  return 4;
}

// Makes the scratch text at least `need` long, doubling it.
[[gnu::noinline]] void grow(std::string& scratch, std::size_t need) {
  // Doubling keeps the number of resizes per long text logarithmic, and the 64 extra bytes spare a
  // resize for small additions. From empty, a need of 10 gives 74; from 100, a need of 150 gives
  // 200. Kept out of line so that the inlined put carries only its size check.
  scratch.resize(std::max(2 * scratch.size(), need + 64));
}

// Whether n bytes at a and b are the same; keys are short, so this beats a
// call of memcmp. The last word overlaps the one before it rather than
// ending in a loop of single bytes.
bool same_bytes(const char* a, const char* b, std::size_t n) {
  const auto word8 = [](const char* q) {
    std::uint64_t x;
    // memcpy reads a word that may be unaligned without breaking aliasing rules.
    std::memcpy(&x, q, 8);
    return x;
  };
  const auto word4 = [](const char* q) {
    std::uint32_t x;
    std::memcpy(&x, q, 4);
    return x;
  };
  // With n = 11, the loop compares bytes 0-7 and leaves n = 3. The final word then compares bytes
  // 3-10, so every byte is covered and none past n is read.
  if (n >= 8) {
    for (; n > 8; a += 8, b += 8, n -= 8)
      if (word8(a) != word8(b)) return false;
    return word8(a + n - 8) == word8(b + n - 8);
  }
  // Four to seven bytes take two four-byte words, one from each end, overlapping in the middle (n
  // = 5 covers 0-3 and 1-4). Fewer than four go byte by byte, and n = 0 is equal.
  if (n >= 4) return word4(a) == word4(b) && word4(a + n - 4) == word4(b + n - 4);
  for (; n != 0; ++a, ++b, --n)
    if (*a != *b) return false;
  return true;
}

bool is_whitespace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// next_special (below) once a multi-byte character has come: the multi-byte
// characters of each block are checked from its masks, so text with accents
// stays in the wide loop.
[[gnu::noinline]] const char* next_special_wide(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(' ');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A signed compare below the space catches control and high bytes at once.
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmplt_epi8(v, space));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask == 0) {
      p += 16;
      continue;
    }
    // Multi-byte characters come before any stop in this block.
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
    // stop keeps the ASCII hits (quote, backslash, control bytes), and high has a bit for every
    // byte of 80 and above.
    const unsigned stop = mask & ~high;
    // stop & -stop keeps the lowest stop bit, and one less than that sets every bit below it. A
    // stop at bit 5 gives 0x1f; no stop gives all sixteen bits.
    const unsigned before = stop != 0 ? (stop & (0u - stop)) - 1 : 0xffffu;
    // High bytes after the first stop are left for the scan that resumes past that stop.
    unsigned multi = high & before;
    // Two-byte characters (most accented letters) are checked in one go: a
    // lead byte C2..DF before each continuation byte 80..BF, and nothing
    // else above 7F.
    const auto lead = static_cast<unsigned>(_mm_movemask_epi8(
                          _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(0xc1))),
                                        _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xe0)))))) &
                      before;
    // Taken as signed bytes, v < C0 holds only for 80..BF, just as the C1 < v < E0 test above
    // holds only for C2..DF.
    const auto continuation =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xc0))))) & before;
    // If every high byte is a lead or a continuation, each lead has a continuation right after it,
    // and each continuation has a lead right before it, then every character is a sound two-byte
    // one. A lead in the last byte shifts to bit 16, which continuation never has, and a lead just
    // before the stop shifts onto the stop's bit, so both take the slower check.
    if (multi == (lead | continuation) && continuation == lead << 1) multi = 0;
    const char* resume = nullptr;
    // Otherwise each character is checked from its lowest remaining bit, and a character that is
    // not well-formed is itself the stop.
    while (multi != 0) {
      const auto k = static_cast<unsigned>(__builtin_ctz(multi));
      const std::size_t len = utf8_length(p + k, end);
      if (len == 0) return p + k;
      // utf8_length has already checked this character in full, and the rest of the block is its
      // own continuation bytes, so the scan resumes right after it.
      if (k + len > 16) {
        resume = p + k + len;
        break;
      }
      // Clears the character's bits, len ones moved up to k: k = 3 and len = 2 clear 0x18.
      multi &= ~(((1u << len) - 1) << k);
    }
    if (resume != nullptr) {
      p = resume;
      continue;
    }
    // Once every character before it is sound, the first ASCII stop is the answer. A block holding
    // only valid high bytes moves on by 16.
    if (stop != 0) return p + __builtin_ctz(stop);
    p += 16;
  }
#endif
  // Byte by byte over the last bytes, or over all of them without SSE2, under the same rules.
  while (p != end) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20) return p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    const std::size_t len = utf8_length(p, end);
    if (len == 0) return p;
    p += len;
  }
  return end;
}

// The first byte from p on that ends a plain run of a string: a quote, a
// backslash, a control byte or the first byte that is not well-formed UTF-8;
// `end` when there is none. Sixteen bytes at a time where SSE2 is there
// (every x86-64).
inline const char* next_special(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(' ');
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A signed compare below the space catches control and high bytes at once.
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmplt_epi8(v, space));
    // An ASCII hit is the answer at once. A high byte may start a valid character, so the wide
    // scan takes over from there for the rest of the string.
    if (const int mask = _mm_movemask_epi8(hit)) {
      const char* at = p + __builtin_ctz(static_cast<unsigned>(mask));
      return static_cast<unsigned char>(*at) < 0x80 ? at : next_special_wide(at, end);
    }
  }
#endif
  // Fewer than 16 bytes are left here (or there is no SSE2), so the wide function's byte loop
  // finishes.
  return next_special_wide(p, end);
}

// Whether a number that did not fit a double is too large (not too small):
// the decimal exponent of its first significant digit is positive.
bool too_large(const char* p, const char* end) {
  // magnitude counts integer digits from the first non-zero one, or subtracts one for each zero
  // after the point that comes before the first significant digit.
  long long magnitude = 0;
  bool seen_significant = false;
  while (p != end && is_digit(*p)) {
    if (*p != '0' || seen_significant) {
      seen_significant = true;
      ++magnitude;
    }
    ++p;
  }
  if (p != end && *p == '.') {
    ++p;
    while (p != end && is_digit(*p)) {
      if (!seen_significant) {
        if (*p != '0') seen_significant = true;
        else --magnitude;
      }
      ++p;
    }
  }
  long long exponent = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    while (p != end && is_digit(*p)) {
      // The cap keeps a long exponent from overflowing long long; once the exponent reaches a
      // billion it stops growing.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (*p - '0');
      ++p;
    }
    if (negative) exponent = -exponent;
  }
  // 1e400 gives 1 + 400 > 0, so it is too large. 0.001e-400 gives -2 - 400, so it is too small,
  // and the caller reads it as zero.
  return magnitude + exponent > 0;
}

}  // namespace

int hex_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  // Anything that is not a hex digit gives -1, which hex4 reports as an invalid escape.
  return -1;
}

Position PullReader::position_of(const char* at) const {
  Position pos{1, 0};
  const char* line_start = begin_;
  for (const char* q = begin_; q != at; ++q) {
    if (*q == '\n') {
      ++pos.line;
      line_start = q + 1;
    }
  }
  pos.column = static_cast<std::size_t>(at - line_start);
  return pos;
}

bool PullReader::fail_at(const char* at, std::string text) {
  // Replaces any earlier error, and returns false so that a failing step can return this call
  // directly.
  error_.text = std::move(text);
  error_.position = position_of(at);
  return false;
}

bool PullReader::fail_here(std::string text) { return fail_at(p_, std::move(text)); }

// At the end there is no next byte, so the position is the end itself.
bool PullReader::fail_peek(std::string text) { return fail_at(p_ == end_ ? p_ : p_ + 1, std::move(text)); }

bool PullReader::enter() {
  // Each nested array or object takes one level, and reaching zero fails before any deeper
  // recursion. This bounds the stack that value_into and skip_value use.
  if (--remaining_depth_ == 0) return fail_peek("recursion limit exceeded");
  return true;
}

bool PullReader::fail_invalid_type(std::string_view expected) {
  std::string found;
  // Reads the scalar ahead to name it, as in invalid type: string "5", expected u32, so the
  // position lands just after that scalar. Arrays and objects are named without being read. A
  // scalar that is itself malformed reports its own fault instead.
  switch (const int c = peek()) {
    case -1: return fail_peek("EOF while parsing a value");
    case 'n':
      bump();
      if (!ident("ull")) return false;
      found = "null";
      break;
    case 't':
    case 'f':
      bump();
      if (!ident(c == 't' ? "rue" : "alse")) return false;
      found = found_bool(c == 't');
      break;
    case '"': {
      bump();
      std::string_view s;
      if (!string_after_quote(s)) return false;
      found = found_string(s);
      break;
    }
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default: {
      if (c != '-' && !is_digit(static_cast<char>(c))) return fail_peek("expected value");
      Number n;
      if (!number(n)) return false;
      found = n.kind == Number::Kind::UInt  ? found_integer(n.u)
              : n.kind == Number::Kind::Int ? found_integer(n.i)
                                            : found_float(n.f);
    }
  }
  return fail_here(invalid_type(found, expected));
}

void PullReader::skip_whitespace() {
  // Pretty text puts one space after a colon and a line break with its
  // indent before a member.
  if (p_ != end_ && *p_ == ' ' && end_ - p_ > 1 && static_cast<unsigned char>(p_[1]) > ' ') {
    ++p_;
    return;
  }
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i carriage = _mm_set1_epi8('\r');
  const __m128i tab = _mm_set1_epi8('\t');
  for (; end_ - p_ >= 16; p_ += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
    const __m128i white = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, newline)),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, carriage), _mm_cmpeq_epi8(v, tab)));
    // other marks each byte that is not one of the four blanks, and p_ stops at the lowest such
    // bit.
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(white)) & 0xffffu;
    if (other != 0) {
      p_ += __builtin_ctz(other);
      return;
    }
  }
#endif
  while (p_ != end_ && is_whitespace(*p_)) ++p_;
}

bool PullReader::string_after_quote(std::string_view& out) { return string_body<true>(out); }

// Skipping a string checks it as reading does, without unescaping it.
bool PullReader::skip_string() {
  std::string_view unused;
  return string_body<false>(unused);
}

template <bool kKeep>
bool PullReader::string_body(std::string_view& out) {
  // p_ is just past the opening quote. A string with no escape or other special byte is a view
  // into the input. Otherwise it is a view into scratch_, valid only until the next string is
  // read.
  const char* start = p_;
  p_ = next_special(p_, end_);
  if (p_ == end_) return fail_here("EOF while parsing a string");
  if (*p_ == '"') {
    out = std::string_view(start, static_cast<std::size_t>(p_ - start));
    ++p_;
    return true;
  }
  if (!string_slow<kKeep>(start)) return false;
  if constexpr (kKeep) out = std::string_view(scratch_.data(), scratch_length_);
  return true;
}

bool PullReader::string_into(std::string& out) {
  const char* start = p_;
  p_ = next_special(p_, end_);
  if (p_ != end_ && *p_ == '"') {
    // Written in place: assign's general replace costs more than the copy
    // of a short string. The size is the captured one: g++ 12's library
    // passes the room it allocated, which may be more.
    const auto size = static_cast<std::size_t>(p_ - start);
    out.resize_and_overwrite(size, [start, size](char* to, std::size_t) {
      std::memcpy(to, start, size);
      return size;
    });
    ++p_;
    return true;
  }
  if (p_ == end_) return fail_here("EOF while parsing a string");
  // Unescaped in the scratch text, so that `out` is allocated once at its
  // size.
  if (!string_slow<true>(start)) return false;
  out.assign(scratch_.data(), scratch_length_);
  return true;
}

template <bool kKeep>
bool PullReader::string_slow(const char* start) {
  // The unescaped text goes through a pointer into the scratch text, whose
  // size only grows, so that no string fills it again.
  std::size_t length = 0;
  // Copies [from, to) into scratch_ at length, growing scratch_ first when the room left is too
  // small.
  const auto put = [&](const char* from, const char* to) [[gnu::always_inline]] {
    const auto n = static_cast<std::size_t>(to - from);
    if (scratch_.size() - length < n) grow(scratch_, length + n);
    std::memcpy(scratch_.data() + length, from, n);
    length += n;
  };
  // The plain run the caller has already scanned, from the opening quote to the first special
  // byte, goes first.
  if constexpr (kKeep) put(start, p_);
  bool bad_utf8 = false;
  for (;;) {
    const char* run = p_;
    p_ = next_special(p_, end_);
    if constexpr (kKeep) put(run, p_);
    if (p_ == end_) break;
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      ++p_;
      // A malformed byte fails only here, after the whole string is read, so the position is just
      // past the closing quote. An escape or control fault later in the same string is reported
      // first.
      if (bad_utf8) return fail_here("invalid unicode code point");
      // scratch_length_ is set only on success; the bytes past it are left over from earlier
      // strings.
      scratch_length_ = length;
      return true;
    }
    if (c == '\\') {
      ++p_;
      std::uint32_t code;
      if (!escape(code)) return false;
      if constexpr (kKeep) {
        // Makes room for the longest UTF-8 form, then writes straight into scratch_.
        if (scratch_.size() - length < 4) grow(scratch_, length + 4);
        length += put_utf8(scratch_.data() + length, code);
      }
      continue;
    }
    if (c < 0x20) {
      // p_ is moved past the byte so that fail_here names the control byte itself.
      ++p_;
      return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    // A byte that is not well-formed UTF-8: kept, and reported at the
    // closing quote.
    bad_utf8 = true;
    if constexpr (kKeep) put(p_, p_ + 1);
    ++p_;
  }
  // The input ended with no closing quote, even when a malformed byte came before that.
  return fail_here("EOF while parsing a string");
}

bool PullReader::hex4(std::uint32_t& out) {
  if (end_ - p_ < 4) {
    // With too few bytes left, the error points at the end of the text rather than at a partial
    // digit.
    p_ = end_;
    return fail_here("EOF while parsing a string");
  }
  out = 0;
  for (int k = 0; k < 4; ++k) {
    // p_ moves past each digit before the digit is checked, so an error names the bad digit.
    const int v = hex_value(*p_++);
    if (v < 0) return fail_here("invalid escape");
    out = (out << 4) | static_cast<std::uint32_t>(v);
  }
  return true;
}

bool PullReader::escape(std::uint32_t& n) {
  if (p_ == end_) return fail_here("EOF while parsing a string");
  // p_ is just past the backslash, and n receives the code point.
  switch (*p_++) {
    case '"': n = '"'; return true;
    case '\\': n = '\\'; return true;
    case '/': n = '/'; return true;
    case 'b': n = '\b'; return true;
    case 'f': n = '\f'; return true;
    case 'n': n = '\n'; return true;
    case 'r': n = '\r'; return true;
    case 't': n = '\t'; return true;
    case 'u': break;
    default: return fail_here("invalid escape");
  }
  if (!hex4(n)) return false;
  // A low surrogate (DC00 to DFFF) cannot start a pair.
  if (n >= 0xdc00 && n <= 0xdfff) return fail_here("lone leading surrogate in hex escape");
  if (n >= 0xd800 && n <= 0xdbff) {
    for (const char want : {'\\', 'u'}) {
      if (p_ == end_) return fail_here("EOF while parsing a string");
      if (*p_++ != want) return fail_here("unexpected end of hex escape");
    }
    std::uint32_t low;
    if (!hex4(low)) return false;
    if (low < 0xdc00 || low > 0xdfff) return fail_here("lone leading surrogate in hex escape");
    n = 0x10000 + ((n - 0xd800) << 10) + (low - 0xdc00);
  }
  return true;
}

bool PullReader::number(Number& out) {
  // p_ is expected at '-' or a digit, which value_into, skip_value and fail_invalid_type check
  // before calling.
  const char* start = p_;
  bool positive = true;
  if (*p_ == '-') {
    ++p_;
    positive = false;
  }
  if (p_ == end_) return fail_here("EOF while parsing a value");
  const char first = *p_++;
  if (first == '0') {
    // A leading zero may not be followed by another digit: 01 fails, pointing at the 1.
    if (p_ != end_ && is_digit(*p_)) return fail_peek("invalid number");
    return number_tail(positive, 0, start, out);
  }
  // After a minus sign, anything but a digit fails and names that byte.
  if (first < '1' || first > '9') return fail_here("invalid number");
  std::uint64_t significand = static_cast<std::uint64_t>(first - '0');
  while (p_ != end_ && is_digit(*p_)) {
    const auto digit = static_cast<std::uint64_t>(*p_ - '0');
    // Another digit would overflow 64 bits. 18446744073709551615 still fits, but a last digit of 6
    // instead of 5 does not, and then the whole text is read again as a double from start.
    if (significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return float_from(start, positive, out);
    significand = significand * 10 + digit;
    ++p_;
  }
  return number_tail(positive, significand, start, out);
}

bool PullReader::number_tail(bool positive, std::uint64_t significand, const char* start, Number& out) {
  // A fraction or an exponent makes the number a float, read again from its start.
  if (p_ != end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return float_from(start, positive, out);
  if (positive) {
    out.kind = Number::Kind::UInt;
    out.u = significand;
  } else if (significand == 0 || significand > (std::uint64_t{1} << 63)) {
    // -0 and integers below the 64-bit range are floats.
    out.kind = Number::Kind::Float;
    out.f = -static_cast<double>(significand);
  } else {
    out.kind = Number::Kind::Int;
    // 0 - significand wraps in unsigned arithmetic and converts back to the negative value. A
    // significand of 2^63 gives exactly -9223372036854775808, the one magnitude with no positive
    // int64.
    out.i = static_cast<std::int64_t>(0 - significand);
  }
  return true;
}

bool PullReader::float_from(const char* start, bool positive, Number& out) {
  while (p_ != end_ && is_digit(*p_)) ++p_;
  if (p_ != end_ && *p_ == '.') {
    ++p_;
    const char* digits = p_;
    while (p_ != end_ && is_digit(*p_)) ++p_;
    // A point needs at least one digit after it, so "1." fails.
    if (p_ == digits) return fail_peek(p_ == end_ ? "EOF while parsing a value" : "invalid number");
  }
  if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_) return fail_here("EOF while parsing a value");
    if (!is_digit(*p_++)) return fail_here("invalid number");
    while (p_ != end_ && is_digit(*p_)) ++p_;
  }
  // from_chars reads the digits without the sign, which is applied afterwards, so -0.0 and a
  // negative number that underflows to zero keep their sign.
  const char* digits = positive ? start : start + 1;
  double d = 0;
  const auto res = std::from_chars(digits, p_, d);
  // An out-of-range or infinite result is an error only when it is too large. One that is too
  // small becomes zero, as 1e-400 does.
  if (res.ec == std::errc::result_out_of_range || std::isinf(d)) {
    if (too_large(digits, p_)) return fail_here("number out of range");
    d = 0;
  }
  out.kind = Number::Kind::Float;
  out.f = positive ? d : -d;
  return true;
}

bool PullReader::ident(std::string_view rest) {
  // Matches the rest of a literal after the first byte, which the caller has already taken. A
  // wrong byte fails naming that byte, because p_ is already past it.
  for (const char want : rest) {
    if (p_ == end_) return fail_here("EOF while parsing a value");
    if (*p_++ != want) return fail_here("expected ident");
  }
  return true;
}

bool PullReader::colon_after_blanks() {
  const int c = peek();
  if (c == ':') {
    bump();
    return true;
  }
  return fail_peek(c < 0 ? "EOF while parsing an object" : "expected `:`");
}

bool PullReader::next_element_after_blanks(bool& first, bool& done) {
  // first and done carry one array's state across calls. first is set until an element has begun,
  // and done reports the closing ']', which is left for the caller to consume.
  int c = peek();
  done = false;
  if (c == ']') {
    done = true;
    return true;
  }
  if (c == ',' && !first) {
    bump();
    c = peek();
    if (c == ']') return fail_peek("trailing comma");
    if (c < 0) return fail_peek("EOF while parsing a value");
    return true;
  }
  if (c < 0) return fail_peek("EOF while parsing a list");
  if (!first) return fail_peek("expected `,` or `]`");
  // A comma before the first element is not taken here, so the value read that follows fails on it
  // with expected value.
  first = false;
  return true;
}

bool PullReader::next_key(bool& first, bool& done, std::string_view& key) {
  // Same state as for arrays. A '}' right after a comma reaches key_at and fails as a trailing
  // comma, and a leading comma fails there as key must be a string.
  int c = peek();
  done = false;
  if (c == '}') {
    done = true;
    return true;
  }
  if (c == ',' && !first) {
    bump();
    c = peek();
  } else if (c < 0) {
    return fail_peek("EOF while parsing an object");
  } else if (!first) {
    return fail_peek("expected `,` or `}`");
  }
  first = false;
  return key_at(c, key);
}

// Where a key must start, `c` being the byte there.
bool PullReader::key_at(int c, std::string_view& key) {
  if (c == '"') {
    bump();
    return string_after_quote(key);
  }
  if (c == '}') return fail_peek("trailing comma");
  if (c < 0) return fail_peek("EOF while parsing a value");
  return fail_peek("key must be a string");
}

bool PullReader::next_key(bool& first, bool& done, std::string_view& key, std::string_view expected, bool& matched) {
  // Tries to match expected straight in the input: the quote at p_, exactly n bytes equal to
  // expected, then a closing quote. On a match, key views the input and p_ moves past the closing
  // quote without the string reader. Any other key, such as one that is escaped or longer, goes
  // the general way with matched false.
  matched = false;
  int c = peek();
  if (c == ',' && !first) {
    bump();
    c = peek();
  } else if (c != '"' || !first) {
    return next_key(first, done, key);
  }
  done = false;
  first = false;
  const std::size_t n = expected.size();
  // end_ - p_ > n + 1 keeps p_[n + 1] inside the input, and an empty expected key goes the general
  // way.
  if (c == '"' && n != 0 && static_cast<std::size_t>(end_ - p_) > n + 1 && p_[n + 1] == '"' &&
      same_bytes(p_ + 1, expected.data(), n)) {
    key = std::string_view(p_ + 1, n);
    p_ += n + 2;
    matched = true;
    return true;
  }
  return key_at(c, key);
}

bool PullReader::end_array() {
  // Closes an array whose elements the caller has read. A ']' ends it, and anything else is
  // trailing characters, or a trailing comma when a ',' is followed by ']'.
  const int c = peek();
  if (c == ']') {
    bump();
    return true;
  }
  if (c == ',') {
    bump();
    return fail_peek(peek() == ']' ? "trailing comma" : "trailing characters");
  }
  return fail_peek(c < 0 ? "EOF while parsing a list" : "trailing characters");
}

bool PullReader::value(Value& out) { return value_into({&out, kNoSlot, kNoSlot}); }

Value& PullReader::target(const Target& t) {
  // A slot is named by an index into item_stack_ or member_stack_, not by a reference, because
  // reading nested values can grow these vectors and move their elements. The reference is taken
  // only when the value is written.
  if (t.item != kNoSlot) return item_stack_[t.item];
  if (t.member != kNoSlot) return member_stack_[t.member].second;
  return *t.out;
}

// Values are read straight into their place; a container is built once, in
// its final size, from the stack above its parent's items.
bool PullReader::value_into(const Target& t) {
  switch (const int c = peek()) {
    case -1: return fail_peek("EOF while parsing a value");
    case 'n':
      bump();
      // null is stored before the rest of the literal is checked; a mismatch makes the read return
      // false anyway.
      target(t).reset();
      return ident("ull");
    case 't':
    case 'f':
      bump();
      {
        Value& v = target(t);
        v.reset();
        v.kind_ = Value::Kind::Bool;
        v.b_ = c == 't';
      }
      return ident(c == 't' ? "rue" : "alse");
    case '"': {
      bump();
      std::string_view s;
      if (!string_after_quote(s)) return false;
      Value& v = target(t);
      v.reset();
      // The string is built in place from s, so its bytes are copied out of scratch_ before any
      // later string overwrites it.
      new (&v.s_) std::string(s);
      v.kind_ = Value::Kind::String;
      return true;
    }
    case '[': {
      if (!enter()) return false;
      bump();
      // Elements are pushed above base, and each is read straight into its slot by index. Nested
      // arrays do the same above them and erase their own items before returning, so at ']' the
      // items from base to the end belong to this array alone.
      const std::size_t base = item_stack_.size();
      bool first = true, done = false;
      for (;;) {
        if (!next_element(first, done)) return false;
        if (done) break;
        item_stack_.emplace_back();
        if (!value_into({nullptr, item_stack_.size() - 1, kNoSlot})) return false;
      }
      bump();
      leave();
      // Moved once into an Array of the right size, then removed from the stack. For [1,[2,3]],
      // the stack holds 1 and the finished inner array when the outer one is built.
      const auto from = item_stack_.begin() + static_cast<std::ptrdiff_t>(base);
      Value& v = target(t);
      v.reset();
      new (&v.a_) Array(std::make_move_iterator(from), std::make_move_iterator(item_stack_.end()));
      v.kind_ = Value::Kind::Array;
      item_stack_.erase(from, item_stack_.end());
      return true;
    }
    case '{': {
      if (!enter()) return false;
      bump();
      // A small object gathers its distinct members on the stack; once it
      // grows large it moves into an Object, whose index finds repeats.
      const std::size_t base = member_stack_.size();
      constexpr std::size_t kLarge = 16;
      std::optional<Object> large;
      const auto take_members = [&] {
        const auto from = member_stack_.begin() + static_cast<std::ptrdiff_t>(base);
        std::vector<Object::Member> members(std::make_move_iterator(from), std::make_move_iterator(member_stack_.end()));
        member_stack_.erase(from, member_stack_.end());
        return members;
      };
      bool first = true, done = false;
      std::string_view key;
      for (;;) {
        if (!next_key(first, done, key)) return false;
        if (done) break;
        if (!colon()) return false;
        if (large) {
          std::string owned(key);  // the view ends with the next string read
          Value v;
          // A large object has no stack slot for the value, so it is read into a fresh Value and
          // handed to set.
          if (!value(v)) return false;
          large->set(std::move(owned), std::move(v));
          continue;
        }
        // A linear scan over this object's members only, from base on. Lengths are compared first,
        // so same_bytes runs only on keys of equal length.
        const auto repeat = std::find_if(member_stack_.begin() + static_cast<std::ptrdiff_t>(base), member_stack_.end(),
                                         [&](const Object::Member& m) {
                                           return m.first.size() == key.size() &&
                                                  same_bytes(m.first.data(), key.data(), key.size());
                                         });
        if (repeat != member_stack_.end()) {
          // The later value replaces the earlier one in its place.
          if (!value_into({nullptr, kNoSlot, static_cast<std::size_t>(repeat - member_stack_.begin())})) return false;
          continue;
        }
        // The key is copied into the member before its value is read, since that read may reuse
        // scratch_ and end the view.
        member_stack_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
        if (!value_into({nullptr, kNoSlot, member_stack_.size() - 1})) return false;
        // The 16th distinct member triggers the move; repeats never count, since they replace a
        // member.
        if (member_stack_.size() - base == kLarge) large = Object(take_members());
      }
      bump();
      leave();
      // The object is built in its parent's slot, its members moved once.
      Value& v = target(t);
      v.reset();
      if (large)
        new (&v.o_) Object(std::move(*large));
      else
        new (&v.o_) Object(take_members());
      v.kind_ = Value::Kind::Object;
      return true;
    }
    default: {
      if (c != '-' && !is_digit(static_cast<char>(c))) return fail_peek("expected value");
      Number n;
      if (!number(n)) return false;
      Value& v = target(t);
      v.reset();
      if (n.kind == Number::Kind::UInt) {
        v.kind_ = Value::Kind::UInt;
        v.u_ = n.u;
      } else if (n.kind == Number::Kind::Int) {
        v.kind_ = Value::Kind::Int;
        v.i_ = n.i;
      } else {
        v.kind_ = Value::Kind::Float;
        v.f_ = n.f;
      }
      return true;
    }
  }
}

bool PullReader::skip_value() {
  // Checks a value with the same grammar, depth limit and string rules as value_into, but keeps
  // nothing. Strings are not unescaped, and objects are not checked for repeated keys. Numbers are
  // still parsed, so 1e400 fails with number out of range even when skipped.
  switch (const int c = peek()) {
    case -1: return fail_peek("EOF while parsing a value");
    case 'n': bump(); return ident("ull");
    case 't': bump(); return ident("rue");
    case 'f': bump(); return ident("alse");
    case '"': bump(); return skip_string();
    case '[': {
      if (!enter()) return false;
      bump();
      bool first = true, done = false;
      for (;;) {
        if (!next_element(first, done)) return false;
        if (done) break;
        if (!skip_value()) return false;
      }
      bump();
      leave();
      return true;
    }
    case '{': {
      if (!enter()) return false;
      bump();
      bool first = true, done = false;
      std::string_view key;
      for (;;) {
        if (!next_key(first, done, key)) return false;
        if (done) break;
        if (!colon() || !skip_value()) return false;
      }
      bump();
      leave();
      return true;
    }
    default: {
      if (c != '-' && !is_digit(static_cast<char>(c))) return fail_peek("expected value");
      Number n;
      return number(n);
    }
  }
}

bool PullReader::end() {
  // Any byte that peek still finds after the value fails the read.
  if (peek() >= 0) return fail_peek("trailing characters");
  return true;
}

std::expected<Value, Error> parse(std::string_view text) {
  PullReader reader(text);
  Value v;
  // One value, then the end of the text; on failure the reader's error is returned.
  if (!reader.value(v) || !reader.end()) return std::unexpected(reader.take_error());
  return v;
}

}  // namespace json
