// Regular expressions for the text passes, on a linear-time engine.
//
// The engine never backtracks, so the masking patterns cost time in
// proportion to the text whatever the input (a key word followed by a long
// run of asterisks is as cheap as prose). Syntax is RE2's: `\b` is the ASCII
// word boundary, `\d`, `\w` and `\s` are ASCII, `\pL`, `\pN` are Unicode;
// there are no lookarounds and no backreferences.
//
// Patterns that are part of the program are compiled once per process, in a
// function-local static; a failure to compile one is a fault of the program
// and stops it. A compiled `Regex` and `Set` are immutable and safe to share
// between threads. Offsets are byte offsets into the UTF-8 text.
#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}  // namespace re2

namespace rx {

struct SetEngine;

struct Span {
  std::size_t start = 0;
  std::size_t end = 0;

  [[nodiscard]] std::size_t size() const { return end - start; }
  friend bool operator==(const Span&, const Span&) = default;
};

// One match: group 0 is the whole match. A match refers to its pattern's
// group names and must not outlive the `Regex` that made it.
class Match {
 public:
  [[nodiscard]] std::size_t start() const { return groups_[0]->start; }
  [[nodiscard]] std::size_t end() const { return groups_[0]->end; }
  [[nodiscard]] Span span() const { return *groups_[0]; }
  // None when the group did not take part in the match.
  [[nodiscard]] std::optional<Span> group(std::size_t index) const;
  [[nodiscard]] std::optional<Span> group(std::string_view name) const;

 private:
  friend class Regex;
  std::vector<std::optional<Span>> groups_;
  const std::map<std::string, int>* names_ = nullptr;
};

class Regex {
 public:
  [[nodiscard]] static std::expected<Regex, std::string> compile(std::string_view pattern);
  // For patterns of the program: a pattern that does not compile stops the
  // program with a message naming it.
  explicit Regex(std::string_view pattern);

  [[nodiscard]] bool is_match(std::string_view text) const;
  // The leftmost match that lies within [from, to) (`to` past the end means
  // the end). The text outside still counts as context for `\b` and `^`.
  [[nodiscard]] std::optional<Match> find(std::string_view text, std::size_t from = 0,
                                          std::size_t to = std::string_view::npos) const;
  // Where the match `find` gives lies, without its groups, which the engine
  // takes at a far higher cost per byte.
  [[nodiscard]] std::optional<Span> find_span(std::string_view text, std::size_t from = 0,
                                              std::size_t to = std::string_view::npos) const;
  // Every match within [from, to) from left to right, none overlapping another.
  [[nodiscard]] std::vector<Match> find_all(std::string_view text, std::size_t from = 0,
                                            std::size_t to = std::string_view::npos) const;
  // Every match replaced by `rewrite`, where "$1" or "${name}" stands for a
  // group's text and "$$" for a dollar sign.
  [[nodiscard]] std::string replace_all(std::string_view text, std::string_view rewrite) const;

  [[nodiscard]] const std::string& pattern() const;

  // Builds now what the engine otherwise builds at the pattern's first
  // match: the program that runs backwards to find where a match starts.
  void prepare_backward() const;

 private:
  explicit Regex(std::shared_ptr<const re2::RE2> re) : re_(std::move(re)) {}
  std::shared_ptr<const re2::RE2> re_;
};

// A set of patterns that tells in one scan which of them occur in a text.
class Set {
 public:
  [[nodiscard]] static std::expected<Set, std::string> compile(std::span<const std::string> patterns);
  explicit Set(std::span<const std::string> patterns);

  // One flag per pattern, in the order given. When the engine cannot finish
  // the scan within its memory budget every flag is set, so callers that
  // skip absent patterns never skip one that occurs.
  [[nodiscard]] std::vector<bool> matches(std::string_view text) const;
  [[nodiscard]] std::size_t size() const { return count_; }

 private:
  Set(std::shared_ptr<const SetEngine> set, std::size_t count) : set_(std::move(set)), count_(count) {}
  std::shared_ptr<const SetEngine> set_;
  std::size_t count_ = 0;
};

}  // namespace rx
