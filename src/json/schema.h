// A record's JSON Schema, written from its own declaration: the properties of
// an object schema and its required keys, so that what a record reads and
// what a schema offers are declared once.
//
// A field takes notes for its schema beside its key (json::Record's fields,
// record.h):
//
//   static constexpr auto fields = std::tuple{
//       json::noted(json::required("issueId", &Args::issue_id), {.minimum = 1, .description = "The ticket"}),
//       json::noted(json::optional("range", &Args::range), {.description = "The period", .unoffered = "daily"}),
//       json::required("why", &Args::why),
//   };
//
//   json::schema_of<Args>(fill)
//     -> properties {"issueId": {"type": "integer", "minimum": 1, "description": "The ticket"},
//                    "range": {"type": "string", "enum": [every word but "daily"], "description": "The period"},
//                    "why": {"type": "string"}}
//        required ["issueId", "why"]
//
// A property's type follows the member: "boolean", "integer", "number",
// "string", a word list's words as "enum" (less the one the notes leave
// unoffered), a record as "object"; SchemaType<T> names it for another value
// type, and the notes' `types` write another (several as an array, for a
// member that takes more than one JSON kind). A member whose type the schema
// cannot tell (json::Value) needs `types`. The keys of a property come in a
// fixed order: type, enum, format, minimum, exclusiveMinimum, maximum,
// minLength, maxLength, pattern, description. Descriptions pass through
// `fill`, which fills in the wording of the moment. Fields that gather the
// keys a record does not name are not written. Writing never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "json/codec.h"
#include "json/value.h"

namespace json {

// What a field's schema says beyond its key and the member's type.
struct SchemaNotes {
  std::span<const std::string_view> types{};  // written instead of the member's own type
  std::span<const std::string_view> words{};  // the words a text offers that its reader takes as any text
  std::string_view format{};
  std::optional<std::int64_t> minimum{};
  std::optional<std::int64_t> exclusive_minimum{};
  std::optional<std::int64_t> maximum{};
  std::optional<std::int64_t> min_length{};
  std::optional<std::int64_t> max_length{};
  std::string_view pattern{};
  std::string_view description{};
  std::string_view unoffered{};  // a word the member reads that the schema does not offer
};

// A field declaration with its notes; reads and writes as the field does.
template <class F>
struct Noted : F {
  SchemaNotes notes;
};

template <class F>
constexpr Noted<F> noted(F field, SchemaNotes notes) {
  return {field, notes};
}

// The JSON type of a value type that the schema cannot tell by itself.
template <class T>
struct SchemaType {};

struct SchemaParts {
  Object properties;
  Array required;
};

// The value a member holds: T for std::optional<T>.
template <class T>
struct Unoptional {
  using type = T;
};
template <class T>
struct Unoptional<std::optional<T>> {
  using type = T;
};

namespace schema_detail {

template <class F>
constexpr SchemaNotes notes_of(const F& field) {
  if constexpr (requires { field.notes; })
    return field.notes;
  else
    return {};
}

// The member's own type and words; an empty type when it has none.
template <class M>
void own_type(Object& property, const SchemaNotes& notes) {
  using T = typename Unoptional<M>::type;
  std::string_view type;
  if constexpr (std::is_same_v<T, bool>) {
    type = "boolean";
  } else if constexpr (std::is_integral_v<T>) {
    type = "integer";
  } else if constexpr (std::is_floating_point_v<T>) {
    type = "number";
  } else if constexpr (std::is_same_v<T, std::string>) {
    type = "string";
  } else if constexpr (WordList<T>) {
    property.push_back("type", "string");
    Array words;
    for (std::string_view word : Words<T>::words)
      if (word != notes.unoffered) words.emplace_back(word);
    property.push_back("enum", std::move(words));
    return;
  } else if constexpr (RecordType<T>) {
    type = "object";
  } else if constexpr (requires { SchemaType<T>::type; }) {
    type = SchemaType<T>::type;
  }
  if (!type.empty()) property.push_back("type", type);
}

template <class F, class Fill>
void add_property(SchemaParts& out, const F& field, const Fill& fill) {
  if constexpr (F::kind != FieldKind::Rest) {
    const SchemaNotes notes = notes_of(field);
    Object property;
    if (notes.types.size() == 1) {
      property.push_back("type", notes.types.front());
    } else if (!notes.types.empty()) {
      Array types;
      for (std::string_view type : notes.types) types.emplace_back(type);
      property.push_back("type", std::move(types));
    } else {
      own_type<typename F::Member>(property, notes);
    }
    if (!notes.words.empty()) {
      Array words;
      for (std::string_view word : notes.words) words.emplace_back(word);
      property.push_back("enum", std::move(words));
    }
    if (!notes.format.empty()) property.push_back("format", notes.format);
    if (notes.minimum) property.push_back("minimum", static_cast<long long>(*notes.minimum));
    if (notes.exclusive_minimum) property.push_back("exclusiveMinimum", static_cast<long long>(*notes.exclusive_minimum));
    if (notes.maximum) property.push_back("maximum", static_cast<long long>(*notes.maximum));
    if (notes.min_length) property.push_back("minLength", static_cast<long long>(*notes.min_length));
    if (notes.max_length) property.push_back("maxLength", static_cast<long long>(*notes.max_length));
    if (!notes.pattern.empty()) property.push_back("pattern", notes.pattern);
    if (!notes.description.empty()) property.push_back("description", Value(fill(notes.description)));
    out.properties.push_back(std::string(field.key), std::move(property));
    if (F::kind == FieldKind::Required) out.required.emplace_back(field.key);
  }
}

}  // namespace schema_detail

// The properties and required keys of record T, in declaration order;
// `fill(std::string_view)` gives each description's text.
template <RecordType T, class Fill>
[[nodiscard]] SchemaParts schema_of(const Fill& fill) {
  SchemaParts out;
  std::apply([&](const auto&... field) { (schema_detail::add_property(out, field, fill), ...); }, Record<T>::fields);
  return out;
}

}  // namespace json
