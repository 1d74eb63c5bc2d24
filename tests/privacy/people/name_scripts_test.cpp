#include "privacy/people/name_scripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace mask {
namespace {

// A name reads as transliterated by its pairs or by an ending of the east;
// a Polish given name that ends so ("Henryk", "Patryk") does not, and gets
// no Cyrillic spellings, while the surname beside it still counts.
TEST(NameScripts, PolishGivenNamesEndingAsEasternSurnames) {
  struct Case {
    std::string_view name;
    bool transliterated;
  };
  static constexpr Case kCases[] = {
      {"Henryk Nowak", false},     {"Patryk Wiśniewski", false}, {"HENRYK", false},
      {"Andrii Melnyk", true},     {"Ivan Kovalyk", true},       {"Taras Kravchuk", true},
      {"Henryk Melnyk", true},     {"Melnyk Henryk", true},      {"Tarasyk", true},
      {"Bohdan Kravchenko", true}, {"Jan Kowalski", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(reads_transliterated(c.name), c.transliterated) << c.name;

  auto has = [](std::string_view text, std::string_view spelling) {
    const std::vector<std::string> all = script_spellings(text, reads_transliterated(text));
    return std::ranges::find(all, spelling) != all.end();
  };
  EXPECT_TRUE(script_spellings("Henryk", reads_transliterated("Henryk Nowak")).empty());
  EXPECT_TRUE(has("Melnyk", "Мельник"));
  EXPECT_TRUE(has("Kravchuk", "Кравчук"));
}

}  // namespace
}  // namespace mask
