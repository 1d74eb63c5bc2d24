#include "json/codec.h"

namespace json {

namespace {

constexpr std::string_view kDateTimeExpected = "an RFC 3339 formatted date and time string";
constexpr std::string_view kDateExpected = "a formatted date string";

}  // namespace

bool Codec<bool>::read(PullReader& in, bool& out) {
  const int c = in.peek();
  if (c != 't' && c != 'f') return in.fail_invalid_type("a boolean");
  in.bump();
  out = c == 't';
  return in.ident(out ? "rue" : "alse");
}

bool Codec<bool>::read(ValueReader& in, const Value& v, bool& out) {
  const bool* b = v.as_bool();
  if (!b) return in.fail(invalid_type(found_value(v), "a boolean"));
  out = *b;
  return true;
}

bool Codec<double>::read(PullReader& in, double& out) {
  if (!detail::starts_number(in.peek())) return in.fail_invalid_type("f64");
  Number n;
  if (!in.number(n)) return false;
  out = n.kind == Number::Kind::UInt ? static_cast<double>(n.u)
        : n.kind == Number::Kind::Int ? static_cast<double>(n.i)
                                      : n.f;
  return true;
}

bool Codec<double>::read(ValueReader& in, const Value& v, double& out) {
  Number n;
  if (!detail::number_of(v, n)) return in.fail(invalid_type(found_value(v), "f64"));
  out = n.kind == Number::Kind::UInt ? static_cast<double>(n.u)
        : n.kind == Number::Kind::Int ? static_cast<double>(n.i)
                                      : n.f;
  return true;
}

bool Codec<std::string>::read(PullReader& in, std::string& out) {
  if (in.peek() != '"') return in.fail_invalid_type("a string");
  in.bump();
  return in.string_into(out);
}

bool Codec<std::string>::read(ValueReader& in, const Value& v, std::string& out) {
  const std::string* s = v.as_string();
  if (!s) return in.fail(invalid_type(found_value(v), "a string"));
  out = *s;
  return true;
}

bool Codec<Object>::read(PullReader& in, Object& out) {
  if (in.peek() != '{') return in.fail_invalid_type("a map");
  Value v;
  if (!in.value(v)) return false;
  out = std::move(*v.as_object());
  return true;
}

bool Codec<Object>::read(ValueReader& in, const Value& v, Object& out) {
  const Object* o = v.as_object();
  if (!o) return in.fail(invalid_type(found_value(v), "a map"));
  out = *o;
  return true;
}

bool Codec<DateTime>::read(PullReader& in, DateTime& out) {
  if (in.peek() != '"') return in.fail_invalid_type(kDateTimeExpected);
  in.bump();
  std::string_view s;
  if (!in.string_after_quote(s)) return false;
  auto parsed = DateTime::parse(s);
  if (!parsed) return in.fail_here(std::move(parsed.error()));
  out = *parsed;
  return true;
}

bool Codec<DateTime>::read(ValueReader& in, const Value& v, DateTime& out) {
  const std::string* s = v.as_string();
  if (!s) return in.fail(invalid_type(found_value(v), kDateTimeExpected));
  auto parsed = DateTime::parse(*s);
  if (!parsed) return in.fail(std::move(parsed.error()));
  out = *parsed;
  return true;
}

bool Codec<Date>::read(ValueReader& in, const Value& v, Date& out) {
  const std::string* s = v.as_string();
  if (!s) return in.fail(invalid_type(found_value(v), kDateExpected));
  auto parsed = Date::parse(*s);
  if (!parsed) return in.fail(std::move(parsed.error()));
  out = *parsed;
  return true;
}

}  // namespace json
