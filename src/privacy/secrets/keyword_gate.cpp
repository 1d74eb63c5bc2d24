/*
 * Builds a keyword automaton and scans text with it, and compiles patterns on first use. The
 * constructor gives the bytes that occur in keywords their own classes, builds a trie of each
 * rule's keyword forms, and adds failure links breadth first so that every state has a move for
 * every class. It then flattens each state's rule list into `rules_`, indexed by `first_rule_`.
 * `find` reads one table entry per byte and looks up rules only where an entry carries kEnds.
 * LazyRegex compiles inside `call_once` on the first `get` or `error`, so both calls see one
 * result.
 */
#include "privacy/secrets/keyword_gate.h"

#include <algorithm>
#include <deque>
#include <map>

#include "text/unicode.h"

namespace secrets {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  std::ranges::transform(out, out.begin(), ascii_lower);
  return out;
}

}  // namespace

KeywordGate::KeywordGate(const std::vector<std::vector<std::string>>& keywords) : class_of_(256, 0) {
  // The bytes that occur in keywords get classes of their own; the rest
  // share class 0, which no keyword holds. Upper-case ASCII letters share
  // their lower-case letter's class.
  std::vector<std::vector<std::string>> forms(keywords.size());
  std::size_t classes = 1;
  for (std::size_t r = 0; r < keywords.size(); ++r) {
    for (const std::string& word : keywords[r]) {
      // Only a keyword with other letters than ASCII's needs its capitals.
      const bool ascii = std::ranges::all_of(word, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      // An ASCII word has one form; a non-ASCII word also gets its upper case with ASCII letters
      // lowered, so "hasło" adds "hasŁo". An empty or repeated form is skipped.
      for (std::string form : {lower_ascii(word), ascii ? std::string() : lower_ascii(unicode::to_upper(word))}) {
        if (form.empty() || std::ranges::find(forms[r], form) != forms[r].end()) continue;
        for (char c : form) {
          auto& cls = class_of_[static_cast<unsigned char>(c)];
          // Bytes are numbered in the order they are first seen, starting at 1.
          if (cls == 0) cls = static_cast<std::uint8_t>(classes++);
        }
        forms[r].push_back(std::move(form));
      }
    }
  }
  // Capitals take their lower-case letter's class only after all forms are read. Forms hold no
  // ASCII capitals, so the scan ignores ASCII case.
  for (char c = 'A'; c <= 'Z'; ++c) class_of_[static_cast<unsigned char>(c)] = class_of_[static_cast<unsigned char>(ascii_lower(c))];
  classes_ = classes;
  const std::size_t stride = classes_;

  // The trie, then the failure links breadth first, which turn it into the
  // automaton; each state's rules are those of its own keyword and of the
  // keywords that end it.
  std::vector<std::uint16_t> next(stride, 0);  // state * stride + class
  std::vector<std::vector<std::uint32_t>> ends(1);
  for (std::size_t r = 0; r < forms.size(); ++r) {
    for (const std::string& form : forms[r]) {
      std::uint32_t state = 0;
      for (char c : form) {
        const std::uint8_t cls = class_of_[static_cast<unsigned char>(c)];
        // A 0 entry means no edge, since the root is never a child; each new state appends a
        // zeroed row.
        if (next[state * stride + cls] == 0) {
          next[state * stride + cls] = static_cast<std::uint16_t>(ends.size());
          ends.emplace_back();
          next.resize(next.size() + stride, 0);
        }
        state = next[state * stride + cls];
      }
      ends[state].push_back(static_cast<std::uint32_t>(r));
    }
  }
  std::vector<std::uint32_t> fail(ends.size(), 0);
  std::deque<std::uint32_t> queue;
  // The root's children keep failure state 0 and start the breadth-first walk.
  for (std::size_t cls = 1; cls < stride; ++cls)
    if (next[cls] != 0) queue.push_back(next[cls]);
  while (!queue.empty()) {
    const std::uint32_t state = queue.front();
    queue.pop_front();
    // A failure state is shallower, so it was handled earlier and its rule list is already
    // complete.
    for (std::uint32_t r : ends[fail[state]]) ends[state].push_back(r);
    for (std::size_t cls = 0; cls < stride; ++cls) {
      std::uint16_t& to = next[state * stride + cls];
      const std::uint16_t via_fail = next[fail[state] * stride + cls];
      // Missing edges, and class 0 in every state, take the failure state's move, so a byte in no
      // keyword always leads back to the root.
      if (to == 0 || cls == 0) {
        to = via_fail;
      } else {
        fail[to] = via_fail;
        queue.push_back(to);
      }
    }
  }
  first_rule_.reserve(ends.size() + 1);
  for (auto& list : ends) {
    std::ranges::sort(list);
    // Removes repeats, so a rule is reported once per end even when its own keyword and a suffix
    // keyword both end here.
    const auto [first, last] = std::ranges::unique(list);
    list.erase(first, last);
    first_rule_.push_back(static_cast<std::uint32_t>(rules_.size()));
    rules_.insert(rules_.end(), list.begin(), list.end());
  }
  first_rule_.push_back(static_cast<std::uint32_t>(rules_.size()));
  next_.resize(next.size());
  for (std::size_t i = 0; i < next.size(); ++i) {
    const std::uint32_t to = next[i];
    // Each entry stores the target's row offset instead of its number, so the scan needs no
    // multiply; kEnds uses the top bit.
    next_[i] = static_cast<std::uint32_t>(to * stride) | (ends[to].empty() ? 0 : kEnds);
  }
}

void KeywordGate::find(std::string_view text, std::size_t from, std::size_t to, std::vector<Hit>& hits) const {
  to = std::min(to, text.size());
  const std::size_t stride = classes_;
  const std::uint32_t* next = next_.data();
  const std::uint8_t* class_of = class_of_.data();
  std::uint32_t row = 0;
  for (std::size_t i = from; i < to; ++i) {
    const std::uint32_t entry = next[row + class_of[static_cast<unsigned char>(text[i])]];
    row = entry & ~kEnds;
    if ((entry & kEnds) == 0) continue;
    const std::size_t state = row / stride;
    // `end` is one past the keyword's last byte: "glpat-" in "token: GLPAT-x" ends at i = 12, so
    // end = 13.
    for (std::uint32_t k = first_rule_[state]; k < first_rule_[state + 1]; ++k) hits.push_back({rules_[k], i + 1});
  }
}

const rx::Regex* LazyRegex::get() const {
  std::call_once(once_, [this] { compile(); });
  return regex_ ? &*regex_ : nullptr;
}

std::string LazyRegex::error() const {
  std::call_once(once_, [this] { compile(); });
  return error_;
}

// When compiling fails, `regex_` stays empty and the error is kept, so `get` returns null from
// then on.
void LazyRegex::compile() const {
  auto compiled = rx::Regex::compile(pattern_);
  if (compiled) {
    regex_ = std::move(*compiled);
  } else {
    error_ = compiled.error();
  }
}

}  // namespace secrets
