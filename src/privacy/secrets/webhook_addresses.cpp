#include "privacy/secrets/webhook_addresses.h"

#include "privacy/secrets/keyword_gate.h"
#include "privacy/secrets/not_credentials.h"
#include "privacy/secrets/shared.h"

namespace secrets {

namespace {

const LazyRegex& address() {
  static const LazyRegex re(with_ws(
      R"((?i)\b[a-z][a-z0-9+.\-]*://[^{WS}/"'<>]+(?:/[^{WS}/?#"'<>]*)*?/(?:hooks|webhooks?|webhookb2)/(?P<v>[^{WS}?#"'<>]+))"));
  return re;
}

bool token_char(char c) { return is_ascii_alnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

// Whether one of the path's segments reads as a token.
bool holds_token(std::string_view path) {
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t j = i;
    bool digit = false, lower = false, upper = false;
    for (; j < path.size() && token_char(path[j]); ++j) {
      digit = digit || (path[j] >= '0' && path[j] <= '9');
      lower = lower || (path[j] >= 'a' && path[j] <= 'z');
      upper = upper || (path[j] >= 'A' && path[j] <= 'Z');
    }
    if (j - i >= 16 && (digit || (lower && upper))) return true;
    i = j + 1;
  }
  return false;
}

}  // namespace

std::vector<std::vector<std::string>> webhook_keywords() { return {{"hooks/", "webhook"}}; }

void run_webhook_addresses(std::string_view text, std::size_t /*rule*/, std::size_t from, std::size_t to,
                           std::vector<SecretMatch>& out) {
  const rx::Regex* re = address().get();
  if (re == nullptr) return;
  for (const rx::Match& m : re->find_all(text, from, to)) {
    const rx::Span path = trim_value(text, *m.group("v"));
    const std::string_view v = text.substr(path.start, path.size());
    if (holds_token(v) && !placeholder_value(v))
      out.push_back({path.start, path.end, kKeyValueOrder, kSecret, MarkerKind::Secret, false});
  }
}

void compile_webhook_addresses() {
  if (const rx::Regex* re = address().get()) re->prepare_backward();
}

}  // namespace secrets
