#include "privacy/secrets/cookie_headers.h"

#include "privacy/secrets/keyword_gate.h"
#include "privacy/secrets/loose_pairs.h"
#include "privacy/secrets/not_credentials.h"
#include "privacy/secrets/shared.h"

namespace secrets {

namespace {

// The header's name where a header starts: at the line's start, after a
// quote or a blank (a command's "-H 'Cookie: ..."), not inside a word; or
// quoted as a JSON object's key ("cookie": "sid=...").
const LazyRegex& header() {
  static const LazyRegex re(R"((?i)(?:(?m:^)|[^A-Za-z0-9_\-])(?P<h>set-cookie|cookie)["']?[ \t]*:[ \t]*["']?)");
  return re;
}

bool ends_name(char c) {
  return c == '=' || c == ';' || c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' || c == '\'' ||
         c == '<' || c == '>';
}
bool ends_value(char c) {
  return c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' || c == '\'' || c == '<' || c == '>';
}

// From `at`, the pairs of the header; a set cookie's first pair only.
void read_pairs(std::string_view text, std::size_t at, std::size_t to, bool set_cookie, std::vector<SecretMatch>& out) {
  std::size_t pos = at;
  while (pos < to) {
    while (pos < to && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    const std::size_t name = pos;
    while (pos < to && !ends_name(text[pos])) ++pos;
    if (pos == name || pos >= to || text[pos] != '=') return;
    const std::size_t start = ++pos;
    while (pos < to && !ends_value(text[pos])) ++pos;
    rx::Span value{start, pos};
    // A quoted cookie value ("id=\"abc\"") is read without its quotes.
    if (value.size() == 0 && pos < to && text[pos] == '"') {
      const std::size_t close = text.substr(0, to).find('"', pos + 1);
      if (close == std::string_view::npos) return;
      value = {pos + 1, close};
      pos = close + 1;
    }
    const std::string_view v = text.substr(value.start, value.size());
    if (!v.empty() && !plain_word(v) && !placeholder_value(v) && v.front() != '$')
      out.push_back({value.start, value.end, kKeyValueOrder, kSecret, MarkerKind::Secret, false});
    if (set_cookie) return;
    while (pos < to && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos >= to || text[pos] != ';') return;
    ++pos;
  }
}

}  // namespace

std::vector<std::vector<std::string>> cookie_header_keywords() { return {{"cookie"}}; }

void run_cookie_headers(std::string_view text, std::size_t /*rule*/, std::size_t from, std::size_t to,
                        std::vector<SecretMatch>& out) {
  const rx::Regex* re = header().get();
  if (re == nullptr) return;
  for (const rx::Match& m : re->find_all(text, from, to)) {
    const rx::Span name = *m.group("h");
    read_pairs(text, m.end(), to, name.size() > 6, out);
  }
}

void compile_cookie_headers() {
  if (const rx::Regex* re = header().get()) re->prepare_backward();
}

}  // namespace secrets
