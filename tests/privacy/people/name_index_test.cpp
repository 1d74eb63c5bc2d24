#include "privacy/people/name_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/people/common_words.h"
#include "text/unicode.h"

namespace mask {
namespace {

// A record as "text", with "~" after a caseless one, "@" after a mention
// and "+" after one that needs its bearer's surname.
std::string describe(const NameRecord& record) {
  std::string out = unicode::to_utf8(record.chars);
  if (record.caseless) out += "~";
  if (record.mention) out += "@";
  if (record.with_surname) out += "+";
  return out;
}

std::vector<std::string> describe(const NameIndex& index) {
  std::vector<std::string> out;
  for (const NameRecord& record : index.records) out.push_back(describe(record));
  return out;
}

TEST(NameIndex, RegisterKey) {
  struct Case {
    std::string_view text;
    bool caseless;
    bool mention;
    std::vector<std::string> records;
  };
  const Case kCases[] = {
      {"Łukasz", false, false, {"Łukasz", "Lukasz", "LUKASZ", "ŁUKASZ"}},
      {"Ewa", false, false, {"Ewa", "EWA"}},
      {"Jo", false, false, {"Jo", "JO"}},
      {"KOWAL", false, false, {"KOWAL"}},  // the same text three times is one record
      {"J", false, false, {}},
      {"J.", false, false, {}},
      {"", false, false, {}},
      {"marka", false, false, {"MARKA"}},  // the lower-case forms are common words
      {"Marka", false, false, {"Marka", "MARKA"}},
      {"marka", true, false, {"marka~"}},
      {"JKowalski", true, false, {"jkowalski~"}},
      {"@JKowalski", true, true, {"@jkowalski~@"}},
      {"a1", true, false, {}},
      {"@a", true, true, {}},
      {"@@", true, true, {}},
      {"a12", true, false, {"a12~"}},
      {"ab", true, false, {"ab~"}},
  };
  for (const Case& c : kCases) {
    NameIndex index;
    register_name_key(index, c.text, 7, c.caseless, c.mention);
    EXPECT_EQ(describe(index), c.records) << c.text;
    for (const NameRecord& record : index.records) EXPECT_EQ(record.ids, std::vector<std::uint64_t>{7}) << c.text;
  }
}

TEST(NameIndex, RegisterSharedForms) {
  NameIndex index;
  register_name_key(index, "Anna", 3, false, false);
  register_name_key(index, "Anna", 1, false, false);
  register_name_key(index, "Anna", 3, false, false);
  register_name_key(index, "anna", 1, true, false);
  EXPECT_EQ(describe(index), (std::vector<std::string>{"Anna", "ANNA", "anna~"}));
  EXPECT_EQ(index.records[0].ids, (std::vector<std::uint64_t>{3, 1}));
  EXPECT_EQ(index.records[2].ids, (std::vector<std::uint64_t>{1}));

  std::unordered_map<std::string, std::vector<std::uint64_t>> by_name;
  index_display_name(by_name, "Anna Lis", 4);
  index_display_name(by_name, "Anna Lis", 2);
  index_display_name(by_name, "Anna Lis", 4);
  EXPECT_EQ(by_name.at("Anna Lis"), (std::vector<std::uint64_t>{4, 2}));
}

// The texts of the forms under one key, in their order.
std::vector<std::string> forms_under(const NameTables& tables, char32_t a, char32_t b) {
  std::vector<std::string> out;
  const auto it = tables.name_forms.find(pair_key(a, b));
  if (it != tables.name_forms.end())
    for (const NameRecord& record : it->second) out.push_back(describe(record));
  return out;
}

// The form is in the tables once a text that holds it is prepared.
bool has_form(const NameTables& tables, std::string_view text) {
  const std::u32string chars = unicode::to_chars(text);
  prepare_name_forms(tables, chars);
  const std::vector<std::string> forms =
      forms_under(tables, unicode::lower_char(chars[0]), unicode::lower_char(chars[1]));
  return std::ranges::find(forms, text) != forms.end();
}

std::vector<std::string> typo_spellings(const NameTables& tables, char32_t first, std::size_t length) {
  std::vector<std::string> out;
  const auto it = tables.typo_words.find(typo_key(first, length));
  if (it != tables.typo_words.end())
    for (const TypoWord& word : it->second) out.push_back(unicode::to_utf8(word.chars));
  return out;
}

const std::map<std::uint64_t, std::string> kNoNames;

NameTables team_of(std::vector<MaskPerson> people) { return build_name_tables(people, kNoNames, {}, kNoNames); }

TEST(NameIndex, TeamMemberForms) {
  const NameTables tables = team_of({{"Katarzyna Nowak", "", 7}});
  const std::vector<std::string> ka = forms_under(tables, U'k', U'a');
  auto at = [&](std::string_view text) { return std::ranges::find(ka, text) - ka.begin(); };
  // Longest first; equal lengths in the order they were registered.
  EXPECT_LT(at("Katarzyna Nowak"), at("Katarzyna"));
  EXPECT_LT(at("Katarzyna"), at("Kasia"));
  EXPECT_LT(at("Kasia"), at("KASIA"));
  EXPECT_LT(at("KASIA"), at("kasia"));
  EXPECT_LT(at("kasia"), std::ssize(ka));
  const std::vector<NameRecord>& records = tables.name_forms.at(pair_key(U'k', U'a'));
  for (std::size_t i = 1; i < records.size(); ++i)
    EXPECT_GE(records[i - 1].chars.size(), records[i].chars.size()) << ka[i];

  for (std::string_view form : {"Katarzyny Nowak", "Katarzynie Nowak", "KATARZYNĄ NOWAK", "Katarzyną", "katarzyny",
                                "Kasi", "kasi", "Kaśki", "Kaski", "kaśką", "Nowakowi", "NOWAKIEM"})
    EXPECT_TRUE(has_form(tables, form)) << form;
  // A surname in lower case counts where the words of the language tell it
  // is none of them.
  EXPECT_EQ(has_form(tables, "nowaka"), common_words_known());

  EXPECT_EQ(tables.surname_forms.at(7),
            (std::unordered_set<std::string>{"nowak", "nowaka", "nowakowi", "nowakem", "nowakiem", "nowaku", "nowake",
                                             "nowakie", "nowakowie", "nowaków", "nowakom", "nowakami", "nowakach", "nowaks"}));
  EXPECT_EQ(typo_spellings(tables, U'K', 9), (std::vector<std::string>{"Katarzyna", "KATARZYNA"}));
  EXPECT_EQ(typo_spellings(tables, U'N', 5), (std::vector<std::string>{"Nowak", "NOWAK"}));
  EXPECT_EQ(tables.ids_by_name.at("Katarzyna Nowak"), std::vector<std::uint64_t>{7});
}

TEST(NameIndex, FirstNameRules) {
  const NameTables tables = team_of({{"Łukasz Gawronek", "", 1},
                                     {"Maja Nowak", "", 2},
                                     {"Ewa Kowalczyk", "", 3},
                                     {"Marek Zając", "", 4},
                                     {"A. Nowak-Kowalska", "", 5}});
  EXPECT_EQ(typo_spellings(tables, U'Ł', 6), (std::vector<std::string>{"Łukasz", "ŁUKASZ"}));
  EXPECT_EQ(typo_spellings(tables, U'L', 6), (std::vector<std::string>{"Lukasz", "LUKASZ"}));

  // "ek" forms of a surname kept whole, not of a first name.
  for (std::string_view form : {"Gawroneka", "Gawronekowi", "Gawronekiem", "Gawroneku", "Gawronka"})
    EXPECT_TRUE(has_form(tables, form)) << form;
  for (std::string_view form : {"gawroneka", "gawronekowi", "gawronekiem", "gawroneku", "gawronka"})
    EXPECT_TRUE(tables.surname_forms.at(1).contains(std::string(form))) << form;
  EXPECT_FALSE(has_form(tables, "Mareka"));
  EXPECT_TRUE(has_form(tables, "markowi"));

  // No lower-case case forms for a first name that is an ordinary word or
  // shorter than four letters; the forms as written stay.
  EXPECT_TRUE(has_form(tables, "Mai"));
  EXPECT_FALSE(has_form(tables, "mai"));
  EXPECT_TRUE(has_form(tables, "Ewy"));
  EXPECT_FALSE(has_form(tables, "ewy"));
  // A name of three letters: only before its bearer's surname.
  EXPECT_TRUE(has_form(tables, "ewy+"));
  EXPECT_FALSE(has_form(tables, "mai+"));
  EXPECT_EQ(has_form(tables, "kowalczyka"), common_words_known());  // a surname, see above

  // No first-name word: "A." is taken as one, both surname pieces give forms.
  EXPECT_TRUE(tables.surname_forms.at(5).contains("nowakowi"));
  EXPECT_TRUE(tables.surname_forms.at(5).contains("kowalskiej"));
  EXPECT_FALSE(tables.surname_forms.at(5).contains("a"));
}

TEST(NameIndex, LoginsAndOtherSpellings) {
  const std::vector<MaskPerson> people{{"Jan Kowalski", "jkowalski", 1}};
  const std::map<std::uint64_t, std::string> names{{1, "Jan Kowalski"}, {8, "Piotr Lis"}};
  const std::vector<PersonName> users{{1, "Jan Kowalski"}, {1, "Jan  Kowalski"}, {8, "P. Lis"}, {8, "Piotr Lis"}};
  const std::map<std::uint64_t, std::string> logins{{1, "ignored"}, {8, "plis"}, {9, "j.nowak"}, {10, "jn2"}, {11, ""}};
  const NameTables tables = build_name_tables(people, names, users, logins);
  // Outsiders' logins wait, as their names do, for a text that holds them.
  EXPECT_TRUE(forms_under(tables, U'@', U'p').empty());
  prepare_name_forms(tables, unicode::to_chars("@plis, plis, j.nowak, jn2, ignored"));

  EXPECT_EQ(forms_under(tables, U'j', U'k'), (std::vector<std::string>{"jkowalski~"}));
  EXPECT_EQ(forms_under(tables, U'@', U'j'), (std::vector<std::string>{"@jkowalski~@", "@j.nowak~@", "@jn2~@"}));
  EXPECT_EQ(forms_under(tables, U'@', U'p'), (std::vector<std::string>{"@plis~@"}));
  // A login of letters alone counts when it is no word of the language.
  EXPECT_EQ(forms_under(tables, U'p', U'l'),
            common_words_known() ? std::vector<std::string>{"plis~"} : std::vector<std::string>{});
  EXPECT_EQ(forms_under(tables, U'j', U'.'), (std::vector<std::string>{"j.nowak~"}));
  EXPECT_TRUE(forms_under(tables, U'@', U'i').empty());

  EXPECT_TRUE(has_form(tables, "Jan  Kowalski"));
  // An outsider's whole name as written; declined, its words are found
  // each and joined.
  EXPECT_TRUE(has_form(tables, "Piotr Lis"));
  EXPECT_TRUE(has_form(tables, "Lisa"));
  EXPECT_TRUE(has_form(tables, "P. Lis"));
  EXPECT_TRUE(has_form(tables, "Lisowi"));  // the surname of an other spelling
  EXPECT_TRUE(has_form(tables, "Piotrowi"));  // an outsider's first name alone names them
  EXPECT_EQ(tables.ids_by_name.at("Jan Kowalski"), std::vector<std::uint64_t>{1});
  EXPECT_EQ(tables.ids_by_name.at("P. Lis"), std::vector<std::uint64_t>{8});
  EXPECT_FALSE(tables.surname_forms.contains(8));

  // An outsider's first name never counts as a typing error of a member's name.
  EXPECT_TRUE(tables.first_name_forms.contains("Piotrowi"));
  EXPECT_TRUE(tables.first_name_forms.contains("PIOTROWI"));
  EXPECT_TRUE(tables.first_name_forms.contains("Kasią"));
  EXPECT_TRUE(tables.first_name_forms.contains("KASIĄ"));
  EXPECT_FALSE(tables.first_name_forms.contains("Kowalski"));
}

// Outsiders' forms wait until a text begins a word as one of their names
// does; the texts of a call then hold only the forms they can name.
TEST(NameIndex, OutsidersFormsWaitForATextThatCanHoldThem) {
  const std::vector<MaskPerson> people{{"Jan Kowalski", "jkowalski", 1}};
  const std::map<std::uint64_t, std::string> names{
      {8, "Piotr Lis"}, {9, "Ewa Gołąb"}, {10, "Conor O'Brien"}, {11, "Xawery K."}, {12, "Anna Kołodziej"}};
  const NameTables tables = build_name_tables(people, names, {}, kNoNames);
  auto listed = [&](std::string_view form) {
    const std::u32string chars = unicode::to_chars(form);
    const std::vector<std::string> forms =
        forms_under(tables, unicode::lower_char(chars[0]), unicode::lower_char(chars[1]));
    return std::ranges::find(forms, form) != forms.end();
  };
  auto prepare = [&](std::string_view text) { prepare_name_forms(tables, unicode::to_chars(text)); };
  EXPECT_FALSE(listed("Gołębia"));
  EXPECT_FALSE(listed("Lisowi"));
  prepare("Pytałem GOLEBIA i lisa.");  // capitals, no diacritics, lower case all begin a word as the name
  EXPECT_TRUE(listed("Gołębia"));
  EXPECT_TRUE(listed("Ewa Gołąb"));
  EXPECT_TRUE(listed("Lisowi"));
  EXPECT_FALSE(listed("OBriena"));
  EXPECT_FALSE(listed("Kołodzieja"));
  prepare("AnnaKołodziej i OBrien");  // glued to the first name; another spelling
  EXPECT_TRUE(listed("Kołodzieja"));
  EXPECT_TRUE(listed("OBriena"));
  EXPECT_FALSE(listed("Xawery K."));
  prepare("Xawery");  // a name of a first name and an initial waits for the first name
  EXPECT_TRUE(listed("Xawery K."));
  // The first names alone never wait: they are how outsiders are named most.
  EXPECT_TRUE(has_form(tables, "Piotrowi"));
}

TEST(NameIndex, SharedFirstName) {
  const NameTables tables = team_of({{"Anna Lis", "", 4}, {"Anna Nowak", "", 2}});
  const auto anna = std::ranges::find(tables.name_forms.at(pair_key(U'a', U'n')), U"Anna", &NameRecord::chars);
  ASSERT_NE(anna, tables.name_forms.at(pair_key(U'a', U'n')).end());
  EXPECT_EQ(anna->ids, (std::vector<std::uint64_t>{4, 2}));
}

TEST(NameIndex, NameInCase) {
  const std::vector<MaskPerson> people{{"Katarzyna Nowak", "", 7}, {"J. Kowalski", "", 3}};
  const std::map<std::uint64_t, std::string> names{{7, "Kasia N."}, {9, "Łukasz Nowak"}};
  struct Case {
    std::uint64_t id;
    std::string_view word;
    NameCase name_case;
    bool holds;
  };
  static constexpr Case kCases[] = {
      {7, "katarzyna nowak", NameCase::Nominative, true}, {7, "katarzyna", NameCase::Nominative, true},
      {7, "nowak", NameCase::Nominative, true},           {7, "kasia", NameCase::Nominative, true},
      {7, "kaska", NameCase::Nominative, true},           {7, "kasi", NameCase::Nominative, false},
      {7, "katarzyny nowak", NameCase::Genitive, true},   {7, "kasi", NameCase::Genitive, true},
      {7, "kaski", NameCase::Genitive, true},             {7, "nowaka", NameCase::Genitive, true},
      {7, "katarzynie", NameCase::Genitive, false},       {7, "kasia n.", NameCase::Nominative, false},
      {9, "lukasz", NameCase::Nominative, true},          {9, "lukasza nowaka", NameCase::Genitive, true},
      {3, "kowalskiemu", NameCase::Dative, true},         {3, "j. kowalskiemu", NameCase::Dative, true},
      {3, "j", NameCase::Nominative, true},                   {5, "kasia", NameCase::Nominative, false},
  };
  for (const Case& c : kCases) {
    const std::uint64_t ids[] = {c.id};
    EXPECT_EQ(is_name_in_case(people, names, ids, c.word, c.name_case), c.holds) << c.word;
  }
  const std::uint64_t both[] = {5, 9, 7};
  EXPECT_TRUE(is_name_in_case(people, names, both, "kasie", NameCase::Accusative));
  EXPECT_FALSE(is_name_in_case(people, names, {}, "kasia", NameCase::Nominative));
}

}  // namespace
}  // namespace mask
