#include "privacy/people/nicknames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "privacy/people/common_words.h"
#include "support/paths.h"
#include "text/unicode.h"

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
      // Rules over the stem: the first syllable with "a", "ka" or "ek", and
      // the "-ka" of a woman's name or form ("Tereska" is a name, not an
      // adjective: see NameForms).
      {"Dorota", "Dorka", true}, {"Kamila", "Kamka", true}, {"Aleksander", "Alek", true}, {"Adam", "Adek", true},
      {"Edyta", "Edka", true}, {"Teresa", "Terka", true}, {"Yuliia", "Julka", true}, {"Olena", "Olka", true},
      // ... not where the form is a word, a word's genitive ("dar", "kark",
      // "jad", "pat") or another name, nor for a man's name that begins
      // with a consonant, nor after a soft diminutive ("Agatusia").
      {"Daria", "Dara", false}, {"Karolina", "Karka", false}, {"Jadwiga", "Jada", false},
      {"Patrycja", "Pata", false}, {"Dominika", "Doma", false}, {"Bożena", "Boża", false}, {"Agata", "Agka", false},
      {"Ewelina", "Ewa", false}, {"Dmytro", "Dmytek", false}, {"Agata", "Agatuska", false},
      // Ukrainian, Russian and Belarusian diminutives, in Latin, Polish and
      // Cyrillic letters.
      {"Oleksandr", "Sasha", true}, {"Oleksandra", "Sasza", true}, {"Dmytro", "Dima", true},
      {"Volodymyr", "Wowa", true}, {"Iryna", "Ira", true}, {"Nataliia", "Natasza", true}, {"Yurii", "Jura", true},
      {"Serhii", "Serioża", true}, {"Bohdan", "Bodia", true}, {"Olha", "Olia", true}, {"Mykola", "Коля", true},
      {"Олександр", "Саша", true}, {"Siarhei", "Siaroża", true}, {"Aleksander", "Sasha", false},
      // Czech everyday forms, and the Polish ones of the same stem.
      {"Jiří", "Jirka", true}, {"Josef", "Pepa", true}, {"Václav", "Vašek", true}, {"Jaroslav", "Jarda", true},
      {"Zuzana", "Zuzka", true}, {"Stanislav", "Staś", true}, {"Jiří", "Jura", false},
      // English nicknames.
      {"Elizabeth", "Liz", true}, {"Jennifer", "Jen", true}, {"Geoffrey", "Jeff", true}, {"Patrick", "Pat", true},
      {"Cynthia", "Cindy", true}, {"Pamela", "Pam", true},
      // Old forms that are no word; not a full name as its own short
      // form's nickname, nor a sibling short form ("Fred" of Wilfred), nor a
      // word of Polish ("Stal").
      {"Abigail", "Nabby", true}, {"Susan", "Sukey", true}, {"Hezekiah", "Kiah", true},
      {"Bill", "William", false}, {"Will", "Fred", false}, {"Crystal", "Stal", false},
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

// A name reaches the rows of the table keyed by any spelling of it: the
// other script, the other passport's Latin, the Polish way; only rows of its
// own gender, and a Polish name only its own row.
TEST(Nicknames, RowsOfANameInEverySpelling) {
  struct Case {
    std::string_view piece;
    std::vector<std::string_view> rows;
  };
  const Case kCases[] = {
      {"Сергей", {"Sergei", "Sergey"}},
      {"Siergiej", {"Sergei", "Sergey"}},
      {"Nataliia", {"Nataliia", "Natalia", "Natalya", "Наталія"}},
      {"Наталія", {"Наталія", "Natalia", "Nataliia", "Natalya"}},
      {"Yulia", {"Julia", "Yuliia", "Yuliya", "Юлія"}},
      {"Wasyl", {"Vasyl"}},
      {"Илья", {"Илья", "Ilia", "Ilya"}},
      {"Mykola", {"Mykola", "Mikołaj"}},
      {"Томаш", {"Tomasz"}},
      // A Polish name stored without its letters.
      {"Elzbieta", {"Elżbieta"}},
      {"Grazyna", {"Grażyna"}},
      // Another language's name of the same root is no spelling of a Polish
      // one: "Tomas" of a Lithuanian is not "Tomasz".
      {"Tomas", {}},
      {"Marius", {}},
      {"Lukas", {}},
      {"Tomáš", {}},
      // Keyed as written.
      {"Natalia", {"Natalia"}},
      {"Jan", {"Jan"}},
      // A woman's name is no man's: "Nikola" is a Polish woman's name.
      {"Nikolai", {"Nikolai"}},
      // Too few sounds to tell a name by them, or no row.
      {"Ян", {}},
      {"Kowalenko", {}},
      {"Xiaoming", {}},
  };
  for (const Case& c : kCases) EXPECT_EQ(name_rows(c.piece), c.rows) << c.piece;
}

// The public list of names and nicknames kept beside the project as a
// reference, as {name, nicknames} in lower case; none where it is absent.
std::map<std::string, std::set<std::string>> reference_pairs() {
  std::map<std::string, std::set<std::string>> reference;
  const std::filesystem::path shared = std::filesystem::path(testing_support::source_dir()) / ".." / "shared";
  for (const std::filesystem::path& top : {shared, std::filesystem::path("/work/shared")}) {
    std::ifstream in(top / "data" / "nicknames" / "names.csv");
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t first = line.find(',');
      const std::size_t second = line.find(',', first + 1);
      if (second == std::string::npos || line.substr(first + 1, second - first - 1) != "has_nickname") continue;
      reference[line.substr(0, first)].insert(line.substr(second + 1));
    }
    if (!reference.empty()) break;
  }
  return reference;
}

std::string capitalised(std::string_view name) {
  return unicode::to_upper(name.substr(0, 1)) + std::string(name.substr(1));
}

// The English table against the reference list: of the commonest English
// given names it lists, each has a row, and most of the nicknames it gives
// them are held.
TEST(Nicknames, CoverTheReferenceListsCommonNames) {
  const std::map<std::string, std::set<std::string>> reference = reference_pairs();
  if (reference.empty()) GTEST_SKIP() << "no reference list of nicknames";
  constexpr std::string_view kCommon[] = {
      "james",    "john",     "robert",  "michael",   "william",   "david",    "richard",  "joseph",  "thomas",
      "charles",  "christopher", "daniel", "matthew", "anthony",   "donald",   "steven",   "andrew",  "kenneth",
      "joshua",   "kevin",    "timothy", "jeffrey",   "ronald",    "edward",   "jacob",    "nicholas", "jonathan",
      "samuel",   "gregory",  "benjamin", "frank",    "alexander", "patrick",  "peter",    "henry",   "lawrence",
      "mary",     "patricia", "jennifer", "elizabeth", "barbara",  "susan",    "jessica",  "sarah",   "karen",
      "margaret", "nancy",    "sandra",  "ashley",    "kimberly",  "emily",    "deborah",  "dorothy", "rebecca",
      "amanda",   "stephanie", "katherine", "christine", "samantha", "catherine", "victoria", "abigail", "pamela",
      "cynthia",  "alexandra", "judith", "theresa",   "frederick", "geoffrey", "josephine", "isabella", "eleanor",
  };
  std::size_t listed = 0;
  std::size_t held = 0;
  for (std::string_view name : kCommon) {
    const auto it = reference.find(std::string(name));
    if (it == reference.end()) continue;
    const std::string full = capitalised(name);
    const std::span<const NameRow> rows = english_nicknames(full);
    EXPECT_FALSE(rows.empty()) << full << " has no row";
    for (const std::string& nickname : it->second) {
      ++listed;
      const std::string written = capitalised(nickname);
      if (std::ranges::any_of(rows, [&](const NameRow& row) { return row.diminutive == written; })) ++held;
    }
  }
  ASSERT_GT(listed, 0u) << "the reference list has changed its form";
  std::printf("nicknames of the common names held: %zu of %zu\n", held, listed);
  EXPECT_GE(held * 100, listed * 70) << held << " of " << listed;
}

// Every pair of the reference list whose nickname is no word is in the
// table. A nickname that is a word of either language is left to the
// table's choice: read in capitals wherever it stands, it would hide the
// word where a sentence begins with it ("Ona", "Stal", "Will"); so are
// initials ("k.c."). The list also gives many pairs both ways ("bill" of
// "william", "william" of "bill"): a full name is no nickname of its own
// shorter form. And a few pairs that are no nickname of the name at all.
TEST(Nicknames, HoldEveryPairOfTheReferenceListThatIsNoWord) {
  if (!common_words_known()) GTEST_SKIP() << "built without the dictionaries";
  const std::map<std::string, std::set<std::string>> reference = reference_pairs();
  if (reference.empty()) GTEST_SKIP() << "no reference list of nicknames";
  // "Fred" and "Will" are each a short form of Wilfred, not of each other:
  // a colleague called Will would hide every Fred.
  const std::set<std::pair<std::string_view, std::string_view>> kNoNickname = {
      {"bill", "fred"}, {"billy", "fred"}, {"will", "fred"}, {"willie", "fred"}};
  std::size_t words = 0;
  std::size_t polish_words = 0;
  for (const auto& [name, nicknames] : reference) {
    const std::string full = capitalised(name);
    for (const std::string& nickname : nicknames) {
      if (!std::ranges::all_of(nickname, [](char c) { return c >= 'a' && c <= 'z'; })) continue;
      const auto backwards = reference.find(nickname);
      if (nickname.size() > name.size() && backwards != reference.end() && backwards->second.contains(name)) continue;
      if (kNoNickname.contains({name, nickname})) continue;
      if (is_word_form(nickname)) {
        ++words;
        if (!is_word_form_in(nickname, WordLanguage::English) && !listed(full, capitalised(nickname))) ++polish_words;
        continue;
      }
      EXPECT_TRUE(listed(full, capitalised(nickname))) << full << " " << capitalised(nickname);
    }
  }
  std::printf("nicknames that are words: %zu; of Polish only and not in the table: %zu\n", words, polish_words);
}

}  // namespace
}  // namespace mask
