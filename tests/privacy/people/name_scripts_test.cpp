#include "privacy/people/name_scripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/unicode.h"

namespace mask {
namespace {

// A name reads as transliterated by its letters; a Polish given name that
// ends as an eastern surname does ("Henryk", "Patryk") does not, and gets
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

namespace mask {
namespace {

bool holds(const std::vector<std::string>& all, std::string_view spelling) {
  return std::ranges::find(all, spelling) != all.end();
}

// A name is crossed by reading it, not by a list of its endings: Belarusian
// and Russian surnames in -vich/-ich, Ukrainian ones in -ets, given names in
// -ia-, -iu-, -ei, and names in Cyrillic, Belarusian letters too, get their
// other script and their Polish spelling. A word written the Polish way or
// with letters beyond ASCII is not read back to Cyrillic.
TEST(NameScripts, EveryNameReadBackAndForth) {
  struct Case {
    std::string_view piece;
    std::string_view spelling;
  };
  static constexpr Case kCases[] = {
      {"Karpovich", "Карпович"},   {"Karpovich", "Karpowicz"}, {"Lukashevich", "Łukaszewicz"},
      {"Kravets", "Кравець"},      {"Kravets", "Krawec"},      {"Mariia", "Марія"},
      {"Anastasiia", "Anastasija"},      {"Sergei", "Сергей"},       {"Sergei", "Siergiej"},
      {"Aleksei", "Aleksiej"},     {"Siarhei", "Сяргей"},      {"Iuliia", "Юлія"},
      {"Petrauskas", "Петраускас"}, {"Сяргей", "Siarhej"},     {"Казлоў", "Kazłou"},
      {"Дзмітрый", "Dzmitryj"},    {"Наталья", "Natalia"},     {"Ольга", "Olga"},
  };
  for (const Case& c : kCases)
    EXPECT_TRUE(holds(script_spellings(c.piece, reads_transliterated(c.piece)), c.spelling))
        << c.piece << " → " << c.spelling;
  for (std::string_view polish : {"Kowalski", "Wiśniewska", "Szymon", "Henryk", "Anna"})
    EXPECT_TRUE(script_spellings(polish, reads_transliterated(polish)).empty()) << polish;
}

// A name stored in one passport's Latin is written in the others' too: the
// older Ukrainian passports' and BGN's "iy", "ya", "ay", the Russian
// passports' reading of the same Cyrillic.
TEST(NameScripts, EveryPassportSpellingOfALatinName) {
  struct Case {
    std::string_view stored;
    std::string_view written;
  };
  static constexpr Case kCases[] = {
      {"Oleksii", "Oleksiy"},       {"Serhii", "Serhiy"},         {"Yurii", "Yuriy"},
      {"Anastasiia", "Anastasiya"}, {"Mykhailo", "Mykhaylo"},     {"Viktoriia", "Viktoriya"},
      {"Vitalii", "Vitaliy"},       {"Arsenii", "Arseniy"},       {"Andrii", "Andriy"},
      {"Khrystyna", "Khristina"},   {"Yevheniia", "Yevgeniya"},   {"Khrystyna Boiko", "Khristina Boyko"},
      {"Dmytro", "Dmitro"},         {"Maksym", "Maksim"},         {"Oleksii Tkachenko", "Oleksiy Tkachenko"},
  };
  for (const Case& c : kCases)
    EXPECT_TRUE(holds(script_spellings(c.stored, reads_transliterated(c.stored)), c.written))
        << c.stored << " → " << c.written;
}

// Every spelling of a name, and its case forms, begin with the sounds the
// stored spelling begins with, so a name waiting for a text is woken by a
// text in any script or spelling; and the word's first sound, read alone
// before the heads, never turns it away.
TEST(NameScripts, EverySpellingSharesTheStoredHead) {
  static constexpr std::string_view kNames[] = {
      "Shevchenko", "Kharchenko", "Zhukov",    "Tsoi",       "Yaroslav", "Iaroslav",  "Yevhen",   "Hennadii",
      "Dmytro",     "Illia",      "Yuliia",    "Mykhailo",   "Oleksandr", "Karpovich", "Kravets", "Natalia",
      "Sergei",     "Aleksei",    "Siarhei",   "Aliaksandr", "Kazlou",   "Petrauskas", "Jonas",   "Schmidt",
      "Garcia",     "Santos",     "Nagy",      "Zhang",      "Ahmed",    "Khalid",     "Aydar",   "Shchur",
      "Шевченко",   "Ольга",      "Наталья",   "Сяргей",     "Казлоў",   "Дзмітрый",  "Євген",   "Юлія",
      "Ярослав",    "Щербак",     "Хоменко",   "Ілля",       "Кравець",  "Жанна",      "Цой",     "Чорний"};
  for (const std::string_view name : kNames) {
    const std::optional<std::uint32_t> head = script_head(name);
    ASSERT_TRUE(head.has_value()) << name;
    for (const std::string& spelling : script_spellings(name, reads_transliterated(name))) {
      const std::u32string chars = unicode::to_chars(spelling);
      const ScriptHeads heads = script_heads_at(chars, 0);
      const auto keys = std::span(heads.keys).first(heads.count);
      EXPECT_NE(std::ranges::find(keys, *head), keys.end()) << name << " → " << spelling;
      EXPECT_NE(first_sounds_at(chars, 0) & head_first_sound(*head), 0U) << name << " → " << spelling;
    }
  }
  // A text's word gives the keys of both lengths; a Polish "ch" both ways.
  const std::u32string text = U"Charkiw i Chornyi";
  const ScriptHeads heads = script_heads_at(text, 0);
  EXPECT_EQ(heads.count, 4U);
  EXPECT_TRUE(std::ranges::find(std::span(heads.keys).first(heads.count), *script_head("Kharkiv")) !=
              std::span(heads.keys).first(heads.count).end());
  EXPECT_EQ(script_heads_at(text, 8).count, 0U);
  for (std::size_t k = 0; k < heads.count; ++k)
    EXPECT_NE(first_sounds_at(text, 0) & head_first_sound(heads.keys[k]), 0U) << k;
}

// The spellings of one name read the same sounds, whole; other names, and
// a name cut short, do not.
TEST(NameScripts, EverySpellingReadsTheSameSounds) {
  struct Case {
    std::string_view one;
    std::string_view other;
    bool same;
  };
  const Case kCases[] = {
      {"Sergey", "Сергей", true},       {"Sergei", "Siergiej", true},   {"Nataliia", "Natalya", true},
      {"Наталія", "Наталя", true},      {"Yuliia", "Julia", true},      {"Olha", "Ольга", true},
      {"Mykhailo", "Михайло", true},    {"Wasyl", "Vasyl", true},       {"Семён", "Семен", true},
      {"Mikhail", "Michał", true},      {"Oleksandr", "Ołeksandr", true},
      {"Томаш", "Tomasz", true},        {"Sasha", "Sasza", true},       {"Shchepan", "Szczepan", true},
      {"Вячеслав", "Wiaczesław", true}, {"Vyacheslav", "Вячеслав", true}, {"Цой", "Tsoy", true},
      {"Чорний", "Czornyj", true},      {"Жанна", "Żanna", true},       {"Elzbieta", "Elżbieta", true},
      // "ш" and "ч" apart from "с" and "ц", as every spelling keeps them.
      {"Tomas", "Tomasz", false},       {"Marius", "Mariusz", false},   {"Томас", "Tomasz", false},
      {"Vyaceslav", "Wiaczesław", false},
      {"Sergey", "Serhii", false},      {"Natalia", "Natalie", false},  {"Irina", "Irena", false},
      {"Oleksandr", "Oleksandra", false}, {"Natalia", "Natal", false},
  };
  auto shared = [](const NameSounds& a, const NameSounds& b) {
    for (std::size_t i = 0; i < a.count; ++i)
      for (std::size_t k = 0; k < b.count; ++k)
        if (a.keys[i] == b.keys[k]) return true;
    return false;
  };
  for (const Case& c : kCases)
    EXPECT_EQ(shared(name_sounds(c.one), name_sounds(c.other)), c.same) << c.one << " " << c.other;
  EXPECT_EQ(name_sounds("Dmytro").sounds, 6U);
  EXPECT_EQ(name_sounds("Konstantynopolitańczykowianeczka").count, 0U) << "more sounds than a name holds";
  EXPECT_EQ(name_sounds("王").count, 0U);
}

}  // namespace
}  // namespace mask

