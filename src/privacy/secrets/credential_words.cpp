#include "privacy/secrets/credential_words.h"

#include <fmt/format.h>

#include "privacy/secrets/keyword_gate.h"
#include "privacy/secrets/keyword_families.h"
#include "privacy/secrets/loose_pairs.h"
#include "privacy/secrets/not_credentials.h"
#include "privacy/secrets/shared.h"
#include "text/unicode.h"

namespace secrets {

namespace {

// The words by what they name, each language on a line of its own; a
// word's case forms are written out, with and without Polish letters.
constexpr std::string_view kPasswordWords =
    R"(pass(?:word|wd|phrase)s?|pass[ \t]+phrase|psk|pre-?shared[ \t]+key|wpa2?[ \t\-]+(?:key|psk|passphrase)|network[ \t]+key|security[ \t]+key)"
    R"(|has[łl](?:o|a|u|em|om|ami|ach)|ha[śs]le|hase[łl]|fraz[ae][ \t]+(?:has[łl]a|dost[ęe]pu)|klucz(?:a|em|u)?[ \t]+(?:zabezpiecze[ńn](?:[ \t]+sieci)?|sieci(?:owy|owego)?|wpa2?|wi-?fi|dost[ęe]pu|szyfruj[ąa]cy|szyfrowania|bezpiecze[ńn]stwa))"
    R"(|passw(?:ort|ö|o)(?:rter|es|s)?|kennw(?:ort|ö|o)(?:rter|es|s)?|passphrase|netzwerkschl[üu]ssel|wlan-?schl[üu]ssel)"
    R"(|mots?[ \t]+de[ \t]+passe|mdp|phrase[ \t]+(?:secr[èe]te|de[ \t]+passe)|cl[ée][ \t]+(?:wi-?fi|wpa2?|de[ \t]+s[ée]curit[ée]|r[ée]seau|secr[èe]te))";
constexpr std::string_view kCodeWords =
    R"(pin(?:[ \t\-]?code)?|puk|cvv2?|cvc2?|(?:access|door|alarm|security|entry|gate|unlock|garage)[ \t]+code)"
    R"(|(?:pin|puk)(?:u|em|ie|y)?(?:[ \t\-]?kod(?:u|em|zie)?)?|kod(?:u|em|zie|y)?[ \t]+(?:pin(?:u)?|puk(?:u)?|dost[ęe]pu|do[ \t]+\pL+|alarmu|zabezpieczaj[ąa]cy|zabezpieczenia|autoryzacyjny|autoryzacji|odblokowania|weryfikacyjny|sms|jednorazowy|bramy|furtki|drzwi|domofonu|sejfu|cvv|cvc|wej[śs]cia))"
    R"(|geheimzahl|zugangscode|t[üu]rcode|pin-?nummer)"
    R"(|code[ \t]+(?:pin|d['’]acc[èe]s|secret|confidentiel|de[ \t]+la[ \t]+porte))";
constexpr std::string_view kSecretWords =
    R"(tokens?|secret|sekret(?:u|em|y|[óo]w|ami|ach|om)?|sekrecie|token(?:u|em|ie|y|[óo]w|ami|ach|om))"
    R"(|(?:[A-Za-z0-9]+-)*subscription-key|_auth(?:token)?|app_key|app-key)";
constexpr std::string_view kPairWords =
    R"(creds|credentials|login[ \t]+credentials|wi-?fi|wlan|poświadczeni(?:a|e|u|em|ami|ach|om)|po[śs]wiadcze[ńn]|poswiadczeni(?:a|e|u|em|ami|ach|om))"
    R"(|zugangsdaten|anmeldedaten|identifiants)";

std::string pattern() {
  const std::string d = fmt::format(R"((?:{}|`|\*+|[ \t])*)", kTag);
  const std::string quoted = R"("[^"\n]*"|'[^'\n]*'|&quot;.*?&quot;|&#39;.*?&#39;|„[^”\n]*”|“[^”\n]*”)";
  const std::string plain = with_ws(R"([^{WS}<>"'`\[\](){},;.:!?=|*/][^{WS}<>"'`]*)");
  const std::string word = with_ws(R"([^{WS}:=<>"'*\[\],;.!?()|`]{1,24})");
  // A word starts the key: no letter, digit or name's joint before it.
  const std::string head = R"((?im)(?:^|[^\pL\pN_.\-/\\@$%{]))";
  const auto key = [](std::string_view n, bool pair) {
    return fmt::format(R"((?P<key{n}>(?P<kp{n}>{p})|(?P<kc{n}>{c})|(?P<ks{n}>{s}){r}))", fmt::arg("n", n),
                       fmt::arg("p", kPasswordWords), fmt::arg("c", kCodeWords), fmt::arg("s", kSecretWords),
                       fmt::arg("r", pair ? fmt::format("|(?P<kr{}>{})", n, kPairWords) : std::string()));
  };
  const std::string value = quoted + "|" + plain;
  const std::string login_pair = fmt::format(
      R"({k}[ \t]*(?::=|[:=]|[ \t][\-–—])[ \t]*{d}(?P<u>[^{ws}/<>"'`:=\[][^/\n<>"'`:=]{{0,40}}?)[ \t]*/[ \t]*(?P<vu>{v}))",
      fmt::arg("k", key("", true)), fmt::arg("d", d), fmt::arg("ws", kWs), fmt::arg("v", value));
  const std::string separated = fmt::format(R"({k}(?:"|'|&quot;)?(?:{d}(?::=|=>|[:=])|[ \t]+(?P<dash>[\-–—])){d}(?P<va>{v}))",
                                            fmt::arg("k", key("2", true)), fmt::arg("d", d), fmt::arg("v", value));
  const std::string copula = fmt::format(
      R"({k}(?:[ \t]+{w}){{0,5}}?(?:[ \t]+(?:is|was|to|jest|brzmi|wynosi|ist|lautet|est|-|–|—)|[ \t]*:)[ \t]+{d}(?P<vb>{v}))",
      fmt::arg("k", key("3", false)), fmt::arg("w", word), fmt::arg("d", d), fmt::arg("v", value));
  const std::string bare = fmt::format(R"({k}[ \t]+{d}(?P<vc>{v}))", fmt::arg("k", key("4", false)), fmt::arg("d", d),
                                       fmt::arg("v", value));
  return fmt::format("{}(?:{}|{}|{}|{})", head, login_pair, separated, copula, bare);
}

enum class Kind { Password, Code, Secret, Pair };

// A value that reads as a word of the text, an option, a path, a variable
// or a link, not a credential.
bool prose(std::string_view v) {
  if (v.size() < 4 || plain_word(v)) return true;
  const char first = v.front();
  if (first == '-' || first == '/' || first == '~' || first == '$' || first == '%' || first == '@' ||
      first == '&' || first == '#' || first == '+')
    return true;
  return v.find("://") != std::string_view::npos || v.ends_with(':');
}

// The end of the line that holds `at`, without the blanks before it.
std::size_t line_end(std::string_view text, std::size_t at) {
  std::size_t end = text.find('\n', at);
  if (end == std::string_view::npos) end = text.size();
  while (end > at && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  return end;
}

}  // namespace

std::vector<std::string> credential_word_keywords() {
  return {"pass",    "psk",  "pre-shared", "preshared", "wpa",  "network key", "security key", "hasł", "hasl",
          "haśl",    "haseł", "hasel",     "klucz",     "kennw", "passw",       "netzwerk",     "wlan",  "mot de passe",
          "mots de passe", "mdp", "phrase", "clé",      "cle ",  "pin",         "puk",          "cvv",   "cvc",
          " code",   "kod",  "geheimzahl", "zugangs",   "türcode", "turcode",   "token",        "secret", "sekret",
          "sekrecie", "creds", "credentials", "wi-fi",  "wifi",  "poświadcz",   "poswiadcz",    "anmeldedaten",
          "identifiants", "subscription-key", "_auth", "app_key", "app-key"};
}

void run_credential_words(std::string_view text, std::size_t from, std::size_t to, std::vector<SecretMatch>& out) {
  static const LazyRegex re{pattern()};
  const rx::Regex* regex = re.get();
  if (regex == nullptr) return;
  for (const rx::Match& m : regex->find_all(text, from, to)) {
    const auto kind_of = [&](std::string_view suffix) {
      if (m.group(fmt::format("kc{}", suffix))) return Kind::Code;
      if (m.group(fmt::format("ks{}", suffix))) return Kind::Secret;
      if (m.group(fmt::format("kr{}", suffix))) return Kind::Pair;
      return Kind::Password;
    };
    Kind kind = Kind::Password;
    rx::Span key{};
    rx::Span value{};
    bool after_word = false;  // after a copula or right after the word
    bool pair = false;
    if (const auto vu = m.group("vu")) {
      kind = kind_of("");
      key = *m.group("key");
      value = *vu;
      pair = true;
    } else if (const auto va = m.group("va")) {
      kind = kind_of("2");
      key = *m.group("key2");
      value = *va;
      // A dash alone between the word and its value reads as a copula.
      after_word = m.group("dash").has_value();
    } else if (const auto vb = m.group("vb")) {
      kind = kind_of("3");
      key = *m.group("key3");
      value = *vb;
      after_word = true;
    } else {
      kind = kind_of("4");
      key = *m.group("key4");
      value = *m.group("vc");
      after_word = true;
    }
    const std::string_view key_text = text.substr(key.start, key.size());
    if (kind == Kind::Pair && !pair && unicode::to_lower(key_text).find("wi") != std::string::npos) continue;
    if (kind == Kind::Pair && !pair && unicode::to_lower(key_text) == "wlan") continue;
    const bool quoted = inside_quotes(text, value).has_value();
    value = trim_value(text, value);
    const std::string lower_key = unicode::to_lower(key_text);
    const bool phrase = lower_key.find("phrase") != std::string::npos || lower_key.find("fraz") != std::string::npos;
    if (phrase && !quoted && !after_word) value.end = std::max(value.end, line_end(text, value.start));
    const std::string_view v = text.substr(value.start, value.size());
    if (v.empty() || placeholder_at(text, value.start, value.end) || table_rule(v) || v.find("://") != std::string_view::npos) continue;
    if (kind == Kind::Code) {
      // A PIN has four to eight digits, other codes three or more.
      const bool pin = lower_key.starts_with("pin");
      const auto digits = std::ranges::count_if(v, [](char c) { return c >= '0' && c <= '9'; });
      if (digits < (pin ? 4 : 3) || digits > (pin ? 8 : 12) || v.size() > 24) continue;
    } else if (kind == Kind::Secret && (after_word || left_in_clear(v, kSecret) || plain_word(v))) {
      // A token's or a secret's word before a value without a separator
      // is left to the random strings of its line.
      continue;
    } else if (!quoted && !(phrase && !after_word) && prose(v)) {
      continue;
    }
    const std::string_view label = kind == Kind::Code || kind == Kind::Secret ? kSecret : kPassword;
    out.push_back({value.start, value.end, kKeyValueOrder, label, MarkerKind::Secret, false});
  }
}

}  // namespace secrets
