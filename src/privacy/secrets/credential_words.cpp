#include "privacy/secrets/credential_words.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include <fmt/format.h>

#include "privacy/secrets/account_lists.h"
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

// The first character of a plain value. The rest of the value runs to the
// first blank, tag's bracket, quote or backtick (`value_run_text`), found
// apart from the pattern: the value ends every form, so where it stops
// changes no choice the pattern makes, and the pattern stays small enough to
// take its groups cheaply.
std::string plain_start() { return with_ws(R"([^{WS}<>"'`\[\](){},;.:!?=|*/])"); }

std::string pattern() {
  const std::string d = fmt::format(R"((?:{}|`|\*+|[ \t])*)", kTag);
  const std::string quoted = R"("(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|&quot;.*?&quot;|&#39;.*?&#39;|„[^”\n]*”|“[^”\n]*”)";
  const std::string word = with_ws(R"([^{WS}:=<>"'*\[\],;.!?()|`]+)");
  // A word starts the key: no letter, digit or name's joint before it.
  const std::string head = R"((?im)(?:^|[^\pL\pN_.\-/\\@$%{]))";
  // One key, then the forms its value may take.
  const std::string key = fmt::format(R"((?P<key>(?P<kp>{p})|(?P<kc>{c})|(?P<ks>{s})|(?P<kr>{r})))",
                                      fmt::arg("p", kPasswordWords), fmt::arg("c", kCodeWords),
                                      fmt::arg("s", kSecretWords), fmt::arg("r", kPairWords));
  const auto value = [&](std::string_view plain_group) {
    return fmt::format("{}|(?P<{}>{})", quoted, plain_group, plain_start());
  };
  const std::string login_pair = fmt::format(
      R"([ \t]*(?::=|[:=]|[ \t][\-–—])[ \t]*{d}(?P<u>[^{ws}/<>"'`:=\[][^/\n<>"'`:=]{{0,40}}?)[ \t]*/[ \t]*(?P<vu>{v}))",
      fmt::arg("d", d), fmt::arg("ws", kWs), fmt::arg("v", value("plu")));
  // The other forms end alike, in blanks or tags and the value: written
  // once, after the part that tells them apart (an empty group each).
  const std::string separated =
      fmt::format(R"((?:"|'|&quot;)?(?:{d}(?::=|=>|[:=])|[ \t]+(?P<dash>[\-–—]))(?P<fa>))", fmt::arg("d", d));
  const std::string copula = fmt::format(
      R"((?:[ \t]+{w}){{0,5}}?(?:[ \t]+(?:is|was|to|jest|brzmi|wynosi|na|ist|lautet|est|-|–|—|->|→|=>)|[ \t]*:)[ \t]+(?P<fb>))",
      fmt::arg("w", word));
  const std::string bare = R"([ \t]+(?P<fc>))";
  return fmt::format("{}{}(?:{}|(?:{}|{}|{}){}(?P<v>{}))", head, key, login_pair, separated, copula, bare, d,
                     value("pl"));
}

// English "password" and a few words before its copula ("The password for
// the staging box is x"), the one form the looser rules lack.
std::string sentence_pattern() {
  const std::string d = fmt::format(R"((?:{}|`|\*+|[ \t])*)", kTag);
  const std::string quoted = R"("(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|„[^”\n]*”|“[^”\n]*”)";
  const std::string word = with_ws(R"([^{WS}:=<>"'*\[\],;.!?()|`]+)");
  return fmt::format(
      R"((?im)(?:^|[^\pL\pN_.\-/\\@$%{{])(?P<key>(?P<kp>passwords?|passwd))(?:(?:[ \t]+{w}){{1,5}}?[ \t]+(?:is|was|to|-|–|—)|(?:[ \t]+{w}){{0,5}}?[ \t]+(?:->|→|=>))[ \t]+{d}(?P<v>{q}|(?P<pl>{p})))",
      fmt::arg("w", word), fmt::arg("d", d), fmt::arg("q", quoted), fmt::arg("p", plain_start()));
}

enum class Kind { Password, Code, Secret, Pair };

// What a match's groups say, from where the match starts.
struct Found {
  Kind kind = Kind::Password;
  std::uint32_t key_start = 0;
  std::uint32_t key_end = 0;
  std::uint32_t value_start = 0;
  std::uint32_t value_end = 0;
  bool pair = false;       // a login and its password
  bool plain = false;      // the value's first character only
  bool separated = false;  // after a colon, "=" or a dash
  bool dash = false;
  bool bare = false;       // right after the word
};

// The groups of the match that starts at `start`. Taking them costs far
// more than finding where a match lies, and they depend only on the
// match's text and on whether it starts a line: the groups of the short
// matches met lately are kept by their text (logs, tables and pasted
// configurations repeat their keys line after line).
Found found_at(const rx::Regex& regex, std::size_t rule, std::string_view text, rx::Span span, std::size_t to) {
  constexpr std::size_t kLongest = 160;
  constexpr std::size_t kKept = 4096;
  thread_local std::unordered_map<std::string, Found> kept;
  std::string seen;
  if (span.size() <= kLongest) {
    const bool line_start = span.start == 0 || text[span.start - 1] == '\n';
    seen.reserve(span.size() + 2);
    seen += static_cast<char>('0' + rule);
    seen += line_start ? '^' : '-';
    seen.append(text.substr(span.start, span.size()));
    if (const auto it = kept.find(seen); it != kept.end()) return it->second;
  }
  const rx::Match m = *regex.find(text, span.start, to);
  const auto from_start = [&](std::size_t at) { return static_cast<std::uint32_t>(at - span.start); };
  Found f;
  if (m.group("kc")) f.kind = Kind::Code;
  if (m.group("ks")) f.kind = Kind::Secret;
  if (m.group("kr")) f.kind = Kind::Pair;
  const rx::Span key = *m.group("key");
  f.pair = m.group("vu").has_value();
  const rx::Span value = f.pair ? *m.group("vu") : *m.group("v");
  f.key_start = from_start(key.start);
  f.key_end = from_start(key.end);
  f.value_start = from_start(value.start);
  f.value_end = from_start(value.end);
  f.plain = m.group("pl") || m.group("plu");
  f.separated = m.group("fa").has_value();
  f.dash = m.group("dash").has_value();
  f.bare = m.group("fc").has_value();
  if (!seen.empty()) {
    if (kept.size() >= kKept) kept.clear();
    kept.emplace(std::move(seen), f);
  }
  return f;
}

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

// The end of a plain value that runs on from `at`: its ASCII characters
// are read here, and the stops among them are those of `run`
// (`value_run_text`); from the first other character on, `run` reads it.
std::size_t plain_run_end(const rx::Regex& run, std::string_view text, std::size_t at, std::size_t to) {
  to = std::min(to, text.size());
  for (; at < to; ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80) return run.find_span(text, at, to)->end;
    if ((c >= 0x09 && c <= 0x0D) || c == ' ' || c == '<' || c == '>' || c == '"' || c == '\'' || c == '`') return at;
  }
  return at;
}

// A value that only a password is written like: no word, six characters or
// more, letters with a sign that no name or identifier holds, or with
// digits and both cases ("Tq8mWz3Rv", "Qwerty1!"; not "db-01", "admin2").
bool password_shaped(std::string_view v) {
  if (v.size() < 6 || plain_word(v)) return false;
  bool lower = false, upper = false, digit = false, sign = false;
  for (const char c : v) {
    if (c >= 'a' && c <= 'z') lower = true;
    else if (c >= 'A' && c <= 'Z') upper = true;
    else if (c >= '0' && c <= '9') digit = true;
    else if (c == '/' || c == '@' || c == ':' || c == '\\') return false;  // a path, an address, a link
    else if (c != '-' && c != '_' && c != '.' && static_cast<unsigned char>(c) < 0x80) sign = true;
  }
  return (lower || upper) && (sign || (lower && upper && digit));
}

// After a password's word and words that are not its value ("hasło
// tymczasowe Tq8mWz3Rv"), the first of the next few words on the line that
// is shaped like a password, or none.
std::optional<rx::Span> shaped_after(std::string_view text, std::size_t at, std::size_t to) {
  constexpr int kWords = 4;
  const std::size_t stop = std::min({to, text.size(), text.find('\n', at)});
  for (int k = 0; k < kWords && at < stop; ++k) {
    while (at < stop && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < stop && text[end] != ' ' && text[end] != '\t' && text[end] != '<' && text[end] != '"' &&
           text[end] != '\'' && text[end] != '`')
      ++end;
    if (end == at) return std::nullopt;
    rx::Span word{at, end};
    while (word.end > word.start && (text[word.end - 1] == ',' || text[word.end - 1] == '.' ||
                                     text[word.end - 1] == ';' || text[word.end - 1] == ')'))
      --word.end;
    if (password_shaped(text.substr(word.start, word.size()))) return word;
    at = end;
  }
  return std::nullopt;
}

// The end of the line that holds `at`, without the blanks before it.
std::size_t line_end(std::string_view text, std::size_t at) {
  std::size_t end = text.find('\n', at);
  if (end == std::string_view::npos) end = text.size();
  while (end > at && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  return end;
}

}  // namespace

std::vector<std::vector<std::string>> credential_word_keywords() {
  // English "password" runs with the rest only beside another word of the
  // family: the key-value and looser rules read it before a colon, "=", a
  // copula or its value, so alone it needs only its sentence's form.
  return {{"passphrase", "pass phrase", "passwort", "passwört", "passwd:", "psk",  "pre-shared", "preshared", "wpa",  "network key", "security key", "hasł", "hasl",
          "haśl",    "haseł", "hasel",     "klucz",     "kennw", "netzwerk",     "wlan",  "mot de passe",
          "mots de passe", "mdp", "phrase", "clé",      "cle ",  "pin",         "puk",          "cvv",   "cvc",
          " code",   "kod",  "geheimzahl", "zugangs",   "türcode", "turcode",   "token",        "secret", "sekret",
          "sekrecie", "creds", "credentials", "wi-fi",  "wifi",  "poświadcz",   "poswiadcz",    "anmeldedaten",
          "identifiants", "subscription-key", "_auth", "app_key", "app-key"},
          {"password", "passwd"},
          account_list_keywords()};
}

namespace {

const LazyRegex& rule_pattern(std::size_t rule) {
  static const LazyRegex all{pattern()};
  static const LazyRegex sentence{sentence_pattern()};
  return rule == 0 ? all : sentence;
}

}  // namespace

void compile_credential_words() {
  for (std::size_t rule : {0, 1})
    if (const rx::Regex* re = rule_pattern(rule).get()) re->prepare_backward();
  compile_account_lists();
}

void run_credential_words(std::string_view text, std::size_t rule, std::size_t from, std::size_t to,
                          std::vector<SecretMatch>& out) {
  if (rule == 2) {
    run_account_list(text, from, to, out);
    return;
  }
  const rx::Regex* regex = rule_pattern(rule).get();
  if (regex == nullptr) return;
  const rx::Regex& value_run = secret_patterns().value_run_text;
  for (std::size_t pos = from; pos < to;) {
    const std::optional<rx::Span> m = regex->find_span(text, pos, to);
    if (!m) break;
    const Found f = found_at(*regex, rule, text, *m, to);
    const Kind kind = f.kind;
    const rx::Span key{m->start + f.key_start, m->start + f.key_end};
    rx::Span value{m->start + f.value_start, m->start + f.value_end};
    // A plain value runs on from its first character.
    if (f.plain) value.end = plain_run_end(value_run, text, value.end, to);
    pos = value.end;
    const bool pair = f.pair;
    // After a copula or right after the word; a dash alone between the word
    // and its value reads as a copula.
    const bool after_word = !pair && (!f.separated || f.dash);
    // A login's and password's word names the pair, not a value of its own.
    if (kind == Kind::Pair && after_word) continue;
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
      // Right after the word, a few words may stand before the value.
      const auto shaped = kind == Kind::Password && f.bare
                              ? shaped_after(text, value.end, to)
                              : std::nullopt;
      if (!shaped) continue;
      value = *shaped;
      pos = value.end;
    }
    const std::string_view label = kind == Kind::Code || kind == Kind::Secret ? kSecret : kPassword;
    out.push_back({value.start, value.end, kKeyValueOrder, label, MarkerKind::Secret, false});
  }
}

}  // namespace secrets
