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
  out.append(s, run, s.size() - run);
  out += '"';
}

template <class N>
void append_integer(std::string& out, N n) {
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
        if (items.empty()) {
          out_ += ']';
          return;
        }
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
  void newline(int depth) {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  std::string& out_;
  bool pretty_;
};

}  // namespace

void append_float(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  // Shortest digits and their decimal exponent, e.g. "1.5e-07".
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (const char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exponent);
  const int point = exponent + 1;  // digits before the decimal point
  const int length = static_cast<int>(digits.size());
  if (exponent >= -5 && exponent < 16) {
    if (point <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-point), '0');
      out += digits;
    } else if (point >= length) {
      out += digits;
      out.append(static_cast<std::size_t>(point - length), '0');
      out += ".0";
    } else {
      out.append(digits, 0, static_cast<std::size_t>(point));
      out += '.';
      out.append(digits, static_cast<std::size_t>(point));
    }
    return;
  }
  out += digits[0];
  if (length > 1) {
    out += '.';
    out.append(digits, 1);
  }
  out += 'e';
  append_integer(out, exponent);
}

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
