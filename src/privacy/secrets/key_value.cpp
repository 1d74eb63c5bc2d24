#include "privacy/secrets/key_value.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "privacy/secrets/loose_pairs.h"
#include "privacy/secrets/not_credentials.h"
#include "privacy/secrets/shared.h"

namespace secrets {

namespace {

// The plain values of one search, which start further on each time. The
// keys of a line without blanks ("token:a;token:b;...") all have values
// that run to the same stop, so each answer below serves every value that
// starts before the place it was found at: each byte is read once.
class PlainValues {
 public:
  PlainValues(std::string_view text, const rx::Regex& run, std::size_t limit) : text_(text), run_(run), limit_(limit) {}

  // The value whose first character starts at `start`, raw and trimmed, and
  // whether the trimmed one holds "://".
  struct Value {
    rx::Span raw;
    rx::Span trimmed;
    bool holds_link = false;
  };
  Value at(std::size_t start) {
    if (start >= end_) {
      end_ = run_.find(text_, start, limit_)->end();
      trimmed_end_ = end_;
      while (trimmed_end_ > start && kTrailing.find(text_[trimmed_end_ - 1]) != std::string_view::npos) --trimmed_end_;
    }
    const rx::Span raw{start, end_};
    if (const auto quoted = inside_quotes(text_, raw)) return {raw, *quoted, holds_link(*quoted)};
    const rx::Span trimmed{start, std::max(start, trimmed_end_)};
    return {raw, trimmed, holds_link(trimmed)};
  }

 private:
  bool holds_link(rx::Span value) {
    if (!scheme_found_ || (scheme_ != std::string_view::npos && scheme_ < value.start)) {
      scheme_ = text_.substr(0, limit_).find("://", value.start);
      scheme_found_ = true;
    }
    return scheme_ != std::string_view::npos && scheme_ + 3 <= value.end;
  }

  std::string_view text_;
  const rx::Regex& run_;
  std::size_t limit_;
  std::size_t end_ = 0;
  std::size_t trimmed_end_ = 0;
  std::size_t scheme_ = 0;  // the first "://" at or after the last value's start
  bool scheme_found_ = false;
};

// Where an unquoted password of several words ends, on a line of a
// configuration ("password: correct horse battery staple" in YAML or INI):
// the key starts its line, and the rest of the line is words of letters and
// digits, one blank apart. Else `end`, the end of its first word.
std::size_t phrase_end(std::string_view text, std::size_t key_start, std::size_t end) {
  constexpr std::size_t kLongest = 80;
  std::size_t line = key_start;
  while (line > 0 && (text[line - 1] == ' ' || text[line - 1] == '\t' || text[line - 1] == '-')) --line;
  if (line > 0 && text[line - 1] != '\n') return end;
  std::size_t stop = text.find('\n', end);
  if (stop == std::string_view::npos) stop = text.size();
  std::size_t last = stop;
  while (last > end && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r')) --last;
  if (last == end || last - end > kLongest || text[end] != ' ') return end;
  for (std::size_t k = end; k < last; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    const bool blank = c == ' ';
    if (blank && text[k - 1] == ' ') return end;
    if (!blank && !(c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      return end;
  }
  return last;
}

// Whether the rest of the line after the colon at `sign` is a YAML block
// scalar's indicator ("|", "|-", ">+", "|2"): the value stands on the next
// line (loose_pairs.h), and "-" is no value.
bool block_indicator_after(std::string_view text, std::size_t sign) {
  std::size_t at = sign + 1;
  const auto blank = [&](std::size_t k) { return k < text.size() && (text[k] == ' ' || text[k] == '\t'); };
  while (blank(at)) ++at;
  if (at >= text.size() || (text[at] != '|' && text[at] != '>')) return false;
  ++at;
  for (int k = 0; k < 3 && at < text.size() && std::string_view("+-123456789").find(text[at]) != std::string_view::npos;
       ++k)
    ++at;
  while (blank(at) || (at < text.size() && text[at] == '\r')) ++at;
  return at == text.size() || text[at] == '\n';
}

}  // namespace

// A Markdown row puts "|" between a key's cell and its value's cell
// ("| Hasło: | x |"), where HTML puts tags: one more cell gap may stand
// before the value. Rendered tables put each cell on a line of its own,
// indented by blanks or tabs: a gap between cells may hold line breaks.
std::string key_value_pattern(bool link_mode) {
  const std::string password_key(kPasswordKey);
  const std::string password_word_key(kPasswordWordKey);
  const std::string secret_key(kSecretKey);
  const std::string word = with_ws(R"([^{WS}:=<>"'*\[\],;.!?()|`]{1,24})");
  const std::string decoration = fmt::format(R"((?:{}|`|\*+|[ \t])*)", kTag);
  const std::string cell = R"((?:</t[dh]>[ \t\r\n\f]*<t[dh][^<>\n]{0,40}>|\|))";
  const std::string quoted = R"("(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|&quot;.*?&quot;|&#39;.*?&#39;)";
  // Only the first character of a plain value: the rest runs to the first
  // stop (`value_run_pattern`), found apart from the key, so that the keys
  // of one long value cost no more than the value. Asterisks alone are
  // emphasis ("**Hasło:**" at the end of its line).
  const std::string plain = link_mode ? with_ws(R"([^{WS}<>"'`\[=:&*])") : with_ws(R"([^{WS}<>"'`\[=:*])");
  return fmt::format(
      R"((?i)(?:(?P<p>{pw})(?:(?:[ \t]+{w}){{1,5}}{d}:|[ \t]*{cell})|(?P<k>{pk}|{sk})(?:"|'|&quot;|&#39;|\])?{d}(?::=|=>|:|=)){d}(?:{cell}{d})?\[?(?P<v>{q}|(?P<w>{plain})))",
      fmt::arg("pk", password_key), fmt::arg("pw", password_word_key), fmt::arg("sk", secret_key), fmt::arg("w", word), fmt::arg("d", decoration),
      fmt::arg("cell", cell), fmt::arg("q", quoted), fmt::arg("plain", plain));
}

// The looser forms a credential is written in, beside the key-value rule,
// each alternative with groups of its own: the value on the line after a key
// that ends its line with a colon (`n`), the text of a link after a key and

// The rest of a plain value: up to a blank, a tag's bracket, a quote or a
// backtick (or "&" in a link).
std::string value_run_pattern(bool link_mode) {
  return link_mode ? with_ws(R"([^{WS}<>"'`&]*)") : with_ws(R"([^{WS}<>"'`]*)");
}

void run_key_value(std::string_view text, const SecretPatterns& patterns, const Chunk& chunk, bool link_mode,
                   const std::vector<rx::Span>& markers, std::vector<SecretMatch>& out) {
  const rx::Regex& re = link_mode ? patterns.key_value_link.get() : patterns.key_value_text;
  PlainValues plain(text, link_mode ? patterns.value_run_link : patterns.value_run_text, chunk.end);
  // The end of the marker that holds the key of a match while its value
  // starts inside it too, or none. Markers are disjoint, so only the last
  // one that starts at or before the key can hold the key's start.
  const auto marker_end = [&](rx::Span key, rx::Span value) -> std::optional<std::size_t> {
    const auto after = std::ranges::upper_bound(markers, key.start, {}, &rx::Span::start);
    if (after != markers.begin() && value.start < std::prev(after)->end) return std::prev(after)->end;
    return std::nullopt;
  };
  // The key of a match (group `p` or `k`) and its raw value (group `v`),
  // each group looked up once.
  struct Pair {
    rx::Span key;
    rx::Span raw_value;
    bool password = false;  // group `p`: a password's key before words or a cell gap
  };
  const auto pair_of = [](const rx::Match& m) {
    const auto p = m.group("p");
    return Pair{p ? *p : *m.group("k"), *m.group("v"), p.has_value()};
  };
  const auto record = [&](const rx::Match& m, const Pair& pair) {
    rx::Span value;
    bool holds_link = false;
    if (m.group("w")) {
      const PlainValues::Value found = plain.at(pair.raw_value.start);
      value = found.trimmed;
      holds_link = found.holds_link;
    } else {
      value = trim_value(text, pair.raw_value);
      holds_link = text.substr(value.start, value.size()).find("://") != std::string_view::npos;
    }
    const std::string_view key = text.substr(pair.key.start, pair.key.size());
    const std::string_view label = pair.password ? kPassword : key_label(key);
    const std::string_view v = text.substr(value.start, value.size());
    // After a password's word and a few words, a colon that a link's "//"
    // follows is the link's ("-u user:password https://x").
    const bool scheme = pair.password && v.starts_with("//");
    // A word after a password's word, words and a colon that words follow
    // is a sentence ("Password Security: A Case History"), unless it is a
    // key again.
    const std::string_view between = text.substr(pair.key.end, pair.raw_value.start - pair.key.end);
    const bool sentence = pair.password && between.find_first_of("|<") == std::string_view::npos &&
                          plain_word(v) && words_follow(text, value.end) && key_label(v) != kPassword;
    // "Token= is ignored": a setting's name with "=" glued to it and a blank
    // after, as manuals name it; a key after "/" is a path's ("/etc/passwd:
    // text").
    // Looked for before the value only: a key whose value is the next key
    // ("<th>Hasło</th><th>Hasło</th>...") would otherwise search the rest of
    // the text again for each key.
    const std::size_t sign = text.substr(0, value.start).find_first_of(":=", pair.key.end);
    const bool named_setting = sign < value.start && text[sign] == '=' && sign == pair.key.end &&
                               sign + 1 < text.size() && (text[sign + 1] == ' ' || text[sign + 1] == '\t');
    const bool path = pair.key.start > 0 && text[pair.key.start - 1] == '/';
    const bool block = sign < value.start && text[sign] == ':' && block_indicator_after(text, sign);
    if (!left_in_clear(v, label, holds_link) && !table_rule(v) && !scheme && !sentence && !named_setting && !path &&
        !block &&
        !placeholder_at(text, value.start, value.end) && !setting_key(key)) {
      if (label == kPassword && m.group("w")) value.end = phrase_end(text, pair.key.start, value.end);
      out.push_back({value.start, value.end, kKeyValueOrder, label, MarkerKind::Secret, false});
    }
  };
  std::size_t pos = chunk.start;
  while (auto m = re.find(text, pos, chunk.end)) {
    const Pair pair = pair_of(*m);
    if (const auto end = marker_end(pair.key, pair.raw_value)) {
      pos = *end;
      continue;
    }
    // The search never steps over another key: a tag between the key and
    // its value may hold a key and a value of its own ("Hasło:</s hasło: x
    // ng>y"), searched before the value, as values are read in order. The
    // stretches of two matches never overlap, so each byte is searched once
    // more at most.
    if (text.substr(pair.key.end, pair.raw_value.start - pair.key.end).find('<') != std::string_view::npos) {
      std::size_t inner = pair.key.end;
      while (const auto im = re.find(text, inner, pair.raw_value.start)) {
        const Pair inner_pair = pair_of(*im);
        if (const auto end = marker_end(inner_pair.key, inner_pair.raw_value)) {
          inner = *end;
          continue;
        }
        record(*im, inner_pair);
        inner = inner_pair.raw_value.start;
      }
    }
    record(*m, pair);
    // The value may itself be the key of the next pair ("Hasło | hasło: x",
    // "password: token=x"): the search goes on where the value begins.
    pos = pair.raw_value.start;
  }
}

}  // namespace secrets
