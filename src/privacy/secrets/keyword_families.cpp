#include "privacy/secrets/keyword_families.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <span>

#include "privacy/secrets/command_tools.h"
#include "privacy/secrets/connection_strings.h"
#include "privacy/secrets/credential_words.h"
#include "privacy/secrets/keyword_gate.h"
#include "privacy/secrets/vendor_rules.h"

namespace secrets {

namespace {

// The gate's rules, family by family: the vendor rules, the credential
// words (one rule), the tools' rows, the connection forms.
struct Families {
  Families() {
    std::vector<std::vector<std::string>> keywords = vendor_keywords();
    words = keywords.size();
    std::ranges::move(credential_word_keywords(), std::back_inserter(keywords));
    tools = keywords.size();
    std::ranges::move(command_tool_keywords(), std::back_inserter(keywords));
    connections = keywords.size();
    std::ranges::move(connection_keywords(), std::back_inserter(keywords));
    count = keywords.size();
    gate = std::make_unique<KeywordGate>(keywords);
  }
  std::size_t words = 0;
  std::size_t tools = 0;
  std::size_t connections = 0;
  std::size_t count = 0;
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

// A line's end with its line feed, which ends a value as a blank does: a
// pattern reads the end of a range as no end of the text.
std::size_t with_feed(std::string_view text, std::size_t stop) { return std::min(stop + 1, text.size()); }

}  // namespace

void run_keyword_families(std::string_view text, bool link_mode, std::vector<SecretMatch>& out) {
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
    if (r < f.words) {
      on_lines(
          text, of_rule,
          // With the line breaks on either side, which end a token or a key at
          // the line's start and end.
          [&](std::size_t from, std::size_t to) {
            run_vendor_rule(text, r, from == 0 ? 0 : from - 1, std::min(to + 1, text.size()), out);
          },
          vendor_rule_reads_next_line(r));
    } else if (r < f.tools) {
      if (!link_mode)
        on_lines(text, of_rule, [&](std::size_t from, std::size_t to) {
          run_credential_words(text, r - f.words, from, with_feed(text, to), out);
        });
    } else if (r < f.connections) {
      if (!link_mode)
        on_lines(text, of_rule,
                 [&](std::size_t from, std::size_t to) { run_command_tool(text, r - f.tools, from, with_feed(text, to), out); });
    } else {
      on_lines(text, of_rule,
               [&](std::size_t from, std::size_t to) {
                 run_connection_form(text, r - f.connections, from, with_feed(text, to), out);
               });
    }
  }
}

}  // namespace secrets
