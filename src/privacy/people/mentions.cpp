#include "privacy/people/mentions.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "privacy/people/common_words.h"
#include "privacy/people/letters.h"
#include "privacy/people/name_scripts.h"
#include "privacy/people/nicknames.h"
#include "privacy/people/shown_words.h"
#include "text/unicode.h"

namespace mask {

namespace {

constexpr std::u32string_view kUserPrefixes[] = {U"users/", U"people/", U"user#", U"user #"};
constexpr std::u32string_view kUserKeys[] = {U"assigned_to_id", U"user_id", U"author_id", U"watcher_id"};

// The text [start, end) ends right before `end`.
bool ends_before(std::span<const char32_t> chars, std::size_t end, std::u32string_view text) {
  return end >= text.size() && chars_equal_text(chars.subspan(end - text.size(), text.size()), text);
}

// A mark an address's name may hold besides letters and digits.
bool address_mark(char32_t c) { return c == U'%' || c == U'+' || is_name_separator(c); }

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// A package's version after its name ("mongoose@3.8.21", "react@18.2.0-rc.1")
// in place of a domain: two or three numbers, a pre-release after a dash or
// a plus. An address at a machine's IPv4 address has four numbers.
bool is_version(std::span<const char32_t> domain) {
  std::size_t k = 0;
  std::size_t numbers = 0;
  while (k < domain.size() && is_digit(domain[k])) {
    while (k < domain.size() && is_digit(domain[k])) ++k;
    ++numbers;
    if (k == domain.size() || domain[k] != U'.' || k + 1 == domain.size() || !is_digit(domain[k + 1])) break;
    ++k;
  }
  if (numbers < 2 || numbers > 3) return false;
  return k == domain.size() || domain[k] == U'-' || domain[k] == U'+';
}

// Whether the address at `position` is a URL's user information: the
// characters a user and password hold (letters and digits of any script,
// RFC 3986's marks, and "@" decoded from "%40") back to the "//" after a
// scheme ("https://user:pass@host", "ssh://git@host"). No user is longer
// than the look-back, which keeps it short on any text.
bool url_user_before(std::span<const char32_t> chars, std::size_t position) {
  constexpr std::size_t kLongestUser = 256;
  std::size_t k = position;
  while (k > 0 && position - k < kLongestUser) {
    const char32_t c = chars[k - 1];
    if (!(is_name_alnum(c) || std::u32string_view(U"-._~%!$&'()*+,;=:@").find(c) != std::u32string_view::npos))
      break;
    --k;
  }
  if (k < 4 || chars[k - 1] != U'/' || chars[k - 2] != U'/' || chars[k - 3] != U':') return false;
  const char32_t scheme_end = chars[k - 4];
  return (scheme_end >= U'a' && scheme_end <= U'z') || (scheme_end >= U'A' && scheme_end <= U'Z') ||
         (scheme_end >= U'0' && scheme_end <= U'9');
}

std::optional<PersonMatch> email_at(std::span<const char32_t> chars, std::size_t position) {
  const std::size_t n = chars.size();
  std::size_t i = position;
  while (i < n && (is_name_alnum(chars[i]) || address_mark(chars[i]))) ++i;
  if (i == position || i >= n || chars[i] != U'@') return std::nullopt;
  const std::size_t domain_start = i + 1;
  std::size_t end = domain_start;
  while (end < n && (is_name_alnum(chars[end]) || chars[end] == U'-' || chars[end] == U'.')) ++end;
  while (end > domain_start && chars[end - 1] == U'.') --end;
  std::optional<std::size_t> last_dot;
  for (std::size_t k = domain_start + 1; k < end; ++k)
    if (chars[k] == U'.') last_dot = k;
  if (!last_dot || end - *last_dot - 1 < 2) return std::nullopt;
  if (is_version(chars.subspan(domain_start, end - domain_start))) return std::nullopt;
  // A URL's user and host are no mail address.
  if (url_user_before(chars, position)) return std::nullopt;
  return EmailMention{end - position};
}

bool user_reference_before(std::span<const char32_t> chars, std::size_t position) {
  // Every reference ends with one of these.
  if (position == 0 || (chars[position - 1] != U'/' && chars[position - 1] != U'#' && chars[position - 1] != U'='))
    return false;
  for (std::u32string_view prefix : kUserPrefixes)
    if (ends_before(chars, position, prefix)) return true;
  if (position == 0 || chars[position - 1] != U'=') return false;
  std::size_t key_end = position - 1;
  if (ends_before(chars, key_end, U"[]")) key_end -= 2;
  if (key_end > 0 && chars[key_end - 1] == U']') --key_end;
  return std::ranges::any_of(kUserKeys, [&](std::u32string_view key) { return ends_before(chars, key_end, key); });
}

std::optional<PersonMatch> user_ids_at(std::span<const char32_t> chars, std::size_t position) {
  const std::size_t n = chars.size();
  if (!is_ascii_digit(chars[position]) || !user_reference_before(chars, position)) return std::nullopt;
  UserIdsMention mention;
  std::size_t i = position;
  for (;;) {
    const std::size_t start = i;
    std::uint64_t value = 0;
    bool fits = true;
    for (; i < n && is_ascii_digit(chars[i]); ++i) {
      const std::uint64_t digit = chars[i] - U'0';
      if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) fits = false;
      value = value * 10 + digit;
    }
    if (i == start || !fits || (i < n && (is_name_alnum(chars[i]) || chars[i] == U'-'))) break;
    mention.entries.push_back({start - position, i - start, value});
    if (i + 1 < n && (chars[i] == U'|' || chars[i] == U',') && is_ascii_digit(chars[i + 1])) {
      ++i;
      continue;
    }
    break;
  }
  if (mention.entries.empty()) return std::nullopt;
  return mention;
}

// Forms this long are registered folded too, so a text with some of its
// diacritics left out ("Zołnierczyk") fits the folded form letter by letter.
constexpr std::size_t kFoldedFormLength = 4;

bool record_fits_text(const NameRecord& record, std::span<const char32_t> chars, std::size_t position) {
  if (position + record.chars.size() > chars.size()) return false;
  const bool folding = !record.caseless && record.chars.size() >= kFoldedFormLength;
  auto same = [&](char32_t written, char32_t registered) {
    return written == registered || (folding && strip_diacritic(written) == registered);
  };
  if (record.chars.size() > 2 && !same(record.caseless ? lower_letter(chars[position + 2]) : chars[position + 2], record.third))
    return false;
  for (std::size_t k = 0; k < record.chars.size(); ++k) {
    const char32_t c = record.caseless ? lower_letter(chars[position + k]) : chars[position + k];
    if (!same(c, record.chars[k])) return false;
  }
  return true;
}

std::optional<PersonMatch> exact_form_at(const NameTables& tables, std::span<const char32_t> chars,
                                         std::size_t position, bool short_names = true);

// Past blanks after `end` a surname of one of the people follows, written in
// a form of the tables (short first names aside) or as a teammate's surname.
bool surname_follows(const NameTables& tables, std::span<const char32_t> chars, std::size_t end,
                     std::span<const std::uint64_t> ids) {
  std::size_t next = end;
  while (next < chars.size() && is_blank(chars[next])) ++next;
  if (next == end || next + 2 > chars.size()) return false;
  if (const std::optional<PersonMatch> found = exact_form_at(tables, chars, next, false)) {
    if (const auto* people = std::get_if<PeopleMention>(&*found); people && !people->handle)
      for (const std::uint64_t id : people->ids)
        if (std::ranges::find(ids, id) != ids.end()) return true;
  }
  return match_surname_word(tables, chars, next, ids).has_value();
}

// "'s" or "’s" at `end`, then one blank and a word: "bob's PR", "will's
// laptop"; the possessive of a name before what it owns.
bool possessive_before_noun(std::span<const char32_t> chars, std::size_t end) {
  if (end + 4 > chars.size() || (chars[end] != U'\'' && chars[end] != U'\u2019') || chars[end + 1] != U's' ||
      !is_blank(chars[end + 2]))
    return false;
  return is_name_alnum(chars[end + 3]);
}

// Words after which a text names the one it addresses: "ask miller",
// "thx walker", "cc turner", "zapytaj elkę", "dzięki bob", "przekaż lisowi"
// (addressing_words.txt).
constexpr std::u32string_view kAddressing[] = {
#include "privacy/people/addressing_words.inc"
};
// Prepositions after which Polish names a person, in the case each takes:
// "pogadam z wilkiem", "mail od mazura", "u lisa", "napisz do gołębia",
// "według sowy".
constexpr std::u32string_view kPersonPrepositions[] = {U"z",  U"ze",  U"od",    U"u",
                                                        U"do", U"dla", U"przez", U"według"};
// Commands of git followed by a branch: "git checkout jen/fix-css".
constexpr std::u32string_view kBranchCommands[] = {U"checkout", U"switch", U"branch", U"merge", U"rebase", U"push"};
// Words that join two names: "johnson and walker", "wilk i mazur".
constexpr std::u32string_view kJoining[] = {U"and", U"or", U"&", U"i", U"oraz", U"lub", U"albo"};
// How many items of a list are read on either side of a form.
constexpr std::size_t kListItems = 6;

// The word that ends at `end` past blanks and at most one comma, lower-cased;
// its start in `start`.
std::u32string word_before(std::span<const char32_t> chars, std::size_t end, std::size_t& start) {
  constexpr std::size_t kLongestWord = 24;
  std::size_t i = end;
  while (i > 0 && end - i < 3 && (is_blank(chars[i - 1]) || chars[i - 1] == U',')) --i;
  const std::size_t word_end = i;
  while (i > 0 && word_end - i <= kLongestWord && (is_name_letter(chars[i - 1]) || chars[i - 1] == U'&')) --i;
  start = i;
  if (i == word_end || word_end - i > kLongestWord || i == end || (i > 0 && is_name_alnum(chars[i - 1]))) return {};
  std::u32string word(chars.data() + i, word_end - i);
  for (char32_t& c : word) c = lower_letter(c);
  return word;
}

// The word that starts at `start` past blanks and at most one comma,
// lower-cased; its start in `start` and its end in `end`.
std::u32string word_after(std::span<const char32_t> chars, std::size_t& start, std::size_t& end) {
  constexpr std::size_t kLongestWord = 24;
  std::size_t i = start;
  while (i < chars.size() && i - start < 3 && (is_blank(chars[i]) || chars[i] == U',')) ++i;
  const std::size_t word_start = i;
  while (i < chars.size() && i - word_start <= kLongestWord && (is_name_letter(chars[i]) || chars[i] == U'&')) ++i;
  if (i == word_start || i - word_start > kLongestWord || word_start == start ||
      (i < chars.size() && is_name_alnum(chars[i])))
    return {};
  start = word_start;
  end = i;
  std::u32string word(chars.data() + word_start, i - word_start);
  for (char32_t& c : word) c = lower_letter(c);
  return word;
}

bool has_comma(std::span<const char32_t> chars, std::size_t from, std::size_t to) {
  return std::u32string_view(chars.data() + from, to - from).find(U',') != std::u32string_view::npos;
}

// The cases in which `written`, in lower case, is a form of a word of the
// people's names, compared folded where it is written without diacritics;
// none where it is no such form ("liz" of Elizabeth Walker), and so agrees
// with any case.
CaseSet name_cases(const NameTables& tables, std::span<const std::uint64_t> ids, std::string_view written) {
  const std::string folded = fold_name_chars(written);
  CaseSet cases = 0;
  for (const std::uint64_t id : ids) {
    auto it = std::ranges::lower_bound(tables.display_names, id, {}, &PersonName::id);
    for (; it != tables.display_names.end() && it->id == id; ++it)
      for (const std::string& word : name_words(it->name))
        for (const NameCase c : kNameCases) {
          const std::string form = unicode::to_lower(decline_first_name(word, c));
          if (form == written || (folded == written && fold_name_chars(form) == folded)) cases |= case_bit(c);
        }
  }
  return cases;
}

// A name stands at [position, end), found without the rules of lists (so a
// list of words is read once, not back to its start from each), in a case
// the form's `cases` agree with: "Rozmawiałem z Justyną, wilk i kot
// zostają" joins no names, the instrumental and the nominative.
bool name_found_at(const NameTables& tables, std::span<const char32_t> chars, std::size_t position,
                   std::size_t end, CaseSet cases) {
  if (position + 2 > chars.size()) return false;
  const std::optional<PersonMatch> other = exact_form_at(tables, chars, position, false);
  const auto* people = other ? std::get_if<PeopleMention>(&*other) : nullptr;
  if (people == nullptr || people->handle) return false;
  if (cases == 0) return true;
  const CaseSet theirs = name_cases(tables, people->ids, lowercase_range(chars, position, end));
  return theirs == 0 || (theirs & cases) != 0;
}

// The form at [position, after), of the people `ids`, is an item of a list,
// its items joined by commas, "and", "i" and their like, in which another
// item, a few on either side, is a name found by itself in the same case:
// "johnson and walker", "kowal, wilk, mazur i sowa", "wilk i Kowalski".
bool in_list_of_names(const NameTables& tables, std::span<const std::uint64_t> ids, std::span<const char32_t> chars,
                      std::size_t position, std::size_t after) {
  std::optional<CaseSet> cases;
  auto found = [&](std::size_t item, std::size_t item_end) {
    if (!cases) cases = name_cases(tables, ids, lowercase_range(chars, position, after));
    return name_found_at(tables, chars, item, item_end, *cases);
  };
  std::size_t at = position;
  for (std::size_t k = 0; k < kListItems; ++k) {
    std::size_t start = 0;
    const std::u32string before = word_before(chars, at, start);
    if (before.empty()) break;
    std::size_t item = start;
    std::size_t item_end = start + before.size();
    if (!has_comma(chars, item_end, at)) {
      if (std::ranges::find(kJoining, before) == std::end(kJoining)) break;
      const std::u32string joined = word_before(chars, start, item);
      if (joined.empty()) break;
      item_end = item + joined.size();
    }
    if (found(item, item_end)) return true;
    at = item;
  }
  at = after;
  for (std::size_t k = 0; k < kListItems; ++k) {
    std::size_t start = at;
    std::size_t end = at;
    const std::u32string next = word_after(chars, start, end);
    if (next.empty()) break;
    std::size_t item = start;
    if (!has_comma(chars, at, start)) {
      std::size_t item_end = end;
      item = end;
      if (std::ranges::find(kJoining, next) == std::end(kJoining) || word_after(chars, item, item_end).empty())
        break;
      end = item_end;
    }
    if (found(item, end)) return true;
    at = end;
  }
  return false;
}

// The form at [position, after) follows a preposition that takes a person
// and is a surname of one of the people in the case the preposition takes,
// other than its nominative: "z wilkiem", "od mazura", "przez lisa"; not
// "z węgla" (after "z" the genitive tells what a thing is made of) nor
// "przez węgiel".
bool declined_after_preposition(const NameTables& tables, std::span<const std::uint64_t> ids,
                                std::span<const char32_t> chars, std::size_t position, std::size_t after,
                                std::u32string_view before) {
  if (std::ranges::find(kPersonPrepositions, before) == std::end(kPersonPrepositions)) return false;
  const std::optional<NameCase> taken = case_after_preposition(chars, position);
  if (!taken || *taken == NameCase::Nominative) return false;
  const std::string written = fold_name_chars(lowercase_range(chars, position, after));
  for (const std::uint64_t id : ids) {
    auto it = std::ranges::lower_bound(tables.display_names, id, {}, &PersonName::id);
    for (; it != tables.display_names.end() && it->id == id; ++it) {
      const std::vector<std::string> words = name_words(it->name);
      const std::size_t first = first_name_position(it->name);
      for (std::size_t i = 0; i < words.size(); ++i) {
        if (i == first) continue;
        const std::string form = decline_first_name(words[i], *taken);
        if (form != words[i] && fold_and_compare(form, written)) return true;
      }
    }
  }
  return false;
}

// A word that names someone in lower case only where the text puts a
// person (a teammate's surname that is an English word, a nickname or an
// outsider's surname that is a word), at [position, after), stands there:
// where a login stands, before a possessive and its noun ("miller's
// report"), after a word that addresses someone ("ask miller", "przekaż
// lisowi"), after a preposition that takes a person in its case ("pogadam z
// wilkiem"), or in a list beside another name found there ("johnson and
// walker", "kowal, wilk i mazur"). Anywhere else it is the word ("a dog
// walker", "red, green and blue", "wilk w owczej skórze"). The names of the
// list are read without this rule (`joining` false), so a list of such words
// is read once, not back to its start from each.
bool person_stands_at(const NameTables& tables, std::span<const std::uint64_t> ids, std::span<const char32_t> chars,
                      std::size_t position, std::size_t after, bool joining) {
  if (login_place(chars, position, after) || possessive_before_noun(chars, after)) return true;
  std::size_t start = 0;
  const std::u32string before = word_before(chars, position, start);
  // A branch named after its author: "git checkout -b jen/fix-css".
  if (after + 1 < chars.size() && chars[after] == U'/' && is_name_alnum(chars[after + 1]) && position >= 3 &&
      is_blank(chars[position - 1]) && ((chars[position - 3] == U'-' && (chars[position - 2] == U'b' || chars[position - 2] == U'c')) ||
                                        std::ranges::find(kBranchCommands, before) != std::end(kBranchCommands)))
    return true;
  if (!before.empty() && std::ranges::find(kAddressing, before) != std::end(kAddressing)) return true;
  if (!before.empty() && declined_after_preposition(tables, ids, chars, position, after, before)) return true;
  return joining && in_list_of_names(tables, ids, chars, position, after);
}

bool polish_around(std::span<const char32_t> chars, std::size_t from, std::size_t to);

// The capitalised form at [position, end) is only a Polish case form of an
// English name of the people, not the name as it stands: of a first name
// the English nickname data holds, or of a surname that is a word of English
// ("Roberta", "Michaela" of Robert and Michael, "Brownie" of Brown).
// In English such a form is another name or a word ("Roberta from HR",
// "Brownie points").
bool english_name_declined(const NameTables& tables, std::span<const std::uint64_t> ids,
                           std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  // Asked first, as most forms found are no such thing: the form is an
  // English first name or word with a case ending ("Robert" + "a", "Sam" +
  // "e", "Brown" + "ie"). A form whose stem changes ("Robercie") stays a form.
  // The form is read as characters up to there: most end in none of these.
  constexpr std::u32string_view kCaseEndings[] = {U"owi", U"iem", U"ego", U"emu", U"em", U"ie", U"ze", U"om",
                                                  U"ów",  U"a",   U"u",   U"y",   U"ę",  U"ą",  U"e"};
  const std::u32string_view written_form(chars.data() + position, end - position);
  const bool english_stem = std::ranges::any_of(kCaseEndings, [&](std::u32string_view ending) {
    if (!written_form.ends_with(ending)) return false;
    const std::string stem = unicode::to_utf8(written_form.substr(0, written_form.size() - ending.size()));
    if (stem.size() < 3) return false;
    return !english_nicknames(stem).empty() || is_word_form_in(unicode::to_lower(stem), WordLanguage::English);
  });
  if (!english_stem) return false;
  const std::string as_written = unicode::to_utf8(written_form);
  const std::string written = unicode::to_lower(fold_name_chars(as_written));
  bool declined = false;
  for (const std::uint64_t id : ids) {
    auto it = std::ranges::lower_bound(tables.display_names, id, {}, &PersonName::id);
    for (; it != tables.display_names.end() && it->id == id; ++it) {
      const std::vector<std::string> words = name_words(it->name);
      const std::size_t first = first_name_position(it->name);
      for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& piece = words[i];
        if (fold_and_compare(piece, written)) return false;
        const std::string lower = unicode::to_lower(piece);
        // A case form keeps the word's first letter: the look-up below is
        // the costly part, and most names begin otherwise.
        std::size_t at_piece = 0;
        std::size_t at_written = 0;
        if (lower.empty() || written.empty() ||
            lower_letter(strip_diacritic(unicode::next(lower, at_piece))) != unicode::next(written, at_written))
          continue;
        const bool english =
            i == first ? !english_nicknames(piece).empty() : is_word_form_in(lower, WordLanguage::English);
        if (!english) continue;
        for (const std::string& form : decline_name_forms(piece))
          declined = declined || fold_and_compare(form, written);
      }
    }
  }
  return declined;
}

// The first registered form that fits the text at the position, joined with
// a surname after ".", "-" or "_" where one follows.
std::optional<PersonMatch> forms_at(const NameTables& tables, std::span<const char32_t> chars, std::size_t position,
                                    char32_t first, char32_t second, bool short_names) {
  const std::size_t n = chars.size();
  const auto list = tables.name_forms.find(pair_key(lower_letter(first), lower_letter(second)));
  if (list == tables.name_forms.end()) return std::nullopt;
  static const std::vector<std::uint32_t> kNone;
  auto places = [](const auto& map, std::uint64_t key) -> const std::vector<std::uint32_t>& {
    const auto it = map.find(key);
    return it == map.end() ? kNone : it->second;
  };
  const std::vector<std::uint32_t>& exact = places(tables.exact_heads, pair_key(first, second));
  const std::vector<std::uint32_t>& caseless = places(tables.caseless_heads, list->first);
  const bool after_joined_word =
      position >= 2 && is_name_separator(chars[position - 1]) && is_name_alnum(chars[position - 2]);
  // A word found where a login stands, held while a login of the same
  // letters may follow (see below).
  std::optional<PersonMatch> held;
  // Both lists of places ascend; merged they keep the order of the forms.
  for (std::size_t e = 0, c = 0; e < exact.size() || c < caseless.size();) {
    const bool take_exact = c == caseless.size() || (e < exact.size() && exact[e] < caseless[c]);
    const NameRecord& record = list->second[take_exact ? exact[e++] : caseless[c++]];
    if (held && !is_login(record)) continue;
    if (record.with_surname && !short_names) continue;
    if (!record_fits_text(record, chars, position)) continue;
    const std::size_t after = position + record.chars.size();
    // Digits glued after a capitalised name or a name of a file or login
    // number it ("Kowalski2025.pdf", "Witkowska10:35", "jkowalski2024");
    // any other letter or digit makes a longer word.
    if (after < n && is_name_alnum(chars[after]) &&
        !(is_ascii_digit(chars[after]) && (record.joined || starts_upper(record.chars.front()))))
      continue;
    const bool joined = separator_then_alnum(chars, after, after + 1);
    if (!record.caseless && joined) {
      if (std::optional<SurnameMatch> surname = match_surname_word(tables, chars, after + 1, record.ids))
        return PeopleMention{std::move(surname->ids), record.chars.size() + 1 + surname->length, false};
    }
    const bool lower_start = starts_lower(record.chars.front());
    if (!record.joined && (record.caseless || lower_start) && joined) continue;
    if (!record.joined && !record.caseless && lower_start && after_joined_word) continue;
    if (contraction_follows(chars, after) || month_before_day(chars, position, after)) continue;
    // An outsider's or an account's login that is a word names them only
    // where a login stands: "will" in "I will check" and "ALPHA" in
    // "GCLOUD_ALPHA_ACCESS" are words. A person's login also heads the
    // names of their accounts and variables ("$FLONG", "POLA_TEST").
    if (record.login_place_only && !login_place(chars, position, after) && only_in_login_place(record) &&
        (record.account_login || !heads_identifier(chars, position, record.chars.size())))
      continue;
    // A short first name counts only with its bearer's surname after it,
    // which shows the name even where the first name is also a word. A
    // login stays hidden where it reads as a word.
    if (record.with_surname) {
      if (!surname_follows(tables, chars, after, record.ids)) continue;
    } else if (record.word_nickname) {
      if (!person_stands_at(tables, record.ids, chars, position, after, short_names) &&
          !surname_follows(tables, chars, after, record.ids))
        continue;
      // Where a login stands, a login of the same letters names its owner
      // rather than everyone whose name holds the word ("Osoba: kot" is the
      // one who signs in as kot, not every Kot).
      if (login_place(chars, position, after)) {
        held = PeopleMention{record.ids, record.chars.size(), record.mention};
        continue;
      }
    } else if (record.word_surname) {
      // English writes names in capitals: a form that is an English word
      // ("bank") is the word there. A form met only through its folded
      // spelling is the surname typed without diacritics ("zajac"), not
      // another word that has its own ("zająć" for Zając).
      const std::u32string_view written(chars.data() + position, record.chars.size());
      if (written != std::u32string_view(record.chars) &&
          std::ranges::any_of(written, [](char32_t letter) { return strip_diacritic(letter) != letter; }))
        continue;
      if (adjective_after_noun(chars, position, after) ||
          (is_word_form_in(lowercase_range(chars, position, after), WordLanguage::English) &&
           !person_stands_at(tables, record.ids, chars, position, after, short_names)))
        continue;
    } else if (!is_login(record) && shows_word(chars, position, after)) {
      continue;
    }
    if (!record.caseless && starts_upper(record.chars.front()) && record.chars.size() >= 4 &&
        english_name_declined(tables, record.ids, chars, position, after) && !polish_around(chars, position, after))
      continue;
    return PeopleMention{record.ids, record.chars.size(), record.mention};
  }
  return held;
}

// The forms whose first two characters are the text's, then, where these
// have diacritics, the folded forms.
std::optional<PersonMatch> exact_form_at(const NameTables& tables, std::span<const char32_t> chars,
                                         std::size_t position, bool short_names) {
  const char32_t first = chars[position];
  const char32_t second = chars[position + 1];
  if (std::optional<PersonMatch> found = forms_at(tables, chars, position, first, second, short_names)) return found;
  if (strip_diacritic(first) == first && strip_diacritic(second) == second) return std::nullopt;
  return forms_at(tables, chars, position, strip_diacritic(first), strip_diacritic(second), short_names);
}

// The characters of an apostrophe between two letters at `at`, as a name
// in a link or path writes it ("O'Brien", "O%27Brien"): 0 where none is.
std::size_t apostrophe_in_word(std::span<const char32_t> chars, std::size_t at) {
  if (at == 0 || at >= chars.size() || !is_name_letter(chars[at - 1])) return 0;
  std::size_t width = 0;
  if (chars[at] == U'\'' || chars[at] == U'\u2019') width = 1;
  else if (chars[at] == U'%' && at + 2 < chars.size() && chars[at + 1] == U'2' && chars[at + 2] == U'7') width = 3;
  return width != 0 && at + width < chars.size() && is_name_letter(chars[at + width]) ? width : 0;
}

// A first name and surname joined ("jan.zielinski", "jzielinski_adm"): the
// longest run from `position` of letters and digits, with one separator
// between runs, that ends at a separator or at the run's end and is a
// joined form. A link or a path is read as one name, not as words: its
// apostrophe, also percent-encoded, stays in the run ("Sean_O%27Brien"),
// and a "+" joins as "_" does ("?q=Sean+O%27Brien"). At most the longest
// form is read, so asking at every word start stays linear in the text.
std::optional<PersonMatch> joined_form_at(const NameTables& tables, std::span<const char32_t> chars,
                                          std::size_t position) {
  const std::size_t n = chars.size();
  auto folded = [](char32_t c) { return lower_letter(strip_diacritic(c)); };
  if (position + 2 >= n || !tables.joined_pairs.contains(pair_key(folded(chars[position]), folded(chars[position + 1]))))
    return std::nullopt;
  // A second account numbers the form: "jzielinski2", "jan.zielinski12".
  constexpr std::size_t kAccountDigits = 3;
  // An encoded apostrophe takes three characters of the text for one of the
  // form; at most every other character of a run is one.
  constexpr std::size_t kEncodedWidth = 3;
  const std::size_t limit = std::min(n, position + kEncodedWidth * (tables.longest_joined + kAccountDigits));
  std::size_t read = 0;  // characters of the form read
  std::string key;
  std::size_t key_before_digits = std::string::npos;
  std::optional<PersonMatch> found;
  auto try_key = [&](std::size_t end) {
    if (const std::vector<std::uint64_t>* ids = joined_form_ids(tables, key)) {
      found = PeopleMention{*ids, end - position, false};
      return true;
    }
    return false;
  };
  std::size_t i = position;
  while (i < limit && read < tables.longest_joined + kAccountDigits) {
    ++read;
    if (is_name_alnum(chars[i])) {
      if (!is_ascii_digit(chars[i])) key_before_digits = std::string::npos;
      else if (key_before_digits == std::string::npos) key_before_digits = key.size();
      unicode::append_utf8(key, folded(chars[i++]));
      continue;
    }
    if (const std::size_t width = apostrophe_in_word(chars, i); width != 0) {
      (void)try_key(i);  // "jan.kowalski's"
      unicode::append_utf8(key, width == 1 ? chars[i] : U'\'');
      i += width;
      continue;
    }
    const bool plus = chars[i] == U'+';
    if ((!is_name_separator(chars[i]) && !plus) || i + 1 >= n || !is_name_alnum(chars[i + 1])) break;
    (void)try_key(i);
    key_before_digits = std::string::npos;
    unicode::append_utf8(key, plus ? U'_' : chars[i]);
    ++i;
  }
  if (i == n || !is_name_alnum(chars[i])) {
    if (!try_key(i) && key_before_digits != std::string::npos && key_before_digits > 0 &&
        key.size() - key_before_digits <= kAccountDigits) {
      key.resize(key_before_digits);
      (void)try_key(i);
    }
  }
  return found;
}

// The word [from, to), folded and in lower case.
std::string folded_word(std::span<const char32_t> chars, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t k = from; k < to; ++k) unicode::append_utf8(out, lower_letter(strip_diacritic(chars[k])));
  return out;
}

// A teammate's first name and surname side by side, in either order and
// any letter case, joined by blanks or by one "-", "_" or ".": together
// they name that teammate, whatever either would be alone ("kowalski
// tomasz", "umowa-jaworski-marcin.pdf", "bartek-kaczmarek.pdf"). Two words
// of English in lower case joined by a blank read as words ("the banks
// will", where Will Banks is in the team). Each word is read at most the
// longest a name's word is, so asking at every word start stays linear.
std::optional<PersonMatch> team_pair_at(const NameTables& tables, std::span<const char32_t> chars,
                                        std::size_t position) {
  constexpr std::size_t kLongestWord = 32;
  constexpr std::size_t kWidestGap = 3;
  const std::size_t n = chars.size();
  // A letter folded and in lower case; 0 for anything else.
  auto fold = [](char32_t c) -> char32_t {
    if (c < 0x80) {
      const char32_t lower = c | 0x20;
      return lower >= U'a' && lower <= U'z' ? lower : 0;
    }
    return is_name_letter(c) ? lower_letter(strip_diacritic(c)) : 0;
  };
  auto head = [&](std::size_t at) {
    if (at + 1 >= n) return false;
    const char32_t first = fold(chars[at]);
    const char32_t second = first != 0 ? fold(chars[at + 1]) : 0;
    return second != 0 && team_head(tables, first, second);
  };
  if (tables.team_given.empty() || !head(position)) return std::nullopt;
  // The end of the word at `from`, and whether it may be a half by its bit.
  auto word_end = [&](std::size_t from, bool& may_be_half) {
    std::size_t end = from;
    std::uint32_t hash = kTeamWordSeed;
    for (; end < n && is_name_letter(chars[end]) && end - from <= kLongestWord; ++end)
      hash = team_word_hash(hash, fold(chars[end]));
    may_be_half = tables.team_word_bits.test(team_word_bit(hash));
    return end;
  };
  bool may_be_half = false;
  const std::size_t first_end = word_end(position, may_be_half);
  if (!may_be_half || first_end - position > kLongestWord || first_end >= n) return std::nullopt;
  std::size_t second = first_end;
  const bool blank = is_blank(chars[second]);
  if (blank) {
    while (second < n && is_blank(chars[second]) && second - first_end <= kWidestGap) ++second;
  } else if (is_name_separator(chars[second])) {
    ++second;
  }
  if (second == first_end || second - first_end > kWidestGap || !head(second)) return std::nullopt;
  // The first word is looked up before the second is read: most words
  // with a name's first letters are no name.
  const std::string one = folded_word(chars, position, first_end);
  const auto given_one = tables.team_given.find(one);
  const auto surname_one = tables.team_surnames.find(one);
  if (given_one == tables.team_given.end() && surname_one == tables.team_surnames.end()) return std::nullopt;
  const std::size_t second_end = word_end(second, may_be_half);
  if (!may_be_half || second_end - second > kLongestWord) return std::nullopt;
  const std::string two = folded_word(chars, second, second_end);
  std::vector<std::uint64_t> ids;
  auto both = [&](auto given, const auto& given_map, auto surname, const auto& surname_map) {
    if (given == given_map.end() || surname == surname_map.end()) return;
    for (const std::uint64_t id : given->second)
      if (std::ranges::find(surname->second, id) != surname->second.end() && std::ranges::find(ids, id) == ids.end())
        ids.push_back(id);
  };
  both(given_one, tables.team_given, tables.team_surnames.find(two), tables.team_surnames);
  both(tables.team_given.find(two), tables.team_given, surname_one, tables.team_surnames);
  if (ids.empty()) return std::nullopt;
  if (blank) {
    auto english_lower = [&](std::size_t from, std::size_t to) {
      for (std::size_t k = from; k < to; ++k)
        if (!starts_lower(chars[k])) return false;
      return is_word_form_in(lowercase_range(chars, from, to), WordLanguage::English);
    };
    if (english_lower(position, first_end) && english_lower(second, second_end)) return std::nullopt;
  }
  return PeopleMention{std::move(ids), second_end - position, false};
}

bool same_tail(std::u32string_view a, std::size_t from_a, std::u32string_view b, std::size_t from_b) {
  return a.substr(from_a) == b.substr(from_b);
}

bool one_error_apart(std::u32string_view word, std::u32string_view form) {
  const std::size_t n = word.size();
  const std::size_t m = form.size();
  std::size_t j = 0;
  while (j < n && j < m && word[j] == form[j]) ++j;
  if (n == m) {
    if (j == n) return false;
    if (j + 2 < n && word[j] == form[j + 1] && word[j + 1] == form[j] && same_tail(word, j + 2, form, j + 2))
      return true;
    if (j + 1 >= n || !same_tail(word, j + 1, form, j + 1)) return false;
    const char32_t a = word[j];
    const char32_t b = form[j];
    if (a == strip_diacritic(b)) return true;
    if ((a == U'u' && (b == U'o' || b == U'ó')) || (b == U'u' && (a == U'o' || a == U'ó'))) return true;
    return strip_diacritic(a) == a && strip_diacritic(b) == b && keyboard_neighbours(a, b);
  }
  if (n == m + 1) {
    if (j + 1 >= n || !same_tail(word, j + 1, form, j)) return false;
    const char32_t extra = word[j];
    if (word[j + 1] == extra || keyboard_neighbours(extra, word[j + 1])) return true;
    return j > 0 && (word[j - 1] == extra || keyboard_neighbours(extra, word[j - 1]));
  }
  if (n + 1 == m) return j + 1 < m && same_tail(word, j, form, j + 1);
  return false;
}

// Two names of one person glued by a capital letter ("JanZieliński").
std::optional<PersonMatch> glued_names_at(const NameTables& tables, std::span<const char32_t> chars,
                                          std::size_t position) {
  const std::size_t n = chars.size();
  if (!starts_upper(chars[position])) return std::nullopt;
  std::size_t split = position + 1;
  while (split < n && is_name_letter(chars[split]) && !(starts_upper(chars[split]) && starts_lower(chars[split - 1])))
    ++split;
  if (split - position < 2 || split + 2 > n || !starts_upper(chars[split])) return std::nullopt;
  std::optional<PersonMatch> first = exact_form_at(tables, chars.first(split), position);
  std::optional<PersonMatch> second = first ? exact_form_at(tables, chars, split) : std::nullopt;
  const auto* one = first ? std::get_if<PeopleMention>(&*first) : nullptr;
  const auto* two = second ? std::get_if<PeopleMention>(&*second) : nullptr;
  if (one == nullptr || two == nullptr || one->handle || two->handle) return std::nullopt;
  std::vector<std::uint64_t> both;
  for (const std::uint64_t id : one->ids)
    if (std::ranges::find(two->ids, id) != two->ids.end()) both.push_back(id);
  if (both.empty()) return std::nullopt;
  return PeopleMention{std::move(both), split - position + two->length, false};
}

std::optional<PersonMatch> typo_at(const NameTables& tables, std::span<const char32_t> chars, std::size_t position) {
  const std::size_t n = chars.size();
  std::size_t end = position;
  while (end < n && is_name_letter(chars[end])) ++end;
  const std::size_t length = end - position;
  if (length < 5 || !starts_upper(chars[position]) || (end < n && is_name_alnum(chars[end]))) return std::nullopt;
  std::u32string word(chars.begin() + static_cast<std::ptrdiff_t>(position), chars.begin() + static_cast<std::ptrdiff_t>(end));
  for (char32_t& c : word) c = lower_letter(c);
  std::vector<std::uint64_t> ids;
  for (const std::size_t form_length : {length - 1, length, length + 1}) {
    const auto list = tables.typo_words.find(typo_key(chars[position], form_length));
    if (list == tables.typo_words.end()) continue;
    for (const TypoWord& form : list->second) {
      if (!one_error_apart(word, form.lower)) continue;
      for (const std::uint64_t id : form.ids)
        if (std::ranges::find(ids, id) == ids.end()) ids.push_back(id);
    }
  }
  if (ids.empty()) return std::nullopt;
  const std::string written = unicode::to_utf8(std::u32string_view(chars.data() + position, length));
  if (tables.first_name_forms.contains(written)) return std::nullopt;
  // A word of the language is no typing error of a name ("Tuner", "Turner").
  if (is_common_word(unicode::to_lower(written))) return std::nullopt;
  return PeopleMention{std::move(ids), length, false};
}

}  // namespace

std::size_t match_length(const PersonMatch& match) {
  if (const auto* email = std::get_if<EmailMention>(&match)) return email->length;
  if (const auto* people = std::get_if<PeopleMention>(&match)) return people->length;
  const UserIdEntry& last = std::get<UserIdsMention>(match).entries.back();
  return last.offset + last.digits;
}

std::optional<PersonMatch> mask_user_refs(const NameTables& tables, std::span<const char32_t> chars,
                                          std::size_t position) {
  if (position >= chars.size()) return std::nullopt;
  bool try_email = true;
  if (position > 0) {
    const char32_t before = chars[position - 1];
    if (is_name_alnum(before)) return std::nullopt;
    if (address_mark(before)) try_email = false;
  }
  if (try_email)
    if (std::optional<PersonMatch> email = email_at(chars, position)) return email;
  if (std::optional<PersonMatch> ids = user_ids_at(chars, position)) return ids;
  if (position + 2 > chars.size()) return std::nullopt;
  std::optional<PersonMatch> exact = exact_form_at(tables, chars, position);
  std::optional<PersonMatch> joined = joined_form_at(tables, chars, position);
  std::optional<PersonMatch> pair = team_pair_at(tables, chars, position);
  const std::size_t longest = std::max(exact ? match_length(*exact) : 0, joined ? match_length(*joined) : 0);
  if (pair && match_length(*pair) > longest) return pair;
  if (joined && (!exact || match_length(*joined) > match_length(*exact))) return joined;
  if (exact) return exact;
  if (std::optional<PersonMatch> glued = glued_names_at(tables, chars, position)) return glued;
  return typo_at(tables, chars, position);
}

namespace {

// A capital letter and a dot ("J."), the initial of a first name.
bool initial_at(std::span<const char32_t> chars, std::size_t at) {
  return at + 1 < chars.size() && starts_upper(chars[at]) && chars[at + 1] == U'.' &&
         (at + 2 == chars.size() || !is_name_alnum(chars[at + 2]) || starts_upper(chars[at + 2]));
}

std::optional<PersonMatch> joined_mention_at(const NameTables& tables, std::span<const char32_t> chars,
                                             std::size_t position);

// The characters [position, end) are one capitalised word: "Richard".
bool capitalised_word(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  if (end - position < 2 || !starts_upper(chars[position])) return false;
  for (std::size_t k = position + 1; k < end; ++k)
    if (!is_name_letter(chars[k]) || !starts_lower(chars[k])) return false;
  return true;
}

// At `start` stands a capitalised word that reads as a surname of someone
// the cache does not know: no word of the language, no first name, and no
// form of anyone's name ("Stallman" after "Richard").
bool other_surname_at(const NameTables& tables, std::span<const char32_t> chars, std::size_t start) {
  std::size_t end = start;
  while (end < chars.size() && is_name_letter(chars[end])) ++end;
  if (end - start < 3 || !capitalised_word(chars, start, end)) return false;
  if (end < chars.size() && (is_name_alnum(chars[end]) || separator_then_alnum(chars, end, end + 1))) return false;
  const std::string written = unicode::to_utf8(std::u32string_view(chars.data() + start, end - start));
  if (tables.first_name_forms.contains(written) || is_word_form(unicode::to_lower(written))) return false;
  return !mask_user_refs(tables, chars, start);
}

// The word folded and in lower case, as surnames are compared below.
std::u32string folded_lower(std::string_view word) {
  std::u32string out = unicode::to_chars(fold_name_chars(word));
  for (char32_t& c : out) c = lower_letter(c);
  return out;
}

// At most one letter added, dropped, changed, or two side by side swapped.
bool within_one_edit(std::u32string_view a, std::u32string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t j = 0;
  while (j < a.size() && a[j] == b[j]) ++j;
  if (a.size() < b.size()) return a.substr(j) == b.substr(j + 1);
  if (j == a.size()) return true;
  if (a.substr(j + 1) == b.substr(j + 1)) return true;
  return j + 1 < a.size() && a[j] == b[j + 1] && a[j + 1] == b[j] && a.substr(j + 2) == b.substr(j + 2);
}

// Endings of the wife's and the daughter's surname made from a man's
// ("Kowalowa", "Orłowej", "Kowalówna"), folded.
constexpr std::u32string_view kDerivedEndings[] = {U"ownej", U"ownie", U"owna", U"owny", U"owej", U"owa", U"owo"};

// The written word is a form of the surname that the lists miss, with its
// first letter: one letter off ("Sowaa", "Wilkk"), a plural ("Littles",
// "Foxes"), or the wife's or daughter's form of it ("Kowalowa",
// "Kowalówna"), also where the stem drops its "e" ("Orłowej" for Orzeł) or
// is a diminutive's ("Zajączkowa" for Zając). Both folded and in lower case.
bool near_surname(std::u32string_view written, std::string_view surname) {
  const std::u32string base = folded_lower(surname);
  if (base.size() < 3 || written.empty() || written.front() != base.front()) return false;
  if (within_one_edit(written, base)) return true;
  if (written.size() == base.size() + 2 && written.starts_with(base) && written.ends_with(U"es")) return true;
  std::u32string without_e = base;
  if (const std::size_t e = without_e.rfind(U'e'); e != std::u32string::npos && e + 3 >= without_e.size())
    without_e.erase(e, 1);
  for (std::u32string_view ending : kDerivedEndings) {
    if (!written.ends_with(ending) || written.size() < ending.size() + 2) continue;
    const std::u32string_view made = written.substr(0, written.size() - ending.size());
    if (made.starts_with(base) && made.size() <= base.size() + 2) return true;
    if (within_one_edit(made, base) || within_one_edit(made, without_e)) return true;
  }
  return false;
}

// A word or hyphen-separated part of the name begins with the letter,
// folded and in lower case: every form that `near_surname` accepts begins
// as the surname does, so the other names are passed over unread.
bool part_begins_with(std::string_view name, char32_t letter) {
  bool at_start = true;
  for (std::size_t at = 0; at < name.size();) {
    const char32_t c = unicode::next(name, at);
    if (at_start && lower_letter(strip_diacritic(c)) == letter) return true;
    at_start = c == U' ' || c == U'-';
  }
  return false;
}

// The capitalised word at `start` is, of the people `ids`, a form of the
// surname of those given: the bearers of a first name before it, whose
// surnames the lists hold in other forms ("Anna Sowaa", "Beata
// Zajączkowa", "Hope Littles").
std::optional<SurnameMatch> near_surname_at(const NameTables& tables, std::span<const char32_t> chars,
                                            std::size_t start, std::span<const std::uint64_t> ids) {
  std::size_t end = start;
  while (end < chars.size() && is_name_letter(chars[end])) ++end;
  if (end - start < 3 || !capitalised_word(chars, start, end)) return std::nullopt;
  if (end < chars.size() && (is_name_alnum(chars[end]) || separator_then_alnum(chars, end, end + 1))) return std::nullopt;
  const std::u32string written = folded_lower(unicode::to_utf8(std::u32string_view(chars.data() + start, end - start)));
  std::vector<std::uint64_t> near;
  for (const std::uint64_t id : ids) {
    const auto [from, to] = std::ranges::equal_range(tables.display_names, id, {}, &PersonName::id);
    for (auto it = from; it != to && (near.empty() || near.back() != id); ++it) {
      if (!part_begins_with(it->name, written.front())) continue;
      const NameKind kind = name_kind(it->name);
      if (kind == NameKind::Account) continue;
      const std::vector<std::string> words = name_words(it->name);
      const std::size_t given = kind == NameKind::Surname ? words.size() : first_name_position(it->name);
      for (std::size_t w = 0; w < words.size(); ++w) {
        if (w == given) continue;
        std::string_view word = words[w];
        while (word.ends_with('.') || word.ends_with(',')) word.remove_suffix(1);
        bool found = false;
        for (std::size_t part = 0; !found && part <= word.size();) {
          const std::size_t dash = std::min(word.find('-', part), word.size());
          found = near_surname(written, word.substr(part, dash - part));
          part = dash + 1;
        }
        if (found) {
          near.push_back(id);
          break;
        }
      }
    }
  }
  if (near.empty()) return std::nullopt;
  return SurnameMatch{std::move(near), end - start};
}

// A name never shows by halves: where one word of a person's name is found,
// the word beside it that is another spelling of a word of their name goes
// with it ("Aleksandr Kovalenko" for Oleksandr Kovalenko, "Mikalai
// Łukaszewicz" for Mikalai Lukashevich), in the spellings no table holds.
// Asked only of the word beside a one-word mention, written as a name is
// (see `half_beside`) and no ordinary word: one pair at a time.

// The letters of a word as two spellings of one name are compared: lower
// case, Latin without diacritics, and the letters that the ways of writing
// a name trade for one another made one: "w" and "v", "j", "y" and "i",
// "sz" and "sh", "cz" and "ch", "x" and "ks"; in Cyrillic "е", "є", "э" and
// "ё", "и", "і", "ї", "ы" and "й", "ґ" and "г", "ў" and "в", and the soft and
// hard signs left out.
std::u32string spelling_key(std::u32string_view word) {
  std::u32string out;
  out.reserve(word.size() + 2);
  for (const char32_t written : word) {
    char32_t c = lower_letter(strip_diacritic(written));
    switch (c) {
      case U'w': c = U'v'; break;
      case U'j': case U'y': c = U'i'; break;
      case U'є': case U'э': case U'ё': c = U'е'; break;
      case U'і': case U'ї': case U'ы': case U'й': c = U'и'; break;
      case U'ґ': c = U'г'; break;
      case U'ў': c = U'в'; break;
      case U'ь': case U'ъ': case U'\'': case U'\u2019': c = 0; break;
      default: break;
    }
    if (c == 0) continue;
    if (c == U'x') {
      out += U"ks";
      continue;
    }
    if (c == U'z' && !out.empty() && (out.back() == U's' || out.back() == U'c')) c = U'h';
    out.push_back(c);
  }
  return out;
}

// The letters a spelling may differ by from a name word of `letters`
// letters: none below four ("Ewa", "Jan" only as spelt), one below eight,
// two from eight on ("Olexandr" for "Oleksandr").
std::size_t allowed_edits(std::size_t letters) {
  constexpr std::size_t kExactBelow = 4;
  constexpr std::size_t kOneBelow = 8;
  return letters < kExactBelow ? 0 : letters < kOneBelow ? 1 : 2;
}

// Whether `a` and `b` are at most `most` edits apart: a letter added,
// dropped or changed, or two side by side swapped.
bool within_edits(std::u32string_view a, std::u32string_view b, std::size_t most) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > most) return false;
  if (most == 0) return a == b;
  // The rows of the table of edits, three kept for the swap.
  constexpr std::size_t kLongest = 40;
  if (b.size() >= kLongest) return false;
  std::array<std::size_t, kLongest> before{};
  std::array<std::size_t, kLongest> row{};
  std::array<std::size_t, kLongest> next{};
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    next[0] = i;
    std::size_t best = next[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      std::size_t cell = std::min({row[j] + 1, next[j - 1] + 1, change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) cell = std::min(cell, before[j - 2] + 1);
      next[j] = cell;
      best = std::min(best, cell);
    }
    if (best > most) return false;
    before = row;
    row = next;
  }
  return row[b.size()] <= most;
}

// Whether some beginning of `word` is at most `most` edits from `stem`.
bool begins_within_edits(std::u32string_view stem, std::u32string_view word, std::size_t most) {
  constexpr std::size_t kLongest = 40;
  if (word.size() >= kLongest) return false;
  std::array<std::size_t, kLongest> row{};
  std::array<std::size_t, kLongest> next{};
  for (std::size_t j = 0; j <= word.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= stem.size(); ++i) {
    next[0] = i;
    std::size_t best = next[0];
    for (std::size_t j = 1; j <= word.size(); ++j) {
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (stem[i - 1] == word[j - 1] ? 0 : 1)});
      best = std::min(best, next[j]);
    }
    if (best > most) return false;
    row = next;
  }
  return true;
}

// Whether the written word, by its spelling keys (`written`, its own and,
// in Cyrillic, those of its Latin spellings), is a spelling of the name
// part: of the part or of one of its other spellings and scripts, as
// written within `allowed_edits` of its letters, or in one of its Polish
// cases within one letter ("Aleksandrem" for Oleksandr).
bool spelling_of_part(std::span<const std::u32string> written, std::string_view part, bool woman, bool first,
                      bool transliterated) {
  std::vector<std::string> spellings{std::string(part)};
  for (const std::string& other : script_spellings(part, transliterated)) spellings.push_back(other);
  auto fits = [&](std::string_view form, std::size_t most) {
    const std::u32string key = spelling_key(unicode::to_chars(form));
    if (key.size() < 2) return false;
    const std::size_t edits = std::min(most, allowed_edits(key.size()));
    return std::ranges::any_of(written, [&](const std::u32string& w) { return within_edits(w, key, edits); });
  };
  // Every case form keeps the spelling's letters but its last two ("Pawła",
  // "Marka", "Kowalskiego"): a word that begins with none of them is none.
  constexpr std::size_t kChangedLetters = 2;
  for (const std::string& spelling : spellings) {
    const std::u32string key = spelling_key(unicode::to_chars(spelling));
    const std::u32string_view stem =
        std::u32string_view(key).substr(0, key.size() > kChangedLetters ? key.size() - kChangedLetters : 0);
    const std::size_t most = allowed_edits(key.size());
    if (std::ranges::none_of(written, [&](const std::u32string& w) { return begins_within_edits(stem, w, most); }))
      continue;
    if (fits(spelling, 2)) return true;
    for (const NameCase c : kNameCases)
      if (c != NameCase::Nominative && fits(decline_name_part(spelling, woman, first, c), 1)) return true;
    for (const std::string& form : decline_name_forms(spelling))
      if (fits(form, 1)) return true;
  }
  return false;
}

// Of the people `ids`, those of whose names the word [start, end) is a
// spelling of a word (see `spelling_of_part`); accounts have none.
std::vector<std::uint64_t> spelling_bearers(const NameTables& tables, std::span<const char32_t> chars,
                                            std::size_t start, std::size_t end, std::span<const std::uint64_t> ids) {
  // An ordinary word beside a name is the word ("Thanks", "Panie", "Dobry"):
  // where it is a form of the name as spelt, the tables hold it.
  if (ids.empty() || is_word_form(lowercase_range(chars, start, end))) return {};
  const std::u32string_view word(chars.data() + start, end - start);
  std::vector<std::u32string> written{spelling_key(word)};
  const std::string as_written = unicode::to_utf8(word);
  for (const std::string& latin : script_spellings(as_written, false))
    written.push_back(spelling_key(unicode::to_chars(latin)));
  std::vector<std::uint64_t> bearers;
  for (const std::uint64_t id : ids) {
    const auto [from, to] = std::ranges::equal_range(tables.display_names, id, {}, &PersonName::id);
    for (auto it = from; it != to && (bearers.empty() || bearers.back() != id); ++it) {
      const NameKind kind = name_kind(it->name);
      if (kind == NameKind::Account) continue;
      const std::vector<std::string> words = name_words(it->name);
      const std::size_t given = kind == NameKind::Surname ? words.size() : first_name_position(it->name);
      const bool woman = is_woman_name(it->name);
      const bool transliterated = reads_transliterated(it->name);
      for (std::size_t w = 0; w < words.size(); ++w) {
        std::string_view name_word = words[w];
        while (name_word.ends_with('.') || name_word.ends_with(',')) name_word.remove_suffix(1);
        bool found = false;
        for (std::size_t part = 0; !found && part <= name_word.size();) {
          const std::size_t dash = std::min(name_word.find('-', part), name_word.size());
          found = spelling_of_part(written, name_word.substr(part, dash - part), woman, w == given, transliterated);
          part = dash + 1;
        }
        if (found) {
          bearers.push_back(id);
          break;
        }
      }
    }
  }
  return bearers;
}

// The longest word read as the other half of a name, and the widest gap before it.
constexpr std::size_t kLongestHalf = 32;
constexpr std::size_t kWidestHalfGap = 3;

// Calls `each` with every name the name facts tie to a first name piece,
// the piece among them: its full names where it is a diminutive or
// nickname ("Jiří" of "Jirka", "William" of "Bill"), and the diminutives,
// work names and nicknames of the piece and of each of those ("Jirka" of
// "Jiří", "Pepík" of "Pepa"); `each` returns true to stop. A name may come
// twice.
template <class Each>
bool each_facts_name(std::string_view piece, Each&& each) {
  std::vector<std::string_view> fulls{piece};
  for (const std::string_view full : full_names_of(piece)) fulls.push_back(full);
  for (const auto& table : {first_name_table(), english_first_name_table()})
    for (const FirstNameRow& row : table)
      if (row.diminutive == piece) fulls.push_back(row.full);
  for (const std::string_view full : fulls) {
    if (each(full)) return true;
    for (const NameRow& row : polish_diminutives(full))
      if (each(row.diminutive)) return true;
    for (const NameRow& row : english_nicknames(full))
      if (each(row.diminutive)) return true;
    for (const auto& table : {first_name_table(), english_first_name_table()})
      for (const FirstNameRow& row : table)
        if (row.full == full && each(row.diminutive)) return true;
  }
  return false;
}

// Of the people `ids`, those for whom the word [start, end) is a form,
// declined too, of a name the name facts tie to their first name, where
// the mention [half, half_end) beside it is one of their surnames: "Jirka
// Dvořák", "Jirce Dvořákowi", "Dvořák Jirka" for Jiří Dvořák, "William
// Gates" for Bill Gates. An ordinary word stays the word ("Deploy Dvořák",
// "will banks"): where it is a form of the person's name, the tables hold
// it for them.
std::vector<std::uint64_t> facts_form_bearers(const NameTables& tables, std::span<const char32_t> chars,
                                              std::size_t start, std::size_t end, std::size_t half,
                                              std::size_t half_end, std::span<const std::uint64_t> ids) {
  constexpr std::size_t kShortest = 3;
  if (ids.empty() || end - start < kShortest || end - start > kLongestHalf ||
      !std::all_of(chars.begin() + static_cast<std::ptrdiff_t>(start), chars.begin() + static_cast<std::ptrdiff_t>(end),
                   is_name_letter))
    return {};
  if (is_word_form(lowercase_range(chars, start, end))) return {};
  const std::string target = folded_word(chars, start, end);
  std::string half_lower;
  // Every form of a name begins with the name's first letter, folded.
  const char32_t head = lower_letter(strip_diacritic(chars[start]));
  std::vector<std::uint64_t> bearers;
  for (const std::uint64_t id : ids) {
    const auto [from, to] = std::ranges::equal_range(tables.display_names, id, {}, &PersonName::id);
    bool found = false;
    for (auto it = from; it != to && !found; ++it) {
      const std::vector<std::string> words = name_words(it->name);
      if (words.size() < 2) continue;
      std::string_view given = words[first_name_position(words)];
      while (given.ends_with('.') || given.ends_with(',')) given.remove_suffix(1);
      for (std::size_t part = 0; !found && part <= given.size();) {
        const std::size_t dash = std::min(given.find('-', part), given.size());
        found = each_facts_name(given.substr(part, dash - part), [&](std::string_view name) {
          std::size_t at = 0;
          if (name.empty() || lower_letter(strip_diacritic(unicode::next(name, at))) != head) return false;
          return std::ranges::any_of(decline_name_forms(name),
                                     [&](const std::string& form) { return fold_and_compare(form, target); });
        });
        part = dash + 1;
      }
      // An account's words lend no first name ("Build Server").
      found = found && name_kind(it->name) == NameKind::Person;
    }
    // The names are read first: a word beside a surname mostly begins as
    // none of them does, and is turned away before any form is made.
    if (!found) continue;
    if (half_lower.empty()) half_lower = lowercase_range(chars, half, half_end);
    if (is_surname_form(tables, id, half_lower)) bearers.push_back(id);
  }
  return bearers;
}

// The characters [from, to) are a word that may be the other half of a
// mention written as [mention, mention_end): capitalised ("Aleksandr"), or
// in capitals or lower case beside a mention written so ("OLEKSANDR
// KOVALENKO", "aleksandr kovalenko"); three letters at least.
bool half_beside(std::span<const char32_t> chars, std::size_t from, std::size_t to, std::size_t mention,
                 std::size_t mention_end) {
  constexpr std::size_t kShortest = 3;
  if (to - from < kShortest) return false;
  if (capitalised_word(chars, from, to)) return true;
  auto all = [&](std::size_t a, std::size_t b, auto letter_case) {
    for (std::size_t k = a; k < b; ++k)
      if (!is_name_letter(chars[k]) || !letter_case(chars[k])) return false;
    return true;
  };
  if (all(from, to, starts_upper)) return all(mention, mention_end, starts_upper);
  return all(from, to, starts_lower) && all(mention, mention_end, starts_lower);
}

// The mention [position, end) is one word: no blank inside.
bool one_word(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  return std::none_of(chars.begin() + static_cast<std::ptrdiff_t>(position),
                      chars.begin() + static_cast<std::ptrdiff_t>(end), is_blank);
}

// The word past blanks after the one-word mention [position, end) of the
// people `ids` is another spelling of a word of their names: the people it
// spells, and the mention's new length.
std::optional<SurnameMatch> spelling_after(const NameTables& tables, std::span<const char32_t> chars,
                                           std::size_t position, std::size_t end, std::span<const std::uint64_t> ids) {
  if (end >= chars.size() || !is_blank(chars[end]) || !one_word(chars, position, end)) return std::nullopt;
  std::size_t next = end;
  while (next < chars.size() && is_blank(chars[next]) && next - end <= kWidestHalfGap) ++next;
  std::size_t next_end = next;
  while (next_end < chars.size() && is_name_letter(chars[next_end]) && next_end - next <= kLongestHalf) ++next_end;
  if (next - end > kWidestHalfGap || next_end - next > kLongestHalf ||
      (next_end < chars.size() && is_name_alnum(chars[next_end])) ||
      !half_beside(chars, next, next_end, position, end))
    return std::nullopt;
  std::vector<std::uint64_t> bearers = facts_form_bearers(tables, chars, next, next_end, position, end, ids);
  if (bearers.empty()) bearers = spelling_bearers(tables, chars, next, next_end, ids);
  if (bearers.empty()) return std::nullopt;
  return SurnameMatch{std::move(bearers), next_end - position};
}

// The word past blanks before the one-word mention [position, position +
// length) of the people `ids`, starting at `from` or later, is another
// spelling of a word of their names: the people it spells, and where it
// starts.
std::optional<std::pair<std::vector<std::uint64_t>, std::size_t>> spelling_before(
    const NameTables& tables, std::span<const char32_t> chars, std::size_t position, std::size_t length,
    std::span<const std::uint64_t> ids, std::size_t from) {
  if (position == 0 || !is_blank(chars[position - 1]) || !one_word(chars, position, position + length))
    return std::nullopt;
  std::size_t word_end = position;
  while (word_end > from && is_blank(chars[word_end - 1]) && position - word_end <= kWidestHalfGap) --word_end;
  std::size_t start = word_end;
  while (start > from && is_name_letter(chars[start - 1]) && word_end - start <= kLongestHalf) --start;
  if (position - word_end > kWidestHalfGap || word_end - start > kLongestHalf || start == word_end ||
      (start > 0 && (is_name_alnum(chars[start - 1]) || (is_name_separator(chars[start - 1]) && start > 1 &&
                                                           is_name_alnum(chars[start - 2])))) ||
      !half_beside(chars, start, word_end, position, position + length))
    return std::nullopt;
  std::vector<std::uint64_t> bearers =
      facts_form_bearers(tables, chars, start, word_end, position, position + length, ids);
  if (bearers.empty()) bearers = spelling_bearers(tables, chars, start, word_end, ids);
  if (bearers.empty()) return std::nullopt;
  return std::pair{std::move(bearers), start};
}

// An initial written after a name ("Zieliński J.") is part of the mention.
std::optional<PersonMatch> with_initial_after(std::span<const char32_t> chars, std::size_t position,
                                              std::optional<PersonMatch> found) {
  auto* people = found ? std::get_if<PeopleMention>(&*found) : nullptr;
  if (people == nullptr || people->handle) return found;
  const std::size_t end = position + people->length;
  if (end + 3 <= chars.size() && is_blank(chars[end]) && initial_at(chars, end + 1) &&
      (end + 3 == chars.size() || !is_name_alnum(chars[end + 3])))
    people->length += 3;
  return found;
}

// An initial written before a name ("J. Zieliński", "J.Zieliński") is part of it.
std::optional<PersonMatch> initial_then_name(const NameTables& tables, std::span<const char32_t> chars,
                                             std::size_t position) {
  if (!initial_at(chars, position)) return std::nullopt;
  std::size_t next = position + 2;
  while (next < chars.size() && is_blank(chars[next])) ++next;
  if (next >= chars.size()) return std::nullopt;
  std::optional<PersonMatch> name = joined_mention_at(tables, chars, next);
  auto* people = name ? std::get_if<PeopleMention>(&*name) : nullptr;
  if (people == nullptr || people->handle) return std::nullopt;
  people->length += next - position;
  return name;
}

// Polish case endings written after an apostrophe where a foreign name
// keeps its spelling ("Mike'a", "Kennedy'ego", "George’owi"); English
// contractions and possessives ("'s", "'ll", "'d", "'m") are none of them.
constexpr std::u32string_view kApostropheEndings[] = {
    U"a",   U"u",   U"e",  U"y",  U"i",   U"ą",   U"ę",   U"em",  U"im", U"ym", U"ie", U"om",
    U"go",  U"mu",  U"ów", U"iem", U"owi", U"ego", U"emu", U"ami", U"ach", U"owie"};
constexpr std::size_t kLongestApostropheEnding = 4;

// The characters of an apostrophe and a case ending at `end`, followed by
// no letter or digit; 0 where none stands there ("Mike's", "rock'n'roll").
std::size_t apostrophe_ending_at(std::span<const char32_t> chars, std::size_t end) {
  if (end >= chars.size() || (chars[end] != U'\'' && chars[end] != U'\u2019')) return 0;
  std::size_t stop = end + 1;
  while (stop < chars.size() && is_name_alnum(chars[stop]) && stop - end <= kLongestApostropheEnding) ++stop;
  if (stop < chars.size() && is_name_alnum(chars[stop])) return 0;
  const std::u32string_view ending(chars.data() + end + 1, stop - end - 1);
  return std::ranges::find(kApostropheEndings, ending) == std::end(kApostropheEndings) ? 0 : stop - end;
}

// The person mention, with the apostrophe ending after it ("Randy Smith'a").
std::optional<PersonMatch> with_apostrophe_ending(std::span<const char32_t> chars, std::size_t position,
                                                  std::optional<PersonMatch> found) {
  if (auto* people = found ? std::get_if<PeopleMention>(&*found) : nullptr; people && !people->handle)
    people->length += apostrophe_ending_at(chars, position + people->length);
  return found;
}

// The written form is a form of a surname of one of the people.
bool surname_of_any(const NameTables& tables, std::span<const std::uint64_t> ids, std::string_view written) {
  const std::string lower = unicode::to_lower(written);
  return std::ranges::any_of(ids, [&](std::uint64_t id) { return is_surname_form(tables, id, lower); });
}

// Calls `each(woman, word)` with every hyphen-separated part of every word
// of the people's display names that is a first name (`first`) or one of
// the surnames (not `first`); accounts lend none.
template <class Each>
void each_name_part(const NameTables& tables, std::span<const std::uint64_t> ids, bool first, Each&& each) {
  for (const std::uint64_t id : ids) {
    const auto [from, to] = std::ranges::equal_range(tables.display_names, id, {}, &PersonName::id);
    for (auto it = from; it != to; ++it) {
      const NameKind kind = name_kind(it->name);
      if (kind == NameKind::Account) continue;
      const std::vector<std::string> words = name_words(it->name);
      const std::size_t given = kind == NameKind::Surname ? words.size() : first_name_position(it->name);
      const bool woman = is_woman_name(it->name);
      for (std::size_t w = 0; w < words.size(); ++w) {
        if ((w == given) != first) continue;
        std::string_view word = words[w];
        while (word.ends_with('.') || word.ends_with(',')) word.remove_suffix(1);
        for (std::size_t part = 0; part <= word.size();) {
          const std::size_t dash = std::min(word.find('-', part), word.size());
          each(woman, word.substr(part, dash - part));
          part = dash + 1;
        }
      }
    }
  }
}

// The cases in which the written form is a first name of one of the people,
// a man's and a woman's: by the tables where they hold the name, else by the
// person's own name declined ("Hope").
std::pair<CaseSet, CaseSet> first_name_cases_of(const NameTables& tables, std::span<const std::uint64_t> ids,
                                                std::string_view written) {
  const std::string target = unicode::to_lower(fold_name_chars(written));
  const CaseSet in_tables = first_name_cases(written);
  CaseSet man = 0;
  CaseSet woman = 0;
  each_name_part(tables, ids, true, [&](bool is_woman, std::string_view part) {
    CaseSet cases = in_tables;
    if (cases == 0)
      for (const NameCase c : kNameCases)
        if (matches_declined(part, c, target)) cases |= undeclined_as_nominative(part, c);
    (is_woman ? woman : man) |= cases;
  });
  return {man, woman};
}

// The cases in which the written form is a surname of one of the people.
CaseSet surname_cases_of(const NameTables& tables, std::span<const std::uint64_t> ids, std::string_view written) {
  const std::string target = unicode::to_lower(fold_name_chars(written));
  CaseSet cases = 0;
  each_name_part(tables, ids, false, [&](bool woman, std::string_view part) {
    for (const NameCase c : kNameCases)
      if (fold_and_compare(decline_name_part(part, woman, false, c), target)) cases |= case_bit(c);
  });
  return cases;
}

// Of the words around the characters [from, to), at most three on each
// side within the sentence, more are Polish only than English only. One
// word alone tells little: the dictionaries share many ("to", "job", "the").
bool polish_around(std::span<const char32_t> chars, std::size_t from, std::size_t to) {
  constexpr std::size_t kWords = 3;
  constexpr std::size_t kLongestWord = 24;
  constexpr std::size_t kLongestGap = 4;
  // Polish words of one letter, which the dictionaries leave out.
  constexpr std::u32string_view kPolishLetters = U"iwzou";
  // Words of English that its dictionary holds only capitalised ("As", "Is",
  // "US"), and that would otherwise read as Polish alone ("as", an ace).
  constexpr std::string_view kCapitalisedEnglish[] = {"as", "is", "us"};
  auto sentence_end = [](char32_t c) { return c == U'.' || c == U'!' || c == U'?' || c == U'\n' || c == U'<'; };
  int polish = 0;
  for (const bool forward : {true, false}) {
    std::size_t at = forward ? to : from;
    for (std::size_t k = 0; k < kWords; ++k) {
      // Past a short gap that ends no sentence, the next word.
      std::size_t gap = 0;
      while ((forward ? at < chars.size() : at > 0) && !is_name_letter(chars[forward ? at : at - 1])) {
        if (gap++ == kLongestGap || sentence_end(chars[forward ? at : at - 1])) break;
        forward ? ++at : --at;
      }
      if (forward ? at >= chars.size() : at == 0) break;
      if (!is_name_letter(chars[forward ? at : at - 1])) break;
      std::size_t other = at;
      while ((forward ? other < chars.size() : other > 0) && is_name_letter(chars[forward ? other : other - 1]) &&
             (forward ? other - at : at - other) <= kLongestWord)
        forward ? ++other : --other;
      const std::size_t start = forward ? at : other;
      const std::size_t end = forward ? other : at;
      at = other;
      if (end - start > kLongestWord) break;
      bool lower_rest = true;
      for (std::size_t i = start + 1; i < end; ++i) lower_rest = lower_rest && starts_lower(chars[i]);
      if (!lower_rest) continue;
      if (end - start == 1) {
        polish += kPolishLetters.find(lower_letter(chars[start])) != std::u32string_view::npos ? 1 : 0;
        continue;
      }
      // An option of a command line ("-a", "--all") is a word of neither.
      if (start > 0 && chars[start - 1] == U'-' && (start < 2 || !is_name_alnum(chars[start - 2]))) continue;
      // Nor is what the masking wrote in place of a secret or a person
      // ("[password]", "[email]", "Person-2"): the words it stands for are
      // gone, and its own are English whatever the sentence.
      if (start > 0 && chars[start - 1] == U'[') continue;
      if (end + 1 < chars.size() && chars[end] == U'-' && chars[end + 1] >= U'0' && chars[end + 1] <= U'9') continue;
      const std::string lower = lowercase_range(chars, start, end);
      polish += (is_word_form_in(lower, WordLanguage::Polish) ? 1 : 0) -
                (is_word_form_in(lower, WordLanguage::English) ||
                         std::ranges::find(kCapitalisedEnglish, lower) != std::end(kCapitalisedEnglish)
                     ? 1
                     : 0);
    }
  }
  return polish > 0;
}

// Case endings Polish gives a borrowed word ("Dockera", "Slackiem",
// "Dockerze", "Excelu"), longest first.
constexpr std::string_view kBorrowedEndings[] = {"owi", "iem", "ego", "emu", "em", "ie", "ze", "om", "ów",
                                                 "a",   "u",   "y",   "ę",   "ą"};

// The word is an English word with a Polish case ending, after an
// apostrophe or not ("Dockera", "Slacka", "Confluence'a"): a thing's name.
bool declined_english_word(std::string_view word) {
  const std::string lower = unicode::to_lower(word);
  const std::size_t apostrophe = std::min(lower.find('\''), lower.find("\u2019"));
  if (apostrophe != std::string::npos) return is_word_form_in(lower.substr(0, apostrophe), WordLanguage::English);
  for (std::string_view ending : kBorrowedEndings) {
    if (!lower.ends_with(ending) || letter_count(lower) < letter_count(ending) + 3) continue;
    if (is_word_form_in(std::string_view(lower).substr(0, lower.size() - ending.size()), WordLanguage::English))
      return true;
  }
  return false;
}

// The capitalised word at `start`, one blank after a person's form at
// [position, name_end), names someone else who shares that form: it is no
// word and no form of anyone's name, and stands in a case of the first name
// ("Janowi Nowakowi", "z Janem Nowakiem", "Kasi Nowak"), or it is a first
// name of the tables in a case of the surname before it ("Kowalski
// Zdzisław", "Kowalskiemu Zdzisławowi"). A word in another case ("Kasi
// Jirę", "Marta Dockera") names a thing; a surname before a word that is
// no first name stays the person's ("Ostrowski Jenkins"). Where the two
// share only the nominative nothing marks the case, and only a Polish
// sentence around tells a name ("Jan Nowak napisał"): in English ("Ask
// Marcin Jenkins is down") the person stays.
bool someone_else_named(const NameTables& tables, std::span<const char32_t> chars, std::size_t position,
                        std::size_t name_end, std::size_t start, std::span<const std::uint64_t> ids) {
  std::size_t end = start;
  while (end < chars.size() && is_name_letter(chars[end])) ++end;
  if (end - start < 3 || !capitalised_word(chars, start, end)) return false;
  if (end < chars.size() && (is_name_alnum(chars[end]) || separator_then_alnum(chars, end, end + 1))) return false;
  const std::size_t ending = apostrophe_ending_at(chars, end);
  const std::string word = unicode::to_utf8(std::u32string_view(chars.data() + start, end + ending - start));
  const std::string name = unicode::to_utf8(std::u32string_view(chars.data() + position, name_end - position));
  CaseSet shared = 0;
  if (other_surname_at(tables, chars, start)) {
    // Most words a tool's name takes mark no surname's case: read the word first.
    const CaseSet as_man = surname_cases(word, false);
    const CaseSet as_woman = surname_cases(word, true);
    if ((as_man | as_woman) == 0 || declined_english_word(word) || surname_of_any(tables, ids, name)) return false;
    const auto [man, woman] = first_name_cases_of(tables, ids, name);
    shared = (man & as_man) | (woman & as_woman);
  } else if (ending == 0 && tables.first_name_forms.contains(word) && surname_of_any(tables, ids, name)) {
    const CaseSet as_first = first_name_cases(word);
    if (as_first == 0) return false;
    const auto [man, woman] = first_name_cases_of(tables, ids, name);
    if ((man | woman) != 0) return false;
    shared = surname_cases_of(tables, ids, name) & as_first;
  }
  if (shared == 0) return false;
  return shared != case_bit(NameCase::Nominative) || polish_around(chars, position, end + ending);
}

// The word at `start`, joined to a mention of the people by "-", "_" or
// ".", is the other half of one of their names in any case and letter case,
// as a part of the name declined ("kwasik-krzysztof.pdf", "czarnecka_anny"):
// its length, or 0. A half beside a hidden half goes with it. (Beside a
// blank, a teammate's pair is read whole; see `team_pair_at`.)
std::size_t other_half_at(const NameTables& tables, std::span<const char32_t> chars, std::size_t start,
                          std::span<const std::uint64_t> ids) {
  constexpr std::size_t kLongestWord = 32;
  std::size_t end = start;
  while (end < chars.size() && is_name_letter(chars[end]) && end - start <= kLongestWord) ++end;
  if (end - start < 3 || end - start > kLongestWord) return 0;
  const std::string target = folded_word(chars, start, end);
  for (const std::uint64_t id : ids) {
    const auto [from, to] = std::ranges::equal_range(tables.display_names, id, {}, &PersonName::id);
    for (auto it = from; it != to; ++it) {
      // Every form of a part begins as the part does, but a diminutive's
      // ("Ola" for Aleksandra), which only a teammate's pair reads.
      if (!part_begins_with(it->name, lower_letter(strip_diacritic(chars[start]))) ||
          name_kind(it->name) == NameKind::Account)
        continue;
      for (const NameCase c : kNameCases)
        if (any_part_matches_first_name(it->name, c, target)) return end - start;
    }
  }
  return 0;
}

std::optional<PersonMatch> joined_mention_at(const NameTables& tables, std::span<const char32_t> chars,
                                             std::size_t position) {
  std::optional<PersonMatch> first = mask_user_refs(tables, chars, position);
  auto* people = first ? std::get_if<PeopleMention>(&*first) : nullptr;
  if (!people || people->handle) return first;
  // "Randy'ego Smitha": the ending of the first name stands between the words.
  const std::size_t name_end = position + people->length;
  people->length += apostrophe_ending_at(chars, name_end);
  const std::size_t end = position + people->length;
  std::size_t next = end;
  while (next < chars.size() && is_blank(chars[next])) ++next;
  if (next == end || next >= chars.size()) return first;
  std::optional<PersonMatch> second = mask_user_refs(tables, chars, next);
  if (second) {
    if (const auto* more = std::get_if<PeopleMention>(&*second); more && !more->handle) {
      std::vector<std::uint64_t> both;
      for (const std::uint64_t id : people->ids)
        if (std::ranges::find(more->ids, id) != more->ids.end()) both.push_back(id);
      if (!both.empty()) return PeopleMention{std::move(both), next - position + more->length, false};
      // A form the name facts tie to the first name of someone beside
      // their surname goes with them, though it names someone else alone
      // ("Jirka Dvořák" for Jiří Dvořák where a Jirka is known too).
      const std::size_t more_end = next + more->length;
      if (end == name_end && one_word(chars, position, end) && one_word(chars, next, more_end)) {
        std::vector<std::uint64_t> ids;
        if (half_beside(chars, position, end, next, more_end))
          ids = facts_form_bearers(tables, chars, position, end, next, more_end, more->ids);
        if (ids.empty() && half_beside(chars, next, more_end, position, end))
          ids = facts_form_bearers(tables, chars, next, more_end, position, end, people->ids);
        if (!ids.empty()) return PeopleMention{std::move(ids), more_end - position, false};
      }
    }
  }
  if (std::optional<SurnameMatch> surname = match_surname_word(tables, chars, next, people->ids))
    return PeopleMention{std::move(surname->ids), next - position + surname->length, false};
  // A word someone else bears stays theirs; any other spelling of the
  // people's name goes with them.
  if (!second && end == name_end)
    if (std::optional<SurnameMatch> spelled = spelling_after(tables, chars, position, end, people->ids))
      return PeopleMention{std::move(spelled->ids), spelled->length, false};
  if (next == end + 1 && capitalised_word(chars, position, name_end)) {
    // "Richard Stallman", and with a middle initial "Richard M. Stallman".
    std::size_t surname = next;
    if (initial_at(chars, next) && next + 3 < chars.size() && is_blank(chars[next + 2])) surname = next + 3;
    // A form of a bearer's surname that the lists miss names that bearer;
    // a surname far from every bearer's, in the first name's case, names
    // someone else. A form with an apostrophe ending marks no case of its
    // own and stays.
    if (std::optional<SurnameMatch> near = near_surname_at(tables, chars, surname, people->ids))
      return PeopleMention{std::move(near->ids), surname - position + near->length, false};
    if (end == name_end && someone_else_named(tables, chars, position, name_end, surname, people->ids))
      return std::nullopt;
  }
  return first;
}

}  // namespace

namespace {

// The word [from, to) is one of a teammate's halves, given or surname, of
// one of the people.
bool team_half_of(const std::unordered_map<std::string, std::vector<std::uint64_t>>& halves,
                  std::span<const char32_t> chars, std::size_t from, std::size_t to,
                  std::span<const std::uint64_t> ids) {
  const auto found = halves.find(folded_word(chars, from, to));
  return found != halves.end() &&
         std::ranges::any_of(ids, [&](std::uint64_t id) { return std::ranges::find(found->second, id) != found->second.end(); });
}

// The mention with the other half of its people's name joined to it by
// "-", "_" or "." ("Jan Kowalski_jana", "kwasik-krzysztof.pdf"), or, for a
// teammate, by blanks after the half it ends with ("Janowi kowalskiego
// jana": the surname, then the first name). A half so joined may have its
// own other half after it ("Jan Kowalski  kowalski_jana  kowalskiego
// jana"): each step takes one more word, and the finder goes on after them.
std::optional<PersonMatch> with_other_half(const NameTables& tables, std::span<const char32_t> chars,
                                           std::size_t position, std::optional<PersonMatch> found) {
  constexpr std::size_t kWidestGap = 3;
  constexpr std::size_t kLongestWord = 32;
  auto* people = found ? std::get_if<PeopleMention>(&*found) : nullptr;
  if (people == nullptr || people->handle) return found;
  const auto one_more = [&] {
    const std::size_t end = position + people->length;
    if (separator_then_alnum(chars, end, end + 1)) {
      const std::size_t half = other_half_at(tables, chars, end + 1, people->ids);
      people->length += half == 0 ? 0 : 1 + half;
      return half != 0;
    }
    if (tables.team_given.empty() || end >= chars.size() || !is_blank(chars[end])) return false;
    std::size_t next = end;
    while (next < chars.size() && is_blank(chars[next]) && next - end <= kWidestGap) ++next;
    std::size_t next_end = next;
    while (next_end < chars.size() && is_name_letter(chars[next_end]) && next_end - next <= kLongestWord) ++next_end;
    std::size_t last = end;
    while (last > position && is_name_letter(chars[last - 1]) && end - last <= kLongestWord) --last;
    if (next - end > kWidestGap || next_end - next < 2 || next_end - next > kLongestWord || end - last < 2 ||
        (next_end < chars.size() && is_name_alnum(chars[next_end])))
      return false;
    const bool joins = (team_half_of(tables.team_surnames, chars, last, end, people->ids) &&
                        team_half_of(tables.team_given, chars, next, next_end, people->ids)) ||
                       (team_half_of(tables.team_given, chars, last, end, people->ids) &&
                        team_half_of(tables.team_surnames, chars, next, next_end, people->ids));
    // "Will Banks will close": a lower-case English word after it is the word.
    if (!joins ||
        (starts_lower(chars[next]) && is_word_form_in(lowercase_range(chars, next, next_end), WordLanguage::English)))
      return false;
    people->length = next_end - position;
    return true;
  };
  while (one_more()) {
  }
  return found;
}

}  // namespace

std::optional<PersonMatch> apply_user_refs(const NameTables& tables, std::span<const char32_t> chars,
                                           std::size_t position) {
  std::optional<PersonMatch> found = initial_then_name(tables, chars, position);
  if (!found) found = joined_mention_at(tables, chars, position);
  return with_other_half(tables, chars, position,
                         with_initial_after(chars, position, with_apostrophe_ending(chars, position, std::move(found))));
}

std::vector<std::uint64_t> filter_by_surname(const NameTables& tables, std::span<const std::uint64_t> ids,
                                             std::string_view word) {
  const std::string key = unicode::to_lower(word);
  std::vector<std::uint64_t> out;
  for (const std::uint64_t id : ids) {
    const auto forms = tables.surname_forms.find(id);
    if (forms != tables.surname_forms.end() && forms->second.contains(key)) out.push_back(id);
  }
  return out;
}

std::optional<SurnameMatch> match_surname_word(const NameTables& tables, std::span<const char32_t> chars,
                                               std::size_t start, std::span<const std::uint64_t> candidates) {
  const std::size_t n = chars.size();
  if (start >= n) return std::nullopt;
  std::size_t end = start;
  while (end < n && is_name_letter(chars[end])) ++end;
  // Digits glued to the surname number it ("Jan Kowalski2025", "Justyna
  // Witkowska10:35" as a web client copies a chat's time).
  if (end < n && ((is_name_alnum(chars[end]) && !is_ascii_digit(chars[end])) || separator_then_alnum(chars, end, end + 1)))
    return std::nullopt;
  if (end == start) return std::nullopt;
  const std::string word = unicode::to_utf8(std::u32string_view(chars.data() + start, end - start));
  std::vector<std::uint64_t> ids = filter_by_surname(tables, candidates, word);
  if (ids.empty()) return std::nullopt;
  return SurnameMatch{std::move(ids), end - start};
}

bool separator_then_alnum(std::span<const char32_t> chars, std::optional<std::size_t> separator,
                          std::optional<std::size_t> next) {
  return separator && *separator < chars.size() && is_name_separator(chars[*separator]) && next && *next < chars.size() &&
         is_name_alnum(chars[*next]);
}

bool chars_equal_text(std::span<const char32_t> chars, std::u32string_view text) {
  return std::ranges::equal(chars, text);
}

namespace {

// The match is part of an identifier and shows a word there ("PATH_MAX",
// "$USER", "READLINE_MARK", "CAP_SYS_ADMIN"): a common word that is no
// surname of anyone it may name, nor a person's login. "WILK_TEST", "$KOT",
// "MWILK_ADM", and "$MAREK" where someone signs in as marek, stay hidden.
bool identifier_shows_word(const NameTables& tables, std::span<const char32_t> chars, std::size_t position,
                           const PersonMatch& match) {
  const auto* people = std::get_if<PeopleMention>(&match);
  if (people == nullptr || people->handle || !inside_identifier(chars, position, people->length)) return false;
  const std::u32string_view written(chars.data() + position, people->length);
  if (!std::ranges::all_of(written, is_name_letter)) return false;
  const std::string text = unicode::to_utf8(written);
  const std::string lower = unicode::to_lower(text);
  if (!is_word_form(lower)) return false;
  for (const std::uint64_t id : people->ids)
    if (is_surname_form(tables, id, lower)) return false;
  // A person's login in capitals ("$MAREK" where someone signs in as
  // marek). One that is a word names someone outside the team only where
  // it heads the identifier ("MAREK_TEST"); after another part it is the
  // word ("SIZE_MAX" where an outsider signs in as max). An account's is a
  // word throughout.
  const bool heads = heads_identifier(chars, position, people->length);
  const std::u32string lower_chars = unicode::to_chars(lower);
  const auto list = tables.name_forms.find(pair_key(lower_chars[0], lower_chars[1]));
  if (list != tables.name_forms.end())
    for (const NameRecord& record : list->second)
      if (is_login(record) && !record.account_login && record.chars == lower_chars &&
          (!only_in_login_place(record) || heads))
        return false;
  return true;
}

// The word at `position`, which starts with an ASCII digit, names no one:
// a number names someone only as an address ("600100200@sms.example.pl"),
// as a user's number after its reference ("users/12"), or as a login or a
// joined form that begins with its first two characters. Every other name
// begins with a letter. Most numbers meet none of these, and are passed
// over without the look-ups of a word that may be a name.
bool number_names_no_one(const NameTables& tables, std::span<const char32_t> chars, std::size_t position) {
  const std::size_t n = chars.size();
  if (!is_ascii_digit(chars[position]) || (position + 1 < n && chars[position + 1] >= 0x80)) return false;
  // An address starts after none of the marks its name may hold, and needs
  // its "@" after the run of them and of letters and digits.
  if (position == 0 || !address_mark(chars[position - 1])) {
    std::size_t end = position;
    while (end < n && chars[end] < 0x80 && (is_name_alnum(chars[end]) || address_mark(chars[end]))) ++end;
    if (end < n && (chars[end] == U'@' || chars[end] >= 0x80) && email_at(chars, position)) return false;
  }
  if (user_reference_before(chars, position)) return false;
  if (position + 2 > n) return true;
  const std::uint64_t head = pair_key(chars[position], lower_letter(chars[position + 1]));
  return !tables.name_forms.contains(head) && !tables.joined_pairs.contains(head);
}

}  // namespace

std::vector<FoundMention> find_mentions(const NameTables& tables, std::span<const char32_t> chars) {
  prepare_name_forms(tables, chars);
  std::vector<FoundMention> found;
  for (std::size_t position = 0; position < chars.size();) {
    // Inside a word nothing starts, and most numbers name no one; skip the
    // asking.
    if ((position > 0 && is_name_alnum(chars[position - 1])) || number_names_no_one(tables, chars, position)) {
      ++position;
      continue;
    }
    std::optional<PersonMatch> match = apply_user_refs(tables, chars, position);
    if (match && identifier_shows_word(tables, chars, position, *match)) match.reset();
    if (!match) {
      ++position;
      continue;
    }
    if (auto* people = std::get_if<PeopleMention>(&*match); people != nullptr && !people->handle) {
      const std::size_t from = found.empty() ? 0 : found.back().position + match_length(found.back().match);
      if (auto before = spelling_before(tables, chars, position, people->length, people->ids, from)) {
        people->ids = std::move(before->first);
        people->length += position - before->second;
        const std::size_t end = position + 1;
        position = before->second;
        found.push_back({position, *std::move(match)});
        position = std::max(end, position + people->length);
        continue;
      }
    }
    const std::size_t length = std::max<std::size_t>(1, match_length(*match));
    found.push_back({position, *std::move(match)});
    position += length;
  }
  return found;
}

}  // namespace mask
