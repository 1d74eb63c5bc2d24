#include "privacy/secrets/scan.h"

#include <algorithm>

#include <fmt/format.h>

#include "privacy/secrets/command_lines.h"
#include "privacy/secrets/key_value.h"
#include "privacy/secrets/families.h"
#include "privacy/secrets/keyword_families.h"
#include "privacy/secrets/loose_pairs.h"
#include "privacy/secrets/named_values.h"
#include "privacy/secrets/placeholders.h"
#include "privacy/secrets/private_keys.h"
#include "privacy/secrets/random_strings.h"
#include "privacy/secrets/rule_table.h"
#include "privacy/secrets/shared.h"
#include "privacy/secrets/tables.h"
#include "privacy/secrets/url_credentials.h"
#include "privacy/secrets/vault_values.h"

namespace secrets {

namespace {

SecretPatterns build_patterns() {
  const auto table = rule_table();
  std::vector<std::string> combined;
  for (const SecretRule& rule : table) combined.push_back(scan_pattern(rule));
  combined.emplace_back(kKeyValueWords);
  combined.emplace_back(kKeywords);
  combined.emplace_back(kUrlScheme);
  combined.emplace_back(kPrivateKeyOpen);
  combined.emplace_back(kMarker);
  combined.emplace_back(kPinWords);
  combined.emplace_back(kXmlValueWords);
  combined.emplace_back(kAzureKey);
  combined.emplace_back(kLooseKeys);
  combined.emplace_back(kVaultWords);
  return SecretPatterns{
      .rows = RowPatterns(table),
      .combined = rx::Set(combined),
      .key_value_text = rx::Regex(key_value_pattern(false)),
      .key_value_link = PatternOnFirstUse(key_value_pattern(true)),
      .loose_pairs = rx::Regex(loose_pair_pattern(false)),
      .loose_link = PatternOnFirstUse(loose_pair_pattern(true)),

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
      .pin = PatternOnFirstUse(std::string(kPin)),
      .xml_value = PatternOnFirstUse(xml_value_pattern()),
      .azure_key = rx::Regex(kAzureKey),
  };
}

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

// A value of a looser form (at `looser`, ascending) never lies in Markdown's
// own syntax: a fence's info string or a link's target is none.
void drop_markdown_syntax(std::string_view text, const std::vector<std::size_t>& looser,
                          std::vector<SecretMatch>& matches) {
  if (looser.empty()) return;
  const std::vector<rx::Span> syntax = markdown_syntax(text);
  if (syntax.empty()) return;
  std::vector<bool> drop(matches.size(), false);
  bool any = false;
  for (std::size_t i : looser) {
    const SecretMatch& m = matches[i];
    if (m.order == kKeyValueOrder && first_overlapping(syntax, m.start, m.end) != syntax.end()) drop[i] = any = true;
  }
  if (!any) return;
  std::size_t i = 0;
  std::erase_if(matches, [&](const SecretMatch&) { return drop[i++]; });
}

// Whether [start, end) lies within one of `spans` (ascending, disjoint).
bool within(const std::vector<rx::Span>& spans, std::size_t start, std::size_t end) {
  const auto it = std::ranges::partition_point(spans, [&](const rx::Span& s) { return s.end < end; });
  return it != spans.end() && it->start <= start;
}

}  // namespace

const rx::Regex& PatternOnFirstUse::get() const {
  std::call_once(once_, [this] { regex_.emplace(pattern_); });
  return *regex_;
}

const SecretPatterns& secret_patterns() {
  // The keyword families' gate is built with the patterns, so that the
  // thread that builds them before the first text builds it too.
  static const SecretPatterns patterns = [] {
    build_keyword_gate();
    return build_patterns();
  }();
  return patterns;
}

void compile_every_pattern() {
  const SecretPatterns& p = secret_patterns();
  for (std::size_t row = 0; row < p.rows.size(); ++row) p.rows[row].prepare_backward();
  for (const rx::Regex* re : {&p.key_value_text, &p.loose_pairs, &p.value_run_text, &p.value_run_link, &p.keywords,
                              &p.credential_line, &p.encoded_run, &p.url_with_path, &p.url_scheme, &p.private_key_open,
                              &p.private_key_close, &p.data_uri, &p.marker, &p.numbered_marker, &p.sealed_value,
                              &p.nine_digits, &p.nip_form, &p.azure_key})
    re->prepare_backward();
  for (const PatternOnFirstUse* lazy : {&p.key_value_link, &p.loose_link, &p.pin, &p.xml_value})
    lazy->get().prepare_backward();
  for (const SecretFamily& family : secret_families())
    if (family.compile != nullptr) family.compile();
  compile_table_patterns();
}

void sort_secret_matches(std::vector<SecretMatch>& matches) {
  std::ranges::stable_sort(matches, [](const SecretMatch& a, const SecretMatch& b) {
    return a.start != b.start ? a.start < b.start : a.order < b.order;
  });
}

std::vector<SecretMatch> find_secret_matches(std::string_view text, bool link_mode, bool keyword_before,
                                             bool keyword_after) {
  const SecretPatterns& patterns = secret_patterns();
  const std::vector<Chunk> chunks = scan_chunks(text, patterns.combined);
  std::vector<bool> present(patterns.combined.size(), false);
  for (const Chunk& chunk : chunks)
    for (std::size_t i = 0; i < present.size(); ++i)
      if (chunk.present[i]) present[i] = true;
  std::vector<SecretMatch> matches;
  std::vector<std::size_t> looser;  // the indices of the looser forms' values
  // The keyword gate's families first: one pass of the gate tells whether
  // any of them runs at all.
  run_keyword_families(text, link_mode, matches, looser);
  if (std::ranges::none_of(present, [](bool b) { return b; }) && !keyword_before && !keyword_after &&
      matches.empty())
    return {};

  std::vector<rx::Span> markers;
  for (const Chunk& chunk : chunks)
    if (chunk.present[kSetMarker])
      for (const rx::Match& m : patterns.marker.find_all(text, chunk.start, chunk.end)) markers.push_back(m.span());

  const Scan scan{text, patterns, chunks, present, markers, link_mode, keyword_before, keyword_after};
  for (const SecretFamily& family : secret_families()) {
    if (family.found_by != FoundBy::PatternSet) continue;
    const std::size_t before = matches.size();
    family.run(scan, matches);
    if (family.looser_values)
      for (std::size_t i = before; i < matches.size(); ++i) looser.push_back(i);
  }
  drop_markdown_syntax(text, looser, matches);

  filter_overlaps(text, patterns, markers, matches);
  for (const Chunk& chunk : chunks) {
    if (!chunk.present[kSetMarker]) continue;
    for (const rx::Match& m : patterns.numbered_marker.find_all(text, chunk.start, chunk.end)) {
      const rx::Span kind = *m.group(1);
      matches.push_back({m.start(), m.end(), kMarkerOrder, {}, *kind_from_name(text.substr(kind.start, kind.size())), true});
    }
  }
  sort_secret_matches(matches);
  return matches;
}

void drop_quiet(std::vector<SecretMatch>& matches, QuietSpans quiet) {
  if (quiet.empty()) return;
  // Merged, so one binary search answers.
  const std::vector<rx::Span> merged = merged_spans({quiet.begin(), quiet.end()});
  std::erase_if(matches, [&](const SecretMatch& m) { return m.order == kKeyValueOrder && within(merged, m.start, m.end); });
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

}  // namespace secrets
