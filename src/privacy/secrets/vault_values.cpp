#include "privacy/secrets/vault_values.h"

#include "privacy/secrets/keyword_gate.h"
#include "privacy/secrets/shared.h"

namespace secrets {

namespace {

const LazyRegex& ciphertext() {
  static const LazyRegex re(
      R"(\$ANSIBLE_VAULT;[0-9.]+;[A-Za-z0-9_]+(?:;[^\s;]+)?|\bvault:v[0-9]+:(?P<v>[A-Za-z0-9+/]{8,}={0,2}))");
  return re;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Past white space and line breaks written as escapes ("\\n" of a value
// inside a JSON string).
std::size_t past_blanks(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    if (blank(text[pos])) {
      ++pos;
    } else if (text[pos] == '\\' && pos + 1 < text.size() &&
               (text[pos + 1] == 'n' || text[pos + 1] == 'r' || text[pos + 1] == 't')) {
      pos += 2;
    } else {
      break;
    }
  }
  return pos;
}
bool hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The end of the runs of hex digits after `at`, apart by white space: each a
// run of 8 or more with a digit ("deadbeef" and words of hex letters are
// prose). `at` when none follows.
std::size_t hex_lines_end(std::string_view text, std::size_t at) {
  std::size_t end = at;
  std::size_t pos = at;
  while (true) {
    pos = past_blanks(text, pos);
    const std::size_t start = pos;
    bool digit = false;
    while (pos < text.size() && hex(text[pos])) digit = digit || (text[pos] <= '9'), ++pos;
    if (pos - start < 8 || !digit || (pos < text.size() && is_ascii_alnum(static_cast<unsigned char>(text[pos])))) return end;
    end = pos;
  }
}

}  // namespace

void run_vault_values(std::string_view text, std::vector<SecretMatch>& out) {
  const rx::Regex* re = ciphertext().get();
  if (re == nullptr) return;
  for (const rx::Match& m : re->find_all(text)) {
    if (const auto v = m.group("v")) {
      out.push_back({v->start, v->end, kKeyValueOrder, kSecret, MarkerKind::Secret, false});
      continue;
    }
    const std::size_t start = past_blanks(text, m.end());
    const std::size_t end = hex_lines_end(text, m.end());
    if (end > start) out.push_back({start, end, kKeyValueOrder, kSecret, MarkerKind::Secret, false});
  }
}

void compile_vault_values() {
  if (const rx::Regex* re = ciphertext().get()) re->prepare_backward();
}

}  // namespace secrets
