#include "privacy/secrets/families.h"

#include <algorithm>
#include <array>

#include "privacy/secrets/command_tools.h"
#include "privacy/secrets/connection_strings.h"
#include "privacy/secrets/cookie_headers.h"
#include "privacy/secrets/credential_words.h"
#include "privacy/secrets/key_value.h"
#include "privacy/secrets/loose_pairs.h"
#include "privacy/secrets/named_values.h"
#include "privacy/secrets/phone_plan.h"
#include "privacy/secrets/private_keys.h"
#include "privacy/secrets/random_strings.h"
#include "privacy/secrets/rule_table.h"
#include "privacy/secrets/telephones.h"
#include "privacy/secrets/url_credentials.h"
#include "privacy/secrets/vault_values.h"
#include "privacy/secrets/vendor_rules.h"
#include "privacy/secrets/webhook_addresses.h"

namespace secrets {

namespace {

// A line's end with its line feed, which ends a value as a blank does: a
// pattern reads the end of a range as no end of the text.
std::size_t with_feed(std::string_view text, std::size_t to) { return std::min(to + 1, text.size()); }

// With the line breaks on either side, which end a token or a key at the
// line's start and end.
void vendor_line(std::string_view text, std::size_t rule, std::size_t from, std::size_t to,
                 std::vector<SecretMatch>& out) {
  run_vendor_rule(text, rule, from == 0 ? 0 : from - 1, with_feed(text, to), out);
}
void credential_words_line(std::string_view text, std::size_t rule, std::size_t from, std::size_t to,
                           std::vector<SecretMatch>& out) {
  run_credential_words(text, rule, from, with_feed(text, to), out);
}
void command_tool_line(std::string_view text, std::size_t rule, std::size_t from, std::size_t to,
                       std::vector<SecretMatch>& out) {
  run_command_tool(text, rule, from, with_feed(text, to), out);
}
void connection_line(std::string_view text, std::size_t rule, std::size_t from, std::size_t to,
                     std::vector<SecretMatch>& out) {
  run_connection_form(text, rule, from, with_feed(text, to), out);
}

// Each row over the chunks that hold its pattern.
void rows(const Scan& s, std::vector<SecretMatch>& out) { run_rows(s.text, s.patterns, s.chunks, out); }
void compile_rows() {
  compile_telephone_cues();
  compile_phone_plans();
}
void key_values(const Scan& s, std::vector<SecretMatch>& out) {
  for (const Chunk& chunk : s.chunks)
    if (chunk.present[kSetKeyValue]) run_key_value(s.text, s.patterns, chunk, s.link_mode, s.markers, out);
}
// Its three slots (PIN, XML value, Azure key) are asked chunk by chunk.
void named_values(const Scan& s, std::vector<SecretMatch>& out) {
  for (const Chunk& chunk : s.chunks) run_named_values(s.text, s.patterns, chunk, out);
}
// Over the whole text: a value may stand on the line after its key.
void loose_pairs(const Scan& s, std::vector<SecretMatch>& out) {
  if (!s.link_mode && s.present[kSetLoose]) run_loose_pairs(s.text, s.patterns, s.markers, out);
}
void random_strings(const Scan& s, std::vector<SecretMatch>& out) {
  if (!s.link_mode && (s.keyword_before || s.keyword_after || s.present[kSetKeywords] || s.present[kSetAwsRow]))
    run_random_strings(s.text, s.patterns, s.chunks, s.keyword_before, s.keyword_after, out);
}
void url_credentials(const Scan& s, std::vector<SecretMatch>& out) {
  if (s.present[kSetUrlScheme]) run_url_credentials(s.text, s.patterns, out);
}
// Over the whole text: a vault's ciphertext runs over several lines.
void vault_values(const Scan& s, std::vector<SecretMatch>& out) {
  if (s.present[kSetVault]) run_vault_values(s.text, out);
}
// Over the whole text: a key's lines run to its closing line.
void private_keys(const Scan& s, std::vector<SecretMatch>& out) {
  if (s.present[kSetPrivateKey]) run_private_keys(s.text, s.patterns, out);
}

}  // namespace

std::vector<rx::Span> markdown_syntax(std::string_view text) {
  std::vector<rx::Span> out;
  std::size_t link = text.find("](");  // only moves forward: each byte is read once
  std::size_t line = 0;
  while (line < text.size()) {
    std::size_t stop = text.find('\n', line);
    if (stop == std::string_view::npos) stop = text.size();
    std::size_t first = line;
    while (first < stop && (text[first] == ' ' || text[first] == '\t' || text[first] == '>')) ++first;
    const std::string_view rest = text.substr(first, stop - first);
    // A run of backticks that another closes on the line is inline code.
    const bool fence = rest.starts_with("~~~") ||
                       (rest.starts_with("```") && rest.find('`', rest.find_first_not_of('`')) == std::string_view::npos);
    if (fence) {
      out.push_back({first, stop});
      if (link != std::string_view::npos && link < stop) link = text.find("](", stop);
    }
    while (link != std::string_view::npos && link < stop) {
      const std::size_t close = text.substr(link, stop - link).find(')');
      const std::size_t end = close == std::string_view::npos ? stop : link + close + 1;
      out.push_back({link + 1, end});
      link = text.find("](", end);
    }
    line = stop + 1;
  }
  return out;
}

std::span<const SecretFamily> secret_families() {
  using enum FoundBy;
  static const std::array<SecretFamily, 14> table{{
      {.name = "vendor token formats",
       .order = kVendorOrder,
       .found_by = KeywordGate,
       .gate = {vendor_keywords, vendor_line, vendor_rule_reads_next_line, true},
       .compile = compile_vendor_rules},
      {.name = "credential words",
       .order = kKeyValueOrder,
       .found_by = KeywordGate,
       .gate = {credential_word_keywords, credential_words_line, nullptr, false},
       .compile = compile_credential_words,
       .looser_values = true},
      {.name = "tools' password options",
       .order = kKeyValueOrder,
       .found_by = KeywordGate,
       .gate = {command_tool_keywords, command_tool_line, nullptr, false},
       .compile = compile_command_tools,
       .looser_values = true},
      {.name = "connection strings and stored keys",
       .order = kKeyValueOrder,
       .found_by = KeywordGate,
       .gate = {connection_keywords, connection_line, nullptr, true},
       .compile = compile_connection_forms,
       .looser_values = true},
      {.name = "cookie headers",
       .order = kKeyValueOrder,
       .found_by = KeywordGate,
       .gate = {cookie_header_keywords, run_cookie_headers, nullptr, false},
       .compile = compile_cookie_headers,
       .looser_values = true},
      {.name = "webhook addresses",
       .order = kKeyValueOrder,
       .found_by = KeywordGate,
       .gate = {webhook_keywords, run_webhook_addresses, nullptr, true},
       .compile = compile_webhook_addresses},
      {.name = "rule table", .order = kFirstRowOrder, .run = rows, .compile = compile_rows},
      {.name = "key and value", .order = kKeyValueOrder, .run = key_values},
      {.name = "PIN, XML value, Azure key", .order = kKeyValueOrder, .run = named_values, .looser_values = true},
      {.name = "looser pairs", .order = kKeyValueOrder, .run = loose_pairs, .looser_values = true},
      {.name = "random strings", .order = kRandomOrder, .run = random_strings},
      {.name = "URL credentials", .order = kUrlOrder, .run = url_credentials},
      {.name = "vault ciphertexts", .order = kKeyValueOrder, .run = vault_values, .compile = compile_vault_values},
      {.name = "private keys", .order = kPrivateKeyOrder, .run = private_keys},
  }};
  return table;
}

}  // namespace secrets
