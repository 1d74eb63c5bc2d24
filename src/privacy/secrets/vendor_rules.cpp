#include "privacy/secrets/vendor_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "privacy/secrets/keyword_families.h"
#include "privacy/secrets/shared.h"

namespace secrets {

namespace {

// One rule as the configure step writes it; lists are one item a line.
struct VendorRuleData {
  std::string_view id;
  std::string_view regex;
  std::string_view keywords;
  double entropy;
  int secret_group;
  std::string_view allow_secret;  // allow-list expressions matched against the secret
  std::string_view allow_match;   // ... against the whole match
  std::string_view allow_line;    // ... against the match's line
  std::string_view stop_words;
};

#include "privacy/vendor_rules.inc"

std::vector<std::string_view> lines_of(std::string_view list) {
  std::vector<std::string_view> out;
  while (!list.empty()) {
    const std::size_t nl = list.find('\n');
    out.push_back(list.substr(0, nl));
    if (nl == std::string_view::npos) break;
    list.remove_prefix(nl + 1);
  }
  return out;
}

// The words of a list, and the shortest one's length: a text shorter holds
// none of them.
struct StopWords {
  explicit StopWords(std::string_view list) : words(list.empty() ? std::vector<std::string_view>() : lines_of(list)) {
    shortest = words.empty() ? 0 : std::ranges::min(words, {}, &std::string_view::size).size();
  }
  std::vector<std::string_view> words;
  std::size_t shortest = 0;
};

struct CompiledRule {
  explicit CompiledRule(const VendorRuleData& data)
      : regex(std::string(data.regex)),
        allow_secret(std::string(data.allow_secret)),
        allow_match(std::string(data.allow_match)),
        allow_line(std::string(data.allow_line)),
        stop_words(data.stop_words),
        label(fmt::format("[secret: {}]", data.id)) {}
  LazyRegex regex;
  LazyRegex allow_secret;
  LazyRegex allow_match;
  LazyRegex allow_line;
  StopWords stop_words;
  std::string label;
};

const std::vector<std::unique_ptr<CompiledRule>>& compiled_rules() {
  static const auto rules = [] {
    std::vector<std::unique_ptr<CompiledRule>> out;
    for (const VendorRuleData& data : kVendorRules) out.push_back(std::make_unique<CompiledRule>(data));
    return out;
  }();
  return rules;
}

double entropy_bits(std::string_view s) {
  std::array<std::size_t, 256> counts{};
  for (char c : s) ++counts[static_cast<unsigned char>(c)];
  double bits = 0;
  const auto n = static_cast<double>(s.size());
  for (std::size_t count : counts) {
    if (count == 0) continue;
    const double p = static_cast<double>(count) / n;
    bits -= p * std::log2(p);
  }
  return bits;
}

bool allowed_by(const LazyRegex& list, std::string_view text) {
  if (list.pattern().empty()) return false;
  const rx::Regex* re = list.get();
  return re != nullptr && re->is_match(text);
}

bool holds_stop_word(const StopWords& list, std::string_view secret) {
  if (list.words.empty() || secret.size() < list.shortest) return false;
  std::string lower(secret);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (std::string_view word : list.words)
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace

std::vector<std::vector<std::string>> vendor_keywords() {
  std::vector<std::vector<std::string>> out;
  for (const VendorRuleData& data : kVendorRules) {
    out.emplace_back();
    for (std::string_view word : lines_of(data.keywords)) out.back().emplace_back(word);
  }
  return out;
}

std::size_t vendor_rule_count() { return std::size(kVendorRules); }

namespace {

const LazyRegex& allowed_values() {
  static const LazyRegex allowed{std::string(kAllowedValues)};
  return allowed;
}

}  // namespace

bool allowed_value(std::string_view value) {
  static const StopWords stop_words(kStopWords);
  return allowed_by(allowed_values(), value) || holds_stop_word(stop_words, value);
}

void compile_vendor_rules() {
  (void)allowed_value("");  // its allow-list and stop words
  for (const auto& rule : compiled_rules()) {
    if (const rx::Regex* re = rule->regex.get()) re->prepare_backward();
    for (const LazyRegex* list : {&rule->allow_secret, &rule->allow_match, &rule->allow_line})
      if (!list->pattern().empty()) (void)list->get();
  }
}

void run_vendor_rule(std::string_view text, std::size_t rule, std::size_t from, std::size_t to,
                     std::vector<SecretMatch>& out) {
  const VendorRuleData& data = kVendorRules[rule];
  const CompiledRule& compiled = *compiled_rules()[rule];
  const rx::Regex* re = compiled.regex.get();
  if (re == nullptr) return;
  for (const rx::Match& m : re->find_all(text, from, to)) {
    std::optional<rx::Span> secret;
    if (data.secret_group > 0) {
      secret = m.group(static_cast<std::size_t>(data.secret_group));
    } else {
      for (std::size_t g = 1; g <= 32 && !secret; ++g)
        if (const auto group = m.group(g); group && group->size() > 0) secret = group;
    }
    const rx::Span span = secret ? *secret : m.span();
    if (span.size() == 0) continue;
    const std::string_view value = text.substr(span.start, span.size());
    if (data.entropy > 0 && entropy_bits(value) < data.entropy) continue;
    if (allowed_value(value) || allowed_by(compiled.allow_secret, value) ||
        holds_stop_word(compiled.stop_words, value))
      continue;
    if (allowed_by(compiled.allow_match, text.substr(m.start(), m.end() - m.start()))) continue;
    if (!compiled.allow_line.pattern().empty()) {
      const std::size_t line_start = text.rfind('\n', m.start() == 0 ? 0 : m.start() - 1);
      const std::size_t begin = line_start == std::string_view::npos || m.start() == 0 ? 0 : line_start + 1;
      const std::size_t line_end = std::min(text.find('\n', m.end()), text.size());
      if (allowed_by(compiled.allow_line, text.substr(begin, line_end - begin))) continue;
    }
    out.push_back({span.start, span.end, kVendorOrder, compiled.label, MarkerKind::Secret, false});
  }
}

std::vector<std::string> unreadable_vendor_rules() {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < std::size(kVendorRules); ++r) {
    const std::string why = compiled_rules()[r]->regex.error();
    if (!why.empty()) out.push_back(fmt::format("{}: {}", kVendorRules[r].id, why));
  }
  return out;
}

}  // namespace secrets
