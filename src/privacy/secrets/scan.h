// The combined scan that every family of rules goes through. A text is cut
// into chunks of whole lines (about 2 KiB, never between two cells of an
// HTML table on lines of their own); one pass of the combined set of
// patterns tells which patterns occur in each chunk, and a family runs only
// over the chunks where its pattern does (the looser forms and the URL and
// private-key rules, whose values may cross a line, over the whole text when
// their pattern occurs anywhere). The matches of all families are then
// filtered (none inside a data URI or a marker already in the text) and
// sorted, and taken in order. `secret_patterns`, `sort_secret_matches`,
// `mask_secrets` and `mask_secrets_in` of privacy/secrets.h are defined
// here. Internal to the secrets module; the patterns are compiled once per
// process and then only read.
//
//   find_secret_matches("token: ghp_<36 chars>", false, false, false)
//   // the combined set finds the key-value rule and row 3 in the one chunk;
//   // row 3 matches at 7 with order 3, the key-value rule at 7 with order
//   // 27, the random string at 7 with order 28: sorted, row 3 comes first
//   // and `take_in_order` drops the others, which end inside it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// A run of whole lines and the combined-set patterns that occur in it. Every
// pattern of the set matches within one line, except the key-value rule
// across the line breaks between two table cells: a chunk never ends
// there. So a rule runs only over the chunks where its pattern occurs and
// finds exactly what a run over the whole text would.
struct Chunk {
  std::size_t start = 0;
  std::size_t end = 0;
  std::vector<bool> present;
};

// The AWS key id's row; a line that holds one names a credential.
inline constexpr std::size_t kSetAwsRow = 5;
// Combined-set slots after the rows.
inline constexpr std::size_t kRuleRows = 24;
inline constexpr std::size_t kSetKeyValue = kRuleRows;
inline constexpr std::size_t kSetKeywords = kRuleRows + 1;
inline constexpr std::size_t kSetUrlScheme = kRuleRows + 2;
inline constexpr std::size_t kSetPrivateKey = kRuleRows + 3;
inline constexpr std::size_t kSetMarker = kRuleRows + 4;
inline constexpr std::size_t kSetPin = kRuleRows + 5;
inline constexpr std::size_t kSetXml = kRuleRows + 6;
inline constexpr std::size_t kSetAzureKey = kRuleRows + 7;
inline constexpr std::size_t kSetLoose = kRuleRows + 8;
inline constexpr std::size_t kSetVault = kRuleRows + 9;

// Every span the rules find, markers already in the text included, filtered
// and sorted: at one start the lower order first.
[[nodiscard]] std::vector<SecretMatch> find_secret_matches(std::string_view text, bool link_mode,
                                                           bool keyword_before, bool keyword_after);

// Drops the key-value matches whose value lies within one of `quiet`.
void drop_quiet(std::vector<SecretMatch>& matches, QuietSpans quiet);

// Takes the sorted matches in order, each from where the last one taken ends:
// a match that runs past the one taken keeps its tail masked, since nothing
// of a secret may stay visible; one that ends inside it goes.
template <class Take>
void take_in_order(std::vector<SecretMatch>& matches, Take&& take) {
  std::size_t taken_end = 0;
  bool taken = false;
  for (SecretMatch& m : matches) {
    if (taken && m.start < taken_end) {
      if (m.end <= taken_end) continue;
      m.start = taken_end;
    }
    take(m);
    taken = true;
    taken_end = m.end;
  }
}

}  // namespace secrets
