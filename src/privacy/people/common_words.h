// The common words of Polish and English: whether a lower-case word is a
// word of the language ("kot", "systemie", "fields", "marek") and so cannot,
// written in lower case, be taken for a person's name.
//
// The words are those of the hunspell dictionaries (hunspell-pl,
// hunspell-en-us), built into the program when it is configured: the
// lower-case entries with their affix flags and the affix rules. A word is
// analysed as hunspell does, read from its end: an entry, or an entry with
// one suffix, one prefix, or both ("nie" + "bieski" + "ego"). Entries and
// rules are sorted lists built in: nothing is read from a file or built at
// start-up; the first analysis parses the few thousand suffix rules once,
// and an analysis is a few bisections.
// Built without the dictionaries the lists are empty and
// `common_words_known` is false; callers then treat every lower-case word as
// possibly common.
//
//   is_word_form("systemie")   // true: a form of "system"
//   is_word_form("zolwia")     // true: "żółwia" typed without diacritics
//   is_word_form("polę")       // false: "pole" and "pola" are; written so, it is Pola
//
// Safe from any thread: the data is constant, and the recent answers are
// kept under a lock for all threads.
#pragma once

#include <cstdint>
#include <string_view>

namespace mask {

// The words were built in: a word that analyses as none of them is no word.
[[nodiscard]] bool common_words_known();
// The word, compared exactly (lower case, UTF-8), is an entry of a
// dictionary: a base form ("kot", "marzec"; not "marcu").
[[nodiscard]] bool is_common_word(std::string_view word);
// The word, lower case, UTF-8, is a word of either language in any of its
// forms ("systemie", "fields", "polę"). Written without Polish diacritics it
// is a word where some word reads so without them ("zolwia" for "żółwia");
// written with them, only as it stands. A few bisections the first time,
// a hash look-up for a word asked again.
[[nodiscard]] bool is_word_form(std::string_view word);

// The languages of the dictionaries.
enum class WordLanguage : std::uint8_t { Polish, English };

// `is_word_form` in one language only: "napisał" is Polish, "shows"
// English, "to" both. Answers are remembered as `is_word_form`'s are.
[[nodiscard]] bool is_word_form_in(std::string_view word, WordLanguage language);

}  // namespace mask
