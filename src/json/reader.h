// JSON text in: the pull reader that records read through, and `parse`, which
// reads a whole text into a Value.
//
// The reader walks the text once, never recursing deeper than the nesting
// limit (127 levels of arrays and objects; opening the 128th fails with
// "recursion limit exceeded"), so no input can exhaust the stack. Errors carry
// the line and the byte column counted from 1: syntax errors point at the
// offending byte, errors about a value just read point at its last byte.
//
// Strings must be UTF-8. Raw bytes that are not valid UTF-8 inside a string
// fail with "invalid unicode code point" at the string's closing quote, the
// same error the reader gives when a text is not UTF-8; outside strings such
// bytes are unexpected characters like any other.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "json/error.h"
#include "json/value.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json {

// Reads a whole JSON text. In an object a repeated key keeps its first place
// and takes the later value.
[[nodiscard]] std::expected<Value, Error> parse(std::string_view text);

// The value of a hexadecimal digit (either case), or -1.
[[nodiscard]] int hex_value(char32_t c);

// A number as the text wrote it: an integer that fits u64, a negative
// integer that fits i64, or a float (fraction, exponent, or beyond 64 bits).
struct Number {
  enum class Kind { UInt, Int, Float };
  Kind kind = Kind::UInt;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

// A key that a record expects next, laid out so that the reader confirms
// it with one compare of sixteen bytes: the quote, the key, the quote and
// the colon. A key too long for that, or empty, is confirmed by the plain
// comparison or never.
struct ExpectedKey {
  std::string_view key;
  std::array<char, 16> quoted{};
  std::uint32_t mask = 0;  // one bit per byte of `quoted` in use; 0 without one

  constexpr ExpectedKey() = default;
  constexpr explicit ExpectedKey(std::string_view k) : key(k) {
    if (k.empty() || k.size() + 3 > quoted.size()) return;
    quoted[0] = '"';
    for (std::size_t i = 0; i < k.size(); ++i) quoted[i + 1] = k[i];
    quoted[k.size() + 1] = '"';
    quoted[k.size() + 2] = ':';
    mask = (std::uint32_t{1} << (k.size() + 3)) - 1;
  }
};

// The pull reader. Every method that can fail returns false after storing the
// error; the first error stays and reading stops.
class PullReader {
 public:
  explicit PullReader(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  // Skips whitespace and returns the next byte, or -1 at the end.
  [[nodiscard]] int peek() {
    if (p_ != end_) {
      if (static_cast<unsigned char>(*p_) > ' ') return static_cast<unsigned char>(*p_);
      // The one space after a colon in pretty text.
      if (*p_ == ' ' && end_ - p_ > 1 && static_cast<unsigned char>(p_[1]) > ' ') return static_cast<unsigned char>(*++p_);
    }
    skip_whitespace();
    return p_ == end_ ? -1 : static_cast<unsigned char>(*p_);
  }
  void bump() { ++p_; }

  // Errors. `fail_here` points at the last byte consumed, `fail_peek` at the
  // next one. Both return false.
  bool fail_here(std::string text);
  bool fail_peek(std::string text);
  // The error for a value of the wrong kind at the cursor: reads the value's
  // token to describe it ("invalid type: string \"x\", expected u32").
  bool fail_invalid_type(std::string_view expected);
  [[nodiscard]] const Error& error() const { return error_; }
  [[nodiscard]] Error take_error() { return std::move(error_); }

  // Nesting: call before consuming `[` or `{`, `leave` after the closing one.
  [[nodiscard]] bool enter();
  void leave() { ++remaining_depth_; }

  // After the opening quote: the string's text, unescaped. The view stays
  // valid until the next string is read.
  [[nodiscard]] bool string_after_quote(std::string_view& out);
  // The same, into `out` (its old text replaced).
  [[nodiscard]] bool string_into(std::string& out);
  // At `-` or a digit.
  [[nodiscard]] bool number(Number& out);
  // At a digit: an integer from 1 to 19 digits long, not starting with 0,
  // not followed by a fraction or an exponent and at most `max`, is consumed
  // into `out`. Anything else returns false with nothing consumed, for
  // `number` to read.
  [[nodiscard]] bool plain_integer(std::uint64_t max, std::uint64_t& out) {
    const char* q = p_;
    if (end_ - q < 21 || *q < '1' || *q > '9') return false;
    std::uint64_t n = static_cast<std::uint64_t>(*q++ - '0');
    for (const char* const last = q + 18; q != last && *q >= '0' && *q <= '9'; ++q)
      n = n * 10 + static_cast<std::uint64_t>(*q - '0');
    if ((*q >= '0' && *q <= '9') || *q == '.' || *q == 'e' || *q == 'E' || n > max) return false;
    p_ = q;
    out = n;
    return true;
  }
  // After the first letter of true, false or null: the remaining letters.
  [[nodiscard]] bool ident(std::string_view rest);
  // After a key: the colon.
  [[nodiscard]] bool colon() {
    if (p_ != end_ && *p_ == ':') {
      ++p_;
      return true;
    }
    return colon_after_blanks();
  }

  // Walking an array after `[` (`first` starts true): true with `done` set at
  // the closing bracket (not consumed), true with `done` clear before a value.
  // In text laid out as this program writes it the comma, the line break
  // and the blanks before a value are passed in a few steps.
  [[nodiscard]] bool next_element(bool& first, bool& done) {
#if defined(__SSE2__)
    if (end_ - p_ >= 32) {
      bool comma = false;
      if (const char* q = past_comma_and_blanks(first, comma)) {
        const auto c = static_cast<unsigned char>(*q);
        if (c == ']' && !comma) {
          p_ = q;
          done = true;
          return true;
        }
        if (comma != first && c > ' ' && c != ']' && c != ',') {
          p_ = q;
          first = false;
          done = false;
          return true;
        }
      }
    }
#endif
    return next_element_after_blanks(first, done);
  }
  // Walking an object after `{`: the next key (view valid until the next
  // string), or `done` at the closing brace (not consumed).
  [[nodiscard]] bool next_key(bool& first, bool& done, std::string_view& key);
  // The same, where the key is most likely `expected` (plain ASCII, no quote
  // or backslash): a key written as exactly those bytes is taken without
  // scanning it, and `matched` says so. An empty `expected` is never matched.
  [[nodiscard]] bool next_key(bool& first, bool& done, std::string_view& key, std::string_view expected,
                              bool& matched);
  // The same for a record's key: in text laid out as this program and
  // Velloran write it (the comma straight after a value, then a line break
  // and blanks) the key and its colon, or the closing brace, are taken in a
  // few steps; anything else goes the way above. A matched key leaves the
  // cursor on its colon.
  [[nodiscard]] bool next_key(bool& first, bool& done, std::string_view& key, const ExpectedKey& expected,
                              bool& matched) {
#if defined(__SSE2__)
    if (end_ - p_ >= 48) {
      bool comma = false;
      if (const char* q = past_comma_and_blanks(first, comma)) {
        if (*q == '"' && comma != first && expected.mask != 0) {
          const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
          const __m128i want = _mm_loadu_si128(reinterpret_cast<const __m128i*>(expected.quoted.data()));
          if ((static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(word, want))) & expected.mask) ==
              expected.mask) {
            key = std::string_view(q + 1, expected.key.size());
            p_ = q + expected.key.size() + 2;
            first = false;
            done = false;
            matched = true;
            return true;
          }
        } else if (*q == '}' && !comma) {
          p_ = q;
          done = true;
          matched = false;
          return true;
        }
      }
    }
#endif
    return next_key(first, done, key, expected.key, matched);
  }
  // Closes an array whose last wanted value was read: `]`, or the error for
  // what stands there instead.
  [[nodiscard]] bool end_array();

  // The value at the cursor.
  [[nodiscard]] bool value(Value& out);
  [[nodiscard]] bool skip_value();
  // After the whole value: only whitespace may follow.
  [[nodiscard]] bool end();

  // Bytes consumed so far.
  [[nodiscard]] std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }

 private:
  [[nodiscard]] Position position_of(const char* at) const;
  bool fail_at(const char* at, std::string text);
  void skip_whitespace();
  bool colon_after_blanks();
#if defined(__SSE2__)
  // Where text is laid out as this program writes it: past the comma that
  // follows a value (unless `first`), the line break and the blanks, the
  // next other byte, and whether a comma stands at the cursor; nullptr when
  // sixteen bytes hold nothing else. Needs sixteen bytes after the comma.
  [[nodiscard]] const char* past_comma_and_blanks(bool first, bool& comma) const {
    const char* q = p_;
    comma = *q == ',';
    if (comma && !first) ++q;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    const auto other = ~static_cast<std::uint32_t>(_mm_movemask_epi8(blank)) & 0xffffu;
    return other != 0 ? q + __builtin_ctz(other) : nullptr;
  }
#endif
  bool next_element_after_blanks(bool& first, bool& done);
  // kKeep: unescape into `out`; otherwise only check the string.
  template <bool kKeep>
  bool string_body(std::string_view& out);
  template <bool kKeep>
  bool string_slow(const char* start);
  bool skip_string();
  bool key_at(int c, std::string_view& key);
  // After the backslash: the character the escape stands for.
  bool escape(std::uint32_t& n);
  bool hex4(std::uint32_t& out);
  bool number_tail(bool positive, std::uint64_t significand, const char* start, Number& out);
  bool float_from(const char* start, bool positive, Number& out);

  // Where a value being read goes: the caller's Value, or a slot of one of
  // the stacks, found again by its index since nested values may move them.
  static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
  struct Target {
    Value* out;
    std::size_t item;
    std::size_t member;
  };
  [[nodiscard]] Value& target(const Target& t);
  [[nodiscard]] bool value_into(const Target& t);

  const char* begin_;
  const char* p_;
  const char* end_;
  int remaining_depth_ = 128;
  // An unescaped string: its first `scratch_length_` bytes.
  std::string scratch_;
  std::size_t scratch_length_ = 0;
  // The items of the arrays and objects being read, nested ones above their
  // parents': each container is then built with one allocation.
  std::vector<Value> item_stack_;
  std::vector<Object::Member> member_stack_;
  Error error_;
};

}  // namespace json
