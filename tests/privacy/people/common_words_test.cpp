#include "privacy/people/common_words.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
      // The first and last entries, and words before and between them.
      {"zżywszy", true},  {"a", false},     {"zżywszyż", false}, {"aab", false},
  };
  for (const Case& c : cases) EXPECT_EQ(mask::is_common_word(c.word), c.common) << c.word;
}

// Any inflection of an entry is a word, read by the affix rules; so is a
// Polish form written without its diacritics, but a form with diacritics
// only as it stands. Names and their forms stay no words.
TEST(CommonWords, FormsOfEveryInflection) {
  if (!mask::common_words_known()) GTEST_SKIP() << "built without the hunspell dictionaries";
  struct Case {
    std::string_view word;
    bool word_form;
  };
  const Case cases[] = {
      // Entries and their suffixes, Polish and English.
      {"systemie", true}, {"systemem", true}, {"systemowi", true}, {"marcu", true}, {"teście", true},
      {"plików", true},   {"pole", true},     {"fields", true},    {"nine", true},  {"line", true},
      {"banks", true},    {"wells", true},    {"mills", true},     {"rivers", true}, {"węgla", true},
      // The prefix, alone and with a suffix.
      {"niebieski", true}, {"niedostępnego", true},
      // Folded: written without diacritics.
      {"plikow", true},   {"zolwia", true},   {"wegla", true},
      // With diacritics only as written: "polę" is no form of "pole".
      {"polę", false},    {"kamińska", false}, {"kaminska", false}, {"pietrzakowi", false},
      {"zielińskiemu", false}, {"pietrzak", false}, {"stallman", false},
      {"", false},        {"kot\nwilk", false}, {"Systemie", false},
  };
  for (const Case& c : cases) EXPECT_EQ(mask::is_word_form(c.word), c.word_form) << c.word;
}

// Each language's dictionary alone: a word both share counts in both, a
// Polish form is no English word and an English one no Polish word.
TEST(CommonWords, FormsOfOneLanguage) {
  if (!mask::common_words_known()) GTEST_SKIP() << "built without the hunspell dictionaries";
  struct Case {
    std::string_view word;
    bool polish;
    bool english;
  };
  const Case cases[] = {
      {"napisał", true, false}, {"zrestartuje", true, false}, {"nie", true, false}, {"plikow", true, false},
      {"failed", false, true},  {"again", false, true},       {"docker", false, true}, {"slack", false, true},
      {"to", true, true},       {"job", true, true},          {"stallman", false, false}, {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mask::is_word_form_in(c.word, mask::WordLanguage::Polish), c.polish) << c.word;
    EXPECT_EQ(mask::is_word_form_in(c.word, mask::WordLanguage::English), c.english) << c.word;
    EXPECT_EQ(mask::is_word_form(c.word), c.polish || c.english) << c.word;
  }
}

// The answers are remembered for all threads: threads asking at once, the
// same words and words of their own, get what one thread alone gets.
TEST(CommonWords, ThreadsAskingAtOnceGetTheSameAnswers) {
  if (!mask::common_words_known()) GTEST_SKIP() << "built without the hunspell dictionaries";
  const std::vector<std::string> shared = {"systemie", "plikow", "fields", "polę", "kamińska", "niedostępnego",
                                           "zrestartuje", "stallman", "wegla", "rivers"};
  std::vector<bool> alone;
  for (const std::string& word : shared) alone.push_back(mask::is_word_form(word));
  constexpr int kThreads = 4;
  std::vector<std::vector<bool>> answers(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < 50; ++round) {
          // Words no thread asked before, many enough to fill the memory
          // and start it afresh while the others read it.
          for (int k = 0; k < 40; ++k) {
            static_cast<void>(mask::is_word_form("zq" + std::to_string(t) + "x" + std::to_string(round * 40 + k)));
          }
        }
        for (const std::string& word : shared) answers[t].push_back(mask::is_word_form(word));
      });
    }
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(answers[t], alone) << "thread " << t;
}

}  // namespace
