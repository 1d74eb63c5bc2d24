#include "privacy/secrets/connection_strings.h"

#include <memory>

#include "privacy/secrets/keyword_families.h"
#include "privacy/secrets/keyword_gate.h"
#include "privacy/secrets/not_credentials.h"
#include "privacy/secrets/shared.h"

namespace secrets {

namespace {

struct Form {
  std::vector<std::string> keywords;
  std::string pattern;  // group `v` the password, or the whole match for a key
  bool private_key = false;
  std::string_view label = kPassword;
};

const std::vector<Form>& forms() {
  static const std::vector<Form> list = {
      {{"sqlplus", "rman", "expdp", "impdp", "sqlldr", "dgmgrl", "connect ", "conn "},
       with_ws(R"((?i:\b(?:sqlplus|rman|expdp|impdp|sqlldr|dgmgrl|conn|connect)\b)(?:[ \t]+-[A-Za-z]+)*[ \t]+(?i:(?:target|catalog|auxiliary|userid)[ \t]*=?[ \t]*)?["']?[A-Za-z0-9_$#.]+/(?P<v>[^{WS}@/"']+)["']?@)")},
      {{"jdbc:oracle:"}, with_ws(R"((?i:jdbc:oracle:(?:thin|oci8?|kprb)):[^{WS}/@:"']+/(?P<v>[^{WS}@"']+)@)")},
      {{"pgpass", ":5432:", ":5433:", ":*:"},
       R"((?m)^[ \t]*[A-Za-z0-9_.\-*\[\]]+:(?:[0-9]{1,5}|\*):[^:\s]+:[^:\s]+:(?P<v>(?:[^:\s\\]|\\.)+)[ \t]*$)"},
      {{"LS0tLS1CRUdJTi"}, R"(LS0tLS1CRUdJTi[A-Za-z0-9+/]*={0,2})", true},
      // A Kubernetes secret of a registry's logins: base64 of their JSON.
      {{".dockerconfigjson"}, R"(\.dockerconfigjson["']?[ \t]*:[ \t]*["']?(?P<v>[A-Za-z0-9+/]{16,}={0,2}))", false,
       kSecret},
      // A key under a name that only ends in KEY ("APP_SIGNING_KEY=..."):
      // names in capitals, as environment files write them, at a line's
      // start or pasted after prose or into a table's cell.
      {{"_key=", "_key =", "_key:"},
       R"((?m)(?:^[ \t]*(?:export[ \t]+)?|\b)[A-Z][A-Z0-9_]*_KEY[ \t]*[=:][ \t]*(?P<v>"(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|[^\s"'#]+))", false,
       kSecret},
  };
  return list;
}

const std::vector<std::unique_ptr<LazyRegex>>& patterns() {
  static const auto list = [] {
    std::vector<std::unique_ptr<LazyRegex>> out;
    for (const Form& form : forms()) out.push_back(std::make_unique<LazyRegex>(form.pattern));
    return out;
  }();
  return list;
}

// The first bytes that base64 text decodes to.
std::string decoded_head(std::string_view b64, std::size_t bytes) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : b64) {
    int s = -1;
    if (c >= 'A' && c <= 'Z') s = c - 'A';
    if (c >= 'a' && c <= 'z') s = c - 'a' + 26;
    if (c >= '0' && c <= '9') s = c - '0' + 52;
    if (c == '+') s = 62;
    if (c == '/') s = 63;
    if (s < 0) break;
    bits = (bits << 6) | static_cast<std::uint32_t>(s);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
      if (out.size() >= bytes) break;
    }
  }
  return out;
}

// Sixteen characters or more of letters and digits (and base64's or
// base32's signs), with both, in more than one case or with digits among
// letters.
bool random_key(std::string_view v) {
  if (v.size() < 16) return false;
  bool lower = false, upper = false, digit = false;
  for (const char c : v) {
    if (c >= 'a' && c <= 'z') lower = true;
    else if (c >= 'A' && c <= 'Z') upper = true;
    else if (c >= '0' && c <= '9') digit = true;
    else if (c != '+' && c != '/' && c != '=' && c != '-' && c != '_') return false;
  }
  return digit && (lower || upper);
}

}  // namespace

std::vector<std::vector<std::string>> connection_keywords() {
  std::vector<std::vector<std::string>> out;
  for (const Form& form : forms()) out.push_back(form.keywords);
  return out;
}

void run_connection_form(std::string_view text, std::size_t form, std::size_t from, std::size_t to,
                         std::vector<SecretMatch>& out) {
  const rx::Regex* re = patterns()[form]->get();
  if (re == nullptr) return;
  for (const rx::Match& m : re->find_all(text, from, to)) {
    if (forms()[form].private_key) {
      const std::string head = decoded_head(text.substr(m.start(), m.end() - m.start()), 64);
      const std::size_t line = head.find('\n');
      if (head.substr(0, line).find("PRIVATE KEY") == std::string::npos) continue;
      out.push_back({m.start(), m.end(), 0, kPrivateKey, MarkerKind::Secret, false});
      continue;
    }
    const rx::Span value = trim_value(text, *m.group("v"));
    const std::string_view v = text.substr(value.start, value.size());
    if (v.empty() || placeholder_value(v)) continue;
    const std::string_view label = forms()[form].label;
    // Under a key's name, only what reads as random is a key: no word, no
    // number, no path.
    if (label == kSecret && forms()[form].keywords.front() == "_key=" && !random_key(v)) continue;
    out.push_back({value.start, value.end, kKeyValueOrder, label, MarkerKind::Secret, false});
  }
}

void compile_connection_forms() {
  for (const auto& form : patterns())
    if (const rx::Regex* re = form->get()) re->prepare_backward();
}

}  // namespace secrets
