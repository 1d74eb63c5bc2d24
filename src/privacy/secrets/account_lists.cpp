#include "privacy/secrets/account_lists.h"

#include <algorithm>
#include <optional>

#include "privacy/secrets/keyword_gate.h"
#include "privacy/secrets/not_credentials.h"
#include "privacy/secrets/shared.h"

namespace secrets {

namespace {

// The longest key of a list, and the most accounts one list holds.
constexpr std::size_t kLongestKey = 60;
constexpr int kMostAccounts = 100;
constexpr int kMostBlanks = 3;
constexpr std::size_t kLongestLogin = 64;
constexpr std::size_t kShortestPassword = 4;
constexpr std::size_t kLongestPassword = 64;

// One account's line: a list's mark, a login, the sign between, the
// password to the line's end. A login's letter is any letter beyond ASCII
// as a range of code points, and the lengths are checked apart: a class of
// every Unicode letter, or a counted repetition, compiles into a program
// many times larger.
const LazyRegex& account_line() {
  static const LazyRegex line{
      R"(^[ \t]*(?:[\-*•+]|[0-9]{1,2}[.)])?[ \t]*(?P<u>[A-Za-z0-9\x{80}-\x{10FFFF}][A-Za-z0-9\x{80}-\x{10FFFF}._@+\-]*))"
      R"((?:[ \t]*(?:/|\||->|→|=>|:)[ \t]*|[ \t]+[\-–—][ \t]+|\t+))"
      R"((?P<p>\S+)[ \t\r]*$)"};
  return line;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A password, not a word or a name: a letter with a digit or a sign, or a
// number of six digits or more.
bool password_like(std::string_view v) {
  bool letter = false, digit = false, sign = false;
  for (const char c : v) {
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || u >= 0x80) letter = true;
    else if (c >= '0' && c <= '9') digit = true;
    else if (c != '-' && c != '.' && c != '_') sign = true;
  }
  if (!letter) return digit && !sign && v.size() >= 6;
  return digit || sign;
}

}  // namespace

std::vector<std::string> account_list_keywords() {
  return {"konta", "konto", "kont ", "kont:", "account", "logins", "loginy", "logowania", "użytkown", "uzytkown", "users", "creds",
          "credentials", "dostęp", "dostep", "hasła", "hasla", "haseł", "hasel", "passwords"};
}

namespace {

// The words of a list's key, within the key (the line up to its colon).
const LazyRegex& account_words() {
  static const LazyRegex words{
      R"((?i)kont[ao]?\b|accounts?|logins|loginy|logowania|u[żz]ytkown|users|creds|credentials|dost[ęe]p|has[łl](?:a|el)|passwords)"};
  return words;
}

bool sign_between(std::string_view token) {
  for (std::string_view s : {"/", "|", "-", "\u2013", "\u2014", "->", "=>", "\u2192"})
    if (token == s) return true;
  return false;
}

void add_password(std::string_view text, std::size_t start, std::size_t end, std::vector<SecretMatch>& out) {
  const std::string_view v = text.substr(start, end - start);
  if (v.size() < kShortestPassword || v.size() > kLongestPassword || v.find("://") != std::string_view::npos ||
      !password_like(v) || placeholder_at(text, start, end))
    return;
  out.push_back({start, end, kKeyValueOrder, kPassword, MarkerKind::Secret, false});
}

// The pairs that follow a list's key on its own line, as an excerpt folds
// the list's lines into one: "login / password" or "login:password", one
// after another, to the first words of another shape.
void pairs_on_the_line(std::string_view text, std::size_t at, std::size_t end, std::vector<SecretMatch>& out) {
  // The words are read as the pairs need them: the first that fits no pair
  // ends the reading, most often the first after the key.
  const auto next_word = [&](std::size_t& from) -> std::optional<rx::Span> {
    while (from < end && blank(text[from])) ++from;
    std::size_t stop = from;
    while (stop < end && !blank(text[stop])) ++stop;
    if (stop == from) return std::nullopt;
    const rx::Span word{from, stop};
    from = stop;
    return word;
  };
  const auto word_text = [&](rx::Span w) { return text.substr(w.start, w.size()); };
  while (const std::optional<rx::Span> login = next_word(at)) {
    rx::Span password{};
    const std::size_t colon = word_text(*login).find(':');
    if (colon == std::string_view::npos) {
      const std::optional<rx::Span> sign = next_word(at);
      if (!sign || !sign_between(word_text(*sign))) return;
      const std::optional<rx::Span> value = next_word(at);
      if (!value) return;
      password = *value;
    } else if (colon > 0 && colon + 1 < login->size()) {
      password = {login->start + colon + 1, login->end};
    } else {
      return;
    }
    if (text[password.end - 1] == ':') return;  // the next key, not a password
    while (password.end > password.start && (text[password.end - 1] == ',' || text[password.end - 1] == ';'))
      --password.end;
    add_password(text, password.start, password.end, out);
  }
}

}  // namespace

void compile_account_lists() {
  (void)account_words().get();
  (void)account_line().get();
}

void run_account_list(std::string_view text, std::size_t from, std::size_t to, std::vector<SecretMatch>& out) {
  std::size_t end = std::min({to, text.size(), text.find('\n', from)});
  while (end > from && blank(text[end - 1])) --end;
  const std::size_t colon = text.substr(from, std::min(end - from, kLongestKey)).find(':');
  if (colon == std::string_view::npos) return;
  const rx::Regex* words = account_words().get();
  const rx::Regex* regex = account_line().get();
  if (words == nullptr || regex == nullptr || !words->find_span(text, from, from + colon)) return;
  if (from + colon + 1 < end) {
    pairs_on_the_line(text, from + colon + 1, end, out);
    return;
  }
  std::size_t at = text.find('\n', end);
  int blanks = 0;
  for (int k = 0; k < kMostAccounts && at != std::string_view::npos; ++k) {
    const std::size_t start = at + 1;
    at = text.find('\n', start);
    const std::string_view line = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    // Blank lines part the items where a block's or an item's tags end
    // their lines, and after a paragraph in Markdown.
    if (std::ranges::all_of(line, blank)) {
      if (++blanks > kMostBlanks) return;
      continue;
    }
    blanks = 0;
    const std::optional<rx::Match> m = regex->find(line);
    if (!m) return;
    const rx::Span p = *m->group("p");
    if (m->group("u")->size() > kLongestLogin) return;
    if (line.substr(p.start, p.size()).ends_with(':')) return;  // the next key, not a password
    add_password(text, start + p.start, start + p.end, out);
  }
}

}  // namespace secrets
