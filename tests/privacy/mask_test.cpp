#include "privacy/mask.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "privacy/secrets.h"
#include "text/unicode.h"

namespace mask {
namespace {

TEST(MaskLetters, VowelsAndConsonants) {
  EXPECT_TRUE(has_vowel(std::u32string_view(U"ó")));
  EXPECT_TRUE(has_vowel(std::u32string_view(U"Ę")));
  EXPECT_TRUE(has_vowel(std::u32string_view(U"brzmy")));
  EXPECT_FALSE(has_vowel(std::u32string_view(U"rz")));
  EXPECT_FALSE(has_vowel(std::u32string_view(U"")));

  struct Case {
    char32_t c;
    bool consonant;
  };
  static constexpr Case kCases[] = {{U'ł', true},  {U'Z', true},  {U'ż', true},  {U'y', false}, {U'Ą', false},
                                    {U'1', false}, {U'-', false}, {U' ', false}, {U'ó', false}};
  for (const Case& c : kCases) EXPECT_EQ(is_consonant(c.c), c.consonant) << static_cast<unsigned>(c.c);
}

// The form of a name ending in "a", through its stem as the declension passes it.
std::optional<std::string> form(std::string_view name, bool genitive) {
  const std::string_view stem = name.substr(0, name.size() - 1);
  const std::u32string chars = unicode::to_chars(stem);
  const std::optional<char32_t> before =
      chars.size() >= 2 ? std::optional<char32_t>(chars[chars.size() - 2]) : std::nullopt;
  return a_ending_case_form(stem, chars, chars.back(), before, genitive);
}

TEST(MaskDeclension, AEndingForms) {
  struct Case {
    std::string_view name;
    std::optional<std::string_view> genitive;
    std::optional<std::string_view> dative;
  };
  static const Case kCases[] = {
      {"Maja", "Mai", "Mai"},          {"Kasia", "Kasi", "Kasi"},     {"Ania", "Ani", "Ani"},
      {"Maria", "Marii", "Marii"},     {"Ola", "Oli", "Oli"},         {"Monika", "Moniki", "Monice"},
      {"Olga", "Olgi", "Oldze"},       {"Anna", "Anny", "Annie"},     {"Zocha", "Zochy", "Zosze"},
      {"Kasza", "Kaszy", "Kaszy"},     {"Agnieszka", "Agnieszki", "Agnieszce"},
      {"Beata", "Beaty", "Beacie"},    {"Marta", "Marty", "Marcie"},  {"Ewa", "Ewy", "Ewie"},
      {"Jadwiga", "Jadwigi", "Jadwidze"}, {"Łucja", "Łucji", "Łucji"}, {"Franciszka", "Franciszki", "Franciszce"},
      {"Bożydara", "Bożydary", "Bożydarze"},
      {"Aja", "Aji", "Aji"},  // endings compare as written: "A" is not the vowel "a"
      {"Aleksa", "Aleksy", "Aleksie"}, {"Noemia", "Noemii", "Noemii"}, {"Danuta", "Danuty", "Danucie"},
      {"Grażyna", "Grażyny", "Grażynie"}, {"Alicja", "Alicji", "Alicji"},
      {"Mitha", "Mithy", std::nullopt},  // no soft form for "h": the caller keeps the name
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(form(c.name, true), c.genitive) << c.name;
    EXPECT_EQ(form(c.name, false), c.dative) << c.name;
  }
}

TEST(MaskDeclension, SoftenStem) {
  EXPECT_EQ(soften_stem("Ann"), "Annie");
  EXPECT_EQ(soften_stem("Michał"), "Michale");
  EXPECT_EQ(soften_stem("Piotr"), "Piotrze");
  EXPECT_EQ(soften_stem("Marek"), std::nullopt);
  EXPECT_EQ(soften_stem(""), std::nullopt);
}

TEST(MaskPercent, ByteAt) {
  struct Case {
    std::u32string_view chars;
    std::size_t pos;
    std::optional<std::uint8_t> byte;
  };
  static constexpr Case kCases[] = {
      {U"%40", 0, 64},          {U"%C5", 0, 197},        {U"%c5", 0, 197},      {U"a%2Fb", 1, 47},
      {U"%4", 0, std::nullopt}, {U"%G0", 0, std::nullopt}, {U"40", 0, std::nullopt},
      {U"ab%4", 2, std::nullopt}, {U"abc%", 3, std::nullopt}, {U"%40", 7, std::nullopt},
      {U"%٤0", 0, std::nullopt},  // an Arabic-Indic four is not a hex digit
  };
  for (const Case& c : kCases) EXPECT_EQ(percent_byte_at(c.chars, c.pos), c.byte) << c.pos;
}

TEST(MaskPercent, CharsToStringAppends) {
  const DecodedChar chars[] = {{0, U'ż', 6}, {6, U'@', 9}, {9, U'😀', 10}};
  std::string out = ">";
  chars_to_string(chars, out);
  EXPECT_EQ(out, ">ż@😀");
}

TEST(MaskRefusal, PersonArgument) {
  EXPECT_EQ(person_arg_refusal(), "Use the Person-<number> id from the read tools.");
}

TEST(MaskPlaceholders, LastReleaseFreesTheTable) {
  auto table = std::make_shared<secrets::PlaceholderTable>();
  std::weak_ptr<secrets::PlaceholderTable> watch = table;
  auto second = table;
  release_placeholders(table);
  EXPECT_EQ(table, nullptr);
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(secrets::placeholder_for(*second, secrets::MarkerKind::Phone, "600700800"), "[phone 1]");
  release_placeholders(second);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace mask
