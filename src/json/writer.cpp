/*
 * Turns a Value tree into JSON text. Writer walks the tree recursively, appending to one output
 * string. Pretty mode differs only by a line break and indent before each element and closing
 * bracket, and a space after each colon. Floats go through shortest_digits. append_float then lays
 * them out plainly or in scientific form, and append_plain_float always plainly, optionally moving
 * an exact halfway case away from zero with tie_away_from_zero.
 */
#include "json/writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace json {

namespace {

void append_string(std::string& out, const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Bytes of 0x20 and above other than quote and backslash, including UTF-8 bytes and 0x7f, are
    // not copied one by one. Each run goes out in a single append when the next escape or the end
    // is reached.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    }
  }
  // The run after the last escaped byte, or the whole string when nothing needed escaping.
  out.append(s, run, s.size() - run);
  out += '"';
}

template <class N>
void append_integer(std::string& out, N n) {
  // 24 bytes hold any 64-bit integer: at most 20 digits plus a sign.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, res.ptr);
}

class Writer {
 public:
  Writer(std::string& out, bool pretty) : out_(out), pretty_(pretty) {}

  void value(const Value& v, int depth) {
    switch (v.kind()) {
      case Value::Kind::Null: out_ += "null"; return;
      case Value::Kind::Bool: out_ += *v.as_bool() ? "true" : "false"; return;
      case Value::Kind::UInt: append_integer(out_, *v.as_uint()); return;
      case Value::Kind::Int: append_integer(out_, *v.as_int()); return;
      case Value::Kind::Float: append_float(out_, *v.as_float()); return;
      case Value::Kind::String: append_string(out_, *v.as_string()); return;
      case Value::Kind::Array: {
        const Array& items = *v.as_array();
        out_ += '[';
        // Empty containers return early, so pretty mode writes [] with no line break inside.
        if (items.empty()) {
          out_ += ']';
          return;
        }
        // The comma comes before the line break. Pretty [1,2] at depth 0 gives "[\n  1,\n  2\n]".
        for (std::size_t i = 0; i < items.size(); ++i) {
          if (i > 0) out_ += ',';
          newline(depth + 1);
          value(items[i], depth + 1);
        }
        newline(depth);
        out_ += ']';
        return;
      }
      case Value::Kind::Object: {
        const Object& members = *v.as_object();
        out_ += '{';
        if (members.empty()) {
          out_ += '}';
          return;
        }
        bool first = true;
        for (const auto& [key, member] : members) {
          if (!first) out_ += ',';
          first = false;
          newline(depth + 1);
          append_string(out_, key);
          out_ += pretty_ ? ": " : ":";
          value(member, depth + 1);
        }
        newline(depth);
        out_ += '}';
        return;
      }
    }
  }

 private:
  // Compact mode writes no whitespace at all; pretty mode indents two spaces per depth level.
  void newline(int depth) {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  std::string& out_;
  bool pretty_;
};

}  // namespace

namespace {

// The shortest digits of a finite float that read back, and the place of the
// decimal point among them ("1.5e-07" gives "15" and -6).
struct Digits {
  bool negative = false;
  std::string digits;
  int point = 0;  // digits before the decimal point; negative for leading zeros
};

Digits shortest_digits(double d) {
  char buf[32];
  // Scientific to_chars without a precision gives the shortest digits that read back, for example
  // "1.23e+02" for 123.0.
  const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  Digits out;
  if (sci.front() == '-') {
    out.negative = true;
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  for (const char c : sci.substr(0, e))
    if (c != '.') out.digits += c;
  int exponent = 0;
  // The '+' is skipped because from_chars does not accept a leading plus. For 123.0 the exponent
  // is 2, the point 3 and the digits "123".
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exponent);
  out.point = exponent + 1;
  return out;
}

// When |d| lies exactly halfway between two shortest forms, the shortest
// digits keep the even one; this gives the one further from zero instead.
Digits tie_away_from_zero(double d, Digits shortest) {
  const std::size_t n = shortest.digits.size();
  // The exact decimal value of a double has at most 767 significant digits.
  static constexpr int kExactDigits = 800;
  char buf[kExactDigits + 16];
  // fabs drops the sign, which shortest already carries; 800 digits cover the full exact value.
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific, kExactDigits);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = sci.find('e');
  std::string exact;
  for (const char c : sci.substr(0, e))
    if (c != '.') exact += c;
  while (exact.size() > 1 && exact.back() == '0') exact.pop_back();
  // Once trailing zeros are stripped, a tie exists only when exactly one digit lies beyond the
  // shortest length and it is 5.
  if (exact.size() != n + 1 || exact.back() != '5') return shortest;
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exponent);

  // Starts from the first n exact digits (the value cut toward zero) and adds one in the last
  // place, with the point taken from the exact exponent.
  Digits away{shortest.negative, exact.substr(0, n), exponent + 1};
  std::size_t i = n;
  while (i > 0 && away.digits[i - 1] == '9') away.digits[--i] = '0';
  if (i == 0) {
    away.digits.insert(away.digits.begin(), '1');
    away.digits.pop_back();
    ++away.point;
  } else {
    ++away.digits[i - 1];
  }
  // Only a form that still reads back as d may replace the shortest one.
  const std::string text = away.digits + "e" + std::to_string(away.point - static_cast<int>(n));
  double back = 0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  return back == std::fabs(d) ? away : shortest;
}

void append_plain(std::string& out, const Digits& d) {
  const int length = static_cast<int>(d.digits.size());
  // Examples: digits "15" at point -2 give 0.0015, "12" at point 5 give 12000.0, and "15" at point
  // 1 give 1.5.
  if (d.point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.point), '0');
    out += d.digits;
  } else if (d.point >= length) {
    out += d.digits;
    out.append(static_cast<std::size_t>(d.point - length), '0');
    out += ".0";
  } else {
    out.append(d.digits, 0, static_cast<std::size_t>(d.point));
    out += '.';
    out.append(d.digits, static_cast<std::size_t>(d.point));
  }
}

}  // namespace

void append_float(std::string& out, double d) {
  // JSON has no literal for infinities or NaN, and shortest_digits needs an exponent in the text.
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  const Digits digits = shortest_digits(d);
  if (digits.negative) out += '-';
  const int exponent = digits.point - 1;
  // Plain for exponents -5 through 15: 0.00001 is plain, while 1.5e-7 and 1e16 are scientific.
  if (exponent >= -5 && exponent < 16) {
    append_plain(out, digits);
    return;
  }
  out += digits.digits[0];
  if (digits.digits.size() > 1) {
    out += '.';
    out.append(digits.digits, 1);
  }
  out += 'e';
  // Written without '+' or padding, as in "1e16" and "1.5e-7".
  append_integer(out, exponent);
}

void append_plain_float(std::string& out, double d, Tie tie) {
  // No magnitude switch, so 1e21 comes out as 1000000000000000000000.0.
  Digits digits = shortest_digits(d);
  if (tie == Tie::AwayFromZero) digits = tie_away_from_zero(d, std::move(digits));
  if (digits.negative) out += '-';
  append_plain(out, digits);
}

// Each call starts from a fresh string at depth 0.
std::string write_compact(const Value& value) {
  std::string out;
  Writer(out, false).value(value, 0);
  return out;
}

std::string write_pretty(const Value& value) {
  std::string out;
  Writer(out, true).value(value, 0);
  return out;
}

}  // namespace json
