/*
 * Builds the wording of reading errors: each found_* function names a value as a kind plus its
 * value in backquotes or quotes, and the invalid_*, unknown_*, missing and duplicate functions put
 * such a naming and the expected words into a fixed sentence. Strings are shown code point by code
 * point, with hidden or look-alike characters escaped so they can be told apart. Floats go through
 * the writer's plain decimal form and are never scientific.
 */
#include "json/error_texts.h"

#include "json/writer.h"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <charconv>
#include <cmath>

namespace json {

namespace {

// Characters a debug rendering of a string shows as escapes: controls,
// format characters, surrogates, private use, unassigned code points, line
// and paragraph separators, spaces other than the plain space, and the marks
// that extend a grapheme (so a decomposed "e\u{301}" is told from "é").
bool printable(std::uint32_t c) {
  const auto ch = static_cast<UChar32>(c);
  switch (u_charType(ch)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    case U_SPACE_SEPARATOR:
      return c == ' ';
    default:
      // Every other character is shown as is, unless it joins onto the character before it.
      return !u_hasBinaryProperty(ch, UCHAR_GRAPHEME_EXTEND);
  }
}

// Decodes one UTF-8 sequence at s[i] (the text is valid UTF-8 when it came
// through the reader; a stray byte is shown as its own code).
std::uint32_t decode(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte alone fixes the length: below 80 one byte, C0 to DF two, E0 to EF three, F0 and
  // above four. A lone continuation byte (80 to BF) counts as one byte of its own.
  int len = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
  // A sequence cut off by the end of the text is also taken one byte at a time, so no byte past
  // the end is read.
  if (i + len > s.size()) len = 1;
  std::uint32_t c = len == 1 ? b : len == 2 ? b & 0x1f : len == 3 ? b & 0x0f : b & 0x07;
  // Each following byte adds its low six bits: C3 A9 starts with 03, then 03 << 6 | 29 gives E9
  // (é).
  for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
  i += len;
  return c;
}

}  // namespace

std::string found_integer(std::uint64_t n) { return fmt::format("integer `{}`", n); }
std::string found_integer(std::int64_t n) { return fmt::format("integer `{}`", n); }
std::string found_float(double d) { return fmt::format("floating point `{}`", plain_float(d)); }
std::string found_bool(bool b) { return fmt::format("boolean `{}`", b); }

std::string found_string(std::string_view s) {
  std::string out = "string \"";
  // decode moves i past the whole character while start keeps its first byte, so a printable
  // character is copied as its original bytes.
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    const std::uint32_t c = decode(s, i);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (printable(c))
          out.append(s.substr(start, i - start));
        else
          out += fmt::format("\\u{{{:x}}}", c);
    }
  }
  out += '"';
  return out;
}

std::string found_value(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return found_bool(*v.as_bool());
    case Value::Kind::UInt: return found_integer(*v.as_uint());
    case Value::Kind::Int: return found_integer(*v.as_int());
    case Value::Kind::Float: return found_float(*v.as_float());
    case Value::Kind::String: return found_string(*v.as_string());
    case Value::Kind::Array: return "sequence";
    case Value::Kind::Object: return "map";
  }
  return "null";
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found, expected);
}

std::string invalid_length(std::size_t n, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", n, expected);
}

std::string word_list(std::span<const std::string_view> words) {
  switch (words.size()) {
    case 0: return "";
    case 1: return fmt::format("`{}`", words[0]);
    case 2: return fmt::format("`{}` or `{}`", words[0], words[1]);
    default: break;
  }
  std::string out = "one of ";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("`{}`", words[i]);
  }
  return out;
}

std::string unknown_variant(std::string_view word, std::span<const std::string_view> words) {
  // An empty list would leave word_list's empty text after "expected", so it gets a sentence of
  // its own.
  if (words.empty()) return fmt::format("unknown variant `{}`, there are no variants", word);
  return fmt::format("unknown variant `{}`, expected {}", word, word_list(words));
}

std::string unknown_field(std::string_view key, std::span<const std::string_view> keys) {
  if (keys.empty()) return fmt::format("unknown field `{}`, there are no fields", key);
  return fmt::format("unknown field `{}`, expected {}", key, word_list(keys));
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }
std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::string plain_float(double d) {
  // NaN and the infinities have no decimal form, so they get words. NaN is tested first, so a NaN
  // with its sign bit set still reads NaN.
  if (!std::isfinite(d)) return std::isnan(d) ? "NaN" : d < 0 ? "-inf" : "inf";
  // Fixed notation would print the exact, longer value of large doubles.
  std::string out;
  append_plain_float(out, d, Tie::AwayFromZero);
  return out;
}

}  // namespace json
