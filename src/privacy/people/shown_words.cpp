#include "privacy/people/shown_words.h"

#include <algorithm>
#include <string>

#include "privacy/people/common_words.h"
#include "privacy/people/letters.h"
#include "text/unicode.h"

namespace mask {

namespace {

// The lower-case word before `position`, past blanks, as "jako" or "user:"
// stands before a login; `colon` asks for a ":" right after the word.
bool word_before(std::span<const char32_t> chars, std::size_t position, std::u32string_view word, bool colon) {
  std::size_t i = position;
  while (i > 0 && is_blank(chars[i - 1])) --i;
  if (colon) {
    if (i == 0 || chars[i - 1] != U':') return false;
    --i;
  } else if (i == position) {
    return false;
  }
  if (i < word.size()) return false;
  const std::size_t start = i - word.size();
  for (std::size_t k = 0; k < word.size(); ++k)
    if (lower_letter(chars[start + k]) != word[k]) return false;
  return start == 0 || !is_name_alnum(chars[start - 1]);
}

// Words after which a login stands: "user: pkot", "Zaloguj się jako asowa".
constexpr std::u32string_view kLoginKeys[] = {U"user", U"login", U"author"};
constexpr std::u32string_view kLoginWords[] = {U"jako", U"as", U"to", U"do"};

constexpr std::u32string_view kMonths[] = {
    U"Jan",   U"Feb",     U"Mar",      U"Apr",     U"May",       U"Jun",       U"Jul",     U"Aug",
    U"Sep",   U"Sept",    U"Oct",      U"Nov",     U"Dec",       U"January",   U"February", U"March",
    U"April", U"June",    U"July",     U"August",  U"September", U"October",   U"November", U"December"};

bool upper_or_digit(char32_t c) { return is_ascii_digit(c) || starts_upper(c); }

}  // namespace

bool login_place(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  if (end + 1 < chars.size() && chars[end] == U'@' && is_name_alnum(chars[end + 1])) return true;
  if (position > 0 && chars[position - 1] == U'@') return true;
  for (const std::u32string_view home : {std::u32string_view(U"/home/"), std::u32string_view(U"/Users/")})
    if (position >= home.size() && std::u32string_view(chars.data() + position - home.size(), home.size()) == home)
      return true;
  for (const std::u32string_view key : kLoginKeys)
    if (word_before(chars, position, key, true)) return true;
  for (const std::u32string_view word : kLoginWords)
    if (word_before(chars, position, word, false)) return true;
  return false;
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

bool inside_identifier(std::span<const char32_t> chars, std::size_t position, std::size_t length) {
  if (position > 0 && chars[position - 1] == U'$') return true;
  const std::size_t end = position + length;
  for (std::size_t k = position; k < end; ++k)
    if (starts_lower(chars[k])) return false;
  if (position >= 2 && chars[position - 1] == U'_' && upper_or_digit(chars[position - 2])) return true;
  return end + 1 < chars.size() && chars[end] == U'_' && upper_or_digit(chars[end + 1]);
}

}  // namespace mask
