#include "privacy/common_words.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// The lower-case entries of both dictionaries are words; names, which the
// dictionaries write capitalised, and forms beyond the base form are not.
TEST(CommonWords, LowerCaseEntriesOfBothLanguages) {
  if (!mask::common_words_known()) GTEST_SKIP() << "built without the hunspell dictionaries";
  struct Case {
    std::string_view word;
    bool common;
  };
  const Case cases[] = {
      {"kot", true},      {"wilk", true},   {"wróbel", true}, {"łoś", true},     {"marek", true},
      {"bill", true},     {"grace", true},  {"tuner", true},  {"aa", true},      {"żółw", true},   {"żłóbek", true},
      {"nowak", false},   {"piotr", false}, {"kwasik", false}, {"zieliński", false}, {"Kot", false},
      {"marcu", false},   {"", false},      {"kot\nwilk", false}, {"zzzzzz", false},
  };
  for (const Case& c : cases) EXPECT_EQ(mask::is_common_word(c.word), c.common) << c.word;
}

}  // namespace
