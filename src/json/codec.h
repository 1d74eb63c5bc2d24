// How each value type is read and written: json::Codec<T>.
//
// Every type that takes part in records has a Codec with three members:
//
//   static bool read(json::PullReader& in, T& out);                       // from text
//   static bool read(json::ValueReader& in, const json::Value& v, T& out); // from a parsed value
//   static json::Value write(const T& t);
//
// A read returns false after storing the error in its reader (the first
// error wins and reading stops). `out` starts as a value-initialised T.
// Records, word lists and unions (see record.h) get their Codec from their
// declaration; the plain types have theirs here.
//
// A hand-written Codec builds on the same blocks: the reader's `peek`,
// `number`, `string_after_quote`, `fail_invalid_type` and `fail_here`; the
// error texts of error_texts.h; and `read_via_value`, which reads the text's
// value as a Value and runs the parsed-value reading, so one rule serves both
// sources. For example, a count that may also come as a numeric string:
//
//   struct Count { std::uint32_t n = 0; };
//   template <> struct json::Codec<Count> {
//     static bool read(json::PullReader& in, Count& out) { return json::read_via_value(in, out); }
//     static bool read(json::ValueReader& in, const json::Value& v, Count& out) {
//       if (const std::string* s = v.as_string()) {
//         if (auto n = parse_count(*s)) { out.n = *n; return true; }
//         return in.fail(json::invalid_value(json::found_string(*s), "a count"));
//       }
//       return json::Codec<std::uint32_t>::read(in, v, out.n);
//     }
//     static json::Value write(const Count& c) { return c.n; }
//   };
#pragma once

#include <fmt/format.h>

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "json/datetime.h"
#include "json/error.h"
#include "json/error_texts.h"
#include "json/reader.h"
#include "json/value.h"

namespace json {

// Declarations beside each type (see record.h for their shape).
template <class T>
struct Record {};
template <class T>
struct Words {};
template <class T>
struct Tagged {};
template <class T>
struct Untagged {};

template <class T>
struct Codec;

// The error holder when reading an already parsed value (no positions).
class ValueReader {
 public:
  bool fail(std::string text) {
    error_.text = std::move(text);
    error_.position.reset();
    return false;
  }
  [[nodiscard]] const Error& error() const { return error_; }
  [[nodiscard]] Error take_error() { return std::move(error_); }

  // Set while the variant of a union declared `buffered` is read (see
  // record.h): a word named by an object's key may then carry an empty
  // object as well as null, and a positional form with elements left over
  // is counted against the record's own length.
  bool buffered = false;

 private:
  Error error_;
};

// Reads the value at the cursor into a Value, then as T from that value; an
// error gets the position just after the value.
template <class T>
bool read_via_value(PullReader& in, T& out) {
  Value v;
  if (!in.value(v)) return false;
  ValueReader values;
  if (!Codec<T>::read(values, v, out)) return in.fail_here(values.take_error().text);
  return true;
}

// ---- Field declarations ---------------------------------------------------

enum class FieldKind { Required, Optional, Defaulted, Rest, Omitted };

template <FieldKind K, class C, class M>
struct Field {
  static constexpr FieldKind kind = K;
  using Member = M;
  std::string_view key;
  M C::*member;
};

// Reading fails when the key is missing.
template <class C, class M>
constexpr Field<FieldKind::Required, C, M> required(std::string_view key, M C::*member) {
  return {key, member};
}
// A missing key or null is absent.
template <class C, class M>
constexpr Field<FieldKind::Optional, C, std::optional<M>> optional(std::string_view key, std::optional<M> C::*member) {
  return {key, member};
}
// A missing key keeps the member's initial value.
template <class C, class M>
constexpr Field<FieldKind::Defaulted, C, M> defaulted(std::string_view key, M C::*member) {
  return {key, member};
}
// An optional value that the positional form may leave off and that writing
// leaves out when absent; a missing key or null is absent.
template <class C, class M>
constexpr Field<FieldKind::Omitted, C, std::optional<M>> omitted(std::string_view key, std::optional<M> C::*member) {
  return {key, member};
}
// Gathers every key the record does not name, with its value; written back
// in its place. A record with such a field is read from an object only.
template <class C>
constexpr Field<FieldKind::Rest, C, Object> rest(Object C::*member) {
  return {"", member};
}

// ---- Plain types -----------------------------------------------------------

namespace detail {

template <class I>
constexpr std::string_view integer_name() {
  constexpr bool s = std::is_signed_v<I>;
  switch (sizeof(I)) {
    case 1: return s ? "i8" : "u8";
    case 2: return s ? "i16" : "u16";
    case 4: return s ? "i32" : "u32";
    default: return s ? "i64" : "u64";
  }
}

// Fits a number into I; on failure `error` holds the text.
template <class I>
bool integer_from(const Number& n, I& out, std::string& error) {
  constexpr std::string_view name = integer_name<I>();
  switch (n.kind) {
    case Number::Kind::UInt:
      if (n.u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
        error = invalid_value(found_integer(n.u), name);
        return false;
      }
      out = static_cast<I>(n.u);
      return true;
    case Number::Kind::Int:
      if constexpr (std::is_signed_v<I>) {
        if (n.i >= static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
          out = static_cast<I>(n.i);
          return true;
        }
      }
      error = invalid_value(found_integer(n.i), name);
      return false;
    case Number::Kind::Float: break;
  }
  error = invalid_type(found_float(n.f), name);
  return false;
}

inline bool number_of(const Value& v, Number& n) {
  if (const auto* u = v.as_uint()) {
    n.kind = Number::Kind::UInt;
    n.u = *u;
  } else if (const auto* i = v.as_int()) {
    n.kind = Number::Kind::Int;
    n.i = *i;
  } else if (const auto* f = v.as_float()) {
    n.kind = Number::Kind::Float;
    n.f = *f;
  } else {
    return false;
  }
  return true;
}

inline bool starts_number(int c) { return c == '-' || (c >= '0' && c <= '9'); }

// A map key holding an integer, as in {"12": ...}.
template <class I>
bool integer_key(std::string_view key, I& out, std::string& error, bool from_text) {
  if (key.empty() || !starts_number(static_cast<unsigned char>(key[0]))) {
    error = "invalid value: expected key to be a number in quotes";
    return false;
  }
  PullReader digits(key);
  Number n;
  if (!digits.number(n)) {
    // In the text the key's closing quote follows, so a number cut short
    // there is malformed, not a text that ended.
    error = from_text && digits.error().text == "EOF while parsing a value" ? "invalid number" : digits.error().text;
    return false;
  }
  if (digits.offset() != key.size()) {
    error = "expected `\"`";
    return false;
  }
  return integer_from(n, out, error);
}

}  // namespace detail

template <>
struct Codec<bool> {
  static bool read(PullReader& in, bool& out);
  static bool read(ValueReader& in, const Value& v, bool& out);
  static Value write(bool b) { return b; }
};

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
struct Codec<I> {
  static bool read(PullReader& in, I& out) {
    if (!detail::starts_number(in.peek())) return in.fail_invalid_type(detail::integer_name<I>());
    if (std::uint64_t plain = 0; in.plain_integer(static_cast<std::uint64_t>(std::numeric_limits<I>::max()), plain)) {
      out = static_cast<I>(plain);
      return true;
    }
    Number n;
    if (!in.number(n)) return false;
    std::string error;
    if (!detail::integer_from(n, out, error)) return in.fail_here(std::move(error));
    return true;
  }
  static bool read(ValueReader& in, const Value& v, I& out) {
    Number n;
    if (!detail::number_of(v, n)) return in.fail(invalid_type(found_value(v), detail::integer_name<I>()));
    std::string error;
    if (!detail::integer_from(n, out, error)) return in.fail(std::move(error));
    return true;
  }
  static Value write(I i) {
    if constexpr (std::is_signed_v<I>)
      return Value(static_cast<long long>(i));
    else
      return Value(static_cast<unsigned long long>(i));
  }
};

template <>
struct Codec<double> {
  static bool read(PullReader& in, double& out);
  static bool read(ValueReader& in, const Value& v, double& out);
  static Value write(double d) { return d; }
};

template <>
struct Codec<std::string> {
  static bool read(PullReader& in, std::string& out);
  static bool read(ValueReader& in, const Value& v, std::string& out);
  static Value write(const std::string& s) { return s; }
  static Value write(std::string&& s) { return Value(std::move(s)); }
};

// Untyped: any value.
template <>
struct Codec<Value> {
  static bool read(PullReader& in, Value& out) { return in.value(out); }
  static bool read(ValueReader&, const Value& v, Value& out) {
    out = v;
    return true;
  }
  static Value write(const Value& v) { return v; }
  static Value write(Value&& v) { return std::move(v); }
};

// Any JSON object, members in order.
template <>
struct Codec<Object> {
  static bool read(PullReader& in, Object& out);
  static bool read(ValueReader& in, const Value& v, Object& out);
  static Value write(const Object& o) { return o; }
  static Value write(Object&& o) { return Value(std::move(o)); }
};

// A day written "YYYY-MM-DD"; refused as "a formatted date string".
template <>
struct Codec<Date> {
  static bool read(PullReader& in, Date& out) { return read_via_value(in, out); }
  static bool read(ValueReader& in, const Value& v, Date& out);
  static Value write(const Date& d) { return d.to_string(); }
};

// RFC 3339 text with a UTC offset.
template <>
struct Codec<DateTime> {
  static bool read(PullReader& in, DateTime& out);
  static bool read(ValueReader& in, const Value& v, DateTime& out);
  static Value write(const DateTime& d) { return d.to_string(); }
};

template <class T>
struct Codec<std::optional<T>> {
  static bool read(PullReader& in, std::optional<T>& out) {
    if (in.peek() == 'n') {
      in.bump();
      out.reset();
      return in.ident("ull");
    }
    return Codec<T>::read(in, out.emplace());
  }
  static bool read(ValueReader& in, const Value& v, std::optional<T>& out) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    return Codec<T>::read(in, v, out.emplace());
  }
  static Value write(const std::optional<T>& o) { return o ? Codec<T>::write(*o) : Value(); }
  static Value write(std::optional<T>&& o) { return o ? Codec<T>::write(std::move(*o)) : Value(); }
};

namespace detail {
// The elements of an array being read, gathered before the vector is
// allocated once at its final size: growing it step by step costs a copy and
// a larger allocation per doubling. One per element type and thread; an array
// of the same type nested inside finds it busy and grows its own vector.
template <class T>
struct ItemScratch {
  std::vector<T> items;
  bool busy = false;

  static ItemScratch& get() {
    thread_local ItemScratch scratch;
    return scratch;
  }
};

// Arrays read element by element into a sequence container (a vector keeps
// every element in order, a set holds a repeated one once).
template <class C>
struct SequenceCodec {
  using T = typename C::value_type;
  static bool read(PullReader& in, C& out) {
    if (in.peek() != '[') return in.fail_invalid_type("a sequence");
    if (!in.enter()) return false;
    in.bump();
    if constexpr (std::is_same_v<C, std::vector<T>> && !std::is_same_v<T, bool>) {
      auto& scratch = ItemScratch<T>::get();
      if (scratch.busy ? !read_items(in, out) : !read_gathered(in, out, scratch)) return false;
    } else if (!read_items(in, out)) {
      return false;
    }
    in.bump();
    in.leave();
    return true;
  }
  static bool read(ValueReader& in, const Value& v, C& out) {
    const Array* items = v.as_array();
    if (!items) return in.fail(invalid_type(found_value(v), "a sequence"));
    if constexpr (requires { out.reserve(items->size()); }) out.reserve(items->size());
    for (const Value& item : *items) {
      T t{};
      if (!Codec<T>::read(in, item, t)) return false;
      out.insert(out.end(), std::move(t));
    }
    return true;
  }
  static Value write(const C& items) {
    Array out;
    out.reserve(items.size());
    for (const T& item : items) out.push_back(Codec<T>::write(item));
    return out;
  }
  // A set's elements are const: only a vector gives its elements up.
  static Value write(C&& items) {
    if constexpr (!std::is_same_v<C, std::vector<T>>) {
      return write(static_cast<const C&>(items));
    } else {
      Array out;
      out.reserve(items.size());
      for (T& item : items) out.push_back(Codec<T>::write(std::move(item)));
      return out;
    }
  }

 private:
  // Up to the closing bracket (not consumed), each element read in place.
  static bool read_gathered(PullReader& in, C& out, ItemScratch<T>& scratch) {
    struct Release {
      ItemScratch<T>& scratch;
      ~Release() {
        scratch.items.clear();
        scratch.busy = false;
      }
    } release{scratch};
    scratch.busy = true;
    bool first = true, done = false;
    for (;;) {
      if (!in.next_element(first, done)) return false;
      if (done) break;
      if (!Codec<T>::read(in, scratch.items.emplace_back())) return false;
    }
    out.reserve(out.size() + scratch.items.size());
    out.insert(out.end(), std::make_move_iterator(scratch.items.begin()), std::make_move_iterator(scratch.items.end()));
    return true;
  }

  static bool read_items(PullReader& in, C& out) {
    bool first = true, done = false;
    for (;;) {
      if (!in.next_element(first, done)) return false;
      if (done) break;
      T item{};
      if (!Codec<T>::read(in, item)) return false;
      out.insert(out.end(), std::move(item));
    }
    return true;
  }
};
}  // namespace detail

template <class T>
struct Codec<std::vector<T>> : detail::SequenceCodec<std::vector<T>> {};

// Ordered sets from an array; a repeated element is held once.
template <class T>
struct Codec<std::set<T>> : detail::SequenceCodec<std::set<T>> {};

// Maps keyed by text, or by number written inside the key's quotes. A
// repeated key keeps the later value.
template <class K, class T>
  requires(std::is_same_v<K, std::string> || (std::is_integral_v<K> && !std::is_same_v<K, bool>))
struct Codec<std::map<K, T>> {
  static bool read(PullReader& in, std::map<K, T>& out) {
    if (in.peek() != '{') return in.fail_invalid_type("a map");
    if (!in.enter()) return false;
    in.bump();
    bool first = true, done = false;
    std::string_view key_text;
    for (;;) {
      if (!in.next_key(first, done, key_text)) return false;
      if (done) break;
      K key{};
      if constexpr (std::is_same_v<K, std::string>) {
        key = std::string(key_text);
      } else {
        std::string error;
        if (!detail::integer_key(key_text, key, error, true)) return in.fail_here(std::move(error));
      }
      if (!in.colon()) return false;
      // Read in place; a repeated key starts its value afresh. Keys mostly
      // come in order, so the end is the first place to try.
      typename std::map<K, T>::iterator at;
      if (out.empty() || out.rbegin()->first < key) {
        at = out.emplace_hint(out.end(), std::piecewise_construct, std::forward_as_tuple(std::move(key)), std::tuple<>());
      } else {
        bool inserted = false;
        std::tie(at, inserted) = out.try_emplace(std::move(key));
        if (!inserted) at->second = T{};
      }
      if (!Codec<T>::read(in, at->second)) return false;
    }
    in.bump();
    in.leave();
    return true;
  }
  static bool read(ValueReader& in, const Value& v, std::map<K, T>& out) {
    const Object* members = v.as_object();
    if (!members) return in.fail(invalid_type(found_value(v), "a map"));
    for (const auto& [key_text, member] : *members) {
      K key{};
      if constexpr (std::is_same_v<K, std::string>) {
        key = key_text;
      } else {
        std::string error;
        if (!detail::integer_key(key_text, key, error, false)) return in.fail(std::move(error));
      }
      T item{};
      if (!Codec<T>::read(in, member, item)) return false;
      out.insert_or_assign(std::move(key), std::move(item));
    }
    return true;
  }
  static Value write(const std::map<K, T>& items) {
    Object out;
    out.reserve(items.size());
    for (const auto& [key, item] : items) {
      if constexpr (std::is_same_v<K, std::string>)
        out.push_back(key, Codec<T>::write(item));
      else
        out.push_back(fmt::format("{}", key), Codec<T>::write(item));
    }
    return out;
  }
  static Value write(std::map<K, T>&& items) {
    Object out;
    out.reserve(items.size());
    for (auto& [key, item] : items) {
      if constexpr (std::is_same_v<K, std::string>)
        out.push_back(key, Codec<T>::write(std::move(item)));
      else
        out.push_back(fmt::format("{}", key), Codec<T>::write(std::move(item)));
    }
    return out;
  }
};

// ---- Word lists ------------------------------------------------------------

template <class T>
concept WordList = requires { Words<T>::words; };

namespace detail {

template <class T>
std::optional<std::size_t> word_index(std::string_view word) {
  const auto& words = Words<T>::words;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i] == word) return i;
  return std::nullopt;
}

// A string naming one of `words`, at the cursor; "variant identifier" when it
// is no string.
inline bool read_identifier(PullReader& in, std::span<const std::string_view> words, std::size_t& index) {
  if (in.peek() != '"') return in.fail_invalid_type("variant identifier");
  in.bump();
  std::string_view word;
  if (!in.string_after_quote(word)) return false;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i] == word) {
      index = i;
      return true;
    }
  return in.fail_here(unknown_variant(word, words));
}

inline bool read_identifier(ValueReader& in, const Value& v, std::span<const std::string_view> words,
                            std::size_t& index) {
  const std::string* word = v.as_string();
  if (!word) return in.fail(invalid_type(found_value(v), "variant identifier"));
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i] == *word) {
      index = i;
      return true;
    }
  return in.fail(unknown_variant(*word, words));
}

}  // namespace detail

// A word is a string, or an object whose one key is the word, with null.
template <WordList T>
struct Codec<T> {
  static constexpr std::span<const std::string_view> words() { return Words<T>::words; }

  static bool read(PullReader& in, T& out) {
    std::size_t index = 0;
    const int c = in.peek();
    if (c == '"') {
      if (!detail::read_identifier(in, words(), index)) return false;
    } else if (c == '{') {
      if (!in.enter()) return false;
      in.bump();
      if (!detail::read_identifier(in, words(), index) || !in.colon()) return false;
      if (in.peek() != 'n') return in.fail_invalid_type("unit");
      in.bump();
      if (!in.ident("ull")) return false;
      in.leave();
      const int close = in.peek();
      if (close != '}') return in.fail_here(close < 0 ? "EOF while parsing an object" : "expected value");
      in.bump();
    } else {
      return in.fail_peek(c < 0 ? "EOF while parsing a value" : "expected value");
    }
    out = static_cast<T>(index);
    return true;
  }
  static bool read(ValueReader& in, const Value& v, T& out) {
    std::size_t index = 0;
    if (const Object* o = v.as_object()) {
      if (o->size() != 1) return in.fail(invalid_value("map", "map with a single key"));
      const auto& [word, unit] = *o->begin();
      if (!detail::read_identifier(in, Value(word), words(), index)) return false;
      const Object* empty = unit.as_object();
      if (!unit.is_null() && !(in.buffered && empty != nullptr && empty->empty()))
        return in.fail(invalid_type(found_value(unit), "unit"));
    } else if (v.is_string()) {
      if (!detail::read_identifier(in, v, words(), index)) return false;
    } else {
      return in.fail(invalid_type(found_value(v), "string or map"));
    }
    out = static_cast<T>(index);
    return true;
  }
  static Value write(T word) { return Value(std::string(Words<T>::words[static_cast<std::size_t>(word)])); }
};

// ---- Records ---------------------------------------------------------------

template <class T>
concept RecordType = requires {
  Record<T>::name;
  Record<T>::fields;
};

template <RecordType T>
struct Codec<T> {
  using R = Record<T>;
  using Fields = std::remove_cvref_t<decltype(R::fields)>;
  static constexpr std::size_t N = std::tuple_size_v<Fields>;

  template <std::size_t I>
  using FieldAt = std::remove_cvref_t<std::tuple_element_t<I, Fields>>;

  static constexpr std::array<FieldKind, N> kinds = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<FieldKind, N>{FieldAt<I>::kind...};
  }(std::make_index_sequence<N>{});
  static constexpr std::array<std::string_view, N> all_keys = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, N>{std::get<I>(R::fields).key...};
  }(std::make_index_sequence<N>{});
  static constexpr std::size_t rest_count = [] {
    std::size_t n = 0;
    for (FieldKind k : kinds) n += k == FieldKind::Rest;
    return n;
  }();
  static_assert(rest_count <= 1, "a record gathers unknown keys into one field at most");
  static constexpr bool has_rest = rest_count == 1;
  // The keys the record names, for "unknown field" texts.
  static constexpr std::array<std::string_view, N - rest_count> keys = [] {
    std::array<std::string_view, N - rest_count> out{};
    std::size_t j = 0;
    for (std::size_t i = 0; i < N; ++i)
      if (kinds[i] != FieldKind::Rest) out[j++] = all_keys[i];
    return out;
  }();
  // Keys are matched byte for byte against the text (see read_object).
  static_assert([] {
    for (std::string_view key : all_keys)
      for (char c : key)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80)
          return false;
    return true;
  }(), "record keys are plain ASCII");
  static constexpr bool deny_unknown = [] {
    if constexpr (requires { R::deny_unknown_fields; })
      return static_cast<bool>(R::deny_unknown_fields);
    else
      return false;
  }();
  static constexpr bool object_only = has_rest || [] {
    if constexpr (requires { R::object_only; })
      return static_cast<bool>(R::object_only);
    else
      return false;
  }();

  static constexpr std::array<ExpectedKey, N + 1> expected_keys = [] {
    std::array<ExpectedKey, N + 1> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = ExpectedKey(all_keys[i]);
    return out;
  }();

  static constexpr std::array<std::size_t, N + 1> kDeclaredOrder = [] {
    std::array<std::size_t, N + 1> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = i + 1;
    return out;
  }();

  static std::string expected() { return fmt::format("struct {}", R::name); }
  static std::string length_text(std::string_view union_name) {
    const char* plural = N == 1 ? "" : "s";
    if (union_name.empty()) return fmt::format("struct {} with {} element{}", R::name, N, plural);
    return fmt::format("struct variant {}::{} with {} element{}", union_name, R::name, N, plural);
  }

  // ---- from text

  static bool read(PullReader& in, T& out) { return read_text(in, out, {}); }

  static bool read_text(PullReader& in, T& out, std::string_view union_name) {
    const int c = in.peek();
    if (c == '{') {
      if (!in.enter()) return false;
      in.bump();
      if (!read_object(in, out)) return false;
      in.leave();
      return read_done(out);
    }
    if (c == '[' && !object_only) {
      if (!in.enter()) return false;
      in.bump();
      if (!read_array(in, out, union_name)) return false;
      in.leave();
      return read_done(out);
    }
    return in.fail_invalid_type(expected());
  }

  // The record's own step after a whole read, while what it read is still
  // fresh in the cache; true.
  static bool read_done(T& out) {
    if constexpr (requires { R::read_done(out); }) R::read_done(out);
    return true;
  }

  // After `{`, or after a union's tag when `tag` is set (the tag was the
  // first key; a second one is a duplicate).
  static bool read_object(PullReader& in, T& out, std::string_view tag = {}) {
    std::array<bool, N> seen{};
    bool first = tag.empty(), done = false;
    std::string_view key;
    // The field that followed each one (in the last place: the first field)
    // in the objects read before on this thread. A file keeps one order, so
    // the key it names is mostly the one that comes.
    thread_local std::array<std::size_t, N + 1> next_field = kDeclaredOrder;
    std::size_t last = N;
    for (;;) {
      const std::size_t hint = next_field[last];
      bool matched = false;
      if (!in.next_key(first, done, key, expected_keys[hint], matched)) return false;
      if (done) break;
      if (!tag.empty() && key == tag) {
        (void)in.peek();
        return in.fail_here(duplicate_field(tag));
      }
      const std::size_t i = matched ? hint : find(key, hint);
      if (i == N) {
        if constexpr (has_rest) {
          std::string name(key);
          Value v;
          if (!in.colon() || !in.value(v)) return false;
          rest_of(out).set(std::move(name), std::move(v));
          continue;
        } else if constexpr (deny_unknown) {
          (void)in.peek();
          return in.fail_here(unknown_field(key, keys));
        } else {
          if (!in.colon() || !in.skip_value()) return false;
          continue;
        }
      }
      if (seen[i]) {
        (void)in.peek();
        return in.fail_here(duplicate_field(key));
      }
      seen[i] = true;
      next_field[last] = i;
      last = i;
      if (!in.colon() || !read_field(i, out, in)) return false;
    }
    in.bump();
    if (const auto missing = first_missing(seen)) return in.fail_here(missing_field(*missing));
    return true;
  }

  // After `[`, or after a union's tag (`first` false).
  static bool read_array(PullReader& in, T& out, std::string_view union_name, bool first = true) {
    if constexpr (object_only) return in.fail_here(invalid_type("sequence", expected()));
    bool ended = false;
    const bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (element<I>(in, out, first, ended, union_name) && ...);
    }(std::make_index_sequence<N>{});
    if (!ok) return false;
    if (ended) {
      in.bump();
      return true;
    }
    return in.end_array();
  }

  template <std::size_t I>
  static bool element(PullReader& in, T& out, bool& first, bool& ended, std::string_view union_name) {
    if (!ended && !in.next_element(first, ended)) return false;
    if (ended) {
      if (kinds[I] == FieldKind::Defaulted || kinds[I] == FieldKind::Omitted) return true;
      in.bump();
      return in.fail_here(invalid_length(I, length_text(union_name)));
    }
    return read_one<I>(out, in);
  }

  // ---- from a parsed value

  static bool read(ValueReader& in, const Value& v, T& out) {
    if (const Object* o = v.as_object()) {
      return read_members(in, std::span<const Object::Member>(o->begin(), o->end()), out, {}) && read_done(out);
    }
    if (const Array* a = v.as_array(); a && !object_only) return read_elements(in, *a, out, {}) && read_done(out);
    return in.fail(invalid_type(found_value(v), expected()));
  }

  // The members of an object in order, leaving out `skip` (a union's tag).
  static bool read_members(ValueReader& in, std::span<const Object::Member> members, T& out,
                           std::optional<std::string_view> skip) {
    std::array<bool, N> seen{};
    std::size_t hint = 0;
    for (const auto& [key, member] : members) {
      if (skip && key == *skip) continue;
      const std::size_t i = find(key, hint);
      if (i == N) {
        if constexpr (has_rest)
          rest_of(out).set(key, member);
        else if constexpr (deny_unknown)
          return in.fail(unknown_field(key, keys));
        continue;
      }
      if (seen[i]) return in.fail(duplicate_field(key));
      seen[i] = true;
      hint = i + 1;
      if (!read_field(i, out, in, member)) return false;
    }
    if (const auto missing = first_missing(seen)) return in.fail(missing_field(*missing));
    return true;
  }

  // The positional form (for a union's variant, the values after the tag).
  static bool read_elements(ValueReader& in, std::span<const Value> items, T& out, std::string_view union_name) {
    if constexpr (object_only) return in.fail(invalid_type("sequence", expected()));
    std::size_t next = 0;
    const bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return ([&] {
        if (next < items.size()) return read_one<I>(out, in, items[next++]);
        if (kinds[I] == FieldKind::Defaulted || kinds[I] == FieldKind::Omitted) return true;
        return in.fail(invalid_length(I, length_text(union_name)));
      }() && ...);
    }(std::make_index_sequence<N>{});
    if (!ok) return false;
    if (next < items.size()) {
      if (in.buffered)
        return in.fail(invalid_length(items.size(), fmt::format("{} element{} in sequence", N, N == 1 ? "" : "s")));
      return in.fail(invalid_length(items.size(), "fewer elements in array"));
    }
    return true;
  }

  // ---- writing

  // A record given as an rvalue gives its members up: strings and values
  // move into the written object instead of being copied.
  static Value write(const T& t) {
    Object out;
    out.reserve(N);
    write_fields(out, t);
    return out;
  }
  static Value write(T&& t) {
    Object out;
    out.reserve(N);
    write_fields(out, std::move(t));
    return out;
  }

  static void write_fields(Object& out, const T& t) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (write_one<I>(out, t), ...);
    }(std::make_index_sequence<N>{});
  }
  static void write_fields(Object& out, T&& t) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (write_one_moved<I>(out, t), ...);
    }(std::make_index_sequence<N>{});
  }

 private:
  static std::size_t find(std::string_view key, std::size_t hint) {
    for (std::size_t k = 0; k < N; ++k) {
      const std::size_t i = (hint + k) % N;
      if (kinds[i] != FieldKind::Rest && all_keys[i] == key) return i;
    }
    return N;
  }

  static std::optional<std::string_view> first_missing(const std::array<bool, N>& seen) {
    for (std::size_t i = 0; i < N; ++i)
      if (!seen[i] && kinds[i] == FieldKind::Required) return all_keys[i];
    return std::nullopt;
  }

  static Object& rest_of(T& out) {
    Object* rest = nullptr;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((FieldAt<I>::kind == FieldKind::Rest ? (rest = rest_member<I>(out), true) : false) || ...);
    }(std::make_index_sequence<N>{});
    return *rest;
  }

  template <std::size_t I>
  static Object* rest_member(T& out) {
    if constexpr (FieldAt<I>::kind == FieldKind::Rest)
      return &(out.*(std::get<I>(R::fields).member));
    else
      return nullptr;
  }

  template <class In, class... Source>
  static bool read_field(std::size_t i, T& out, In& in, const Source&... source) {
    bool ok = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((i == I ? (ok = read_one<I>(out, in, source...), true) : false) || ...);
    }(std::make_index_sequence<N>{});
    return ok;
  }

  template <std::size_t I, class In, class... Source>
  static bool read_one(T& out, In& in, const Source&... source) {
    using F = FieldAt<I>;
    if constexpr (F::kind == FieldKind::Rest) {
      return true;
    } else {
      return Codec<typename F::Member>::read(in, source..., out.*(std::get<I>(R::fields).member));
    }
  }

  template <std::size_t I>
  static void write_one(Object& out, const T& t) {
    using F = FieldAt<I>;
    const auto& field = std::get<I>(R::fields);
    if constexpr (F::kind == FieldKind::Rest) {
      for (const auto& [key, v] : t.*(field.member)) out.set(key, v);
    } else if constexpr (F::kind == FieldKind::Omitted) {
      if (const auto& value = t.*(field.member)) out.push_back(std::string(field.key), Codec<typename F::Member>::write(value));
    } else {
      out.push_back(std::string(field.key), Codec<typename F::Member>::write(t.*(field.member)));
    }
  }

  template <std::size_t I>
  static void write_one_moved(Object& out, T& t) {
    using F = FieldAt<I>;
    const auto& field = std::get<I>(R::fields);
    auto& member = t.*(field.member);
    if constexpr (F::kind == FieldKind::Rest) {
      for (auto& [key, v] : member) out.set(key, std::move(v));
    } else if constexpr (F::kind == FieldKind::Omitted) {
      if (member) out.push_back(std::string(field.key), Codec<typename F::Member>::write(std::move(member)));
    } else {
      out.push_back(std::string(field.key), Codec<typename F::Member>::write(std::move(member)));
    }
  }
};

// ---- Tagged unions ---------------------------------------------------------

template <class T>
concept TaggedUnion = requires {
  Tagged<T>::name;
  Tagged<T>::words;
};

template <TaggedUnion T>
struct Codec<T> {
  using U = Tagged<T>;
  static constexpr std::size_t N = std::variant_size_v<T>;
  static constexpr std::string_view kTag = "kind";
  static_assert(U::words.size() == N, "one word per alternative");

  static std::string expected() { return fmt::format("internally tagged enum {}", U::name); }
  static constexpr std::span<const std::string_view> words() { return U::words; }
  static constexpr bool buffered = [] {
    if constexpr (requires { U::buffered; })
      return static_cast<bool>(U::buffered);
    else
      return false;
  }();

  static bool read(PullReader& in, T& out) {
    if constexpr (buffered) return read_via_value(in, out);
    const int c = in.peek();
    if (c == '{') {
      if (!in.enter()) return false;
      in.bump();
      bool first = true, done = false;
      std::string_view key;
      if (!in.next_key(first, done, key)) return false;
      if (!done && key == kTag) {
        // The tag first, as this program writes it: the variant's fields
        // follow straight from the text.
        std::size_t index = 0;
        if (!in.colon() || !detail::read_identifier(in, words(), index)) return false;
        if (!read_variant_object(in, index, out)) return false;
        in.leave();
        return true;
      }
      // The tag comes later: the members wait as values until it is known.
      std::optional<std::size_t> tag;
      std::vector<Object::Member> members;
      while (!done) {
        if (key == kTag) {
          if (tag) {
            (void)in.peek();
            return in.fail_here(duplicate_field(kTag));
          }
          std::size_t index = 0;
          if (!in.colon() || !detail::read_identifier(in, words(), index)) return false;
          tag = index;
        } else {
          std::string name(key);
          Value v;
          if (!in.colon() || !in.value(v)) return false;
          members.emplace_back(std::move(name), std::move(v));
        }
        if (!in.next_key(first, done, key)) return false;
      }
      in.bump();
      in.leave();
      if (!tag) return in.fail_here(missing_field(kTag));
      ValueReader values;
      if (!read_variant(values, *tag, members, out)) return in.fail_here(values.take_error().text);
      return true;
    }
    if (c == '[') {
      if (!in.enter()) return false;
      in.bump();
      bool first = true, done = false;
      if (!in.next_element(first, done)) return false;
      if (done) {
        in.bump();
        return in.fail_here(missing_field(kTag));
      }
      std::size_t index = 0;
      if (!detail::read_identifier(in, words(), index)) return false;
      if (!read_variant_array(in, index, out)) return false;
      in.leave();
      return true;
    }
    return in.fail_invalid_type(expected());
  }

  static bool read(ValueReader& in, const Value& v, T& out) {
    if constexpr (buffered) {
      if (!in.buffered) {
        in.buffered = true;
        const bool ok = read(in, v, out);
        in.buffered = false;
        return ok;
      }
    }
    if (const Object* o = v.as_object()) {
      const Value* tag = o->find(kTag);
      if (!tag) return in.fail(missing_field(kTag));
      std::size_t index = 0;
      if (!detail::read_identifier(in, *tag, words(), index)) return false;
      return read_variant(in, index, std::span<const Object::Member>(o->begin(), o->end()), out);
    }
    if (const Array* a = v.as_array()) {
      if (a->empty()) return in.fail(missing_field(kTag));
      std::size_t index = 0;
      if (!detail::read_identifier(in, a->front(), words(), index)) return false;
      return read_variant_items(in, index, std::span<const Value>(*a).subspan(1), out);
    }
    return in.fail(invalid_type(found_value(v), expected()));
  }

  static Value write(const T& t) {
    Object out;
    out.push_back(std::string(kTag), Value(std::string(U::words[t.index()])));
    std::visit([&](const auto& alt) { Codec<std::remove_cvref_t<decltype(alt)>>::write_fields(out, alt); }, t);
    return out;
  }
  static Value write(T&& t) {
    Object out;
    out.push_back(std::string(kTag), Value(std::string(U::words[t.index()])));
    std::visit([&](auto& alt) { Codec<std::remove_cvref_t<decltype(alt)>>::write_fields(out, std::move(alt)); }, t);
    return out;
  }

 private:
  static bool read_variant(ValueReader& in, std::size_t index, std::span<const Object::Member> members, T& out) {
    bool ok = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((index == I ? (ok = Codec<std::variant_alternative_t<I, T>>::read_members(in, members, out.template emplace<I>(),
                                                                                 kTag) &&
                           Codec<std::variant_alternative_t<I, T>>::read_done(std::get<I>(out)),
                      true)
                   : false) ||
       ...);
    }(std::make_index_sequence<N>{});
    return ok;
  }

  static bool read_variant_items(ValueReader& in, std::size_t index, std::span<const Value> items, T& out) {
    bool ok = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((index == I ? (ok = Codec<std::variant_alternative_t<I, T>>::read_elements(in, items, out.template emplace<I>(),
                                                                                  U::name) &&
                           Codec<std::variant_alternative_t<I, T>>::read_done(std::get<I>(out)),
                      true)
                   : false) ||
       ...);
    }(std::make_index_sequence<N>{});
    return ok;
  }

  // From text, after the tag: the rest of the object, or of the array.
  static bool read_variant_object(PullReader& in, std::size_t index, T& out) {
    bool ok = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((index == I ? (ok = Codec<std::variant_alternative_t<I, T>>::read_object(in, out.template emplace<I>(), kTag) &&
                           Codec<std::variant_alternative_t<I, T>>::read_done(std::get<I>(out)),
                      true)
                   : false) ||
       ...);
    }(std::make_index_sequence<N>{});
    return ok;
  }

  static bool read_variant_array(PullReader& in, std::size_t index, T& out) {
    bool ok = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((index == I ? (ok = Codec<std::variant_alternative_t<I, T>>::read_array(in, out.template emplace<I>(), U::name,
                                                                              false) &&
                           Codec<std::variant_alternative_t<I, T>>::read_done(std::get<I>(out)),
                      true)
                   : false) ||
       ...);
    }(std::make_index_sequence<N>{});
    return ok;
  }
};

// ---- Untagged unions -------------------------------------------------------

template <class T>
concept UntaggedUnion = requires { Untagged<T>::name; };

template <UntaggedUnion T>
struct Codec<T> {
  static constexpr std::size_t N = std::variant_size_v<T>;

  static bool read(PullReader& in, T& out) { return read_via_value(in, out); }

  static bool read(ValueReader& in, const Value& v, T& out) {
    const bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (try_form<I>(v, out, in.buffered) || ...);
    }(std::make_index_sequence<N>{});
    if (ok) return true;
    return in.fail(fmt::format("data did not match any variant of untagged enum {}", Untagged<T>::name));
  }

  static Value write(const T& t) {
    return std::visit([](const auto& form) { return Codec<std::remove_cvref_t<decltype(form)>>::write(form); }, t);
  }
  static Value write(T&& t) {
    return std::visit([](auto& form) { return Codec<std::remove_cvref_t<decltype(form)>>::write(std::move(form)); }, t);
  }

 private:
  template <std::size_t I>
  static bool try_form(const Value& v, T& out, bool buffered) {
    using Form = std::variant_alternative_t<I, T>;
    Form form{};
    ValueReader attempt;
    attempt.buffered = buffered;
    if (!Codec<Form>::read(attempt, v, form)) return false;
    out.template emplace<I>(std::move(form));
    return true;
  }
};

}  // namespace json
