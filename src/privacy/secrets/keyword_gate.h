// The gate in front of the rules that run only where a text holds one of
// their keywords: the vendors' token formats, the credential words, the
// password options of command-line tools, connection strings and private
// keys stored as base64. One pass of an Aho-Corasick automaton over a chunk
// of text tells which rules' keywords occur in it; a rule's pattern is
// compiled the first time a text holds one of its keywords, so a process
// whose texts hold none compiles none of them. Keywords are matched without
// regard to ASCII case; a keyword with other letters is also matched with
// them in upper case. Internal to the secrets module; the automaton is
// built once and then only read, and a lazy pattern compiles once under its
// own flag, so both are safe to share between threads.
//
//   KeywordGate gate({{"glpat-"}, {"hasło", "haslo"}});
//   gate.find("token: GLPAT-x", 0, 14, hits);   // hits == {{0, 13}}
//   gate.find("HASŁO: x", 0, 9, hits);           // hits == {{1, 6}}
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/regex.h"

namespace secrets {

class KeywordGate {
 public:
  // The keywords of each rule, in the rules' order.
  explicit KeywordGate(const std::vector<std::vector<std::string>>& keywords);

  // A keyword found: its rule and where it ends.
  struct Hit {
    std::uint32_t rule = 0;
    std::size_t end = 0;
  };
  // Appends every keyword that occurs within [from, to) of `text`, in the
  // order of their ends.
  void find(std::string_view text, std::size_t from, std::size_t to, std::vector<Hit>& hits) const;

 private:
  std::size_t classes_ = 1;            // the table's stride: the classes in use
  std::vector<std::uint8_t> class_of_;  // byte to class; 0 for a byte in no keyword
  // Per state and class, the next state's row (state * classes_), with
  // kEnds set when a keyword ends in that state; the scan reads one entry a
  // byte and looks further only where a keyword ends.
  static constexpr std::uint32_t kEnds = 0x80000000U;
  std::vector<std::uint32_t> next_;
  std::vector<std::uint32_t> first_rule_;  // per state, into `rules_`, up to the next state's
  std::vector<std::uint32_t> rules_;
};

// A pattern compiled the first time it is needed. One that does not compile
// stays absent and says why.
class LazyRegex {
 public:
  explicit LazyRegex(std::string pattern) : pattern_(std::move(pattern)) {}
  LazyRegex(const LazyRegex&) = delete;
  LazyRegex& operator=(const LazyRegex&) = delete;

  // The compiled pattern, or null when it does not compile.
  [[nodiscard]] const rx::Regex* get() const;
  // Why the pattern does not compile; empty when it does.
  [[nodiscard]] std::string error() const;
  [[nodiscard]] const std::string& pattern() const { return pattern_; }

 private:
  void compile() const;

  std::string pattern_;
  mutable std::once_flag once_;
  mutable std::optional<rx::Regex> regex_;
  mutable std::string error_;
};

}  // namespace secrets
