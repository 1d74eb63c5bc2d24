#include "privacy/secrets/rule_table.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

#include <fmt/format.h>

#include "privacy/secrets/checksums.h"
#include "privacy/secrets/command_lines.h"
#include "privacy/secrets/numbers.h"
#include "privacy/secrets/placeholders.h"
#include "privacy/secrets/shared.h"
#include "privacy/secrets/telephones.h"

namespace secrets {

namespace {

// A key holds digits and capitals: "sk-ssh-ed25519-cert-v01", a name of
// words and numbers, is none.
bool digits_and_capitals(std::string_view text, std::size_t start, std::size_t end) {
  const std::string_view v = text.substr(start, end - start);
  return std::ranges::any_of(v, [](char c) { return c >= '0' && c <= '9'; }) &&
         std::ranges::any_of(v, [](char c) { return c >= 'A' && c <= 'Z'; });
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

std::vector<SecretRule> token_rows() {
  std::vector<SecretRule> t;
  t.push_back({R"(\bsk-ant-(?:api03|admin01)-[A-Za-z0-9_\-]{20,})", nullptr, "[secret: Anthropic key]"});
  t.push_back({R"(\bsk-(?:proj-|svcacct-|admin-)?[A-Za-z0-9_\-]{20,})", digits_and_capitals, "[secret: OpenAI key]"});
  t.push_back({R"(\b(?:(?:ghp|gho|ghu|ghs|ghr)_[A-Za-z0-9]{36,}|github_pat_[A-Za-z0-9_]{22,}))", nullptr,
               "[secret: GitHub token]"});
  t.push_back({R"(\bglpat-[A-Za-z0-9_\-]{20,})", nullptr, "[secret: GitLab token]"});
  t.push_back({R"(\bxox[abeprs]-[A-Za-z0-9\-]{10,})", nullptr, "[secret: Slack token]"});
  t.push_back({R"(\b(?:AKIA|ASIA)[A-Z0-9]{16}\b)", nullptr, "[secret: AWS key]"});
  // A key runs on while its characters do: a longer run is masked whole.
  t.push_back({R"(\bAIza[0-9A-Za-z_\-]{35,})", nullptr, "[secret: Google key]"});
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
  return t;
}

// The IBAN row. The optional last group of an IBAN also takes what follows
// the number ("... 2874 PLN", "...2874-1", "... 2874-2024"); the number
// ends at its country's length, and the search goes on right after it. A
// match that is no IBAN there is searched again from its second character:
// what it took may begin a valid IBAN, which must not be hidden ("XX00 1234
// PL61 ...").
void run_iban_row(std::string_view text, const rx::Regex& re, const Chunk& chunk, std::uint32_t order,
                  const SecretRule& rule, std::vector<SecretMatch>& out) {
  std::size_t pos = chunk.start;
  while (const auto m = re.find(text, pos, chunk.end)) {
    rx::Span span = m->span();
    const auto end = iban_end(text, span);
    if (!end) {
      pos = span.start + 1;
      continue;
    }
    span.end = *end;
    out.push_back({span.start, span.end, order, rule.label, rule.kind, false});
    pos = span.end;
  }
}

// The rows of numbers that begin with a digit match from a word boundary
// or from the character before the number: the number begins at its first
// digit.
bool from_character_before(const SecretRule& rule) {
  return rule.check == polish_account_ok || rule.check == card_ok || rule.check == pesel_ok;
}
rx::Span from_first_digit(std::string_view text, rx::Span span) {
  while (span.start < span.end && !is_ascii_digit(text[span.start])) ++span.start;
  return span;
}

// The Polish account row. A match that fails may overlap the account after
// it ("12 3456 61109010140000071219812874"), which begins after a blank or
// a hyphen: the search goes on after the first digits of the match, as no
// number begins inside a run of digits.
void run_account_row(std::string_view text, const rx::Regex& re, const Chunk& chunk, std::uint32_t order,
                     const SecretRule& rule, std::vector<SecretMatch>& out) {
  std::size_t pos = chunk.start;
  while (const auto m = re.find(text, pos, chunk.end)) {
    const rx::Span span = from_first_digit(text, m->span());
    if (rule.check(text, span.start, span.end)) {
      out.push_back({span.start, span.end, order, rule.label, rule.kind, false});
      pos = span.end;
      continue;
    }
    pos = span.start;
    while (pos < span.end && is_ascii_digit(text[pos])) ++pos;
  }
}

}  // namespace

std::span<const SecretRule> rule_table() {
  static const std::vector<SecretRule> table = [] {
    std::vector<SecretRule> rows = token_rows();
    std::ranges::move(command_line_rows(), std::back_inserter(rows));
    std::ranges::move(number_rows(), std::back_inserter(rows));
    return rows;
  }();
  return table;
}

std::string scan_pattern(const SecretRule& rule) {
  if (!rule.scan_words.empty()) return rule.scan_words;
  return from_character_before(rule) ? rule.pattern + R"((?:\b|[^0-9]))" : rule.pattern;
}

RowPatterns::RowPatterns(std::span<const SecretRule> rules) {
  rows_.reserve(rules.size());
  for (const SecretRule& rule : rules) {
    rows_.push_back(std::make_unique<PatternOnFirstUse>(rule.pattern));
    if (rule.scan_words.empty()) (void)rows_.back()->get();
  }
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

void run_rows(std::string_view text, const SecretPatterns& patterns, const std::vector<Chunk>& chunks,
              std::vector<SecretMatch>& out) {
  const auto table = rule_table();
  for (std::size_t row = 0; row < table.size(); ++row) {
    const SecretRule& rule = table[row];
    const auto order = static_cast<std::uint32_t>(kFirstRowOrder + row);
    for (const Chunk& chunk : chunks) {
      if (!chunk.present[row]) continue;
      if (rule.check == iban_ok) {
        run_iban_row(text, patterns.rows[row], chunk, order, rule, out);
        continue;
      }
      if (rule.check == polish_account_ok) {
        run_account_row(text, patterns.rows[row], chunk, order, rule, out);
        continue;
      }
      if (rule.kind == MarkerKind::Phone) {
        run_telephones(text, patterns.rows[row], chunk, order, out);
        continue;
      }
      for (const rx::Match& m : patterns.rows[row].find_all(text, chunk.start, chunk.end)) {
        rx::Span span = from_character_before(rule) ? from_first_digit(text, m.span()) : m.span();
        if (const auto v = m.group("v")) span = trim_value(text, *v);
        if (span.start >= span.end) continue;
        if (rule.check != nullptr && !rule.check(text, span.start, span.end)) continue;
        // A token written over ("ghp_xxxx...").
        if (!rule.label.empty() && written_over_token(text.substr(span.start, span.end - span.start))) continue;
        out.push_back({span.start, span.end, order, rule.label, rule.label.empty() ? rule.kind : MarkerKind::Secret,
                       false});
      }
    }
  }
}

}  // namespace secrets
