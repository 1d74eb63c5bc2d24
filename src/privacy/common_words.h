// The common words of Polish and English: whether a lower-case word is a
// word of the language ("kot", "wilk", "marek", "bill", "grace") and so
// cannot, written in lower case, be taken for a person's name.
//
// The list is the lower-case entries of the hunspell dictionaries
// (hunspell-pl, hunspell-en-us), built into the program when it is
// configured: looking a word up reads no file and costs a binary search.
// Built without the dictionaries the list is empty and `common_words_known`
// is false; callers then treat every lower-case word as possibly common.
// Entries are base forms only: "marzec" is listed, "marcu" is not.
#pragma once

#include <string_view>

namespace mask {

// The list was built in: a word missing from it is no common word.
[[nodiscard]] bool common_words_known();
// The word, compared exactly (lower case, UTF-8), is in the list.
[[nodiscard]] bool is_common_word(std::string_view word);

}  // namespace mask
