// What the families of secret rules share: the labels of their matches
// (their orders are the family table's, families.h), the key words of a credential's name, and where a value
// ends. Internal to the secrets module (callers include privacy/secrets.h);
// pure and thread-safe.
//
//   trim_value("pass: \"x y\"", {6, 11})    // {7, 10}: "x y" without its quotes
//   trim_value("token: abc).", {7, 12})     // {7, 10}: "abc", not ")."
//   left_in_clear("1234", kSecret)          // true: a short number under a token's key
//   left_in_clear("1234", kPassword)        // false: a password of digits is masked
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"
#include "privacy/secrets/families.h"
#include "text/regex.h"

namespace secrets {

inline constexpr std::string_view kPassword = "[password]";
inline constexpr std::string_view kSecret = "[secret]";
inline constexpr std::string_view kCredentials = "[credentials]";
inline constexpr std::string_view kPrivateKey = "[secret: private key]";

// Unicode White_Space, for use inside a character class (the engine's own
// `\s` is ASCII only).
inline constexpr std::string_view kWs =
    R"(\x{9}-\x{D} \x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000})";
// `pattern` with each "{WS}" replaced by `kWs`.
[[nodiscard]] std::string with_ws(std::string_view pattern);

inline bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_alnum(char32_t c) {
  return is_ascii_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A tag as decoration between a key and its value: it starts where HTML
// starts one, "<" and a letter, "/", "!" or "?" ("< 5 >" and "<\x7f" are
// text), and stays on its line.
inline constexpr std::string_view kTag = R"(<[A-Za-z/!?][^<>\n]{0,39}>)";
inline bool starts_tag(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size() || text[at] != '<') return false;
  const char c = text[at + 1];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '/' || c == '!' || c == '?';
}

// The key words of a credential's name. "pw" and "sekret" only as whole
// words: "pwm", "sekretariat" name none. "pw" only right before its colon
// or "=" (its label is still a password's): words between it and a colon
// are a command line's ("< pw && docker run -p 80:80").
inline constexpr std::string_view kPasswordKey =
    R"((?:[A-Za-z0-9_.\-]*(?:password|passwd|passphrase|pwd|hasło|haslo)[A-Za-z0-9_.\-]*|(?:[A-Za-z0-9_.\-]*[_.\-]|\b)pass\b))";
// The same without the bare "pass", an English verb too, for the forms in
// which words follow the key ("pass one argument to it: x").
inline constexpr std::string_view kPasswordWordKey =
    R"([A-Za-z0-9_.\-]*(?:password|passwd|pwd|hasło|haslo)[A-Za-z0-9_.\-]*)";
inline constexpr std::string_view kSecretKey =
    R"((?:[A-Za-z0-9_.\-]*(?:secret|token|api[_\- ]?key|apikey|access[_\- ]?key|private[_\-]?key|encryption[_\-]?key|client[_\-]?secret|x-amz-signature|x-amz-credential|klucz[_\- ]?api)[A-Za-z0-9_.\-]*|(?:[A-Za-z0-9_.\-]*[_.\-]|\b)pw\b|\bsekret\b|(?:[?&]|&amp;)(?:key|sig)))";

// The label of a secret's key word: a password's when it names one.
[[nodiscard]] std::string_view key_label(std::string_view key);

// A noun whose number is that thing's own, no telephone's and no PIN's: an
// order, an invoice, a ticket, a parcel, a version, a Social Security
// number (numbered_nouns.txt). `word` in lower case, in any case form
// ("zamówienia", "faktury").
[[nodiscard]] bool numbered_noun(std::string_view word);

// Quotes around a value, and punctuation that ends the sentence after it, are
// not part of the secret.
inline constexpr std::string_view kTrailing = ",.);]|";

inline std::optional<rx::Span> inside_quotes(std::string_view text, rx::Span v) {
  const std::string_view s = text.substr(v.start, v.size());
  if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front()) return rx::Span{v.start + 1, v.end - 1};
  if (s.size() >= 12 && s.starts_with("&quot;") && s.ends_with("&quot;")) return rx::Span{v.start + 6, v.end - 6};
  if (s.size() >= 10 && s.starts_with("&#39;") && s.ends_with("&#39;")) return rx::Span{v.start + 5, v.end - 5};
  return std::nullopt;
}

inline rx::Span trim_value(std::string_view text, rx::Span v) {
  if (const auto quoted = inside_quotes(text, v)) return *quoted;
  while (v.end > v.start && kTrailing.find(text[v.end - 1]) != std::string_view::npos) --v.end;
  return v;
}

// What stays in clear after a key word: nothing, a link, or a number of at
// most eight digits under a "[secret]" key.
// `holds_link`: the value holds "://".
inline bool left_in_clear(std::string_view value, std::string_view label, bool holds_link) {
  const bool short_number = label == kSecret && value.size() <= 8 &&
                            std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; });
  return value.empty() || holds_link || short_number;
}

inline bool left_in_clear(std::string_view value, std::string_view label) {
  return left_in_clear(value, label, value.find("://") != std::string_view::npos);
}

// A table's rule ("---", "|---|:--:|"), which the key of a row joined to it
// would take for its value: only dashes, colons, "=", "+", "|" and blanks,
// with a "|" or three dashes.
inline bool table_rule(std::string_view value) {
  if (value.empty() || value.find_first_not_of("-:=+| \t") != std::string_view::npos) return false;
  return value.find('-') != std::string_view::npos &&
         (value.find('|') != std::string_view::npos || value.find("---") != std::string_view::npos);
}

// The first of `spans` (ascending, disjoint) that overlaps [start, end), by
// binary search: texts may hold thousands of spans and of matches.
inline std::vector<rx::Span>::const_iterator first_overlapping(const std::vector<rx::Span>& spans, std::size_t start,
                                                               std::size_t end) {
  const auto it = std::ranges::partition_point(spans, [&](const rx::Span& s) { return s.end <= start; });
  return it != spans.end() && it->start < end ? it : spans.end();
}

// `spans` by start, those that overlap or touch joined into one.
[[nodiscard]] std::vector<rx::Span> merged_spans(std::vector<rx::Span> spans);

// `text` with each replacement put over its span; the spans are in order and
// do not overlap.
[[nodiscard]] std::string apply_replacements(std::string_view text, const std::vector<Replacement>& replacements);
// Sorted, and of overlapping ones the first (at one start, the longest).
[[nodiscard]] std::vector<Replacement> disjoint(std::vector<Replacement> replacements);

}  // namespace secrets
