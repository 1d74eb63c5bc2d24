#include "privacy/secrets/vendor_rules.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "privacy/secrets/keyword_families.h"
#include "privacy/secrets/placeholders.h"
#include "privacy/secrets/shared.h"

namespace secrets {

namespace {

// What a row asks of the value besides its shape: nothing, a digit, a
// lower-case letter (its prefix has none), or
// nothing even of a token written over (a run of one character is a key of
// the format: the all-zero key).
enum class Check { None, Digit, Letter, Runs };

// One row as the configure step writes it; keywords one a line.
struct VendorRuleData {
  std::string_view label;
  std::string_view regex;
  std::string_view keywords;
  Check check;
  bool next_line;  // the value may stand on the line after its key's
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

struct CompiledRule {
  explicit CompiledRule(const VendorRuleData& data)
      : regex(std::string(data.regex)),
        label(data.label == "-" ? std::string("[secret]") : fmt::format("[secret: {}]", data.label)) {}
  LazyRegex regex;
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

bool passes(Check check, std::string_view value) {
  switch (check) {
    case Check::None:
    case Check::Runs: return true;
    case Check::Digit: return std::ranges::any_of(value, [](char c) { return c >= '0' && c <= '9'; });
    case Check::Letter: return std::ranges::any_of(value, [](char c) { return c >= 'a' && c <= 'z'; });
  }
  return true;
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

bool vendor_rule_reads_next_line(std::size_t rule) { return kVendorRules[rule].next_line; }

void compile_vendor_rules() {
  for (const auto& rule : compiled_rules())
    if (const rx::Regex* re = rule->regex.get()) re->prepare_backward();
}

void run_vendor_rule(std::string_view text, std::size_t rule, std::size_t from, std::size_t to,
                     std::vector<SecretMatch>& out) {
  const VendorRuleData& data = kVendorRules[rule];
  const CompiledRule& compiled = *compiled_rules()[rule];
  const rx::Regex* re = compiled.regex.get();
  if (re == nullptr) return;
  // Each search from the end of the token before, not of the match: the
  // character that ends one token may begin the next one's match.
  for (std::size_t pos = from; pos < to;) {
    const std::optional<rx::Match> m = re->find(text, pos, to);
    if (!m) break;
    const std::optional<rx::Span> group = m->group(1);
    const rx::Span span = group ? *group : m->span();
    pos = std::max(span.end, m->start() + 1);
    if (span.size() == 0) continue;
    const std::string_view value = text.substr(span.start, span.size());
    if (!passes(data.check, value) || allowed_value(value)) continue;
    if (data.check != Check::Runs && written_over_token(value)) continue;
    out.push_back({span.start, span.end, kVendorOrder, compiled.label, MarkerKind::Secret, false});
  }
}

std::vector<std::string> unreadable_vendor_rules() {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < std::size(kVendorRules); ++r) {
    const std::string why = compiled_rules()[r]->regex.error();
    if (!why.empty()) out.push_back(fmt::format("{}: {}", kVendorRules[r].label, why));
  }
  return out;
}

}  // namespace secrets
