#include "privacy/people/shown_words.h"

#include <algorithm>
#include <string>

#include "privacy/people/common_words.h"
#include "privacy/people/letters.h"
#include "text/unicode.h"

namespace mask {

namespace {

// Tags inside a sentence: between them and the word the sentence goes on.
constexpr std::u32string_view kInlineTags[] = {U"a",    U"abbr", U"b",   U"bdi",  U"bdo",    U"cite",  U"code",
                                               U"data", U"del",  U"dfn", U"em",   U"font",   U"i",     U"ins",
                                               U"kbd",  U"mark", U"q",   U"s",    U"samp",   U"small", U"span",
                                               U"strike", U"strong", U"sub", U"sup", U"time", U"u",    U"var"};

// The name of the tag that ends right before `close` (its ">"), and where
// its "<" stands; none when no "<" is near.
struct TagBefore {
  std::size_t open = 0;
  std::u32string name;
};
std::optional<TagBefore> tag_before(std::span<const char32_t> chars, std::size_t close) {
  constexpr std::size_t kLongestTag = 256;
  std::size_t i = close;
  while (i > 0 && close - i < kLongestTag && chars[i - 1] != U'<' && chars[i - 1] != U'>') --i;
  if (i == 0 || chars[i - 1] != U'<') return std::nullopt;
  TagBefore tag{i - 1, {}};
  if (i < close && chars[i] == U'/') ++i;
  for (; i < close && is_name_alnum(chars[i]); ++i) tag.name.push_back(lower_letter(chars[i]));
  return tag;
}

// Only blanks, list or heading marks stand between the start of the line and `at`.
bool line_opens_before(std::span<const char32_t> chars, std::size_t at) {
  std::size_t i = at;
  while (i > 0 && (is_blank(chars[i - 1]) || chars[i - 1] == U'\t' ||
                   std::u32string_view(U"-+*#>").find(chars[i - 1]) != std::u32string_view::npos))
    --i;
  return i == 0 || chars[i - 1] == U'\n';
}

// Words that follow a capitalised common word where it reads as that word,
// not as a name: "Will you", "May not", "Bill the customer", "Sam nie wie".
constexpr std::u32string_view kFollowersOfWords[] = {
    // English: pronouns, articles, determiners, the negation, adverbs of a
    // modal verb, verbs in the plural (no one person's), and the verbs that
    // manual pages start a sentence with.
    U"you", U"we", U"they", U"he", U"she", U"it", U"i", U"this", U"that", U"these", U"those", U"the", U"a",
    U"an", U"there", U"our", U"your", U"their", U"his", U"her", U"my", U"its", U"not", U"be", U"also", U"only",
    U"never", U"always", U"still", U"then", U"as", U"are", U"were", U"have", U"exit", U"return", U"fail", U"work", U"cause", U"contain", U"use",
    // Polish: the negation, the reflexive, demonstratives, "jest", verbs in
    // the plural ("Pola są puste": fields), and what
    // "sam" (itself, alone) and "tom" (a volume) stand before.
    U"nie", U"się", U"to", U"ten", U"ta", U"te", U"tego", U"tej", U"jest",
    U"są", U"będą", U"mogą", U"muszą", U"sobie", U"siebie", U"już", U"też", U"tylko", U"plik", U"pliku", U"program", U"proces", U"kod", U"tekst"};

constexpr std::u32string_view kMonths[] = {
    U"Jan",   U"Feb",     U"Mar",      U"Apr",     U"May",       U"Jun",       U"Jul",     U"Aug",
    U"Sep",   U"Sept",    U"Oct",      U"Nov",     U"Dec",       U"January",   U"February", U"March",
    U"April", U"June",    U"July",     U"August",  U"September", U"October",   U"November", U"December"};

bool upper_or_digit(char32_t c) { return is_ascii_digit(c) || starts_upper(c); }

}  // namespace

bool opens_sentence(std::span<const char32_t> chars, std::size_t position) {
  constexpr std::u32string_view kOpeners = U" \t\u00A0([{\"'*_`\u201E\u201C\u00AB";
  std::size_t i = position;
  for (int tags = 0; tags < 8; ++tags) {
    while (i > 0 && kOpeners.find(chars[i - 1]) != std::u32string_view::npos) --i;
    if (i == 0) return true;
    const char32_t c = chars[i - 1];
    if (std::u32string_view(U"\n.!?:;|\u2026").find(c) != std::u32string_view::npos) return true;
    if (c == U'-' || c == U'+' || c == U'#') return line_opens_before(chars, i);
    if (c != U'>') return false;
    const std::optional<TagBefore> tag = tag_before(chars, i - 1);
    // A ">" that closes no tag opens a quotation of Markdown at a line's start.
    if (!tag || tag->name.empty()) return line_opens_before(chars, i);
    if (std::ranges::find(kInlineTags, tag->name) == std::end(kInlineTags)) return true;
    i = tag->open;
  }
  return false;
}

bool word_follows(std::span<const char32_t> chars, std::size_t end) {
  std::size_t start = end;
  for (int tags = 0; tags < 4; ++tags) {
    while (start < chars.size() && is_blank(chars[start])) ++start;
    if (start == chars.size() || chars[start] != U'<') break;
    // An inline tag closed or opened between the two words ("Will</b> you").
    std::size_t close = start + 1;
    while (close < chars.size() && close - start < 32 && chars[close] != U'>' && chars[close] != U'<') ++close;
    if (close == chars.size() || chars[close] != U'>') break;
    const std::optional<TagBefore> tag = tag_before(chars, close);
    if (!tag || std::ranges::find(kInlineTags, tag->name) == std::end(kInlineTags)) break;
    start = close + 1;
  }
  if (start == end || start == chars.size()) return false;
  if (is_ascii_digit(chars[start])) return true;
  std::size_t stop = start;
  while (stop < chars.size() && is_name_letter(chars[stop])) ++stop;
  if (stop == start || stop - start > 7) return false;
  std::u32string word(chars.begin() + static_cast<std::ptrdiff_t>(start), chars.begin() + static_cast<std::ptrdiff_t>(stop));
  if (!starts_lower(word.front())) return false;
  return std::ranges::find(kFollowersOfWords, word) != std::end(kFollowersOfWords);
}

bool contraction_follows(std::span<const char32_t> chars, std::size_t end) {
  return end + 1 < chars.size() && (chars[end] == U'\'' || chars[end] == U'\u2019') && chars[end + 1] == U't' &&
         (end + 2 == chars.size() || !is_name_alnum(chars[end + 2]));
}

bool month_before_day(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  const std::u32string_view written(chars.data() + position, end - position);
  if (std::ranges::find(kMonths, written) == std::end(kMonths)) return false;
  // The day before the month: "11 May 2018".
  if (position >= 2 && is_blank(chars[position - 1]) && is_ascii_digit(chars[position - 2])) {
    std::size_t start = position - 1;
    unsigned day = 0;
    unsigned scale = 1;
    while (start > 0 && is_ascii_digit(chars[start - 1]) && position - start < 4) {
      day += scale * (chars[start - 1] - U'0');
      scale *= 10;
      --start;
    }
    if (position - start <= 3 && day >= 1 && day <= 31 && (start == 0 || !is_name_alnum(chars[start - 1])))
      return true;
  }
  std::size_t i = end;
  while (i < chars.size() && is_blank(chars[i])) ++i;
  if (i == end || i - end > 1) return false;
  std::size_t digits = 0;
  unsigned day = 0;
  for (; i < chars.size() && is_ascii_digit(chars[i]) && digits < 3; ++i, ++digits) day = day * 10 + (chars[i] - U'0');
  if (digits == 0 || digits > 2 || day == 0 || day > 31) return false;
  return i == chars.size() || !is_name_alnum(chars[i]) || std::u32string_view(U"snrt").find(chars[i]) != std::u32string_view::npos;
}

bool shows_word(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  if (end <= position || !starts_lower(chars[position])) return false;
  for (std::size_t k = position; k < end; ++k)
    if (!is_name_letter(chars[k]) || starts_upper(chars[k])) return false;
  return is_word_form(unicode::to_utf8(std::u32string_view(chars.data() + position, end - position)));
}

bool reads_as_word(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  if (end - position < 2 || !starts_upper(chars[position])) return false;
  std::string lower;
  for (std::size_t k = position; k < end; ++k) {
    if (!is_name_letter(chars[k]) || (k > position && starts_upper(chars[k]))) return false;
    unicode::append_utf8(lower, unicode::lower_char(chars[k]));
  }
  return is_word_form(lower);
}

bool inside_identifier(std::span<const char32_t> chars, std::size_t position, std::size_t length) {
  if (position > 0 && chars[position - 1] == U'$') return true;
  const std::size_t end = position + length;
  for (std::size_t k = position; k < end; ++k)
    if (starts_lower(chars[k])) return false;
  if (position >= 2 && chars[position - 1] == U'_' && upper_or_digit(chars[position - 2])) return true;
  return end + 1 < chars.size() && chars[end] == U'_' && upper_or_digit(chars[end + 1]);
}

}  // namespace mask
