#include "privacy/secrets.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include <fmt/format.h>

#include "text/unicode.h"

namespace secrets {

namespace {

constexpr std::array<std::string_view, 6> kKindNames = {"secret", "phone", "pesel", "nip", "iban", "card"};
constexpr std::array<std::string_view, 6> kPlainMarkers = {"[secret]", "[phone]", "[pesel]",
                                                           "[nip]",    "[iban]",  "[card]"};

constexpr std::string_view kPassword = "[password]";
constexpr std::string_view kSecret = "[secret]";
constexpr std::string_view kCredentials = "[credentials]";
constexpr std::string_view kPrivateKey = "[secret: private key]";

constexpr std::uint32_t kKeyValueOrder = 27;
constexpr std::uint32_t kRandomOrder = 28;
constexpr std::uint32_t kUrlOrder = 29;

// Unicode White_Space, for use inside a character class (the engine's own
// `\s` is ASCII only).
constexpr std::string_view kWs =
    R"(\x{9}-\x{D} \x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000})";

std::size_t index_of(MarkerKind kind) { return static_cast<std::size_t>(kind); }

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(char32_t c) { return is_ascii_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string digits_of(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

// --- Checks -----------------------------------------------------------------

// A number that is only a piece of a longer run of digit groups fails.
bool boundary_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (start > 0) {
    std::size_t pos = start;
    const char32_t c1 = unicode::previous(text, pos);
    if (is_ascii_alnum(c1)) return false;
    if ((c1 == '-' || c1 == ' ') && pos > 0 && is_ascii_digit(unicode::previous(text, pos))) return false;
  }
  if (end < text.size()) {
    std::size_t pos = end;
    const char32_t c1 = unicode::next(text, pos);
    if (is_ascii_alnum(c1)) return false;
    if ((c1 == '-' || c1 == ' ') && pos < text.size() && is_ascii_digit(unicode::next(text, pos))) return false;
  }
  return true;
}

bool has_ascii_digit(std::string_view text, std::size_t start, std::size_t end) {
  return std::ranges::any_of(text.substr(start, end - start), [](char c) { return c >= '0' && c <= '9'; });
}

// `-u user:password` on a command line; "1000:1000" (uid:gid) and "a:a" are
// not credentials.
bool user_colon_password(std::string_view text, std::size_t start, std::size_t end) {
  const std::string_view v = text.substr(start, end - start);
  const std::size_t colon = v.find(':');
  if (colon == std::string_view::npos || colon + 1 == v.size()) return false;
  const std::string_view before = v.substr(0, colon);
  const std::string_view after = v.substr(colon + 1);
  if (before == after) return false;
  if (before.empty()) return true;
  const auto all_digits = [](std::string_view s) { return std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; }); };
  if (!all_digits(before)) return true;
  return !all_digits(after);
}

bool polish_account_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (!boundary_ok(text, start, end)) return false;
  const std::string d = digits_of(text.substr(start, end - start));
  if (d.size() != 26) return false;
  const std::string_view dv = d;
  return iban_remainder({dv.substr(2), "PL", dv.substr(0, 2)}, 0) == 1;
}

bool iban_ok(std::string_view text, std::size_t start, std::size_t end) {
  std::string compact;
  for (char c : text.substr(start, end - start))
    if (c != ' ') compact.push_back(c);
  if (compact.size() < 15 || compact.size() > 34) return false;
  const std::string_view cv = compact;
  return iban_remainder({cv.substr(4), cv.substr(0, 4)}, 0) == 1;
}

// The longest cut of `span` that ends just before one of its blanks and is a
// valid IBAN.
std::optional<std::size_t> iban_end_before_blank(std::string_view text, rx::Span span) {
  for (std::size_t end = span.end; end > span.start; --end)
    if (text[end - 1] == ' ' && end - 1 > span.start && iban_ok(text, span.start, end - 1)) return end - 1;
  return std::nullopt;
}

bool luhn_ok(std::string_view digits) {
  unsigned sum = 0;
  bool twice = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    unsigned d = static_cast<unsigned>(*it - '0');
    if (twice) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
    twice = !twice;
  }
  return sum % 10 == 0;
}

bool card_ok(std::string_view text, std::size_t start, std::size_t end) {
  const std::string d = digits_of(text.substr(start, end - start));
  if (d.size() < 4) return false;
  const int two = (d[0] - '0') * 10 + (d[1] - '0');
  const int four = std::stoi(d.substr(0, 4));
  const bool issuer = d[0] == '4' || (two >= 51 && two <= 55) || (four >= 2221 && four <= 2720) || two == 34 ||
                      two == 37 || two == 65 || four == 6011;
  if (!issuer) return false;
  if (!boundary_ok(text, start, end)) return false;
  return luhn_ok(d) && d.size() >= 13 && d.size() <= 19;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool pesel_ok(std::string_view text, std::size_t start, std::size_t end) {
  const std::string_view s = text.substr(start, end - start);
  if (s.size() != 11 || !std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; })) return false;
  int d[11];
  for (int i = 0; i < 11; ++i) d[i] = s[static_cast<std::size_t>(i)] - '0';
  static constexpr int kWeights[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
  int sum = 0;
  for (int i = 0; i < 10; ++i) sum += d[i] * kWeights[i];
  if ((10 - sum % 10) % 10 != d[10]) return false;
  const int m = 10 * d[2] + d[3];
  int century = 0;
  int month = 0;
  if (m >= 81 && m <= 92) {
    century = 1800, month = m - 80;
  } else if (m >= 1 && m <= 12) {
    century = 1900, month = m;
  } else if (m >= 21 && m <= 32) {
    century = 2000, month = m - 20;
  } else if (m >= 41 && m <= 52) {
    century = 2100, month = m - 40;
  } else if (m >= 61 && m <= 72) {
    century = 2200, month = m - 60;
  } else {
    return false;
  }
  const int year = century + 10 * d[0] + d[1];
  const int day = 10 * d[4] + d[5];
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int days = kDays[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
  return day >= 1 && day <= days;
}

bool nip_ok(std::string_view text, std::size_t start, std::size_t end) {
  const std::string d = digits_of(text.substr(start, end - start));
  if (d.size() != 10) return false;
  static constexpr int kWeights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
  int sum = 0;
  for (std::size_t i = 0; i < 9; ++i) sum += (d[i] - '0') * kWeights[i];
  return sum % 11 == d[9] - '0';
}

bool phone_plus_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (std::ranges::count_if(text.substr(start, end - start), [](char c) { return c >= '0' && c <= '9'; }) < 8)
    return false;
  if (start > 0) {
    std::size_t pos = start;
    if (is_ascii_alnum(unicode::previous(text, pos))) return false;
  }
  if (end < text.size()) {
    std::size_t pos = end;
    if (is_ascii_alnum(unicode::next(text, pos))) return false;
  }
  return true;
}

// The header's own name before a scheme word and its value
// ("Authorization: Bearer <v>"): read back over the match only.
bool after_authorization(std::string_view text, std::size_t start) {
  std::size_t p = start;
  const auto blanks = [&] {
    while (p > 0 && (text[p - 1] == ' ' || text[p - 1] == '\t')) --p;
  };
  const auto quote = [&] {
    if (p > 0 && (text[p - 1] == '"' || text[p - 1] == '\'')) --p;
  };
  blanks();
  while (p > 0 && ((text[p - 1] | 0x20) >= 'a' && (text[p - 1] | 0x20) <= 'z')) --p;
  quote();
  blanks();
  if (p == 0 || (text[p - 1] != ':' && text[p - 1] != '=')) return false;
  --p;
  blanks();
  quote();
  constexpr std::string_view kHeader = "authorization";
  if (p < kHeader.size()) return false;
  for (std::size_t i = 0; i < kHeader.size(); ++i)
    if ((text[p - kHeader.size() + i] | 0x20) != kHeader[i]) return false;
  return true;
}

// "Bearer" outside a header is also a plain English word ("bearer of bad
// news"): the value must look like a token.
bool bearer_token_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (after_authorization(text, start)) return true;
  const std::string_view v = text.substr(start, end - start);
  const bool digit = std::ranges::any_of(v, [](char c) { return c >= '0' && c <= '9'; });
  const bool letter = std::ranges::any_of(v, [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
  const bool lower = std::ranges::any_of(v, [](char c) { return c >= 'a' && c <= 'z'; });
  const bool inner_upper = v.size() > 1 && std::ranges::any_of(v.substr(1), [](char c) { return c >= 'A' && c <= 'Z'; });
  return (v.size() >= 16 && digit && letter) || (v.size() >= 24 && lower && inner_upper);
}

// "Basic" outside a header must be followed by what the header carries:
// base64 of "user:password".
bool basic_credentials_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (after_authorization(text, start)) return true;
  const std::string_view v = text.substr(start, end - start);
  if (v.size() < 8 || v.size() % 4 != 0) return false;
  const auto sextet = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string decoded;
  std::uint32_t bits = 0;
  int count = 0;
  std::size_t used = v.size();
  while (used > 0 && v[used - 1] == '=') --used;
  if (v.size() - used > 2) return false;
  for (std::size_t i = 0; i < used; ++i) {
    const int s = sextet(v[i]);
    if (s < 0) return false;
    bits = (bits << 6) | static_cast<std::uint32_t>(s);
    count += 6;
    if (count >= 8) {
      count -= 8;
      decoded.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  const std::size_t colon = decoded.find(':');
  if (colon == std::string::npos || colon + 1 == decoded.size()) return false;
  return std::ranges::none_of(decoded, [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

// Groups written with blanks are pieces of a longer run when more digits
// follow or precede them; a compact or hyphenated number was already whole.
bool nip_written_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (!nip_ok(text, start, end)) return false;
  return text.substr(start, end - start).find(' ') == std::string_view::npos || boundary_ok(text, start, end);
}

// --- Patterns ---------------------------------------------------------------

std::string with_ws(std::string_view pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.substr(i, 4) == "{WS}") {
      out.append(kWs);
      i += 3;
    } else {
      out.push_back(pattern[i]);
    }
  }
  return out;
}

// A password flag after a command that takes one on its line, before any
// ";", "|" or "&" that ends the command. `-p` is glued to its value for the
// MySQL tools (a word after a blank is the database) and may stand apart
// for the others; psql's and docker run's `-p` is a port, so neither is here,
// nor the `-p` of the command that sshpass runs after its own options.
constexpr std::string_view kCommandPasswordFlag =
    R"(\b(?:mysql(?:dump|admin|import|check|sh)?|mariadb)\b[^\n;|&]*?[ \t](?-i:-p))"
    R"(|\b(?:(?:docker|podman)[ \t]+login|mongo(?:sh|dump|restore)?)\b[^\n;|&]*?[ \t](?-i:-p)[ \t]*)"
    R"(|\bsshpass(?:[ \t]+-[^ \t\n]*)*?[ \t]+(?-i:-p)[ \t]*)"
    R"(|\bredis-cli\b[^\n;|&]*?[ \t](?-i:-a)[ \t]*)"
    R"(|\b(?:sqlcmd|bcp)\b[^\n;|&]*?[ \t](?-i:-P)[ \t]*)";

constexpr std::string_view kQuotedOrPlainOption = R"("[^"\n]*"|'[^'\n]*'|&quot;.*?&quot;|&#39;.*?&#39;|[^{WS}"']+)";

std::vector<SecretRule> build_rule_table() {
  const std::string dash = R"([ \-\x{2010}-\x{2013}])";
  std::vector<SecretRule> t;
  t.push_back({R"(\bsk-ant-api03-[A-Za-z0-9_\-]{20,})", nullptr, "[secret: Anthropic key]"});
  t.push_back({R"(\bsk-(?:proj-|svcacct-|admin-)?[A-Za-z0-9_\-]{20,})", has_ascii_digit, "[secret: OpenAI key]"});
  t.push_back({R"(\b(?:(?:ghp|gho|ghu|ghs|ghr)_[A-Za-z0-9]{36,}|github_pat_[A-Za-z0-9_]{22,}))", nullptr,
               "[secret: GitHub token]"});
  t.push_back({R"(\bglpat-[A-Za-z0-9_\-]{20,})", nullptr, "[secret: GitLab token]"});
  t.push_back({R"(\bxox[abeprs]-[A-Za-z0-9\-]{10,})", nullptr, "[secret: Slack token]"});
  t.push_back({R"(\b(?:AKIA|ASIA)[A-Z0-9]{16}\b)", nullptr, "[secret: AWS key]"});
  t.push_back({R"(\bAIza[0-9A-Za-z_\-]{35})", nullptr, "[secret: Google key]"});
  t.push_back({R"(\bnpm_[A-Za-z0-9]{36})", nullptr, "[secret: npm token]"});
  t.push_back({R"(\b(?:sk|rk)_live_[A-Za-z0-9]{20,})", nullptr, "[secret: Stripe key]"});
  t.push_back({R"(\beyJ[A-Za-z0-9_\-]{5,}\.eyJ[A-Za-z0-9_\-]{5,}\.[A-Za-z0-9_\-]*)", nullptr, "[secret: JWT]"});
  // The schemes also stand alone, as a token pasted from a header.
  t.push_back({R"((?i)(?:\bauthorization["']?[ \t]*[:=][ \t]*["']?(?:bearer|token)|\bbearer)[ \t]+(?P<v>[A-Za-z0-9._~+/=\-]+))",
               bearer_token_ok, "[secret: bearer token]"});
  t.push_back({R"((?i)(?:\bauthorization["']?[ \t]*[:=][ \t]*["']?basic|\bbasic)[ \t]+(?P<v>[A-Za-z0-9+/=]+))",
               basic_credentials_ok, kCredentials});
  t.push_back({with_ws(R"((?i)\bx-(?:redmine-)?api-key["']?[ \t]*:[ \t]*(?P<v>[^{WS}"'<>,;]+))"), nullptr,
               "[secret: API key]"});
  t.push_back({R"((?i)\b(?:api|access)[ \t]+key[ \t]+(?P<v>[0-9a-f]{40})\b)", nullptr, "[secret: API key]"});
  t.push_back({with_ws(fmt::format(R"((?m)(?:^|[ \t])(?:-u|--user)(?:[ \t]+|=)(?P<v>{}))", kQuotedOrPlainOption)),
               user_colon_password, kCredentials});
  t.push_back({with_ws(fmt::format(R"((?im)(?:(?:^|[ \t])--?(?:password|passwd|pass|pwd)[ \t]+|{})(?P<v>{}))",
                                   kCommandPasswordFlag, kQuotedOrPlainOption)),
               nullptr, kPassword});
  t.push_back({R"(\b[0-9]{2}(?: ?[0-9]{4}){6}\b)", polish_account_ok, {}, MarkerKind::Iban});
  t.push_back({R"(\b[A-Z]{2}[0-9]{2}(?: ?[A-Z0-9]{4}){2,7}(?: ?[A-Z0-9]{1,4})?\b)", iban_ok, {}, MarkerKind::Iban});
  t.push_back({R"(\b(?:[0-9]{4}(?:[ \-][0-9]{4}){2,3}(?:[ \-][0-9]{1,3})?|[0-9]{4}[ \-][0-9]{6}[ \-][0-9]{5}|[0-9]{13,19})\b)",
               card_ok, {}, MarkerKind::Card});
  t.push_back({R"(\b[0-9]{11}\b)", pesel_ok, {}, MarkerKind::Pesel});
  t.push_back({R"((?i)\bnip\b[ \t]*[:.]?[ \t]*(?:PL[ \t]?)?(?P<v>[0-9]{3}[ \-]?[0-9]{3}[ \-]?[0-9]{2}[ \-]?[0-9]{2}|[0-9]{3}[ \-]?[0-9]{2}[ \-]?[0-9]{2}[ \-]?[0-9]{3})\b)",
               nip_written_ok, {}, MarkerKind::Nip});
  t.push_back({fmt::format(R"((?:\+|\b00)48{0}?(?:[0-9]{{3}}{0}?[0-9]{{3}}{0}?[0-9]{{3}}|\(?[0-9]{{2}}\)?{0}?[0-9]{{3}}{0}?[0-9]{{2}}{0}?[0-9]{{2}})\b)",
                           dash),
               boundary_ok, {}, MarkerKind::Phone});
  t.push_back({R"(\+[1-9][0-9]{0,2}(?:[ .\-\x{2010}-\x{2013}]?(?:\([0-9]{1,4}\)|[0-9]+))+)", phone_plus_ok, {},
               MarkerKind::Phone});
  t.push_back({fmt::format(R"(\b[0-9]{{3}}{0}[0-9]{{3}}{0}[0-9]{{3}}\b)", dash), boundary_ok, {}, MarkerKind::Phone});
  // A landline: its area code in parentheses, or a first digit other than
  // 0 and the four groups 2-3-2-2 each apart.
  t.push_back({fmt::format(R"((?:\([0-9]{{2}}\) ?[0-9]{{3}}{0}?[0-9]{{2}}{0}?[0-9]{{2}}|\b[1-9][0-9]{0}[0-9]{{3}}{0}[0-9]{{2}}{0}[0-9]{{2}})\b)",
                           dash),
               boundary_ok, {}, MarkerKind::Phone});
  // A cue word, then a filler word or two ("nr tel.", "phone number"), or
  // up to three words that a colon ends ("Telefon do klienta:"). Words are
  // "\pL+", not counted: a counted Unicode class multiplies the compiled
  // program, which every process pays for at its first call.
  t.push_back({R"((?i)\b(?:tel|telefon|telefonu|phone|kom|komórka|komórki|komórkowy|komórkowego|kontaktowy|kontaktowego|kontakt|contact|mobile|pod numerem)\.?(?:(?:[ \t]+(?:nr|no|numer|number|to|is|jest)\.?){0,2}[ \t]*[:.]?|(?:[ \t]+\pL+\.?){1,3}[ \t]*:)[ \t]*(?P<v>[0-9]{9})\b)",
               nullptr, {}, MarkerKind::Phone});
  return t;
}

// The key words of a credential's name. "pw" and "sekret" only as whole
// words: "pwm", "sekretariat" name none. "pw" only right before its colon
// or "=" (its label is still a password's): words between it and a colon
// are a command line's ("< pw && docker run -p 80:80").
constexpr std::string_view kPasswordKey =
    R"((?:[A-Za-z0-9_.\-]*(?:password|passwd|pwd|hasło|haslo)[A-Za-z0-9_.\-]*|(?:[A-Za-z0-9_.\-]*[_.\-]|\b)pass\b))";
constexpr std::string_view kSecretKey =
    R"((?:[A-Za-z0-9_.\-]*(?:secret|token|api[_\- ]?key|apikey|access[_\- ]?key|private[_\-]?key|encryption[_\-]?key|client[_\-]?secret|x-amz-signature|x-amz-credential|klucz[_\- ]?api)[A-Za-z0-9_.\-]*|(?:[A-Za-z0-9_.\-]*[_.\-]|\b)pw\b|\bsekret\b|(?:[?&]|&amp;)(?:key|sig)))";

// A Markdown row puts "|" between a key's cell and its value's cell
// ("| Hasło: | x |"), where HTML puts tags: one more cell gap may stand
// before the value. Rendered tables put each cell on a line of its own,
// indented by blanks or tabs: a gap between cells may hold line breaks.
std::string key_value_pattern(bool link_mode) {
  const std::string password_key(kPasswordKey);
  const std::string secret_key(kSecretKey);
  const std::string word = with_ws(R"([^{WS}:=<>"'*\[\],;.!?()|`]{1,24})");
  const std::string decoration = R"((?:<[^<>\n]{0,40}>|`|\*+|[ \t])*)";
  const std::string cell = R"((?:</t[dh]>[ \t\r\n\f]*<t[dh][^<>\n]{0,40}>|\|))";
  const std::string quoted = R"("[^"\n]*"|'[^'\n]*'|&quot;.*?&quot;|&#39;.*?&#39;)";
  // Only the first character of a plain value: the rest runs to the first
  // stop (`value_run_pattern`), found apart from the key, so that the keys
  // of one long value cost no more than the value. Asterisks alone are
  // emphasis ("**Hasło:**" at the end of its line).
  const std::string plain = link_mode ? with_ws(R"([^{WS}<>"'`\[=:&*])") : with_ws(R"([^{WS}<>"'`\[=:*])");
  return fmt::format(
      R"((?i)(?:(?P<p>{pk})(?:(?:[ \t]+{w}){{1,5}}{d}:|[ \t]*{cell})|(?P<k>{pk}|{sk})(?:"|'|&quot;|&#39;|\])?{d}(?::=|=>|:|=)){d}(?:{cell}{d})?\[?(?P<v>{q}|(?P<w>{plain})))",
      fmt::arg("pk", password_key), fmt::arg("sk", secret_key), fmt::arg("w", word), fmt::arg("d", decoration),
      fmt::arg("cell", cell), fmt::arg("q", quoted), fmt::arg("plain", plain));
}

// The looser forms a credential is written in, beside the key-value rule,
// each alternative with groups of its own: the value on the line after a key
// that ends its line with a colon (`n`), the text of a link after a key and
// its colon (`l`), the password after a login and a slash (`u`), a word or
// two between a key and its "=" (`e`), a Polish API key of 40 hex digits
// (`h`), and a password key before a copula or a dash, or right before its
// value (`c`). A key starts a word: the character before it, consumed, is
// none of a letter, a digit or "_".
std::string loose_pair_pattern(bool link_only) {
  const std::string decoration = R"((?:<[^<>\n]{0,40}>|`|\*+|[ \t])*)";
  const std::string word = with_ws(R"([^{WS}:=<>"'*\[\],;.!?()|`]{1,24})");
  const std::string quoted = R"("[^"\n]*"|'[^'\n]*'|&quot;.*?&quot;|&#39;.*?&#39;)";
  const std::string plain = with_ws(R"([^{WS}<>"'`\[=:*][^{WS}<>"'`]*)");
  // Blank lines, tags, quote signs and list bullets between a key's line and
  // its value.
  const std::string gap = with_ws(R"((?:[{WS}]|<[^<>\n]{0,40}>|&gt;|>|[\-+\x{2022}][ \t]|\*+|[0-9]{1,3}[.)][ \t]|`)*)");
  const auto head = [&](std::string_view tag) {
    return fmt::format(R"((?:(?P<p{t}>{pk})(?:[ \t]+{w}){{1,5}}|(?P<k{t}>{pk}|{sk})(?:"|'|&quot;|&#39;|\])?){d}:)",
                       fmt::arg("t", tag), fmt::arg("pk", kPasswordKey), fmt::arg("sk", kSecretKey),
                       fmt::arg("w", word), fmt::arg("d", decoration));
  };
  const std::string link = fmt::format(R"({head}{d}<a[ \t][^<>\n]*>{d}(?P<vl>{plain}))", fmt::arg("head", head("l")),
                                       fmt::arg("d", decoration), fmt::arg("plain", plain));
  if (link_only) return fmt::format(R"((?im)(?:^|[^\pL\pN_])(?P<f>{}))", link);
  const std::string alternatives[] = {
      fmt::format(R"({head}{d}\\?\r?\n{gap}(?P<vn>{q}|{plain}))", fmt::arg("head", head("n")),
                  fmt::arg("d", decoration), fmt::arg("gap", gap), fmt::arg("q", quoted), fmt::arg("plain", plain)),
      link,
      fmt::format(
          R"((?:login|dane[ \t]+(?:do[ \t]+)?logowania)(?:[ \t]*/[ \t]*(?:hasło|haslo|password|pass))?{d}:{d}{user}[ \t]*/[ \t]*(?P<vu>{q}|{plain}))",
          fmt::arg("d", decoration), fmt::arg("user", with_ws(R"([^{WS}/<>"'`:\[]{1,64})")), fmt::arg("q", quoted),
          fmt::arg("plain", plain)),
      fmt::format(R"((?P<ke>{pk}|{sk})(?:[ \t]+{w}){{1,2}}{d}(?::=|=){d}(?P<ve>{q}|{plain}))", fmt::arg("pk", kPasswordKey),
                  fmt::arg("sk", kSecretKey), fmt::arg("w", word), fmt::arg("d", decoration), fmt::arg("q", quoted),
                  fmt::arg("plain", plain)),
      R"(klucz[ \t]+api[ \t]+(?P<vh>[0-9a-f]{40})\b)",
      fmt::format(
          R"((?:hasło|haslo|password|passwd|pwd){d}[ \t]{d}(?:(?:to|jest|na|is|-|\x{{2013}}|\x{{2014}}){d}[ \t]{d})?(?P<vc>{q}|{plain}))",
          fmt::arg("d", decoration), fmt::arg("q", quoted), fmt::arg("plain", plain)),
  };
  std::string out = R"((?im)(?:^|[^\pL\pN_])(?P<f>)";
  for (std::size_t i = 0; i < std::size(alternatives); ++i) out += (i == 0 ? "" : "|") + alternatives[i];
  return out + ")";
}

// Where a looser form may start; within one line, like every pattern of
// the combined set.
constexpr std::string_view kLooseKeys =
    R"((?i)hasło|haslo|pass|pw|secret|sekret|token|api|access|private|encryption|x-amz-|[?&]key|[?&]sig|&amp;(?:key|sig)|login|logowania)";


// The rest of a plain value: up to a blank, a tag's bracket, a quote or a
// backtick (or "&" in a link).
std::string value_run_pattern(bool link_mode) {
  return link_mode ? with_ws(R"([^{WS}<>"'`&]*)") : with_ws(R"([^{WS}<>"'`]*)");
}

constexpr std::string_view kKeywords =
    R"((?i)password|passwd|pwd|secret|token|api[_\- ]?key|apikey|access[_\- ]?key|client[_\- ]?secret|hasło|haslo)";
constexpr std::string_view kUrlScheme = R"((?i)\b[a-z][a-z0-9+.\-]*://)";
constexpr std::string_view kPrivateKeyOpen = R"(-----BEGIN[A-Z0-9 ]*PRIVATE KEY(?: BLOCK)?-----)";
constexpr std::string_view kPrivateKeyClose = R"(-----END[A-Z0-9 ]*PRIVATE KEY(?: BLOCK)?-----)";
// A PIN of 4 to 8 digits after the word, right after it or after a few
// words that a colon ends ("kod PIN do karty: 1234").
constexpr std::string_view kPin =
    R"((?i)\bpin\b(?:(?:[ \t]+\pL+\.?){1,3}(?:<[^<>\n]{0,40}>|`|\*+|[ \t])*:|(?:<[^<>\n]{0,40}>|`|\*+|[ \t])*[:=]?))"
    R"((?:<[^<>\n]{0,40}>|`|\*+|[ \t])*(?P<v>[0-9]{4,8})\b)";

// An XML element or a key attribute whose name holds a credential's key
// word, and its value: the element's text or the value attribute. Written
// as XML in sources and notes, escaped ("&lt;password&gt;") in ticket HTML.
// Group e, a or b is the name; q the quoted value, c a CDATA section's
// text, t the element's text.
std::string xml_value_pattern() {
  const std::string words =
      R"((?:password|passwd|pwd|hasło|haslo|secret|token|api[_\-]?key|apikey|access[_\-]?key|private[_\-]?key|encryption[_\-]?key|accountkey))";
  const std::string element = fmt::format(R"((?:[A-Za-z0-9_.:\-]*{0}[A-Za-z0-9_.:\-]*|(?:[A-Za-z0-9_.:\-]*[_.:\-])?pass))", words);
  const std::string attribute =
      fmt::format(R"((?:[^"'<>\n]{{0,40}}{0}[^"'<>\n]{{0,40}}|(?:[^"'<>\n]{{0,40}}[_.:\- ])?pass))", words);
  const std::string text = R"([^<&\n]*(?:&(?:amp|quot|apos|#39|gt|nbsp);[^<&\n]*)*)";
  return fmt::format(
      R"re((?i)(?:(?:<|&lt;)(?P<e>{e})|\b(?:key|name)[ \t]*=[ \t]*(?:"(?P<a>{a})"|'(?P<b>{a})'))(?:[^<>\n]{{0,200}}?\bvalue[ \t]*=[ \t]*(?P<q>"[^"\n]*"|'[^'\n]*')|(?:[ \t][^<>/\n]{{0,200}}?)?(?:>|&gt;)(?:(?:<!\[CDATA\[|&lt;!\[CDATA\[)(?P<c>[^\n]*?)(?:\]\]>|\]\]&gt;)[ \t]*|(?P<t>{t}))(?:<|&lt;)/))re",
      fmt::arg("e", element), fmt::arg("a", attribute), fmt::arg("t", text));
}

// The account key of an Azure storage connection string.
constexpr std::string_view kAzureKey = R"((?i)\baccountkey[ \t]*=[ \t]*(?P<v>[A-Za-z0-9+/]{16,}={0,2}))";

constexpr std::string_view kMarker =
    R"(\[(?:secret(?:: [A-Za-z ]+)?|password|credentials|(?:phone|pesel|nip|iban|card)(?: [0-9]+)?)\])";

// The AWS key id's row; a line that holds one names a credential.
constexpr std::size_t kSetAwsRow = 5;

SecretPatterns build_patterns() {
  const auto table = rule_table();
  std::vector<std::string> combined;
  for (const SecretRule& rule : table) combined.push_back(rule.pattern);
  const std::string kv_text = key_value_pattern(false);
  combined.push_back(kv_text);
  combined.emplace_back(kKeywords);
  combined.emplace_back(kUrlScheme);
  combined.emplace_back(kPrivateKeyOpen);
  combined.emplace_back(kMarker);
  const std::string xml_value = xml_value_pattern();
  combined.emplace_back(kPin);
  combined.push_back(xml_value);
  combined.emplace_back(kAzureKey);
  combined.emplace_back(kLooseKeys);
  return SecretPatterns{
      .rows = compile_rule_patterns(table),
      .combined = rx::Set(combined),
      .key_value_text = rx::Regex(kv_text),
      .key_value_link = rx::Regex(key_value_pattern(true)),
      .loose_pairs = rx::Regex(loose_pair_pattern(false)),
      .loose_link = rx::Regex(loose_pair_pattern(true)),

      .value_run_text = rx::Regex(value_run_pattern(false)),
      .value_run_link = rx::Regex(value_run_pattern(true)),
      .keywords = rx::Regex(kKeywords),
      .credential_line = rx::Regex(fmt::format("(?i:{})|{}", kKeywords.substr(4), table[kSetAwsRow].pattern)),
      .encoded_run = rx::Regex(R"([A-Za-z0-9+/_\-]{20,}={0,2})"),
      .url_with_path = rx::Regex(with_ws(R"([A-Za-z][A-Za-z0-9+.\-]*://[^{WS}"'<>]*)")),
      .url_scheme = rx::Regex(kUrlScheme),
      .private_key_open = rx::Regex(kPrivateKeyOpen),
      .private_key_close = rx::Regex(kPrivateKeyClose),
      .data_uri = rx::Regex(R"(data:[A-Za-z0-9.+/\-]+;base64,[A-Za-z0-9+/=]+)"),
      .marker = rx::Regex(kMarker),
      .numbered_marker = rx::Regex(R"(\[(phone|pesel|nip|iban|card) ([0-9]+)\])"),
      .sealed_value = rx::Regex(R"(\x{1F}(phone|pesel|nip|iban|card)\x{1F}([^\x{1F}]*)\x{1F})"),
      .nine_digits = rx::Regex(R"(\b[0-9]{9}\b)"),
      .nip_form =
          rx::Regex(R"(\b(?:[0-9]{3}-?[0-9]{3}-?[0-9]{2}-?[0-9]{2}|[0-9]{3}-?[0-9]{2}-?[0-9]{2}-?[0-9]{3})\b)"),
      .pin = rx::Regex(kPin),
      .xml_value = rx::Regex(xml_value),
      .azure_key = rx::Regex(kAzureKey),
  };
}

// Combined-set slots after the 26 rows.
constexpr std::size_t kSetKeyValue = 26;
constexpr std::size_t kSetKeywords = 27;
constexpr std::size_t kSetUrlScheme = 28;
constexpr std::size_t kSetPrivateKey = 29;
constexpr std::size_t kSetMarker = 30;
constexpr std::size_t kSetPin = 31;
constexpr std::size_t kSetXml = 32;
constexpr std::size_t kSetAzureKey = 33;
constexpr std::size_t kSetLoose = 34;

// --- Rules ------------------------------------------------------------------

// Quotes around a value, and punctuation that ends the sentence after it, are
// not part of the secret.
constexpr std::string_view kTrailing = ",.);]|";

std::optional<rx::Span> inside_quotes(std::string_view text, rx::Span v) {
  const std::string_view s = text.substr(v.start, v.size());
  if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front()) return rx::Span{v.start + 1, v.end - 1};
  if (s.size() >= 12 && s.starts_with("&quot;") && s.ends_with("&quot;")) return rx::Span{v.start + 6, v.end - 6};
  if (s.size() >= 10 && s.starts_with("&#39;") && s.ends_with("&#39;")) return rx::Span{v.start + 5, v.end - 5};
  return std::nullopt;
}

rx::Span trim_value(std::string_view text, rx::Span v) {
  if (const auto quoted = inside_quotes(text, v)) return *quoted;
  while (v.end > v.start && kTrailing.find(text[v.end - 1]) != std::string_view::npos) --v.end;
  return v;
}

// A run of whole lines and the combined-set patterns that occur in it. Every
// pattern of the set matches within one line, except the key-value rule
// across the line breaks between two table cells: a chunk never ends
// there. So a rule runs only over the chunks where its pattern occurs and
// finds exactly what a run over the whole text would.
struct Chunk {
  std::size_t start = 0;
  std::size_t end = 0;
  std::vector<bool> present;
};

constexpr std::size_t kChunkBytes = 2048;

// When the line feed at `at` stands between "</td>" or "</th>" and the next
// cell's tag, blanks around it: where that tag starts. Else none.
std::optional<std::size_t> cell_gap_end(std::string_view text, std::size_t at) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
  std::size_t after = at + 1;
  while (after < text.size() && blank(text[after])) ++after;
  if (after + 3 > text.size() || text[after] != '<' || (text[after + 1] | 0x20) != 't') return std::nullopt;
  const char kind = static_cast<char>(text[after + 2] | 0x20);
  if (kind != 'd' && kind != 'h') return std::nullopt;
  std::size_t before = at;
  while (before > 0 && blank(text[before - 1])) --before;
  if (before < 5 || text[before - 1] != '>' || text[before - 5] != '<' || text[before - 4] != '/') return std::nullopt;
  return after;
}

std::vector<Chunk> scan_chunks(std::string_view text, const rx::Set& set) {
  std::vector<Chunk> chunks;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.size();
    if (text.size() - start > kChunkBytes) {
      // The whole gap is passed at once: each byte is looked at once.
      for (std::size_t nl = text.find('\n', start + kChunkBytes); nl != std::string_view::npos;) {
        const auto gap = cell_gap_end(text, nl);
        if (!gap) {
          end = nl + 1;
          break;
        }
        nl = text.find('\n', *gap);
      }
    }
    chunks.push_back({start, end, set.matches(text.substr(start, end - start))});
    start = end;
  }
  return chunks;
}

// The IBAN row. The optional last group of an IBAN also takes a short word
// after the number ("... 2874 PLN"); the number before it must still be
// masked, so a match that fails its check is cut back at its blanks until
// one checks, and the search goes on right after the cut. A match that fails
// whole is searched again from its second character. Either way what the
// match took beyond the number may begin a valid IBAN, which must not be
// hidden ("PL62... 1234 DE89 3704 ...").
void run_iban_row(std::string_view text, const rx::Regex& re, const Chunk& chunk, std::uint32_t order,
                  const SecretRule& rule, std::vector<SecretMatch>& out) {
  std::size_t pos = chunk.start;
  while (const auto m = re.find(text, pos, chunk.end)) {
    rx::Span span = m->span();
    if (!iban_ok(text, span.start, span.end)) {
      const auto end = iban_end_before_blank(text, span);
      if (!end) {
        pos = span.start + 1;
        continue;
      }
      span.end = *end;
    }
    out.push_back({span.start, span.end, order, rule.label, rule.kind, false});
    pos = span.end;
  }
}

void run_rows(std::string_view text, const SecretPatterns& patterns, const std::vector<Chunk>& chunks,
              std::vector<SecretMatch>& out) {
  const auto table = rule_table();
  for (std::size_t row = 0; row < table.size(); ++row) {
    const SecretRule& rule = table[row];
    const auto order = static_cast<std::uint32_t>(row + 1);
    for (const Chunk& chunk : chunks) {
      if (!chunk.present[row]) continue;
      if (rule.check == iban_ok) {
        run_iban_row(text, patterns.rows[row], chunk, order, rule, out);
        continue;
      }
      for (const rx::Match& m : patterns.rows[row].find_all(text, chunk.start, chunk.end)) {
        rx::Span span = m.span();
        if (const auto v = m.group("v")) span = trim_value(text, *v);
        if (span.start >= span.end) continue;
        if (rule.check != nullptr && !rule.check(text, span.start, span.end)) continue;
        out.push_back({span.start, span.end, order, rule.label, rule.label.empty() ? rule.kind : MarkerKind::Secret,
                       false});
      }
    }
  }
}

// The label of a secret's key word: a password's when it names one.
std::string_view key_label(std::string_view key) {
  const std::string lower = unicode::to_lower(key);
  for (std::string_view word : {"pass", "pw", "hasło", "haslo"})
    if (lower.find(word) != std::string::npos) return kPassword;
  return kSecret;
}

// What stays in clear after a key word: nothing, a link, or a number of at
// most eight digits under a "[secret]" key.
// `holds_link`: the value holds "://".
bool left_in_clear(std::string_view value, std::string_view label, bool holds_link) {
  const bool short_number = label == kSecret && value.size() <= 8 &&
                            std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; });
  return value.empty() || holds_link || short_number;
}

bool left_in_clear(std::string_view value, std::string_view label) {
  return left_in_clear(value, label, value.find("://") != std::string_view::npos);
}

// The plain values of one search, which start further on each time. The
// keys of a line without blanks ("token:a;token:b;...") all have values
// that run to the same stop, so each answer below serves every value that
// starts before the place it was found at: each byte is read once.
class PlainValues {
 public:
  PlainValues(std::string_view text, const rx::Regex& run, std::size_t limit) : text_(text), run_(run), limit_(limit) {}

  // The value whose first character starts at `start`, raw and trimmed, and
  // whether the trimmed one holds "://".
  struct Value {
    rx::Span raw;
    rx::Span trimmed;
    bool holds_link = false;
  };
  Value at(std::size_t start) {
    if (start >= end_) {
      end_ = run_.find(text_, start, limit_)->end();
      trimmed_end_ = end_;
      while (trimmed_end_ > start && kTrailing.find(text_[trimmed_end_ - 1]) != std::string_view::npos) --trimmed_end_;
    }
    const rx::Span raw{start, end_};
    if (const auto quoted = inside_quotes(text_, raw)) return {raw, *quoted, holds_link(*quoted)};
    const rx::Span trimmed{start, std::max(start, trimmed_end_)};
    return {raw, trimmed, holds_link(trimmed)};
  }

 private:
  bool holds_link(rx::Span value) {
    if (!scheme_found_ || (scheme_ != std::string_view::npos && scheme_ < value.start)) {
      scheme_ = text_.substr(0, limit_).find("://", value.start);
      scheme_found_ = true;
    }
    return scheme_ != std::string_view::npos && scheme_ + 3 <= value.end;
  }

  std::string_view text_;
  const rx::Regex& run_;
  std::size_t limit_;
  std::size_t end_ = 0;
  std::size_t trimmed_end_ = 0;
  std::size_t scheme_ = 0;  // the first "://" at or after the last value's start
  bool scheme_found_ = false;
};

void run_key_value(std::string_view text, const SecretPatterns& patterns, const Chunk& chunk, bool link_mode,
                   const std::vector<rx::Span>& markers, std::vector<SecretMatch>& out) {
  const rx::Regex& re = link_mode ? patterns.key_value_link : patterns.key_value_text;
  PlainValues plain(text, link_mode ? patterns.value_run_link : patterns.value_run_text, chunk.end);
  std::size_t pos = chunk.start;
  while (auto m = re.find(text, pos, chunk.end)) {
    const auto p = m->group("p");
    const auto k = m->group("k");
    const rx::Span key = p ? *p : *k;
    const rx::Span raw_value = *m->group("v");
    // Markers are disjoint, so only the last one that starts at or before
    // the key can hold the key's start.
    const auto after = std::ranges::upper_bound(markers, key.start, {}, &rx::Span::start);
    if (after != markers.begin() && raw_value.start < std::prev(after)->end) {
      pos = std::prev(after)->end;
      continue;
    }
    rx::Span value;
    bool holds_link = false;
    if (m->group("w")) {
      const PlainValues::Value found = plain.at(raw_value.start);
      value = found.trimmed;
      holds_link = found.holds_link;
    } else {
      value = trim_value(text, raw_value);
      holds_link = text.substr(value.start, value.size()).find("://") != std::string_view::npos;
    }
    const std::string_view label = p ? kPassword : key_label(text.substr(key.start, key.size()));
    if (!left_in_clear(text.substr(value.start, value.size()), label, holds_link))
      out.push_back({value.start, value.end, kKeyValueOrder, label, MarkerKind::Secret, false});
    // The value may itself be the key of the next pair ("Hasło | hasło: x",
    // "password: token=x"): the search goes on where the value begins.
    pos = raw_value.start;
  }
}

// An XML element's text without the blanks around it, nor the backslash
// that Markdown writes before the closing tag ("\<password>x\</password>").
rx::Span trim_xml_text(std::string_view text, rx::Span v) {
  const auto blank = [&](std::size_t i) { return text[i] == ' ' || text[i] == '\t'; };
  if (v.end > v.start && text[v.end - 1] == '\\' && v.end < text.size() && text[v.end] == '<') --v.end;
  while (v.start < v.end && blank(v.start)) ++v.start;
  while (v.end > v.start && blank(v.end - 1)) --v.end;
  return v;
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
    for (const rx::Match& m : patterns.pin.find_all(text, chunk.start, chunk.end)) add(*m.group("v"), kSecret);
  if (chunk.present[kSetAzureKey])
    for (const rx::Match& m : patterns.azure_key.find_all(text, chunk.start, chunk.end)) add(*m.group("v"), kSecret);
  if (!chunk.present[kSetXml]) return;
  for (const rx::Match& m : patterns.xml_value.find_all(text, chunk.start, chunk.end)) {
    rx::Span name{};
    for (std::string_view group : {"e", "a", "b"})
      if (const auto g = m.group(group)) name = *g;
    rx::Span value{};
    if (const auto q = m.group("q")) {
      value = trim_value(text, *q);
    } else if (const auto c = m.group("c")) {
      value = *c;
    } else {
      value = trim_xml_text(text, *m.group("t"));
    }
    const std::string_view label = key_label(text.substr(name.start, name.size()));
    if (!left_in_clear(text.substr(value.start, value.size()), label)) add(value, label);
  }
}

double entropy_bits(std::string_view run) {
  std::array<std::size_t, 256> counts{};
  for (char c : run) ++counts[static_cast<unsigned char>(c)];
  double bits = 0;
  const auto n = static_cast<double>(run.size());
  for (std::size_t count : counts) {
    if (count == 0) continue;
    const double p = static_cast<double>(count) / n;
    bits -= p * std::log2(p);
  }
  return bits;
}

bool looks_random(std::string_view run) {
  const bool beyond_hex = std::ranges::any_of(run, [](char c) {
    return !(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
  });
  if (!beyond_hex) return false;
  const bool lower = std::ranges::any_of(run, [](char c) { return c >= 'a' && c <= 'z'; });
  const bool upper = std::ranges::any_of(run, [](char c) { return c >= 'A' && c <= 'Z'; });
  const bool digit = std::ranges::any_of(run, [](char c) { return c >= '0' && c <= '9'; });
  if (int(lower) + int(upper) + int(digit) < 2) return false;
  return entropy_bits(run) >= 4.0;
}

void run_random_strings(std::string_view text, const SecretPatterns& patterns, const std::vector<Chunk>& chunks,
                        bool keyword_before, bool keyword_after, std::vector<SecretMatch>& out) {
  for (const Chunk& chunk : chunks) {
    const bool has_first = chunk.start == 0 && keyword_before;
    const bool has_last = chunk.end == text.size() && keyword_after;
    const bool named = chunk.present[kSetKeywords] || chunk.present[kSetAwsRow];
    if (!named && !has_first && !has_last) continue;
    for (std::size_t line_start = chunk.start; line_start < chunk.end;) {
      std::size_t line_end = text.find('\n', line_start);
      // A final line feed ends the last line; it does not start an empty one.
      const bool last = line_end == std::string_view::npos || line_end + 1 == text.size();
      if (line_end == std::string_view::npos) line_end = text.size();
      const std::string_view line = text.substr(line_start, line_end - line_start);
      const bool first = line_start == 0;
      if ((first && keyword_before) || (last && keyword_after) ||
          (named && patterns.credential_line.is_match(line))) {
        // URLs never span lines. Runs and URLs both come in ascending order,
        // so one pass over the URLs serves all the runs of the line.
        std::optional<std::vector<rx::Match>> urls;
        std::size_t next_url = 0;
        for (const rx::Match& m : patterns.encoded_run.find_all(line)) {
          if (!looks_random(line.substr(m.start(), m.end() - m.start()))) continue;
          if (!urls) urls = patterns.url_with_path.find_all(line);
          while (next_url < urls->size() && (*urls)[next_url].end() <= m.start()) ++next_url;
          const bool in_url = next_url < urls->size() && (*urls)[next_url].start() < m.end();
          if (in_url) continue;
          out.push_back({line_start + m.start(), line_start + m.end(), kRandomOrder, kSecret, MarkerKind::Secret, false});
        }
      }
      line_start = line_end + 1;
    }
  }
}

std::size_t first_at_or_after(const std::vector<std::size_t>& list, std::size_t pos) {
  const auto it = std::ranges::lower_bound(list, pos);
  return it == list.end() ? std::string_view::npos : *it;
}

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
      out.push_back({s, a, kUrlOrder, kCredentials, MarkerKind::Secret, false});
      from = a;
    }
  }
}

void run_private_keys(std::string_view text, const SecretPatterns& patterns, std::vector<SecretMatch>& out) {
  std::size_t from = 0;
  // The first closing line at or after a position only moves forward, and
  // once there is none there is none further on: searched again only when
  // an opening lies past the one found, so many openings cost one scan.
  std::optional<rx::Span> close;
  bool no_close = false;
  while (auto open = patterns.private_key_open.find(text, from)) {
    std::size_t end = text.size();
    if (!no_close && (!close || close->start < open->end())) {
      if (auto found = patterns.private_key_close.find(text, open->end())) {
        close = found->span();
      } else {
        no_close = true;
      }
    }
    if (!no_close) {
      end = close->end;
    } else {
      for (std::size_t pos = open->end(); pos < text.size();) {
        const std::size_t here = pos;
        const char32_t c = unicode::next(text, pos);
        if (!(unicode::is_white_space(c) || is_ascii_alnum(c) || c == '+' || c == '/' || c == '=')) {
          end = here;
          break;
        }
      }
    }
    out.push_back({open->start(), end, 0, kPrivateKey, MarkerKind::Secret, false});
    from = open->end();
  }
}

// The first of `spans` (ascending, disjoint) that overlaps [start, end), by
// binary search: texts may hold thousands of spans and of matches.
std::vector<rx::Span>::const_iterator first_overlapping(const std::vector<rx::Span>& spans, std::size_t start,
                                                        std::size_t end) {
  const auto it = std::ranges::partition_point(spans, [&](const rx::Span& s) { return s.end <= start; });
  return it != spans.end() && it->start < end ? it : spans.end();
}

void filter_overlaps(std::string_view text, const SecretPatterns& patterns, const std::vector<rx::Span>& markers,
                     std::vector<SecretMatch>& matches) {
  if (text.find("data:") != std::string_view::npos) {
    std::vector<rx::Span> uris;
    for (const rx::Match& u : patterns.data_uri.find_all(text)) uris.push_back(u.span());
    std::erase_if(matches, [&](const SecretMatch& m) { return first_overlapping(uris, m.start, m.end) != uris.end(); });
  }
  if (markers.empty()) return;
  std::erase_if(matches, [&](SecretMatch& m) {
    const auto hit = first_overlapping(markers, m.start, m.end);
    if (hit == markers.end()) return false;
    if (m.start >= hit->start && m.end > hit->end) {
      m.start = hit->end;
      return false;
    }
    return true;
  });
}

// A word of the text's language rather than a credential: letters only (a
// hyphen may join two runs of them), lower case after the first letter or
// upper case throughout; or shorter than four characters. Quotes, brackets
// and sentence punctuation around it do not count. "kot", "Zmienione",
// "e-mailem", "NIE", "123" are words; "Zaq12wsx!", "KotEk", "s3cret" are not.
bool plain_word(std::string_view token) {
  const std::u32string chars = unicode::to_chars(token);
  const auto around = [](char32_t c) {
    return std::u32string_view(U"()\"'\u201E\u201D\u201C\u00AB\u00BB.,;:!?\u2026").find(c) != std::u32string_view::npos;
  };
  std::size_t from = 0;
  std::size_t to = chars.size();
  while (from < to && around(chars[from])) ++from;
  while (to > from && around(chars[to - 1])) --to;
  if (to - from < 4) return true;
  bool upper = false;
  bool lower = false;
  for (std::size_t i = from; i < to; ++i) {
    const char32_t c = chars[i];
    if (c == '-' && i > from && i + 1 < to && chars[i - 1] != '-') continue;
    if (!unicode::is_alphabetic(c)) return false;
    if (i == from) continue;
    if (unicode::lower_char(c) != c) {
      upper = true;
    } else if (unicode::upper_char(c) != c) {
      lower = true;
    }
  }
  return !(upper && lower);
}

// Whether a word follows the value on its line: then a plain word after a
// key's line is the start of a sentence, not the key's value.
bool words_follow(std::string_view text, std::size_t end) {
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
  if (end >= text.size()) return false;
  return unicode::is_alphanumeric(unicode::next(text, end));
}

// The secret of one match of the looser forms, or none when its value stays.
std::optional<SecretMatch> loose_secret(std::string_view text, const rx::Match& m, rx::Span value_group,
                                        std::string_view form) {
  const auto key_of = [&](std::string_view p, std::string_view k) -> std::string_view {
    if (m.group(p)) return kPassword;
    const rx::Span key = *m.group(k);
    return key_label(text.substr(key.start, key.size()));
  };
  std::string_view label = kPassword;
  if (form == "vn") label = key_of("pn", "kn");
  if (form == "vl") label = key_of("pl", "kl");
  if (form == "ve") label = key_label(text.substr(m.group("ke")->start, m.group("ke")->size()));
  if (form == "vh") label = kSecret;
  rx::Span value = trim_value(text, value_group);
  while (value.end > value.start && text[value.end - 1] == '*') --value.end;
  const std::string_view v = text.substr(value.start, value.size());
  // "login: jan / hasło: x", "Hasło:\nHasło: x": the key of the next pair
  // is no value.
  if (v.ends_with(':')) return std::nullopt;
  if (left_in_clear(v, label)) return std::nullopt;
  if ((form == "vc" || form == "ve") && plain_word(v)) return std::nullopt;
  if (form == "vn" && plain_word(v) && words_follow(text, value_group.end)) return std::nullopt;
  return SecretMatch{value.start, value.end, kKeyValueOrder, label, MarkerKind::Secret, false};
}

constexpr std::string_view kLooseValues[] = {"vn", "vl", "vu", "ve", "vh", "vc"};

// The looser forms over the whole text: a value may lie on the line after
// its key. Each search starts just before the last value found, which may
// itself be the key of the next pair; nothing before it is read again.
template <class Found>
void each_loose_pair(std::string_view text, const rx::Regex& re, const std::vector<rx::Span>& markers, Found&& found,
                     std::size_t pos = 0) {
  while (const auto m = re.find(text, pos)) {
    std::string_view form;
    rx::Span value;
    for (std::string_view name : kLooseValues) {
      if (const auto g = m->group(name)) {
        form = name;
        value = *g;
        break;
      }
    }
    const std::size_t key = m->group("f")->start;
    pos = value.start;
    (void)unicode::previous(text, pos);
    pos = std::max(pos, key + 1);
    if (first_overlapping(markers, key, value.start) != markers.end()) continue;
    if (const auto secret = loose_secret(text, *m, value, form)) found(*secret);
  }
}

// The colon before a link's tag with nothing but blanks, asterisks,
// backticks and short tags between, the only place a key's link can stand;
// a link after such a run of tags reads the run once: a link inside it
// takes the answer found from there.
class LinkColon {
 public:
  std::optional<std::size_t> operator()(std::string_view text, std::size_t at) {
    const std::size_t start = at;
    std::optional<std::size_t> answer;
    while (at > 0) {
      if (at == last_start_) {
        answer = last_answer_;
        break;
      }
      const char c = text[at - 1];
      if (c == ' ' || c == '\t' || c == '*' || c == '`') {
        --at;
        continue;
      }
      if (c == '>') {
        const std::size_t open = text.rfind('<', at - 1);
        if (open == std::string_view::npos || at - open > 42 ||
            text.substr(open, at - open).find('\n') != std::string_view::npos)
          break;
        at = open;
        continue;
      }
      if (c == ':') answer = at - 1;
      break;
    }
    last_start_ = start;
    last_answer_ = answer;
    return answer;
  }

 private:
  std::size_t last_start_ = std::string_view::npos;
  std::optional<std::size_t> last_answer_;
};

// Where the first word of a link's text ends, for the link whose tag opens
// at `at` (which only grows from call to call): past the tag, a few short
// tags, blanks, asterisks and backticks, then up to a blank, a tag's
// bracket, a quote or a backtick. None when the tag does not close on its
// line.
class LinkTextEnd {
 public:
  std::optional<std::size_t> operator()(std::string_view text, std::size_t at) {
    // The first ">" or line feed at or after `at`, found once for all the
    // links that open before it.
    if (close_ == std::string_view::npos || close_ < at) {
      close_ = text.find_first_of(">\n", at);
      if (close_ == std::string_view::npos) close_ = text.size();
    }
    if (close_ == text.size() || text[close_] != '>') return std::nullopt;
    std::size_t pos = close_ + 1;
    for (int tags = 0; pos < text.size();) {
      const char c = text[pos];
      if (c == ' ' || c == '\t' || c == '*' || c == '`') {
        ++pos;
      } else if (c == '<' && tags++ < 8) {
        const std::size_t end = text.substr(pos, 42).find_first_of(">\n");
        if (end == std::string_view::npos || text[pos + end] != '>') break;
        pos += end + 1;
      } else {
        break;
      }
    }
    return word_end(text, pos);
  }

 private:
  static std::size_t word_end(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
      std::size_t next = pos;
      const char32_t c = unicode::next(text, next);
      if (unicode::is_white_space(c) || c == '<' || c == '>' || c == '"' || c == '\'' || c == '`') break;
      pos = next;
    }
    return pos;
  }

  std::size_t close_ = std::string_view::npos;
};

void run_loose_pairs(std::string_view text, const SecretPatterns& patterns, const std::vector<rx::Span>& markers,
                     std::vector<SecretMatch>& out) {
  each_loose_pair(text, patterns.loose_pairs, markers, [&](const SecretMatch& m) { out.push_back(m); });
}

}  // namespace

// --- Kinds and the placeholder table ----------------------------------------

std::string_view kind_name(MarkerKind kind) { return kKindNames[index_of(kind)]; }
std::string_view plain_marker(MarkerKind kind) { return kPlainMarkers[index_of(kind)]; }

std::optional<MarkerKind> kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i)
    if (kKindNames[i] == name) return static_cast<MarkerKind>(i);
  return std::nullopt;
}

namespace {

std::string comparison_key(MarkerKind kind, std::string_view value) {
  std::string key;
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < value.size();) {
    const std::size_t start = pos;
    const char32_t c = unicode::next(value, pos);
    if (unicode::is_alphanumeric(c)) {
      key.append(value.substr(start, pos - start));
      ++chars;
    }
  }
  // The prefixes dropped are ASCII, so characters and bytes agree.
  if (kind == MarkerKind::Phone) {
    if (chars == 13 && value.starts_with("0048")) return key.substr(4);
    if (chars == 11 && value.starts_with("+48")) return key.substr(2);
  }
  if (kind == MarkerKind::Iban && key.starts_with("PL")) return key.substr(2);
  return key;
}

std::string numbered_placeholder(MarkerKind kind, std::size_t number) {
  return fmt::format("[{} {}]", kind_name(kind), number);
}

// `text` with each replacement put over its span; the spans are in order and
// do not overlap.
std::string apply_replacements(std::string_view text, const std::vector<Replacement>& replacements) {
  if (replacements.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (const Replacement& r : replacements) {
    out.append(text.substr(copied, r.start - copied));
    out.append(r.text);
    copied = r.end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::vector<PlaceholderTable::Entry> PlaceholderTable::entries() const {
  const std::lock_guard lock(mutex_);
  return entries_;
}

const PlaceholderTable::Entry* PlaceholderTable::numbered(MarkerKind kind, std::string_view number) const {
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
  if (ec != std::errc() || end != number.data() + number.size() || n == 0) return nullptr;
  const auto& list = by_kind_[index_of(kind)];
  if (n > list.size()) return nullptr;
  return &entries_[list[n - 1]];
}

std::string placeholder_for(PlaceholderTable& placeholders, MarkerKind kind, std::string_view value) {
  std::string key = comparison_key(kind, value);
  const std::lock_guard lock(placeholders.mutex_);
  auto& list = placeholders.by_kind_[index_of(kind)];
  const auto [it, added] = placeholders.numbers_[index_of(kind)].try_emplace(key, list.size() + 1);
  if (added) {
    placeholders.entries_.push_back({std::move(key), kind, std::string(value)});
    list.push_back(placeholders.entries_.size() - 1);
  }
  return numbered_placeholder(kind, it->second);
}

std::string restore_markers(PlaceholderTable& placeholders, std::string_view text) {
  if (text.find('[') == std::string_view::npos) return std::string(text);
  const rx::Regex& re = secret_patterns().numbered_marker;
  const std::lock_guard lock(placeholders.mutex_);
  std::vector<Replacement> replacements;
  for (const rx::Match& m : re.find_all(text)) {
    const rx::Span kind_span = *m.group(1);
    const rx::Span number_span = *m.group(2);
    const MarkerKind kind = *kind_from_name(text.substr(kind_span.start, kind_span.size()));
    const auto* entry = placeholders.numbered(kind, text.substr(number_span.start, number_span.size()));
    if (entry == nullptr) continue;
    replacements.push_back({fmt::format("\x1f{}\x1f{}\x1f", kind_name(kind), entry->value), m.start(), m.end()});
  }
  return apply_replacements(text, replacements);
}

std::expected<std::string, std::string> restore_markers_in_text(PlaceholderTable& placeholders,
                                                                 std::string_view text) {
  const rx::Regex& re = secret_patterns().numbered_marker;
  const std::vector<rx::Match> found = re.find_all(text);
  const auto kind_of = [&](const rx::Match& m) {
    const rx::Span s = *m.group(1);
    return *kind_from_name(text.substr(s.start, s.size()));
  };
  const auto number_of = [&](const rx::Match& m) {
    const rx::Span s = *m.group(2);
    return text.substr(s.start, s.size());
  };
  {
    const std::lock_guard lock(placeholders.mutex_);
    for (const rx::Match& m : found)
      if (placeholders.numbered(kind_of(m), number_of(m)) == nullptr)
        return std::unexpected(fmt::format("{} is not known to Velloran.", text.substr(m.start(), m.end() - m.start())));
  }
  const std::lock_guard lock(placeholders.mutex_);
  std::vector<Replacement> replacements;
  for (const rx::Match& m : found)
    replacements.push_back({placeholders.numbered(kind_of(m), number_of(m))->value, m.start(), m.end()});
  return apply_replacements(text, replacements);
}

std::string strip_placeholder_numbers(std::string_view text) {
  return secret_patterns().numbered_marker.replace_all(text, "[$1]");
}

bool is_marker_kind(std::string_view text) {
  if (!text.starts_with('[')) return false;
  const std::string_view rest = text.substr(1);
  for (std::size_t i = 1; i < kKindNames.size(); ++i) {
    const std::string_view word = kKindNames[i];
    if (word.starts_with(rest)) return true;
    if (rest.size() > word.size() && rest.starts_with(word) && rest[word.size()] == ' ' &&
        std::ranges::all_of(rest.substr(word.size() + 1), [](char c) { return c >= '0' && c <= '9'; }))
      return true;
  }
  return false;
}

// --- Rules and masking ------------------------------------------------------

std::span<const SecretRule> rule_table() {
  static const std::vector<SecretRule> table = build_rule_table();
  return table;
}

std::vector<rx::Regex> compile_rule_patterns(std::span<const SecretRule> rules) {
  std::vector<rx::Regex> out;
  out.reserve(rules.size());
  for (std::size_t i = 0; i < rules.size(); ++i) {
    auto compiled = rx::Regex::compile(rules[i].pattern);
    if (!compiled) {
      std::fputs(fmt::format("secret pattern {} does not compile: {}\n", i + 1, compiled.error()).c_str(), stderr);
      std::abort();
    }
    out.push_back(std::move(*compiled));
  }
  return out;
}

const SecretPatterns& secret_patterns() {
  static const SecretPatterns patterns = build_patterns();
  return patterns;
}

std::uint32_t iban_remainder(std::initializer_list<std::string_view> pieces, std::uint32_t start) {
  std::uint32_t value = start;
  for (std::string_view piece : pieces) {
    for (std::size_t pos = 0; pos < piece.size();) {
      const char32_t c = unicode::next(piece, pos);
      if (c >= '0' && c <= '9') {
        value = (value * 10 + static_cast<std::uint32_t>(c - '0')) % 97;
      } else {
        value = (value * 100 + (static_cast<std::uint32_t>(c) - 55)) % 97;
      }
    }
  }
  return value;
}

void sort_secret_matches(std::vector<SecretMatch>& matches) {
  std::ranges::stable_sort(matches, [](const SecretMatch& a, const SecretMatch& b) {
    return a.start != b.start ? a.start < b.start : a.order < b.order;
  });
}

void sort_by_start(std::vector<NumberCandidate>& candidates) {
  std::ranges::stable_sort(candidates, [](const NumberCandidate& a, const NumberCandidate& b) { return a.start < b.start; });
}

namespace {

// Every span the rules find, markers already in the text included, filtered
// and sorted: at one start the lower order first.
std::vector<SecretMatch> find_secret_matches(std::string_view text, bool link_mode, bool keyword_before,
                                             bool keyword_after) {
  const SecretPatterns& patterns = secret_patterns();
  const std::vector<Chunk> chunks = scan_chunks(text, patterns.combined);
  std::vector<bool> present(patterns.combined.size(), false);
  for (const Chunk& chunk : chunks)
    for (std::size_t i = 0; i < present.size(); ++i)
      if (chunk.present[i]) present[i] = true;
  if (std::ranges::none_of(present, [](bool b) { return b; }) && !keyword_before && !keyword_after) return {};

  std::vector<rx::Span> markers;
  for (const Chunk& chunk : chunks)
    if (chunk.present[kSetMarker])
      for (const rx::Match& m : patterns.marker.find_all(text, chunk.start, chunk.end)) markers.push_back(m.span());

  std::vector<SecretMatch> matches;
  run_rows(text, patterns, chunks, matches);
  for (const Chunk& chunk : chunks)
    if (chunk.present[kSetKeyValue]) run_key_value(text, patterns, chunk, link_mode, markers, matches);
  for (const Chunk& chunk : chunks) run_named_values(text, patterns, chunk, matches);
  if (!link_mode && present[kSetLoose]) run_loose_pairs(text, patterns, markers, matches);
  if (!link_mode && (keyword_before || keyword_after || present[kSetKeywords] || present[kSetAwsRow]))
    run_random_strings(text, patterns, chunks, keyword_before, keyword_after, matches);
  if (present[kSetUrlScheme]) run_url_credentials(text, patterns, matches);
  if (present[kSetPrivateKey]) run_private_keys(text, patterns, matches);

  filter_overlaps(text, patterns, markers, matches);
  for (const Chunk& chunk : chunks) {
    if (!chunk.present[kSetMarker]) continue;
    for (const rx::Match& m : patterns.numbered_marker.find_all(text, chunk.start, chunk.end)) {
      const rx::Span kind = *m.group(1);
      matches.push_back({m.start(), m.end(), 0, {}, *kind_from_name(text.substr(kind.start, kind.size())), true});
    }
  }
  sort_secret_matches(matches);
  return matches;
}

// Takes the sorted matches in order, each from where the last one taken ends:
// a match that runs past the one taken keeps its tail masked, since nothing
// of a secret may stay visible; one that ends inside it goes.
template <class Take>
void take_in_order(std::vector<SecretMatch>& matches, Take&& take) {
  std::size_t taken_end = 0;
  bool taken = false;
  for (SecretMatch& m : matches) {
    if (taken && m.start < taken_end) {
      if (m.end <= taken_end) continue;
      m.start = taken_end;
    }
    take(m);
    taken = true;
    taken_end = m.end;
  }
}

// Sorted, and of overlapping ones the first (at one start, the longest).
std::vector<Replacement> disjoint(std::vector<Replacement> replacements) {
  std::ranges::stable_sort(replacements, [](const Replacement& a, const Replacement& b) {
    return a.start != b.start ? a.start < b.start : a.end > b.end;
  });
  std::vector<Replacement> out;
  for (Replacement& r : replacements)
    if (out.empty() || r.start >= out.back().end) out.push_back(std::move(r));
  return out;
}

// --- Tables -----------------------------------------------------------------

struct HeaderPhrase {
  std::string_view words;  // lower case, one blank between words
  std::string_view label;
};

// The credentials a header names. A PIN is a password of digits: under a
// "[secret]" word a short number would stay in clear.
constexpr std::array<HeaderPhrase, 46> kHeaderPhrases{{
    {"password", kPassword},       {"passwords", kPassword},     {"passwd", kPassword},
    {"pwd", kPassword},            {"passphrase", kPassword},    {"hasło", kPassword},
    {"hasła", kPassword},          {"haseł", kPassword},         {"hasłem", kPassword},
    {"haśle", kPassword},          {"hasłu", kPassword},         {"hasłach", kPassword},
    {"hasłami", kPassword},        {"haslo", kPassword},         {"hasla", kPassword},
    {"hasel", kPassword},          {"pin", kPassword},           {"secret", kSecret},
    {"secrets", kSecret},          {"sekret", kSecret},          {"sekrety", kSecret},
    {"token", kSecret},            {"tokens", kSecret},          {"tokeny", kSecret},
    {"apikey", kSecret},           {"api key", kSecret},         {"api keys", kSecret},
    {"api token", kSecret},        {"access key", kSecret},      {"access token", kSecret},
    {"auth token", kSecret},       {"bearer token", kSecret},    {"private key", kSecret},
    {"secret key", kSecret},       {"secret access key", kSecret}, {"client secret", kSecret},
    {"encryption key", kSecret},   {"credentials", kSecret},     {"dane logowania", kSecret},
    {"dane dostępowe", kSecret},   {"klucz api", kSecret},       {"klucze api", kSecret},
    {"klucz prywatny", kSecret},   {"accesskey", kSecret},       {"clientsecret", kSecret},
    {"secretkey", kSecret},
}};

// Words that make a header name something about a credential, not the
// credential itself: its policy, expiry, type, reset, name, id, change.
constexpr std::array<std::string_view, 62> kAboutWords{{
    "policy",    "polityka",  "polityki",    "expiry",     "expires",    "expiration", "expired",
    "ważność",   "ważności",  "wygasa",      "wygaśnięcie", "wygaśnięcia", "type",      "typ",
    "typu",      "reset",     "resetu",      "resetowanie", "name",      "nazwa",      "nazwy",
    "id",        "zmienione", "zmieniony",   "zmienione",  "zmiana",     "zmiany",     "changed",
    "change",    "length",    "długość",     "rotation",   "rotacja",    "rotacji",    "hint",
    "podpowiedź", "status",   "scope",       "scopes",     "zakres",     "owner",      "właściciel",
    "date",      "data",      "age",         "strength",   "siła",       "last",       "ostatnia",
    "ostatnie",  "required",  "wymagane",    "format",     "version",    "wersja",     "algorithm",
    "algorytm",  "rules",     "zasady",      "requirements", "wymagania", "generator",
}};

constexpr std::size_t kMostHeaderWords = 4;

// The words of a header cell as its reader sees them: no tags, no
// entities for blanks, no emphasis, lower case; a "<br>" parts words.
std::vector<std::string> header_words(std::string_view cell) {
  std::string plain;
  for (std::size_t at = 0; at < cell.size();) {
    if (cell[at] == '<') {
      const std::size_t close = cell.find('>', at);
      if (close != std::string_view::npos && close - at <= 60) {
        const std::string_view tag = cell.substr(at, close + 1 - at);
        if (tag.size() > 3 && (tag[1] | 0x20) == 'b' && (tag[2] | 0x20) == 'r') plain += ' ';
        at = close + 1;
        continue;
      }
    }
    if (cell[at] == '&') {
      bool blank = false;
      for (std::string_view entity : {"&nbsp;", "&#160;", "&#xa0;", "&#xA0;"}) {
        if (cell.substr(at, entity.size()) == entity) {
          plain += ' ';
          at += entity.size();
          blank = true;
          break;
        }
      }
      if (blank) continue;
      if (cell.substr(at, 5) == "&amp;") {
        plain += '&';
        at += 5;
        continue;
      }
    }
    const std::size_t from = at;
    const char32_t c = unicode::next(cell, at);
    // Footnote marks: "Hasło¹", "Hasło†".
    if (c == 0xB9 || c == 0xB2 || c == 0xB3 || (c >= 0x2070 && c <= 0x2079) || c == 0x2020) continue;
    if (unicode::is_white_space(c) || c == '*' || c == '`' || c == '(' || c == ')' || c == '/' || c == ',' ||
        c == '-' || c == '_' || c == '.' || c == '|' || c == '"') {
      plain += ' ';
    } else {
      plain.append(cell.substr(from, at - from));
    }
  }
  const std::string lower = unicode::to_lower(plain);
  std::vector<std::string> words;
  for (std::size_t at = 0; at < lower.size();) {
    const std::size_t end = std::min(lower.find(' ', at), lower.size());
    if (end > at) words.emplace_back(lower.substr(at, end - at));
    at = end + 1;
  }
  // A colon after the last word, and a footnote mark ("Hasło1", "Hasło*").
  if (!words.empty() && words.back() == ":") words.pop_back();
  if (!words.empty() && words.back().ends_with(':')) words.back().pop_back();
  if (!words.empty()) {
    std::string& last = words.back();
    std::size_t end = last.size();
    while (end > 0 && last[end - 1] >= '0' && last[end - 1] <= '9') --end;
    if (end > 0 && end < last.size()) last.resize(end);
  }
  return words;
}

std::optional<std::string_view> label_of_words(const std::vector<std::string>& words) {
  if (words.empty() || words.size() > kMostHeaderWords) return std::nullopt;
  for (const std::string& word : words)
    if (std::ranges::find(kAboutWords, word) != kAboutWords.end()) return std::nullopt;
  for (std::size_t length = 3; length >= 1; --length) {
    for (std::size_t at = 0; at + length <= words.size(); ++at) {
      std::string phrase = words[at];
      for (std::size_t k = 1; k < length; ++k) phrase += ' ' + words[at + k];
      const auto found = std::ranges::find(kHeaderPhrases, phrase, &HeaderPhrase::words);
      if (found != kHeaderPhrases.end()) return found->label;
    }
  }
  return std::nullopt;
}

// The cheap look before any table is read: a word a credential's header
// could hold (a superset: it also finds "opinion" and "passenger"), or a
// tag in the middle of a word, which hides any word.
constexpr std::string_view kHeaderLook =
    R"((?i)pass|pwd|secret|sekret|token|api|access|has[lł]|hase[lł]|haśl|pin|credential|logowania|dostępowe|klucz|private|\pL</?(?:span|b|i|em|strong|u|sup|sub|code|mark|small)\b)";

const rx::Regex& header_look() {
  static const rx::Regex look{std::string(kHeaderLook)};
  return look;
}

// Whether a cell may hold a header word: the first three letters of one
// (any case) stand in it. Most cells hold none; this tells before any word
// is cut, and costs less than a pattern on a few bytes.
bool may_name_credential(std::string_view cell) {
  static constexpr std::array<std::string_view, 17> kStems{"pas", "pwd", "has", "ha\xc5", "sec", "sek", "tok", "api",
                                                           "acc", "aut", "pin", "cre", "dan", "klu", "pri", "enc",
                                                           "bea"};
  for (std::size_t at = 0; at + 3 <= cell.size(); ++at) {
    const char first = static_cast<char>(cell[at] | 0x20);
    if (first < 'a' || first > 'z') continue;
    const char stem[3] = {first, static_cast<char>(cell[at + 1] | 0x20), static_cast<char>(cell[at + 2] | 0x20)};
    for (std::string_view known : kStems)
      if (known[0] == stem[0] && known[1] == stem[1] && (known[2] == stem[2] || known[2] == cell[at + 2])) return true;
  }
  return false;
}

// A value cell masked under or beside a credential's header: none for what
// stays in clear. A cell that is a link stays; one holding a link and more
// keeps only its links after the label.
std::optional<Replacement> value_mask(const sanitize::TableCell& cell, std::string_view label,
                                      const SecretPatterns& patterns) {
  if (cell.start >= cell.end) return std::nullopt;
  const std::string_view text = unicode::trim_white_space(cell.text);
  if (text.starts_with('[') && text.ends_with(']')) {
    const auto marker = patterns.marker.find(text);
    if (marker && marker->start() == 0 && marker->end() == text.size()) return std::nullopt;
  }
  const std::vector<rx::Match> links = text.find("://") == std::string_view::npos
                                           ? std::vector<rx::Match>{}
                                           : patterns.url_with_path.find_all(text);
  if (links.empty()) {
    if (left_in_clear(text, label)) return std::nullopt;
    return Replacement{std::string(label), cell.start, cell.end};
  }
  std::string rest;
  std::size_t from = 0;
  for (const rx::Match& link : links) {
    rest.append(text.substr(from, link.start() - from));
    from = link.end();
  }
  rest.append(text.substr(from));
  if (std::ranges::none_of(rest, [](char c) { return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  std::string out(label);
  for (const rx::Match& link : links) {
    std::string_view url = text.substr(link.start(), link.end() - link.start());
    while (!url.empty() && (url.back() == ')' || url.back() == ']' || url.back() == '.' || url.back() == ','))
      url.remove_suffix(1);
    out += ' ';
    out += url;
  }
  return Replacement{std::move(out), cell.start, cell.end};
}

// A header cell read as a header: a few words, no digit, no ":" or "=".
bool reads_as_header(const sanitize::TableCell& cell) {
  const std::string_view text = unicode::trim_white_space(cell.text);
  if (text.empty() || text.size() > 60 || text.starts_with('[')) return false;
  bool letter = false;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = unicode::next(text, at);
    if ((c >= '0' && c <= '9') || c == ':' || c == '=' || c == '@') return false;
    if (unicode::is_alphabetic(c)) letter = true;
  }
  return letter;
}

bool marked_header_row(const std::vector<sanitize::TableCell>& row) {
  return !row.empty() && std::ranges::all_of(row, &sanitize::TableCell::header);
}

// A "<th>" that names a credential, then "<td>" cells: the row's own
// header, the row no header row.
bool row_headed(const std::vector<sanitize::TableCell>& row) {
  return !row.empty() && row.front().header && !std::ranges::all_of(row, &sanitize::TableCell::header) &&
         header_label(row.front().text);
}

// A row whose only text stands in one cell, above a table of several
// columns: a title.
bool title_row(const std::vector<sanitize::TableCell>& row, std::size_t columns) {
  return columns > 1 && std::ranges::count_if(row, [](const sanitize::TableCell& c) { return c.start < c.end; }) == 1;
}

void mask_row_after_key(const std::vector<sanitize::TableCell>& row, const SecretPatterns& patterns,
                        std::vector<Replacement>& out) {
  if (row.empty() || row.front().column != 0) return;
  const auto label = header_label(row.front().text);
  if (!label) return;
  for (std::size_t k = 1; k < row.size(); ++k)
    if (auto masked = value_mask(row[k], *label, patterns)) out.push_back(std::move(*masked));
}

// "<th" or "<td" (any case) as a whole tag name.
bool has_cell_tag(std::string_view text, bool headers_only) {
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (at + 3 >= text.size() || (text[at + 1] | 0x20) != 't') continue;
    const char second = static_cast<char>(text[at + 2] | 0x20);
    if (second != 'h' && (headers_only || second != 'd')) continue;
    const char after = text[at + 3];
    if (after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\n' || after == '\r' || after == '\f')
      return true;
  }
  return false;
}

// The HTML tables of `text`, only the tables parsed: most of a long text
// lies outside them. With `looked`, only tables in whose markup a
// credential's header may stand.
std::vector<sanitize::Table> parsed_tables(std::string_view text, bool looked) {
  std::vector<sanitize::Table> tables;
  for (const sanitize::TableRange range : sanitize::html_table_ranges(text)) {
    const std::string_view part = text.substr(range.start, range.end - range.start);
    if (looked && (!has_cell_tag(part, false) || !header_look().is_match(part))) continue;
    for (sanitize::Table& table : sanitize::html_tables(part)) {
      for (auto& row : table.rows) {
        for (sanitize::TableCell& cell : row) {
          cell.start += range.start;
          cell.end += range.start;
        }
      }
      tables.push_back(std::move(table));
    }
  }
  return tables;
}

// The text tables of `text` outside its HTML tables, whose lines are
// markup: only the rest is read.
std::vector<sanitize::Table> typed_tables(std::string_view text, bool html) {
  if (!html) return sanitize::text_tables(text, names_credential);
  std::vector<sanitize::Table> tables;
  std::size_t from = 0;
  const auto read = [&](std::size_t to) {
    if (to <= from) return;
    for (sanitize::Table& table : sanitize::text_tables(text.substr(from, to - from), names_credential)) {
      for (auto& row : table.rows) {
        for (sanitize::TableCell& cell : row) {
          cell.start += from;
          cell.end += from;
        }
      }
      tables.push_back(std::move(table));
    }
  };
  for (const sanitize::TableRange range : sanitize::html_table_ranges(text)) {
    read(range.start);
    from = range.end;
  }
  read(text.size());
  return tables;
}

// Where a position of a text stands after `replacements` (ascending,
// disjoint) were applied; a position inside a replaced span goes to its
// replacement's start.
class Shift {
 public:
  explicit Shift(const std::vector<Replacement>& replacements) : replacements_(replacements) {}
  // Positions asked for must not go down.
  std::size_t operator()(std::size_t position) {
    while (next_ < replacements_.size() && replacements_[next_].end <= position) {
      delta_ += static_cast<std::ptrdiff_t>(replacements_[next_].text.size()) -
                static_cast<std::ptrdiff_t>(replacements_[next_].end - replacements_[next_].start);
      ++next_;
    }
    if (next_ < replacements_.size() && replacements_[next_].start < position)
      position = replacements_[next_].start;
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(position) + delta_);
  }

 private:
  const std::vector<Replacement>& replacements_;
  std::size_t next_ = 0;
  std::ptrdiff_t delta_ = 0;
};

std::vector<rx::Span> shifted(std::vector<rx::Span> spans, const std::vector<Replacement>& replacements) {
  std::ranges::sort(spans, {}, &rx::Span::start);
  Shift shift(replacements);
  for (rx::Span& span : spans) span.start = shift(span.start);
  Shift shift_end(replacements);
  std::ranges::sort(spans, {}, &rx::Span::end);
  for (rx::Span& span : spans) span.end = shift_end(span.end);
  std::ranges::sort(spans, {}, &rx::Span::start);
  return spans;
}

// Whether [start, end) lies within one of `spans` (ascending, disjoint).
bool within(const std::vector<rx::Span>& spans, std::size_t start, std::size_t end) {
  const auto it = std::ranges::partition_point(spans, [&](const rx::Span& s) { return s.end < end; });
  return it != spans.end() && it->start <= start;
}

void drop_quiet(std::vector<SecretMatch>& matches, QuietSpans quiet) {
  if (quiet.empty()) return;
  std::vector<rx::Span> spans(quiet.begin(), quiet.end());
  std::ranges::sort(spans, {}, &rx::Span::start);
  // Merged, so one binary search answers.
  std::vector<rx::Span> merged;
  for (const rx::Span& s : spans) {
    if (!merged.empty() && s.start <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, s.end);
    } else {
      merged.push_back(s);
    }
  }
  std::erase_if(matches, [&](const SecretMatch& m) { return m.order == kKeyValueOrder && within(merged, m.start, m.end); });
}

}  // namespace

std::optional<std::string_view> header_label(std::string_view cell) {
  if (!may_name_credential(cell)) return std::nullopt;
  return label_of_words(header_words(cell));
}

bool names_credential(std::string_view cell) { return header_label(cell).has_value(); }

TableSecrets table_secrets(std::span<const sanitize::Table> tables) {
  const SecretPatterns& patterns = secret_patterns();
  struct Column {
    std::size_t first = 0;
    std::size_t end = 0;
    std::string_view label;
  };
  TableSecrets out;
  for (const sanitize::Table& table : tables) {
    const auto& rows = table.rows;
    std::size_t width = 0;
    for (const auto& row : rows)
      for (const sanitize::TableCell& cell : row) width = std::max(width, cell.column + cell.columns);
    std::vector<Column> columns;  // of the last header rows
    for (std::size_t r = 0; r < rows.size();) {
      // A run of header rows: the first row of a table, the row under a
      // title row, and rows of header cells.
      std::size_t end = r;
      if (r == 0 && !row_headed(rows[0])) {
        end = 1;
        if (rows.size() > 2 && title_row(rows[0], width)) end = 2;
      }
      while (end < rows.size() && marked_header_row(rows[end]) && !(table.ruled && end == 0)) ++end;
      if (end == r) {
        mask_row_after_key(rows[r], patterns, out.masked);
        for (const sanitize::TableCell& cell : rows[r]) {
          const auto column = std::ranges::partition_point(columns, [&](const Column& c) { return c.end <= cell.column; });
          if (column == columns.end() || column->first >= cell.column + cell.columns) continue;
          if (auto masked = value_mask(cell, column->label, patterns)) out.masked.push_back(std::move(*masked));
        }
        ++r;
        continue;
      }
      const bool values_below = end < rows.size();
      columns.clear();
      for (std::size_t h = r; h < end; ++h) {
        const auto& row = rows[h];
        // A title over the whole table names no column: "Hasła do VPN" above
        // "Login | Hasło" does not make the logins passwords.
        if (h == 0 && end > 1 && title_row(row, width)) continue;
        const bool marked = marked_header_row(row) && !table.ruled;
        const bool key_first = !row.empty() && row.front().column == 0 && header_label(row.front().text);
        if (key_first && !marked) {
          // A key and its values, or a header row: both read alike here.
          mask_row_after_key(row, patterns, out.masked);
        }
        for (std::size_t k = 0; k < row.size(); ++k) {
          const auto label = header_label(row[k].text);
          if (!label) continue;
          // Empty header cells after it: a header spanning columns, as
          // Markdown, which has no spans, writes it.
          std::size_t last = k;
          while (last + 1 < row.size() && row[last + 1].start >= row[last + 1].end && row[last + 1].text.empty()) ++last;
          columns.push_back({row[k].column, row[last].column + row[last].columns, *label});
          const bool read_as_header = marked || !key_first;
          if (read_as_header && values_below && k + 1 < row.size() && !header_label(row[k + 1].text) &&
              reads_as_header(row[k + 1]) && row[k + 1].start < row[k + 1].end)
            out.kept.push_back({row[k + 1].start, row[k + 1].end});
        }
      }
      std::ranges::sort(columns, {}, &Column::first);
      r = end;
    }
  }
  out.masked = disjoint(std::move(out.masked));
  std::ranges::sort(out.kept, {}, &rx::Span::start);
  return out;
}

MaskedTables mask_tables(std::string_view text) {
  const bool html = has_cell_tag(text, false);
  const bool typed = sanitize::holds_cell_separator(text);
  if ((!html && !typed) || !header_look().is_match(text)) return {};
  std::vector<sanitize::Table> tables;
  if (html) tables = parsed_tables(text, true);
  if (typed) std::ranges::move(typed_tables(text, html), std::back_inserter(tables));
  TableSecrets found = table_secrets(tables);
  MaskedTables out;
  if (found.masked.empty()) {
    out.kept = std::move(found.kept);
    return out;
  }
  out.kept = shifted(std::move(found.kept), found.masked);
  out.text = apply_replacements(text, found.masked);
  return out;
}

std::optional<std::string> mask_link_values(std::string_view html) {
  constexpr std::size_t npos = std::string_view::npos;
  // The key and its colon stand at most this far before the colon.
  constexpr std::size_t kHead = 160;
  const rx::Regex& re = secret_patterns().loose_link;
  std::vector<Replacement> found;
  std::size_t searched = 0;  // the end of the last window searched
  LinkColon colon_of;
  LinkTextEnd text_end_of;
  for (std::size_t at = html.find("<a"); at != npos; at = html.find("<a", at + 2)) {
    const std::optional<std::size_t> colon = colon_of(html, at);
    if (!colon) continue;
    const std::optional<std::size_t> end = text_end_of(html, at);
    if (!end || *end <= searched) continue;
    std::size_t from = std::max(searched, *colon > kHead ? *colon - kHead : 0);
    while (from > searched && (static_cast<unsigned char>(html[from]) & 0xC0) == 0x80) --from;
    each_loose_pair(
        html.substr(0, *end), re, {},
        [&](const SecretMatch& m) { found.push_back({std::string(m.label), m.start, m.end}); }, from);
    searched = *end;
  }
  if (found.empty()) return std::nullopt;
  return apply_replacements(html, disjoint(std::move(found)));
}

std::optional<std::string> mask_cell_secrets(std::string_view html) {
  const bool cells = has_cell_tag(html, false);
  const bool typed = sanitize::holds_cell_separator(html);
  if (!cells && !typed) return std::nullopt;
  // Table work only where a table may hold a credential.
  const bool look = header_look().is_match(html);
  if (!cells && !look) return std::nullopt;
  std::vector<SecretMatch> matches = find_secret_matches(html, false, false, false);
  if (matches.empty() && !look) return std::nullopt;
  std::vector<sanitize::Table> tables;
  if (cells) tables = parsed_tables(html, false);
  const std::size_t html_count = tables.size();
  if (typed && look) std::ranges::move(typed_tables(html, cells), std::back_inserter(tables));
  TableSecrets table = table_secrets(tables);
  std::vector<Replacement> found = std::move(table.masked);
  drop_quiet(matches, table.kept);
  // Where secrets are masked before the join: HTML cells (those of nested
  // tables lie inside the cells around them: their union) and the lines of
  // text tables, while each row is still a line.
  std::vector<rx::Span> inside;
  std::vector<std::size_t> starts, ends;  // of HTML cells
  std::vector<std::size_t> blanks;        // cell starts that get a blank
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const bool credentials =
        t < html_count && std::ranges::any_of(tables[t].rows, [](const auto& row) {
          return std::ranges::any_of(row, [](const sanitize::TableCell& c) { return header_label(c.text).has_value(); });
        });
    rx::Span block{std::string_view::npos, 0};
    bool first_cell = true;
    for (const auto& row : tables[t].rows) {
      for (const sanitize::TableCell& cell : row) {
        if (cell.start >= cell.end) continue;
        if (t < html_count) {
          inside.push_back({cell.start, cell.end});
          starts.push_back(cell.start);
          ends.push_back(cell.end);
          // The text runs a credential table's cells and rows together:
          // "Token" and "https://..." would read as one key and its value.
          if (credentials && !first_cell) blanks.push_back(cell.start);
          first_cell = false;
        } else {
          block = {std::min(block.start, cell.start), std::max(block.end, cell.end)};
        }
      }
    }
    if (block.start < block.end) inside.push_back(block);
  }
  std::ranges::sort(inside, {}, &rx::Span::start);
  std::ranges::sort(starts);
  std::ranges::sort(ends);
  std::vector<rx::Span> merged;
  for (const rx::Span& span : inside) {
    if (!merged.empty() && span.start <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, span.end);
    } else {
      merged.push_back(span);
    }
  }
  take_in_order(matches, [&](const SecretMatch& m) {
    const auto cell = std::ranges::partition_point(merged, [&](const rx::Span& s) { return s.end <= m.start; });
    if (cell == merged.end() || cell->start > m.start || m.end > cell->end) return;
    if (!m.label.empty()) {
      found.push_back({std::string(m.label), m.start, m.end});
      return;
    }
    if (m.plain_marker) return;
    // A number at a cell's edge is joined to the next cell's text: a blank
    // keeps it a number of its own.
    const bool first = std::ranges::binary_search(starts, m.start);
    const bool last = std::ranges::binary_search(ends, m.end);
    if (!first && !last) return;
    std::string spaced(html.substr(m.start, m.end - m.start));
    if (first) spaced.insert(0, " ");
    if (last) spaced += ' ';
    found.push_back({std::move(spaced), m.start, m.end});
  });
  std::vector<Replacement> out = disjoint(std::move(found));
  if (!blanks.empty()) {
    std::ranges::sort(blanks);
    std::vector<Replacement> spaced;
    std::size_t r = 0;
    for (const std::size_t at : blanks) {
      while (r < out.size() && out[r].end <= at) ++r;
      if (r < out.size() && out[r].start == at) {
        if (!out[r].text.starts_with(' ')) out[r].text.insert(0, " ");
      } else if (r >= out.size() || out[r].start > at) {
        spaced.push_back({" ", at, at});
      }
    }
    std::ranges::move(spaced, std::back_inserter(out));
    std::ranges::stable_sort(out, {}, &Replacement::start);
  }
  if (out.empty()) return std::nullopt;
  return apply_replacements(html, out);
}

std::vector<rx::Span> text_table_spans(std::string_view text) {
  if (!sanitize::holds_cell_separator(text) || !header_look().is_match(text)) return {};
  std::vector<rx::Span> blocks;
  for (const sanitize::Table& table : sanitize::text_tables(text, names_credential)) {
    rx::Span block{std::string_view::npos, 0};
    for (const auto& row : table.rows) {
      for (const sanitize::TableCell& cell : row) {
        if (cell.start >= cell.end) continue;
        block = {std::min(block.start, cell.start), std::max(block.end, cell.end)};
      }
    }
    if (block.start < block.end) blocks.push_back(block);
  }
  return blocks;
}

std::vector<Replacement> mask_secrets(std::string_view text, PlaceholderTable& placeholders, bool link_mode,
                                      bool keyword_before, bool keyword_after, QuietSpans quiet) {
  std::vector<SecretMatch> matches = find_secret_matches(text, link_mode, keyword_before, keyword_after);
  drop_quiet(matches, quiet);
  std::vector<Replacement> out;
  take_in_order(matches, [&](const SecretMatch& m) {
    std::string replacement;
    if (!m.label.empty()) {
      replacement = std::string(m.label);
    } else if (m.plain_marker) {
      replacement = std::string(plain_marker(m.kind));
    } else {
      replacement = placeholder_for(placeholders, m.kind, text.substr(m.start, m.end - m.start));
    }
    out.push_back({std::move(replacement), m.start, m.end});
  });
  return out;
}

std::string mask_secrets_in(std::string_view text, PlaceholderTable& placeholders, bool keyword_before,
                            bool keyword_after, QuietSpans quiet) {
  return apply_replacements(text, mask_secrets(text, placeholders, false, keyword_before, keyword_after, quiet));
}

std::string mask_personal_numbers(std::string_view text, PlaceholderTable& placeholders) {
  const SecretPatterns& patterns = secret_patterns();
  std::vector<NumberCandidate> candidates;
  for (const rx::Match& m : patterns.nine_digits.find_all(text))
    candidates.push_back({m.start(), m.end(), MarkerKind::Phone});
  for (const rx::Match& m : patterns.nip_form.find_all(text))
    if (nip_ok(text, m.start(), m.end())) candidates.push_back({m.start(), m.end(), MarkerKind::Nip});
  if (candidates.empty()) return std::string(text);
  sort_by_start(candidates);
  std::vector<Replacement> replacements;
  std::size_t taken_end = 0;
  for (const NumberCandidate& c : candidates) {
    if (c.start < taken_end) continue;
    replacements.push_back({placeholder_for(placeholders, c.kind, text.substr(c.start, c.end - c.start)), c.start, c.end});
    taken_end = c.end;
  }
  return apply_replacements(text, replacements);
}

}  // namespace secrets
