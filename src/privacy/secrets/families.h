// The families of secret rules, as one table: each family's name, its
// order, how the scan finds where it may match, and its runner. The scan
// (scan.h) runs them in the table's order and knows no family by name; this
// header is the one place that lists the orders. Internal to the secrets
// module; the table is built once and then only read.
//
// Orders. At one start the match of the lower order wins; a match that ends
// inside one taken earlier goes (scan.h, `take_in_order`). Of equal orders
// at one start, the family run first wins.
//   0      private keys, and the markers already in the text (the scan's own)
//   1..24  the rows of the rule table, each its row number (rule_table.h)
//   26     a vendor's token format: loses a tie only to the rule table
//   27     a key and its value, in every family that reads one (key-value,
//          looser pairs, PIN, XML value, Azure key, credential words, tools'
//          password options, connection strings, cookies), and the values
//          that are credentials by their place (a webhook's path, a vault's
//          ciphertext)
//   28     a random-looking string on a line that names a credential
//   29     credentials in a URL
//
// How a family is found:
//   - by the keyword gate (keyword_gate.h): a list of keywords per rule,
//     matched in one Aho-Corasick pass over the text; the rule runs on
//     each line that holds one of its keywords, and its patterns are
//     compiled only when a text first holds one;
//   - by the pattern set: words or patterns in the scan's combined set
//     (`SecretPatterns::combined`, slots in scan.h), which tells which
//     chunks of about 2 KiB hold them; the family runs over those chunks, or
//     over the whole text where its value may cross a line.
//
// Adding a family: write its rules in a file of their own, with a runner,
// and add one row here. Choose the keyword gate when the family has
// literal keywords that every match holds (a vendor's prefix, "hasło", a
// tool's name) and its forms lie within a line (or a line and the next):
// it costs nothing on a text that lacks them, and a family of many rules
// costs one pass, not one per rule. Choose the pattern set when a match
// needs no fixed word (a number's shape, a random string), may cross lines,
// or is found by one pattern cheap enough to run in the combined set; its
// words then take a slot in scan.h. Give it a new order only when it must
// win or lose a tie against another family at one start; most key-and-value
// forms take 27.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"
#include "privacy/secrets/scan.h"

namespace secrets {

inline constexpr std::uint32_t kFirstOrder = 0;
inline constexpr std::uint32_t kPrivateKeyOrder = kFirstOrder;
inline constexpr std::uint32_t kMarkerOrder = kFirstOrder;
inline constexpr std::uint32_t kFirstRowOrder = 1;  // row n has order n
inline constexpr std::uint32_t kVendorOrder = 26;
inline constexpr std::uint32_t kKeyValueOrder = 27;
inline constexpr std::uint32_t kRandomOrder = 28;
inline constexpr std::uint32_t kUrlOrder = 29;
static_assert(kFirstRowOrder + kRuleRows <= kVendorOrder, "the rule table's rows win every tie against the vendors");

enum class FoundBy : std::uint8_t { KeywordGate, PatternSet };

// What a family of the pattern set reads: the text, where the combined set
// found its words (per chunk, and anywhere), the markers already in the
// text, and how the text is read.
struct Scan {
  std::string_view text;
  const SecretPatterns& patterns;
  const std::vector<Chunk>& chunks;
  const std::vector<bool>& present;
  const std::vector<rx::Span>& markers;  // ascending, disjoint
  bool link_mode = false;                // the decoded text of a link
  bool keyword_before = false;           // the first line names a credential
  bool keyword_after = false;            // the last line names a credential
};

// The rules of a family of the keyword gate.
struct GateRules {
  // The keywords of each rule, in the rules' order.
  std::vector<std::vector<std::string>> (*keywords)() = nullptr;
  // The matches of rule `rule` on the line [from, to) of `text` (without
  // its line feed).
  void (*run_line)(std::string_view text, std::size_t rule, std::size_t from, std::size_t to,
                   std::vector<SecretMatch>& out) = nullptr;
  // Whether the rule also reads the line after its keyword's; none: never.
  bool (*reads_next_line)(std::size_t rule) = nullptr;
  // Whether it runs on the decoded text of a link too.
  bool in_links = true;
};

struct SecretFamily {
  std::string_view name;
  // Its matches' order; the rule table's rows count up from it.
  std::uint32_t order = 0;
  FoundBy found_by = FoundBy::PatternSet;
  // A family of the pattern set: its matches over the scan.
  void (*run)(const Scan& scan, std::vector<SecretMatch>& out) = nullptr;
  // A family of the keyword gate.
  GateRules gate = {};
  // Compiles what it would compile on its first use; none when it has
  // nothing of the kind.
  void (*compile)() = nullptr;
  // Its matches of the key-value order are values read after a key in a
  // looser form than the key-value rule's: Markdown's own syntax is never
  // one of them (`markdown_syntax`).
  bool looser_values = false;
};

// The spans of `text` that are Markdown's syntax rather than its words: a
// code fence's line with its info string ("```shell"), and a link's target
// ("](#password-grant)", to its closing parenthesis or the line's end).
// Ascending and disjoint.
[[nodiscard]] std::vector<rx::Span> markdown_syntax(std::string_view text);

// Every family, in the order the scan runs them: the keyword gate's, then
// the pattern set's.
[[nodiscard]] std::span<const SecretFamily> secret_families();

}  // namespace secrets
