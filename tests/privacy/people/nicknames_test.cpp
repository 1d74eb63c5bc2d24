#include "privacy/people/nicknames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "privacy/people/common_words.h"

namespace mask {
namespace {

bool listed(std::string_view full, std::string_view diminutive) {
  return std::ranges::any_of(polish_diminutives(full), [&](const NameRow& row) { return row.diminutive == diminutive; }) ||
         std::ranges::any_of(english_nicknames(full), [&](const NameRow& row) { return row.diminutive == diminutive; });
}

// The forms people write, from the project's list, from the derivations
// hunspell-pl confirms and from the English data set; and derivations that
// fit by their letters only.
TEST(Nicknames, FormsOfAFullName) {
  if (!common_words_known()) GTEST_SKIP() << "built without the dictionaries";
  struct Case {
    std::string_view full;
    std::string_view diminutive;
    bool expected;
  };
  const Case kCases[] = {
      // The list's own: no rule gives them.
      {"Elżbieta", "Elka", true}, {"Mateusz", "Mati", true}, {"Agata", "Aga", true}, {"Ewelina", "Ewka", true},
      // "-ka"/"-śka" of a diminutive; "-nka", "-unia", "-usia", "-cia" of a woman's name.
      {"Zofia", "Zośka", true}, {"Barbara", "Baśka", true}, {"Marta", "Martusia", true}, {"Julia", "Julcia", true},
      {"Halina", "Halinka", true}, {"Paulina", "Paulinka", true}, {"Bożena", "Bożenka", true},
      // "-ek", "-uś", "-ś", "-io", "-cio" of a man's.
      {"Marek", "Mareczek", true}, {"Artur", "Arturek", true}, {"Igor", "Igorek", true}, {"Bartosz", "Bartek", true},
      {"Maciej", "Maciuś", true}, {"Antoni", "Antoś", true}, {"Tomasz", "Tomcio", true}, {"Józef", "Józio", true},
      // English nicknames.
      {"Elizabeth", "Liz", true}, {"Jennifer", "Jen", true}, {"Geoffrey", "Jeff", true}, {"Patrick", "Pat", true},
      {"Cynthia", "Cindy", true}, {"Pamela", "Pam", true},
      // Another name, a word, or a name of other letters.
      {"Marta", "Marek", false}, {"Marta", "Marcia", false}, {"Bogdan", "Boczek", false}, {"Serhii", "Serek", false},
      {"Radosław", "Radio", false}, {"Jakub", "Jaś", false}, {"Katarzyna", "Kania", false}, {"Dominik", "Domek", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(listed(c.full, c.diminutive), c.expected) << c.full << " " << c.diminutive;
}

TEST(Nicknames, FullNamesOfADiminutive) {
  struct Case {
    std::string_view diminutive;
    std::vector<std::string_view> some_of;
  };
  const Case kCases[] = {
      {"Bartek", {"Bartosz", "Bartłomiej"}},
      {"Aga", {"Agata", "Agnieszka"}},
      {"Ewka", {"Ewa", "Ewelina"}},
      {"Pat", {"Patricia", "Patrick"}},
      {"Liz", {"Elizabeth"}},
  };
  for (const Case& c : kCases) {
    const std::vector<std::string_view> fulls = full_names_of(c.diminutive);
    for (std::string_view full : c.some_of)
      EXPECT_NE(std::ranges::find(fulls, full), fulls.end()) << c.diminutive << " " << full;
  }
  EXPECT_TRUE(full_names_of("Kowalski").empty());
  EXPECT_TRUE(polish_diminutives("elżbieta").empty()) << "names compare as the tables write them";
}

}  // namespace
}  // namespace mask
