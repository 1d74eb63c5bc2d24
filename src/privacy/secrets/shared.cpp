#include "privacy/secrets/shared.h"

#include <algorithm>

#include "text/unicode.h"

namespace secrets {

namespace {

constexpr std::string_view kNumberedNouns[] = {
#include "privacy/secrets/numbered_nouns.inc"
};

}  // namespace

bool numbered_noun(std::string_view word) {
  return std::ranges::any_of(kNumberedNouns, [&](std::string_view stem) { return word.starts_with(stem); });
}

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

// The label of a secret's key word: a password's when it names one.
std::string_view key_label(std::string_view key) {
  const std::string lower = unicode::to_lower(key);
  for (std::string_view word : {"pass", "pw", "hasło", "haslo"})
    if (lower.find(word) != std::string::npos) return kPassword;
  return kSecret;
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

std::vector<rx::Span> merged_spans(std::vector<rx::Span> spans) {
  std::ranges::sort(spans, {}, &rx::Span::start);
  std::vector<rx::Span> merged;
  for (const rx::Span& span : spans) {
    if (!merged.empty() && span.start <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, span.end);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

}  // namespace secrets
