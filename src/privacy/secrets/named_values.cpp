#include "privacy/secrets/named_values.h"

#include <algorithm>

#include <fmt/format.h>

#include "privacy/secrets/loose_pairs.h"
#include "privacy/secrets/not_credentials.h"
#include "privacy/secrets/shared.h"
#include "text/unicode.h"

namespace secrets {

namespace {

// An XML element's text without the blanks around it, nor the backslash
// that Markdown writes before the closing tag ("\<password>x\</password>").
rx::Span trim_xml_text(std::string_view text, rx::Span v) {
  const auto blank = [&](std::size_t i) { return text[i] == ' ' || text[i] == '\t' || text[i] == '\r'; };
  if (v.end > v.start && text[v.end - 1] == '\\' && v.end < text.size() && text[v.end] == '<') --v.end;
  while (v.start < v.end && blank(v.start)) ++v.start;
  while (v.end > v.start && blank(v.end - 1)) --v.end;
  return v;
}

// Where the search for elements of the chunk that ends at `end` stops: an
// element that opens on one of the chunk's last two lines may have its
// value and its closing tag on the two lines after it.
std::size_t element_reach(std::string_view text, std::size_t end) {
  const auto ends_in_tag = [&](std::size_t feed) {
    while (feed > 0 && (text[feed - 1] == ' ' || text[feed - 1] == '\t' || text[feed - 1] == '\r')) --feed;
    return feed > 0 && (text[feed - 1] == '>' || text.substr(0, feed).ends_with("&gt;"));
  };
  if (end == 0 || end >= text.size() || text[end - 1] != '\n') return end;
  const std::size_t before = end >= 2 ? text.rfind('\n', end - 2) : std::string_view::npos;
  if (!ends_in_tag(end - 1) && (before == std::string_view::npos || !ends_in_tag(before))) return end;
  std::size_t reach = end;
  for (int line = 0; line < 2 && reach < text.size(); ++line) reach = std::min(text.find('\n', reach), text.size() - 1) + 1;
  return reach;
}

// The words before and after digits that make them no PIN
// (number_words_before.txt, number_words_after.txt).
constexpr std::string_view kNumberWordsBefore[] = {
#include "privacy/secrets/number_words_before.inc"
};
constexpr std::string_view kNumberWordsAfter[] = {
#include "privacy/secrets/number_words_after.inc"
};

// Whether `word` (in lower case) begins with a row of `rows`, or is the
// row that ends in "$".
template <std::size_t N>
bool listed(std::string_view word, const std::string_view (&rows)[N]) {
  return std::ranges::any_of(rows, [&](std::string_view row) {
    return row.ends_with('$') ? word == row.substr(0, row.size() - 1) : word.starts_with(row);
  });
}

bool letter_byte(char c) { return static_cast<unsigned char>(c) >= 0x80 || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// Digits after the words for what a PIN opens that belong to something
// else: the number of a thing the last word names ("kod do zadania 4711",
// "code for room 2104", "karty nr 4711"), the start of a phrase that word
// opens ("z 2019 roku", "the 2019 release"), or a count or a year that the
// word after them makes ("importu 2019 roku", "obsługi 5000 rekordów").
bool numbered_by_a_word(std::string_view text, rx::Span words, rx::Span digits) {
  const std::string_view before = text.substr(words.start, words.size());
  const std::size_t blank = before.find_last_of(" \t");
  const std::string last = unicode::to_lower(blank == std::string_view::npos ? before : before.substr(blank + 1));
  if (numbered_noun(last) || listed(last, kNumberWordsBefore)) return true;
  std::size_t at = digits.end;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at == digits.end) return false;
  // No listed word is longer; a longer run is read no further.
  constexpr std::size_t kLongest = 24;
  std::size_t end = at;
  while (end < text.size() && end - at <= kLongest && letter_byte(text[end])) ++end;
  return end > at && end - at <= kLongest && listed(unicode::to_lower(text.substr(at, end - at)), kNumberWordsAfter);
}

}  // namespace

std::string xml_value_pattern() {
  const std::string words =
      R"((?:password|passwd|passphrase|pwd|hasło|haslo|secret|token|api[_\-]?key|apikey|access[_\-]?key|private[_\-]?key|encryption[_\-]?key|accountkey))";
  const std::string element = fmt::format(R"((?:[A-Za-z0-9_.:\-]*{0}[A-Za-z0-9_.:\-]*|(?:[A-Za-z0-9_.:\-]*[_.:\-])?pass))", words);
  const std::string attribute =
      fmt::format(R"((?:[^"'<>\n]{{0,40}}{0}[^"'<>\n]{{0,40}}|(?:[^"'<>\n]{{0,40}}[_.:\- ])?pass))", words);
  const std::string text = R"([^<&\n]*(?:&(?:amp|quot|apos|#39|gt|nbsp);[^<&\n]*)*)";
  // A value alone on the line after the opening tag, where the closing tag
  // is cut off: one run without blanks, tags or quotes (the text view reads
  // every other white space as a blank).
  const std::string alone = R"([^\s<>"'`\[=:*][^\s<>"'`]*)";
  return fmt::format(
      R"re((?i)(?:(?:<|&lt;)(?P<e>{e})|\b(?:key|name)[ \t]*=[ \t]*(?:"(?P<a>{a})"|'(?P<b>{a})'))(?:[^<>\n]{{0,200}}?\bvalue[ \t]*=[ \t]*(?P<q>"[^"\n]*"|'[^'\n]*')|(?:[ \t][^<>/\n]{{0,200}}?)?(?:>|&gt;)(?:(?:(?:<!\[CDATA\[|&lt;!\[CDATA\[)(?P<c>[^\n]*?)(?:\]\]>|\]\]&gt;)[ \t]*|(?P<t>{t})|[ \t]*\r?\n(?P<n>{t})\r?\n[ \t]*)(?:<|&lt;)/|[ \t]*\r?\n[ \t]*(?P<o>{o})[ \t]*\r?(?:\n|$))))re",
      fmt::arg("e", element), fmt::arg("a", attribute), fmt::arg("t", text), fmt::arg("o", alone));
}

// The rules that follow the key-value rule and share its order: a PIN's
// digits (a "[secret]" even at eight digits or fewer, unlike a token's), the
// value of an XML element or key attribute named by a key word (labelled and
// left in clear as the key-value rule does), and an Azure account key.
void run_named_values(std::string_view text, const SecretPatterns& patterns, const Chunk& chunk,
                      std::vector<SecretMatch>& out) {
  const auto add = [&](rx::Span span, std::string_view label) {
    if (span.start < span.end) out.push_back({span.start, span.end, kKeyValueOrder, label, MarkerKind::Secret, false});
  };
  if (chunk.present[kSetPin])
    for (const rx::Match& m : patterns.pin.get().find_all(text, chunk.start, chunk.end)) {
      const rx::Span v = *m.group("v");
      if (v.end + 1 < text.size() && std::string_view("-./:,").find(text[v.end]) != std::string_view::npos &&
          text[v.end + 1] >= '0' && text[v.end + 1] <= '9')
        continue;
      if (const auto words = m.group("w"); words && numbered_by_a_word(text, *words, v)) continue;
      add(v, kSecret);
    }
  if (chunk.present[kSetAzureKey])
    for (const rx::Match& m : patterns.azure_key.find_all(text, chunk.start, chunk.end)) add(*m.group("v"), kSecret);
  if (!chunk.present[kSetXml]) return;
  const std::size_t reach = element_reach(text, chunk.end);
  for (const rx::Match& m : patterns.xml_value.get().find_all(text, chunk.start, reach)) {
    if (m.start() >= chunk.end) break;
    rx::Span name{};
    for (std::string_view group : {"e", "a", "b"})
      if (const auto g = m.group(group)) name = *g;
    rx::Span value{};
    if (const auto o = m.group("o")) {
      // Cut before its closing tag, only an element's value that no word
      // of the text could be.
      value = *o;
      if (!m.group("e") || plain_word(text.substr(value.start, value.size()))) continue;
    } else if (const auto q = m.group("q")) {
      value = trim_value(text, *q);
    } else if (const auto c = m.group("c")) {
      value = *c;
    } else {
      value = trim_xml_text(text, m.group("t") ? *m.group("t") : *m.group("n"));
    }
    const std::string_view key = text.substr(name.start, name.size());
    const std::string_view label = key_label(key);
    // A placeholder or a variable in the value, or a setting's or an
    // identifier's name ("UserSecretsId"), as the key-value rule reads them.
    if (left_in_clear(text.substr(value.start, value.size()), label) || setting_key(key) ||
        placeholder_at(text, value.start, value.end))
      continue;
    add(value, label);
  }
}

}  // namespace secrets
