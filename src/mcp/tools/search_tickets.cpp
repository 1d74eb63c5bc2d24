/*
 * Implements subject search. Texts are lower-cased and cut into pieces at non-word characters;
 * each piece is folded and may give a (term, folded) token. Query words are cut at white space
 * instead and compared with the folded subject, or with its joined terms. `SearchTokens` memoizes
 * pieces within one call. `CacheMemo` keeps each subject's forms by ticket id across calls, for as
 * long as the mask's text table pointer stays the same. The handler filters, sorts by last update
 * and cuts the result.
 */
#include "mcp/tools/search_tickets.h"

#include <algorithm>
#include <array>

#include "mcp/tools/my_tickets.h"
#include "privacy/shown.h"
#include "text/polish_stem.h"
#include "text/unicode.h"

namespace mcp {

namespace {

constexpr std::size_t kSearchRows = 20;
constexpr std::string_view kNoWords = "query needs at least one word";

// Compared with folded pieces, so entries must be written without diacritics.
constexpr std::array<std::string_view, 8> kStopWords{"oraz", "team", "with", "from", "przez", "zespol", "zespolu",
                                                     "zespole"};

bool is_letter(char32_t c) {
  // ASCII letters are tested directly, and non-ASCII below 0xAA never counts. Digits are no
  // letters, so "ab12" has two.
  return (c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) || (c >= 0xAA && unicode::is_alphabetic(c));
}

bool is_word_char(char32_t c) {
  // The same as `is_letter`, with ASCII digits added; '_' and '-' separate pieces.
  return (c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) ||
         (c >= 0xAA && unicode::is_alphanumeric(c));
}

char32_t fold_char(char32_t c) {
  // Only lower-case forms are mapped, so callers lower-case first. Both 'ź' and 'ż' fold to 'z'.
  switch (c) {
    case U'ó': return U'o';
    case U'ą': return U'a';
    case U'ć': return U'c';
    case U'ę': return U'e';
    case U'ł': return U'l';
    case U'ń': return U'n';
    case U'ś': return U's';
    case U'ź':
    case U'ż': return U'z';
    default: return c;
  }
}

// Calls `take` with each piece of a lower-case text between the characters
// that are no word characters.
template <class Take>
void for_each_piece(std::string_view all, Take&& take) {
  std::size_t start = 0;
  // `start` opens the current run of word characters. At each separator the run before it is
  // emitted if non-empty, and `start` jumps past the separator. For example "a--b" gives "a" and
  // "b".
  for (std::size_t pos = 0; pos < all.size();) {
    const std::size_t at = pos;
    if (is_word_char(unicode::next(all, pos))) continue;
    if (at > start) take(all.substr(start, at - start));
    start = pos;
  }
  // Emits the last run when the text does not end in a separator.
  if (all.size() > start) take(all.substr(start));
}

// The texts of `search_terms` for a lower-cased subject, in the same
// order, joined with single spaces.
std::string joined_terms(std::string_view lower, SearchTokens& tokens) {
  // Each token adds both its term and its folded piece. Sorting and `unique` drop repeats, so the
  // result follows byte order, not subject order. The views point into `tokens`' map, whose
  // elements keep their addresses across rehashing.
  std::vector<std::string_view> texts;
  for_each_piece(lower, [&](std::string_view piece) {
    if (const auto& token = tokens.of(piece)) {
      texts.push_back(token->first);
      texts.push_back(token->second);
    }
  });
  std::ranges::sort(texts);
  const auto repeated = std::ranges::unique(texts);
  texts.erase(repeated.begin(), repeated.end());
  std::string out;
  for (const std::string_view text : texts) {
    if (!out.empty()) out += ' ';
    out += text;
  }
  return out;
}

}  // namespace

std::string fold_polish(std::string_view text) {
  // Folding only shortens two-byte letters to one byte, so the input size is always enough.
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) unicode::append_utf8(out, fold_char(unicode::next(text, pos)));
  return out;
}

std::string lower_and_fold(std::string_view text) { return fold_polish(unicode::to_lower(text)); }

std::optional<std::pair<std::string, std::string>> search_token(std::string_view piece) {
  std::size_t letters = 0;
  // Only letters are counted, so a piece such as "ab12" falls below the four-letter minimum.
  for (std::size_t pos = 0; pos < piece.size();)
    if (is_letter(unicode::next(piece, pos))) ++letters;
  std::string folded = fold_polish(piece);
  if (letters < 4) return std::nullopt;
  for (std::string_view stop : kStopWords)
    if (folded == stop) return std::nullopt;
  // Exactly four letters: the folded piece is its own term, e.g. "kota" gives ("kota", "kota").
  // Longer pieces are stemmed before folding.
  if (letters == 4) return std::pair{folded, folded};
  return std::pair{fold_polish(lang::polish_stem(piece)), std::move(folded)};
}

std::set<std::pair<std::string, std::string>> tokenize_search_text(std::string_view text) {
  std::set<std::pair<std::string, std::string>> out;
  // Lower-cases first, which `search_token` and the stop-word test both need.
  for_each_piece(unicode::to_lower(text), [&](std::string_view piece) {
    if (auto token = search_token(piece)) out.insert(std::move(*token));
  });
  return out;
}

std::set<std::string> search_terms(std::string_view text) {
  std::set<std::string> out;
  for (auto& [term, folded] : tokenize_search_text(text)) {
    out.insert(term);
    out.insert(folded);
  }
  return out;
}

std::vector<QueryWord> collect_query_words(std::string_view query) {
  std::vector<QueryWord> out;
  std::size_t start = 0;
  auto take = [&](std::string_view word) {
    if (word.empty()) return;
    bool letters_only = true;
    for (std::size_t pos = 0; pos < word.size();)
      if (!is_letter(unicode::next(word, pos))) letters_only = false;
    // A word holding a digit or punctuation, such as "v2" or "raport,", gets no terms and can
    // match only through its folded form.
    out.push_back({lower_and_fold(word), letters_only ? search_terms(word) : std::set<std::string>{}});
  };
  for (std::size_t pos = 0; pos < query.size();) {
    const std::size_t at = pos;
    // Only white space splits, so punctuation stays inside the word.
    if (!unicode::is_white_space(unicode::next(query, pos))) continue;
    take(query.substr(start, at - start));
    start = pos;
  }
  // Takes the last word. An empty or all-space query yields no words, which the handler refuses.
  take(query.substr(start));
  return out;
}

const SearchTokens::Token& SearchTokens::of(std::string_view piece) {
  auto found = tokens_.find(piece);
  // Lookup uses the transparent hash without building a string. A new piece is copied into the
  // map, and the reference returned stays valid as the map grows.
  if (found == tokens_.end()) found = tokens_.emplace(std::string(piece), search_token(piece)).first;
  return found->second;
}

CacheMemo::SubjectForms subject_forms(std::string_view masked_subject) {
  CacheMemo::SubjectForms forms;
  forms.lower = unicode::to_lower(masked_subject);
  // `lower` is kept for working out the joined terms later; `folded` serves the plain substring
  // tests.
  forms.folded = fold_polish(forms.lower);
  return forms;
}

bool match_subject_forms(CacheMemo::SubjectForms& forms, const std::vector<QueryWord>& words, SearchTokens& tokens) {
  // The subject's terms are worked out only for a word that its folded form
  // does not find.
  for (const auto& word : words) {
    // A word whose folded form occurs in the subject needs no terms, e.g. "raport" inside
    // "raporty".
    if (forms.folded.find(word.folded) != std::string::npos) continue;
    if (word.terms.empty()) return false;
    // Worked out at most once per forms object. Forms kept in the memo thus keep their joined
    // terms for later calls.
    if (!forms.joined) forms.joined = joined_terms(forms.lower, tokens);
    const std::string& joined = *forms.joined;
    const bool found = std::ranges::any_of(
        word.terms, [&](const std::string& term) { return joined.find(term) != std::string::npos; });
    if (!found) return false;
  }
  // An empty word list matches every subject.
  return true;
}

bool match_subject_words(std::string_view masked_subject, const std::vector<QueryWord>& words, SearchTokens& tokens) {
  CacheMemo::SubjectForms forms = subject_forms(masked_subject);
  return match_subject_forms(forms, words, tokens);
}

bool match_subject_words(std::string_view masked_subject, const std::vector<QueryWord>& words) {
  SearchTokens tokens;
  return match_subject_words(masked_subject, words, tokens);
}

std::vector<const cache::Issue*> filter_search_matches(const cache::LoadedData& loaded, const SearchArgs& args,
                                                       mask::MaskState& mask, const std::vector<QueryWord>& words,
                                                       CacheMemo::SearchForms& kept) {
  // Forms made from other masked texts would compare subjects as this
  // call's masking no longer shows them.
  if (!mask.texts || kept.masked != mask.texts) {
    // Memo entries are kept only while the same text table is in place; the table pointer's
    // identity is the test.
    kept.subjects.clear();
    kept.masked = mask.texts;
  }
  std::vector<const cache::Issue*> out;
  SearchTokens tokens;
  for (const auto& [id, ticket] : loaded.issues) {
    // Only statuses listed as open are searched.
    if (!loaded.openStatusIds.contains(ticket.status.id)) continue;
    if (args.project_id && *args.project_id != ticket.project.id) continue;
    auto found = kept.subjects.find(id);
    if (found == kept.subjects.end()) {
      const auto compared = mask::show(mask, mask::TextKind::Compared, ticket.subject);
      // When nothing is shown, the subject is matched as empty, and no non-empty word finds it.
      CacheMemo::SubjectForms forms = subject_forms(compared ? std::string_view(compared->text()) : "");
      if (!mask.texts) {
        // Without a text table, forms are compared but never stored.
        if (match_subject_forms(forms, words, tokens)) out.push_back(&ticket);
        continue;
      }
      found = kept.subjects.emplace(id, std::move(forms)).first;
    }
    // Passed mutably, so joined terms worked out now are saved in `kept`.
    if (match_subject_forms(found->second, words, tokens)) out.push_back(&ticket);
  }
  return out;
}

SearchRow search_result_row(const cache::Issue& ticket, ReadFrame& frame) {
  return SearchRow{.id = ticket.id,
                   .subject = shown_subject(frame, ticket),
                   .url = ticket_url(frame.base_url, ticket.id),
                   .project = shown_project(frame, ticket),
                   .projectId = ticket.project.id,
                   .status = shown_status(frame, ticket),
                   .assignee = shown_assignee(frame, ticket),
                   .estimatedHours = ticket.estimated_hours.hours()};
}

std::vector<SearchRow> take_search_rows(const std::vector<const cache::Issue*>& sorted, ReadFrame& frame) {
  std::vector<SearchRow> rows;
  // At most `kSearchRows`, taken from the front of the sorted list.
  for (std::size_t i = 0; i < sorted.size() && i < kSearchRows; ++i) rows.push_back(search_result_row(*sorted[i], frame));
  return rows;
}

ToolOutcome search_tickets(CallContext& context, const SearchArgs& args) {
  // The server check comes first, before any query parsing.
  W5_TRY(base_url, check_server(context));
  // Before the cache: an empty query is refused even when Velloran never synced.
  const std::vector<QueryWord> words = collect_query_words(args.query);
  if (words.empty()) return ToolError{std::string(kNoWords)};
  W5_TRY(frame, load_read_frame(context, std::move(base_url)));

  // The memo is fetched for this frame's cache, so forms from a different load are not used.
  auto matches =
      filter_search_matches(*frame.loaded, args, *frame.mask, words, cache_memo(context.state(), frame.loaded).search_forms);
  // Sorted before the cut, so the newest changes fill the 20 rows.
  sort_by_updated(matches);
  const SearchReply reply{frame.loaded->fetchedAt, take_search_rows(matches, frame)};
  return finish_reply(frame, std::move(reply));
}

}  // namespace mcp
