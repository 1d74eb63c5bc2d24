// The tool `search_tickets`: open cached tickets whose subject holds every
// word of the query, ignoring case and Polish diacritics, with a second
// chance for Polish word forms; at most 20, newest change first.
//
// A query word matches a subject when its folded form occurs in the folded
// subject, or, for a word of letters only, when one of its terms occurs in
// the subject's joined terms. A term is a word of four letters as folded,
// or the folded Polish stem of a longer word; words of fewer than four
// letters and a few stop words give none. Substring tests compare bytes, so
// "port" finds "raport". The subject is matched as the assistant would see
// it, masked, but numbered in a table of its own so that matching does not
// change the placeholder numbers of the process. The subjects' forms are
// kept with the cache for the calls after, while they would be masked the
// same; within a call each distinct word of the subjects is stemmed once.
// Besides the read-tool frame the handler reads no file.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "json/record.h"
#include "json/value.h"
#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "mcp/call/read_frame.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"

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

// The tokens (`search_token`) of the pieces one call has met, each piece
// worked out once: the subjects of a team repeat the same few thousand words.
class SearchTokens {
 public:
  using Token = std::optional<std::pair<std::string, std::string>>;
  [[nodiscard]] const Token& of(std::string_view piece);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, Token, Hash, std::equal_to<>> tokens_;
};

// Whether every word matches the subject (already masked).
[[nodiscard]] bool match_subject_words(std::string_view masked_subject, const std::vector<QueryWord>& words,
                                       SearchTokens& tokens);
[[nodiscard]] bool match_subject_words(std::string_view masked_subject, const std::vector<QueryWord>& words);

// The forms of a masked subject that the words are compared with.
[[nodiscard]] CacheMemo::SubjectForms subject_forms(std::string_view masked_subject);
// Whether every word matches the subject of the forms; works out the joined
// terms when a word needs them.
[[nodiscard]] bool match_subject_forms(CacheMemo::SubjectForms& forms, const std::vector<QueryWord>& words,
                                       SearchTokens& tokens);

// The open tickets, of the project when one is given, whose subject,
// masked, matches every word; ascending id. The subjects' forms are kept in
// `kept` for the calls after, while the mask state masks them the same.
[[nodiscard]] std::vector<const cache::Issue*> filter_search_matches(const cache::LoadedData& loaded,
                                                                     const SearchArgs& args, mask::MaskState& mask,
                                                                     const std::vector<QueryWord>& words,
                                                                     CacheMemo::SearchForms& kept);

// One result row.
struct SearchRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::string url;
  std::optional<mask::Shown> project;
  std::uint64_t projectId = 0;
  std::optional<mask::Shown> status;
  std::optional<mask::Shown> assignee;
  std::optional<double> estimatedHours;
};

// The reply: the cache's fetch time and the rows.
struct SearchReply {
  std::optional<std::string> fetchedAt;
  std::vector<SearchRow> tickets;
};

[[nodiscard]] SearchRow search_result_row(const cache::Issue& ticket, ReadFrame& frame);

// The rows of the first 20 tickets.
[[nodiscard]] std::vector<SearchRow> take_search_rows(const std::vector<const cache::Issue*>& sorted, ReadFrame& frame);

// The handler: {"fetchedAt", "tickets"}.
[[nodiscard]] ToolOutcome search_tickets(CallContext& context, const SearchArgs& args);

}  // namespace mcp

template <>
struct json::Record<mcp::SearchRow> {
  static constexpr std::string_view name = "SearchRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::SearchRow::id),
      json::optional("subject", &mcp::SearchRow::subject),
      json::required("url", &mcp::SearchRow::url),
      json::optional("project", &mcp::SearchRow::project),
      json::required("projectId", &mcp::SearchRow::projectId),
      json::optional("status", &mcp::SearchRow::status),
      json::optional("assignee", &mcp::SearchRow::assignee),
      json::optional("estimatedHours", &mcp::SearchRow::estimatedHours),
  };
};

template <>
struct json::Record<mcp::SearchReply> {
  static constexpr std::string_view name = "SearchReply";
  static constexpr auto fields = std::tuple{
      json::optional("fetchedAt", &mcp::SearchReply::fetchedAt),
      json::required("tickets", &mcp::SearchReply::tickets),
  };
};
