#include "html/login_mentions.h"

#include <algorithm>
#include <string>

#include "text/unicode.h"

namespace sanitize {
namespace {

bool is_word_char(char32_t c) {
  return c == '-' || c == '_' || (c < 0x80 && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) ||
         unicode::is_alphabetic(c) || unicode::is_numeric(c);
}


bool outside_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }
bool is_ascii_word_char(char c) {
  return c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The whole text lower-cased and read by character: exact for any login.
bool mentions_login_by_chars(std::string_view text, std::string_view login) {
  std::u32string haystack = unicode::to_chars(unicode::to_lower(text));
  std::u32string needle = unicode::to_chars(unicode::to_lower(std::string("@").append(login)));
  std::size_t n = needle.size();
  for (std::size_t at = haystack.find(needle); at != std::u32string::npos; at = haystack.find(needle, at + 1)) {
    bool before = at == 0 || (!is_word_char(haystack[at - 1]) && haystack[at - 1] != '.');
    std::size_t end = at + n;
    bool after = end == haystack.size() || (!is_word_char(haystack[end]) && haystack[end] != '.') ||
                 (haystack[end] == '.' && (end + 1 == haystack.size() || !is_word_char(haystack[end + 1])));
    if (before && after) return true;
  }
  return false;
}

enum class Found : std::uint8_t { No, Yes, Unsure };

// Whether the "@" at `at` starts a mention of the ASCII `login`, read from
// the bytes. ASCII keeps its place and its case partner under the full case
// mapping, and every "@" of the lower-cased text is one of the text's; a
// byte outside ASCII within the login or as the neighbour that decides may
// lower-case to anything, and moves the places after it, so that answer is
// Unsure.
Found ascii_mention_at(std::string_view text, std::size_t at, std::string_view login) {
  Found found = Found::Yes;
  if (at > 0) {
    const char before = text[at - 1];
    if (outside_ascii(before)) {
      found = Found::Unsure;
    } else if (is_ascii_word_char(before) || before == '.') {
      return Found::No;
    }
  }
  for (std::size_t k = 0; k < login.size(); ++k) {
    if (at + 1 + k == text.size()) return Found::No;
    const char c = text[at + 1 + k];
    if (outside_ascii(c)) return Found::Unsure;
    if (ascii_lower(c) != ascii_lower(login[k])) return Found::No;
  }
  const std::size_t end = at + 1 + login.size();
  if (end == text.size()) return found;
  const char after = text[end];
  if (outside_ascii(after)) return Found::Unsure;
  if (after == '.') {
    if (end + 1 == text.size()) return found;
    if (outside_ascii(text[end + 1])) return Found::Unsure;
    return is_ascii_word_char(text[end + 1]) ? Found::No : found;
  }
  return is_ascii_word_char(after) ? Found::No : found;
}

// `mentions_login` over the text's "@" places, found by the caller.
bool mentions_login_at(std::string_view text, std::span<const std::size_t> signs, std::string_view login) {
  if (login.empty()) return false;
  if (std::ranges::any_of(login, outside_ascii)) return !signs.empty() && mentions_login_by_chars(text, login);
  for (const std::size_t at : signs) {
    switch (ascii_mention_at(text, at, login)) {
      case Found::Yes: return true;
      case Found::Unsure: return mentions_login_by_chars(text, login);
      case Found::No: break;
    }
  }
  return false;
}

std::vector<std::size_t> at_signs(std::string_view text) {
  std::vector<std::size_t> signs;
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) signs.push_back(at);
  return signs;
}

}  // namespace

bool mentions_login(std::string_view text, std::string_view login) {
  return mentions_login_at(text, at_signs(text), login);
}

std::vector<bool> mentioned_logins(std::string_view text, std::span<const std::string> logins) {
  std::vector<bool> mentioned(logins.size());
  const std::vector<std::size_t> signs = at_signs(text);
  if (signs.empty()) return mentioned;
  for (std::size_t i = 0; i < logins.size(); ++i) mentioned[i] = mentions_login_at(text, signs, logins[i]);
  return mentioned;
}

std::vector<std::uint32_t> mentioned_logins(std::string_view text, std::span<const std::string> logins,
                                            std::span<const std::uint32_t> places) {
  std::vector<std::uint32_t> mentioned;
  if (places.empty()) return mentioned;
  const std::vector<std::size_t> signs = at_signs(text);
  if (signs.empty()) return mentioned;
  for (const std::uint32_t place : places)
    if (mentions_login_at(text, signs, logins[place])) mentioned.push_back(place);
  return mentioned;
}

bool may_mention_login(std::string_view text, std::string_view login) {
  if (login.empty()) return false;
  // Case mapping outside ASCII may change lengths and give ASCII letters.
  if (std::ranges::any_of(login, outside_ascii)) return text.find('@') != std::string_view::npos;
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; };
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    // ASCII keeps its length in lower case: a mismatch or the end of the
    // text before any other byte rules this "@" out.
    const std::string_view after = text.substr(at + 1);
    std::size_t k = 0;
    for (; k < login.size() && k < after.size(); ++k) {
      const auto c = static_cast<unsigned char>(after[k]);
      if (c >= 0x80) return true;
      if (lower(c) != lower(static_cast<unsigned char>(login[k]))) break;
    }
    if (k == login.size()) return true;
  }
  return false;
}

bool html_may_mention_login(std::string_view html, std::string_view login) {
  if (login.empty()) return false;
  if (std::ranges::any_of(login, outside_ascii))
    return html.find('@') != std::string_view::npos || html.find('&') != std::string_view::npos;
  // "&#64;", "&#x40;" and "&commat;" are the ways an entity writes an "@".
  if (html.find("&#") != std::string_view::npos || html.find("&commat") != std::string_view::npos) return true;
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; };
  for (std::size_t at = html.find('@'); at != std::string_view::npos; at = html.find('@', at + 1)) {
    for (std::size_t k = 0;; ++k) {
      if (k == login.size() || at + 1 + k == html.size()) return true;
      const auto c = static_cast<unsigned char>(html[at + 1 + k]);
      // Past a tag or an entity the text may go on with other bytes; white
      // space and control bytes may be changed by the parser.
      if (c == '<' || c == '&' || c <= ' ' || c >= 0x7F) return true;
      if (lower(c) != lower(static_cast<unsigned char>(login[k]))) break;
    }
  }
  return false;
}

namespace {

// Calls `stop` with every run of the signs, in order, until it says true;
// whether it did.
template <class Stop>
bool any_run(const MentionSigns& signs, Stop&& stop) {
  const std::string_view all = signs.stretches;
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t end = all.find('\0', start);
    const std::string_view stretch = all.substr(start, end - start);
    for (std::size_t from = 0;;) {
      if (stop(stretch.substr(from))) return true;
      from = stretch.find('@', from);
      if (from == std::string_view::npos) break;
      ++from;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

MentionSigns html_mention_signs(std::string_view html) {
  MentionSigns signs;
  const std::size_t first_at = html.find('@');
  const std::size_t first_amp = html.find('&');
  signs.any = first_at != std::string_view::npos || first_amp != std::string_view::npos;
  if (!signs.any) return signs;
  // Most markup holds no "&": the entities are looked for only after one.
  signs.entity = first_amp != std::string_view::npos && (html.find("&#", first_amp) != std::string_view::npos ||
                                                         html.find("&commat", first_amp) != std::string_view::npos);
  for (std::size_t at = first_at; at != std::string_view::npos;) {
    std::size_t end = at + 1;
    while (end < html.size()) {
      const auto c = static_cast<unsigned char>(html[end]);
      if (c == '<' || c == '&' || c <= ' ' || c >= 0x7F) break;
      ++end;
    }
    for (std::size_t k = at + 1; k < end; ++k) signs.stretches += ascii_lower(html[k]);
    signs.stretches += '\0';
    // The "@" within the stretch start runs of their own, read from it.
    at = html.find('@', end);
  }
  return signs;
}

bool html_may_mention_login(const MentionSigns& signs, std::string_view login) {
  if (login.empty() || !signs.any) return false;
  if (signs.entity || std::ranges::any_of(login, outside_ascii)) return true;
  // Past the end of a run the parser may go on with other bytes: the login
  // may follow when one of the two begins the other.
  return any_run(signs, [login](std::string_view run) {
    const std::size_t n = std::min(run.size(), login.size());
    for (std::size_t k = 0; k < n; ++k)
      if (run[k] != ascii_lower(login[k])) return false;
    return true;
  });
}

LoginIndex::LoginIndex(std::span<const std::string> logins) {
  for (std::uint32_t place = 0; place < logins.size(); ++place) {
    const std::string& login = logins[place];
    if (login.empty()) continue;
    named_.push_back(place);
    if (std::ranges::any_of(login, outside_ascii)) {
      wide_.push_back(place);
      continue;
    }
    Entry entry{login, place};
    for (char& c : entry.lower) c = ascii_lower(c);
    ascii_.push_back(std::move(entry));
  }
  std::ranges::sort(ascii_, [](const Entry& a, const Entry& b) {
    return a.lower != b.lower ? a.lower < b.lower : a.place < b.place;
  });
  std::size_t at = 0;
  for (std::size_t byte = 0; byte < starts_.size(); ++byte) {
    while (at < ascii_.size() && static_cast<unsigned char>(ascii_[at].lower.front()) < byte) ++at;
    starts_[byte] = static_cast<std::uint32_t>(at);
  }
}

std::vector<std::uint32_t> LoginIndex::may_mention(const MentionSigns& signs) const {
  if (!signs.any) return {};
  if (signs.entity) return named_;
  std::vector<std::uint32_t> places = wide_;
  const auto sort_unique = [&places] {
    // Mostly a single place, in order already.
    if (!std::ranges::is_sorted(places)) std::ranges::sort(places);
    places.erase(std::ranges::unique(places).begin(), places.end());
  };
  const bool any_login = any_run(signs, [&](std::string_view run) {
    // An empty run may go on as any login; runs hold only printable ASCII.
    if (run.empty()) return true;
    const auto first = static_cast<unsigned char>(run.front());
    // The logins share the run's first byte: the rest is compared in line,
    // as most part at the next byte or two.
    for (std::size_t i = starts_[first]; i < starts_[first + 1]; ++i) {
      const std::string& login = ascii_[i].lower;
      const std::size_t n = std::min(run.size(), login.size());
      std::size_t k = 1;
      while (k < n && login[k] == run[k]) ++k;
      if (k >= n) places.push_back(ascii_[i].place);
    }
    // Thousands of runs may name the same logins: the list stays within
    // twice the logins.
    if (places.size() > 2 * named_.size()) sort_unique();
    return false;
  });
  if (any_login) return named_;
  sort_unique();
  return places;
}

}  // namespace sanitize
