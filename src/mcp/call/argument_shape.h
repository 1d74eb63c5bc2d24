// The shape of a tool's argument record, as its input schema must describe
// it: each field's key, whether it is required, its JSON type and, for a
// word list, its words. It is read off the record's own declaration
// (json::Record), so the tool table can carry it beside the runner that reads
// the same record, and a test can hold the catalogue's schema to it:
//
//   argument_shape<SearchArgs>()
//     -> {fields: [{"query", required, "string"}, {"projectId", optional, "integer"}]}
//   argument_shape<MovedArgs>().fields[2]
//     -> {"range", optional, "string", words: today, yesterday, thisWeek, …}
//
// A tagged change (`ChangeArgs`) is an "object" whose members are its tag,
// with the tags as words, and every field of every variant, none required.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "json/record.h"
#include "json/schema.h"
#include "mcp/call/arguments.h"

namespace mcp {

struct ArgumentField {
  std::string key;
  bool required = false;
  std::string type;                    // empty: any JSON value
  std::vector<std::string> words;      // a word list's words, in order
  std::vector<ArgumentField> members;  // an object's own fields
};

struct ArgumentShape {
  std::vector<ArgumentField> fields;
  bool open = false;  // keeps the keys it does not name
};

namespace shape_detail {

template <class T>
std::vector<ArgumentField> record_fields();

// The words of a value type written as words: each enumerator written once.
template <class T, std::size_t N>
std::vector<std::string> written_words() {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < N; ++i) words.push_back(*json::to_value(static_cast<T>(i)).as_string());
  return words;
}

template <class M>
ArgumentField field_of(std::string_view key, bool required) {
  using T = typename json::Unoptional<M>::type;
  ArgumentField field{std::string(key), required, {}, {}, {}};
  if constexpr (std::is_same_v<T, bool>) {
    field.type = "boolean";
  } else if constexpr (std::is_integral_v<T> || std::is_same_v<T, Count>) {
    field.type = "integer";
  } else if constexpr (std::is_floating_point_v<T>) {
    field.type = "number";
  } else if constexpr (std::is_same_v<T, std::string>) {
    field.type = "string";
  } else if constexpr (json::WordList<T>) {
    field.type = "string";
    field.words.assign(json::Words<T>::words.begin(), json::Words<T>::words.end());
  } else if constexpr (std::is_same_v<T, RowField>) {
    field.type = "string";
    field.words = written_words<RowField, 5>();
  } else if constexpr (std::is_same_v<T, ChangeArgs>) {
    field.type = "object";
    ArgumentField tag{"kind", true, "string", {}, {}};
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (tag.words.push_back(*json::to_value(ChangeArgs(std::in_place_index<I>)).as_object()->find("kind")->as_string()),
       ...);
    }(std::make_index_sequence<std::variant_size_v<ChangeArgs>>{});
    field.members.push_back(std::move(tag));
    auto add = [&](std::vector<ArgumentField> more) {
      for (ArgumentField& member : more) {
        member.required = false;
        bool known = false;
        for (const ArgumentField& have : field.members) known = known || have.key == member.key;
        if (!known) field.members.push_back(std::move(member));
      }
    };
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (add(record_fields<std::variant_alternative_t<I, ChangeArgs>>()), ...);
    }(std::make_index_sequence<std::variant_size_v<ChangeArgs>>{});
  } else {
    static_assert(std::is_same_v<T, json::Value>, "a field type the schema check does not know");
  }
  return field;
}

template <class F>
void add_field(std::vector<ArgumentField>& fields, const F& declared) {
  if constexpr (F::kind != json::FieldKind::Rest)
    fields.push_back(field_of<typename F::Member>(declared.key, F::kind == json::FieldKind::Required));
}

template <class T>
std::vector<ArgumentField> record_fields() {
  std::vector<ArgumentField> fields;
  std::apply([&](const auto&... declared) { (add_field(fields, declared), ...); }, json::Record<T>::fields);
  return fields;
}

}  // namespace shape_detail

template <class Args>
ArgumentShape argument_shape() {
  ArgumentShape shape{shape_detail::record_fields<Args>(), false};
  std::apply(
      [&](const auto&... f) {
        ((shape.open = shape.open || std::remove_cvref_t<decltype(f)>::kind == json::FieldKind::Rest), ...);
      },
      json::Record<Args>::fields);
  return shape;
}

}  // namespace mcp
