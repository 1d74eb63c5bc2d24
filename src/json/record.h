// Records: plain structs declared once, read and written by one mechanism.
//
// Naming: a member is named exactly as its key is written in the file or
// message (`quietDays`, `baseUrl`, `assigned_to_id`), so a reader can match
// the two at a glance. Where a key cannot be a C++ name (`public`) the member
// says so in a comment beside it.
//
// A record type T is declared by specialising json::Record<T> beside it:
//
//   struct Entry {
//     std::string name;                 // required
//     std::optional<std::uint32_t> age; // optional: missing or null is absent
//     bool done = false;                // with a default: missing keeps the initial value
//   };
//   template <> struct json::Record<Entry> {
//     static constexpr std::string_view name = "Entry";
//     static constexpr auto fields = std::tuple{
//         json::required("name", &Entry::name),
//         json::optional("age", &Entry::age),
//         json::defaulted("done", &Entry::done),
//     };
//     // json::omitted("key", &T::opt): optional, may be left off at the end
//     // of the positional form, and left out of the written object when absent.
//     // Optional switches (absent means false):
//     // static constexpr bool deny_unknown_fields = true;  // tool arguments
//     // static constexpr bool object_only = true;           // no positional array form
//   };
//
// Word lists are enums whose enumerators follow the word order:
//
//   enum class Level { Full, NoPeople, Metadata };
//   template <> struct json::Words<Level> {
//     static constexpr std::array<std::string_view, 3> words{"full", "noPeople", "metadata"};
//   };
//
// Tagged unions are std::variant of records, one per word, tag "kind":
//
//   using Action = std::variant<LogTime, Estimate>;
//   template <> struct json::Tagged<Action> {
//     static constexpr std::string_view name = "Action";
//     static constexpr std::array<std::string_view, 2> words{"logTime", "estimate"};
//   };
//   (each alternative has its own json::Record with name "LogTime", ...; its
//   positional length text reads "struct variant Action::LogTime with N elements")
//   // static constexpr bool buffered = true;  // read as a whole value first:
//   // inside, a word's key may carry {} as well as null, and a positional form
//   // with too many elements reads "invalid length 2, expected 1 element in sequence"
//
// Untagged unions are std::variant whose forms are tried in order:
//
//   using Who = std::variant<std::uint64_t, WhoWord>;
//   template <> struct json::Untagged<Who> { static constexpr std::string_view name = "Who"; };
//
// A record may gather the keys it does not name into a json::Object member
// with json::rest(&T::member); such a record is read from an object only, and
// the gathered members are written back where the field is declared.
//
// A record may take a step of its own once it has read whole, from text or
// from a value, while what it read is still fresh in the cache: a member
// `static void read_done(T& out);` of json::Record<T> is called then, and
// never for a record that did not read. Writing does not call it.
//
// Value types understood everywhere: bool, std::uint32_t, std::uint64_t,
// std::int32_t, std::int64_t, double, std::string, json::Value (untyped),
// json::DateTime (RFC 3339 with offset), json::Date ("YYYY-MM-DD"), std::optional<T>, std::vector<T>,
// std::set<T> (from an array, repeats held once),
// std::map<std::string, T> and std::map<integer, T> (maps keyed by text or by
// number), records, word lists, tagged and untagged unions. Another value type
// can take part by specialising json::Codec<T> (see codec.h).
//
// Reading from text goes through the pull reader, so the error reported is
// the first one in text order and carries " at line L column C". Reading from
// an already parsed value carries no position. Reading never half-succeeds.
#pragma once

#include <expected>
#include <string_view>
#include <type_traits>
#include <utility>

#include "json/codec.h"
#include "json/error.h"
#include "json/value.h"

namespace json {

// Reads a whole JSON text as T.
template <class T>
[[nodiscard]] std::expected<T, Error> read(std::string_view text);

// Reads an already parsed value as T (no positions in errors).
template <class T>
[[nodiscard]] std::expected<T, Error> from_value(const Value& value);

// Writes T as a JSON value: records as objects in declaration order, absent
// optionals as null, words as strings, non-finite floats as null.
template <class T>
[[nodiscard]] Value to_value(const T& record);
// The same from a record given up: its strings, values and nested records
// move into the written value instead of being copied, which matters for a
// reply written once and then dropped.
template <class T>
  requires(!std::is_reference_v<T> && !std::is_const_v<T>)
[[nodiscard]] Value to_value(T&& record);

template <class T>
std::expected<T, Error> read(std::string_view text) {
  PullReader in(text);
  T out{};
  if (!Codec<T>::read(in, out) || !in.end()) return std::unexpected(in.take_error());
  return out;
}

template <class T>
std::expected<T, Error> from_value(const Value& value) {
  ValueReader in;
  T out{};
  if (!Codec<T>::read(in, value, out)) return std::unexpected(in.take_error());
  return out;
}

template <class T>
Value to_value(const T& record) {
  return Codec<T>::write(record);
}

template <class T>
  requires(!std::is_reference_v<T> && !std::is_const_v<T>)
Value to_value(T&& record) {
  return Codec<T>::write(std::move(record));
}

}  // namespace json
