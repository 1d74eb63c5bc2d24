// A data file read both ways: its text straight into the record, and the
// value json::parse makes of it into the same record. The two readers differ
// in one thing only. The record reader refuses a key that a record's object
// holds twice, while json::parse keeps the later value in the key's first
// place, so such a text may be refused as text and read from its value. On
// every other input the two agree, and the value's own text, written without
// repeats, reads as text exactly as the value does.
#pragma once

#include <cstddef>
#include <expected>
#include <string_view>
#include <vector>

#include "check.h"
#include "json/reader.h"
#include "json/record.h"
#include "json/writer.h"

namespace fuzz {

// The keys the objects of a JSON text write, repeats included. The text is
// known to parse: every quote opens or closes a string, and a string is a
// key where it follows an object's brace or a comma inside an object.
inline std::size_t keys_written(std::string_view text) {
  std::size_t keys = 0;
  std::vector<bool> in_object;
  bool key_next = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"':
        keys += key_next;
        key_next = false;
        for (++i; text[i] != '"'; ++i)
          if (text[i] == '\\') ++i;
        break;
      case '{':
        in_object.push_back(true);
        key_next = true;
        break;
      case '[':
        in_object.push_back(false);
        key_next = false;
        break;
      case '}':
      case ']':
        in_object.pop_back();
        key_next = false;
        break;
      case ',':
        key_next = in_object.back();
        break;
      default:
        break;
    }
  }
  return keys;
}

// The members of every object in a value.
inline std::size_t members_held(const json::Value& value) {
  std::size_t members = 0;
  if (const json::Object* object = value.as_object()) {
    for (const auto& [key, member] : *object) members += 1 + members_held(member);
  } else if (const json::Array* array = value.as_array()) {
    for (const json::Value& item : *array) members += members_held(item);
  }
  return members;
}

// Whether some object of `text`, which parses to `value`, holds a key twice:
// json::parse holds each key once, so the text then writes more keys than
// the value holds, and never fewer.
inline bool repeats_a_key(std::string_view text, const json::Value& value) {
  const std::size_t keys = keys_written(text), members = members_held(value);
  FUZZ_CHECK(keys >= members);
  return keys > members;
}

template <class T>
std::string written(const T& record) {
  return json::write_compact(json::to_value(record));
}

// Reads `text` as a T, from its text and from its parsed value through
// `from_value`, stops the run where the two disagree beyond the one rule
// above, and gives what the text read to.
template <class T, class FromValue>
std::expected<T, json::Error> read_both_ways(std::string_view text, FromValue from_value) {
  auto from_text = json::read<T>(text);
  const auto value = json::parse(text);
  if (!value) {
    FUZZ_CHECK(!from_text.has_value());
    return from_text;
  }
  const auto from_parsed = from_value(*value);
  if (from_text) {
    FUZZ_CHECK(from_parsed.has_value());
    FUZZ_CHECK(written(*from_text) == written(*from_parsed));
  } else if (from_parsed) {
    FUZZ_CHECK(repeats_a_key(text, *value));
  }
  const auto from_own_text = json::read<T>(json::write_compact(*value));
  FUZZ_CHECK(from_own_text.has_value() == from_parsed.has_value());
  if (from_own_text) FUZZ_CHECK(written(*from_own_text) == written(*from_parsed));
  return from_text;
}

}  // namespace fuzz
