#include "privacy/people/shown_words.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "privacy/people/common_words.h"
#include "privacy/people/letters.h"
#include "text/unicode.h"

namespace mask {

namespace {

// The letter as the login rules compare it: lower case, without a Polish
// diacritic ("Właściciel" reads "wlasciciel").
char32_t folded(char32_t c) { return lower_letter(strip_diacritic(c)); }

// The `word`, folded, ends at `end` and starts a word; its start.
std::optional<std::size_t> word_ending_at(std::span<const char32_t> chars, std::size_t end, std::u32string_view word) {
  if (end < word.size()) return std::nullopt;
  const std::size_t start = end - word.size();
  for (std::size_t k = 0; k < word.size(); ++k)
    if (folded(chars[start + k]) != word[k]) return std::nullopt;
  if (start > 0 && is_name_alnum(chars[start - 1])) return std::nullopt;
  return start;
}

// Marks that Markdown and code spans put beside a key or a login:
// "**Kontakt:** asowa", "Kontakt: *asowa*", "`admin`".
bool is_mark(char32_t c) { return c == U'*' || c == U'_' || c == U'`'; }
bool is_space(char32_t c) { return is_blank(c) || c == U'\t'; }

// The same marks in HTML, which is masked before it becomes Markdown:
// "<b>Kontakt:</b> asowa".
constexpr std::u32string_view kMarkTags[] = {U"<b>",  U"</b>",  U"<strong>", U"</strong>", U"<i>",
                                             U"<em>", U"</em>", U"</i>",     U"<code>",   U"</code>"};

// Blanks, marks and tags read back at most: "** " between a key and its value.
constexpr std::size_t kMarksRead = 6;

// `position` moved back past blanks, marks and mark tags, a bounded few.
std::size_t skip_marks_back(std::span<const char32_t> chars, std::size_t position) {
  std::size_t i = position;
  for (std::size_t read = 0; i > 0 && read < kMarksRead; ++read) {
    if (is_space(chars[i - 1]) || is_mark(chars[i - 1])) {
      --i;
      continue;
    }
    const auto tag = std::ranges::find_if(kMarkTags, [&](std::u32string_view t) {
      return i >= t.size() && std::u32string_view(chars.data() + i - t.size(), t.size()) == t;
    });
    if (tag == std::end(kMarkTags)) break;
    i -= tag->size();
  }
  return i;
}

// Keys that name a person or an account, folded; a login stands after their
// colon and in the list that follows it ("Kontakt: asowa, pkot").
constexpr std::u32string_view kLoginKeys[] = {
    U"user",     U"login",    U"konto",      U"konta",      U"account",     U"autor",       U"author",
    U"cc",       U"kontakt",  U"contact",    U"owner",      U"wlasciciel",  U"assignee",    U"przypisany",
    U"reporter", U"zglaszajacy"};

// A list holds this many items at most before its key, each this long:
// the walk back over it stays bounded.
constexpr std::size_t kListItems = 32;
constexpr std::size_t kItemChars = 64;
// Words of an item written as a display name ("Anna Sowa").
constexpr std::size_t kItemWords = 3;

bool is_item_char(char32_t c) { return is_name_alnum(c) || is_name_separator(c) || c == U'@' || c == U'+'; }

// The start of the list item that ends at `end`: one login or address
// ("asowa", "a.sowa@firma.pl"), or a name of capitalised words ("Anna
// Sowa"); none for anything else.
std::optional<std::size_t> item_start(std::span<const char32_t> chars, std::size_t end) {
  std::optional<std::size_t> start;
  std::size_t i = end;
  for (std::size_t words = 0; words < kItemWords; ++words) {
    const std::size_t word_end = i;
    while (i > 0 && word_end - i < kItemChars && is_item_char(chars[i - 1])) --i;
    if (i == word_end || (i > 0 && is_item_char(chars[i - 1]))) return start;
    if (words > 0 && !starts_upper(chars[i])) return start;
    start = i;
    // Another word of a name: one blank, then a capitalised word.
    if (!starts_upper(chars[i]) || i < 2 || !is_blank(chars[i - 1]) || !is_item_char(chars[i - 2])) return start;
    --i;
  }
  return start;
}

// A key with its colon ends at `end`, past marks: "user:", "**Kontakt:**".
bool key_before(std::span<const char32_t> chars, std::size_t end) {
  std::size_t i = end;
  if (i == 0 || chars[i - 1] != U':') return false;
  i = skip_marks_back(chars, i - 1);
  return std::ranges::any_of(kLoginKeys,
                             [&](std::u32string_view key) { return word_ending_at(chars, i, key).has_value(); });
}

// The value at `position` follows a key, or is an item of the list after it.
bool in_key_list(std::span<const char32_t> chars, std::size_t position) {
  std::size_t i = skip_marks_back(chars, position);
  for (std::size_t items = 0;; ++items) {
    if (key_before(chars, i)) return true;
    if (items == kListItems || i == 0 || (chars[i - 1] != U',' && chars[i - 1] != U';')) return false;
    i = skip_marks_back(chars, i - 1);
    const std::optional<std::size_t> start = item_start(chars, i);
    if (!start) return false;
    i = skip_marks_back(chars, *start);
  }
}

// The characters of a shell word read back at most: "--login".
constexpr std::size_t kTokenChars = 16;

// A character before a command that is none of its name: a line's end, a
// code span's mark, a tag's end ("<p>sudo"), a bracket or a quote.
bool ends_shell_word(char32_t c) { return std::u32string_view(U"\n\r`>(\"'").find(c) != std::u32string_view::npos; }

// The shell word before `end`, past at least one blank; empty for none.
std::u32string_view token_before(std::span<const char32_t> chars, std::size_t end) {
  std::size_t i = end;
  while (i > 0 && end - i < kMarksRead && is_space(chars[i - 1])) --i;
  if (i == end) return {};
  const std::size_t token_end = i;
  while (i > 0 && token_end - i <= kTokenChars && !is_space(chars[i - 1]) && !ends_shell_word(chars[i - 1])) --i;
  if (i == token_end || token_end - i > kTokenChars) return {};
  return {chars.data() + i, token_end - i};
}

// The start of a shell word returned by `token_before`.
std::size_t token_start(std::span<const char32_t> chars, std::u32string_view token) {
  return static_cast<std::size_t>(token.data() - chars.data());
}

// Options read back between a command and its user: "chown -R -h rose".
constexpr std::size_t kOptionsRead = 3;

// The login at `position` is the user a command names: "sudo -u admin",
// "su - admin", "chown -R admin:staff".
bool command_user(std::span<const char32_t> chars, std::size_t position) {
  const std::u32string_view last = token_before(chars, position);
  if (last.empty()) return false;
  if (last == U"su" || last == U"chown") return true;
  if (last == U"-" || last == U"-l" || last == U"--login")
    return token_before(chars, token_start(chars, last)) == U"su";
  // Past the options of sudo ("sudo -H -u admin") or of chown ("chown -R -h").
  const bool sudo_user = last == U"-u" || last == U"--user";
  if (!sudo_user && !last.starts_with(U'-')) return false;
  std::u32string_view token = last;
  for (std::size_t k = 0; k < kOptionsRead; ++k) {
    token = token_before(chars, token_start(chars, token));
    if (token.empty()) return false;
    if (token == (sudo_user ? U"sudo" : U"chown")) return true;
    if (!sudo_user && !token.starts_with(U'-')) return false;
  }
  return false;
}

// Phrases after which a login stands, folded, words in order.
struct LoginPhrase {
  std::array<std::u32string_view, 3> words;
};
constexpr LoginPhrase kLoginPhrases[] = {
    {{U"log", U"in", U"as"}},        {{U"logs", U"in", U"as"}},        {{U"logged", U"in", U"as"}},
    {{U"login", U"as"}},             {{U"sign", U"in", U"as"}},        {{U"signs", U"in", U"as"}},
    {{U"signed", U"in", U"as"}},     {{U"zaloguj", U"sie", U"jako"}},  {{U"zalogowac", U"sie", U"jako"}},
    {{U"zalogowany", U"jako"}},      {{U"zalogowana", U"jako"}},       {{U"zalogowano", U"jako"}},
};

// The phrase ends at `end`, its words apart by blanks.
bool phrase_before(std::span<const char32_t> chars, std::size_t end, const LoginPhrase& phrase) {
  std::size_t i = end;
  for (auto word = phrase.words.rbegin(); word != phrase.words.rend(); ++word) {
    if (word->empty()) continue;
    if (i != end) {
      const std::size_t after = i;
      while (i > 0 && after - i < kMarksRead && is_space(chars[i - 1])) --i;
      if (i == after) return false;
    }
    const std::optional<std::size_t> start = word_ending_at(chars, i, *word);
    if (!start) return false;
    i = *start;
  }
  return true;
}

// A home folder's owner: "/home/rose", "/Users/rose", "C:\Users\rose".
bool home_folder_before(std::span<const char32_t> chars, std::size_t position) {
  for (const std::u32string_view home : {std::u32string_view(U"/home/"), std::u32string_view(U"/Users/")})
    if (position >= home.size() && std::u32string_view(chars.data() + position - home.size(), home.size()) == home)
      return true;
  constexpr std::u32string_view kUsers = U"c:/users/";
  if (position < kUsers.size()) return false;
  const std::size_t start = position - kUsers.size();
  for (std::size_t k = 0; k < kUsers.size(); ++k) {
    const char32_t c = lower_letter(chars[start + k]);
    if (c != kUsers[k] && !(kUsers[k] == U'/' && c == U'\\')) return false;
  }
  return start == 0 || !is_name_alnum(chars[start - 1]);
}

constexpr std::u32string_view kMonths[] = {
    U"Jan",   U"Feb",     U"Mar",      U"Apr",     U"May",       U"Jun",       U"Jul",     U"Aug",
    U"Sep",   U"Sept",    U"Oct",      U"Nov",     U"Dec",       U"January",   U"February", U"March",
    U"April", U"June",    U"July",     U"August",  U"September", U"October",   U"November", U"December"};

bool upper_or_digit(char32_t c) { return is_ascii_digit(c) || starts_upper(c); }

}  // namespace

bool login_place(std::span<const char32_t> chars, std::size_t position, std::size_t end) {
  if (end + 1 < chars.size() && chars[end] == U'@' && is_name_alnum(chars[end + 1])) return true;
  if (position > 0 && chars[position - 1] == U'@') return true;
  if (home_folder_before(chars, position) || in_key_list(chars, position) || command_user(chars, position))
    return true;
  const std::size_t before = skip_marks_back(chars, position);
  return before < position && std::ranges::any_of(kLoginPhrases, [&](const LoginPhrase& phrase) {
           return phrase_before(chars, before, phrase);
         });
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

bool heads_identifier(std::span<const char32_t> chars, std::size_t position, std::size_t length) {
  if (position > 0 && chars[position - 1] == U'$') return true;
  if (position > 0 && (is_name_alnum(chars[position - 1]) || chars[position - 1] == U'_')) return false;
  return inside_identifier(chars, position, length);
}

}  // namespace mask
