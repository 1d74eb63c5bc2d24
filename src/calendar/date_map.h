// Maps keyed by a date written "%Y-%m-%d" inside the key's quotes, as
// Velloran keys its day-by-day records; a key that is no real calendar day
// fails the reading, and a repeated date keeps the later value.
#pragma once

#include <map>
#include <string_view>
#include <utility>

#include "calendar/calendar_types.h"
#include "json/codec.h"

// Reads and writes a std::map keyed by Date as a JSON object; the pull reader and the value reader
// apply the same key rule and the same error text.
template <class T>
struct json::Codec<std::map<calendar::Date, T>> {
  static constexpr std::string_view kExpected = "a date written %Y-%m-%d";

  // The key is checked with parse_ymd before the colon is consumed, so a bad key fails at that
  // key; each item starts as a value-initialized T, and insert_or_assign lets a repeated date
  // replace the earlier value. Entries inserted before a failure stay in `out`.
  static bool read(json::PullReader& in, std::map<calendar::Date, T>& out) {
    if (in.peek() != '{') return in.fail_invalid_type("a map");
    if (!in.enter()) return false;
    in.bump();
    bool first = true, done = false;
    std::string_view key_text;
    for (;;) {
      if (!in.next_key(first, done, key_text)) return false;
      if (done) break;
      const auto key = calendar::parse_ymd(key_text);
      if (!key) return in.fail_here(json::invalid_value(json::found_string(key_text), kExpected));
      if (!in.colon()) return false;
      T item{};
      if (!json::Codec<T>::read(in, item)) return false;
      out.insert_or_assign(*key, std::move(item));
    }
    // Mirrors the bump and enter made at the opening brace once next_key reports the end.
    in.bump();
    in.leave();
    return true;
  }
  static bool read(json::ValueReader& in, const json::Value& v, std::map<calendar::Date, T>& out) {
    const json::Object* members = v.as_object();
    if (!members) return in.fail(json::invalid_type(json::found_value(v), "a map"));
    for (const auto& [key_text, member] : *members) {
      const auto key = calendar::parse_ymd(key_text);
      if (!key) return in.fail(json::invalid_value(json::found_string(key_text), kExpected));
      T item{};
      if (!json::Codec<T>::read(in, member, item)) return false;
      out.insert_or_assign(*key, std::move(item));
    }
    return true;
  }
  // Keys are written in the map's ascending date order.
  static json::Value write(const std::map<calendar::Date, T>& items) {
    json::Object out;
    out.reserve(items.size());
    for (const auto& [key, item] : items) out.push_back(calendar::format_ymd(key), json::Codec<T>::write(item));
    return out;
  }
};
