#include "privacy/secrets/keyword_families.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <span>

#include "privacy/secrets/families.h"
#include "privacy/secrets/keyword_gate.h"

namespace secrets {

namespace {

// The gate over the rules of every family of the keyword gate, in the
// table's order: a hit's rule is a family's `first` plus its own rule.
struct Families {
  struct Range {
    const SecretFamily* family;
    std::uint32_t first;
  };
  Families() {
    std::vector<std::vector<std::string>> keywords;
    for (const SecretFamily& family : secret_families()) {
      if (family.found_by != FoundBy::KeywordGate) continue;
      ranges.push_back({&family, static_cast<std::uint32_t>(keywords.size())});
      std::ranges::move(family.gate.keywords(), std::back_inserter(keywords));
    }
    gate = std::make_unique<KeywordGate>(keywords);
  }
  // The family of gate rule `rule`.
  [[nodiscard]] const Range& of(std::uint32_t rule) const {
    return *std::prev(std::ranges::upper_bound(ranges, rule, {}, &Range::first));
  }
  std::vector<Range> ranges;
  std::unique_ptr<KeywordGate> gate;
};

const Families& families() {
  static const Families f;
  return f;
}

// Where a rule runs: the lines that hold one of its keywords, each line once
// (every form of these families lies within a line, or, for a key whose
// value stands on a line of its own, `and_next` lines: the key's and the
// next). The lines of a rule's keywords are taken in order, so each line is
// found by reading it once.
template <class Run>
void on_lines(std::string_view text, std::span<const KeywordGate::Hit> hits, Run&& run, bool and_next = false) {
  std::size_t done = 0;  // the end of the last line run
  for (const KeywordGate::Hit& hit : hits) {
    if (hit.end <= done) continue;
    std::size_t start = hit.end - 1;
    while (start > done && text[start - 1] != '\n') --start;
    std::size_t stop = text.find('\n', hit.end);
    if (stop == std::string_view::npos) stop = text.size();
    if (and_next && stop < text.size()) {
      stop = text.find('\n', stop + 1);
      if (stop == std::string_view::npos) stop = text.size();
    }
    run(start, stop);
    done = stop;
  }
}

}  // namespace

void build_keyword_gate() { (void)families(); }

void run_keyword_families(std::string_view text, bool link_mode, std::vector<SecretMatch>& out,
                          std::vector<std::size_t>& looser) {
  const Families& f = families();
  std::vector<KeywordGate::Hit> hits;
  f.gate->find(text, 0, text.size(), hits);
  if (hits.empty()) return;
  std::ranges::stable_sort(hits, {}, &KeywordGate::Hit::rule);
  for (auto first = hits.begin(); first != hits.end();) {
    const std::uint32_t r = first->rule;
    const auto last = std::find_if(first, hits.end(), [&](const KeywordGate::Hit& h) { return h.rule != r; });
    const std::span<const KeywordGate::Hit> of_rule(first, last);
    first = last;
    const Families::Range& range = f.of(r);
    const GateRules& rules = range.family->gate;
    if (link_mode && !rules.in_links) continue;
    const std::size_t rule = r - range.first;
    const std::size_t before = out.size();
    on_lines(
        text, of_rule, [&](std::size_t from, std::size_t to) { rules.run_line(text, rule, from, to, out); },
        rules.reads_next_line != nullptr && rules.reads_next_line(rule));
    if (range.family->looser_values)
      for (std::size_t i = before; i < out.size(); ++i) looser.push_back(i);
  }
}

}  // namespace secrets
