#include "privacy/secrets/url_credentials.h"

#include <algorithm>
#include <iterator>

#include "privacy/secrets/not_credentials.h"
#include "privacy/secrets/shared.h"
#include "text/unicode.h"

namespace secrets {

namespace {

std::size_t first_at_or_after(const std::vector<std::size_t>& list, std::size_t pos) {
  const auto it = std::ranges::lower_bound(list, pos);
  return it == list.end() ? std::string_view::npos : *it;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

// A host and port that a manual writes in place of any ("server:port",
// "host", "<host>"): a port that is no number, a host of one word of
// letters, or a field.
bool example_authority(std::string_view authority) {
  const std::size_t colon = authority.ends_with(']') ? std::string_view::npos : authority.rfind(':');
  const std::string_view host = authority.substr(0, colon);
  if (colon != std::string_view::npos && colon + 1 < authority.size() && !all_digits(authority.substr(colon + 1)))
    return true;
  if (!host.starts_with('[') && placeholder_form(host)) return true;  // "[::1]" is an address
  return !host.empty() &&
         std::ranges::all_of(host, [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

}  // namespace

void run_url_credentials(std::string_view text, const SecretPatterns& patterns, std::vector<SecretMatch>& out) {
  std::vector<std::size_t> hash_or_query, slashes, colons, ats;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '#':
      case '?': hash_or_query.push_back(i); break;
      case '/': slashes.push_back(i); break;
      case ':': colons.push_back(i); break;
      case '@': ats.push_back(i); break;
      default: break;
    }
  }
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t from = 0;
  // Where the URL that starts at `s` ends. Starts only move forward, so a
  // start before the end found last ends there too: each byte is read once
  // however many schemes one URL holds ("a://a://a://...").
  std::size_t known_end = 0;
  const auto url_end = [&](std::size_t start) {
    if (start <= known_end) return known_end;
    known_end = start;
    for (std::size_t pos = start; pos < text.size();) {
      const char32_t c = unicode::next(text, pos);
      if (unicode::is_white_space(c) || c == '"' || c == '\'' || c == '<' || c == '>') break;
      known_end = pos;
    }
    return known_end;
  };
  while (auto m = patterns.url_scheme.find(text, from)) {
    const std::size_t s = m->end();
    const std::size_t e = url_end(s);
    from = s;
    const std::size_t c = first_at_or_after(colons, s);
    if (c == npos || c >= e) continue;
    const std::size_t d = first_at_or_after(slashes, s);
    if (d != npos && d < e && d < c) continue;
    std::size_t limit = e;
    const std::size_t q = first_at_or_after(hash_or_query, s);
    if (d != npos && d < e && q != npos && q < e) limit = std::max(d, q);
    std::size_t after_port = c + 1;
    while (after_port < text.size() && text[after_port] >= '0' && text[after_port] <= '9') ++after_port;
    if (after_port > c + 1 && after_port < limit && text[after_port] == '/') limit = after_port;
    const auto at = std::ranges::lower_bound(ats, limit);
    if (at != ats.begin() && *std::prev(at) > c) {
      const std::size_t a = *std::prev(at);
      // A variable or a field in the password's place holds none
      // ("${DB_PASSWORD}", "<password>"); words do ("user:pass"), but for a
      // manual's form of a whole address ("http://user:pass@server:port/").
      const std::string_view user_info = text.substr(s, a - s);
      const std::size_t authority_end = std::min({first_at_or_after(slashes, a), first_at_or_after(hash_or_query, a), e});
      const bool example = placeholder_form(user_info) || placeholder_form(text.substr(c + 1, a - c - 1)) ||
                           (placeholder_value(user_info) &&
                            example_authority(text.substr(a + 1, authority_end - std::min(authority_end, a + 1))));
      if (!example) out.push_back({s, a, kUrlOrder, kCredentials, MarkerKind::Secret, false});
      from = a;
    }
  }
}

}  // namespace secrets
