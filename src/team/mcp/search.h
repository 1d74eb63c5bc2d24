// The word matching of `search_tickets`: Polish folding, search terms and
// the test of one subject against the query's words.
//
// A query word matches a subject when its folded form occurs in the folded
// subject, or, for a word of letters only, when one of its terms occurs in
// the subject's joined terms. A term is a word of four letters as folded,
// or the folded Polish stem of a longer word; words of fewer than four
// letters and a few stop words give none. Substring tests compare bytes, so
// "port" finds "raport". Nothing here reads a file or keeps state.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mcp {

// One word of the query, prepared once per call.
struct QueryWord {
  std::string folded;
  // Empty unless every character of the word is a letter.
  std::set<std::string> terms;
};

// Replaces the nine lower-case Polish letters by their plain ones.
[[nodiscard]] std::string fold_polish(std::string_view text);

// Unicode lower-casing, then `fold_polish`.
[[nodiscard]] std::string lower_and_fold(std::string_view text);

// The term of one lower-case piece paired with the folded piece, or none.
[[nodiscard]] std::optional<std::pair<std::string, std::string>> search_token(std::string_view piece);

// The (term, folded piece) pairs of a text, each once, in byte order.
[[nodiscard]] std::set<std::pair<std::string, std::string>> tokenize_search_text(std::string_view text);

// The term set of a text: every term and every folded piece that gave one.
[[nodiscard]] std::set<std::string> search_terms(std::string_view text);

// The words of the query, split at Unicode white space, in query order.
[[nodiscard]] std::vector<QueryWord> collect_query_words(std::string_view query);

// Whether every word matches the subject (already masked).
[[nodiscard]] bool match_subject_words(std::string_view masked_subject, const std::vector<QueryWord>& words);

}  // namespace mcp
