#include "privacy/people/name_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "privacy/people/common_words.h"
#include "text/unicode.h"

namespace mask {
namespace {

// The forms of one word in the genitive, dative, accusative, instrumental and
// locative, written out from the grammar.
struct WordCase {
  std::string_view word;
  std::array<std::string_view, 5> forms;
};

TEST(NameForms, WordInEveryCase) {
  static constexpr WordCase kCases[] = {
      // Adjectival surnames.
      {"Kowalski", {"Kowalskiego", "Kowalskiemu", "Kowalskiego", "Kowalskim", "Kowalskim"}},
      {"Nowicki", {"Nowickiego", "Nowickiemu", "Nowickiego", "Nowickim", "Nowickim"}},
      {"Zawadzki", {"Zawadzkiego", "Zawadzkiemu", "Zawadzkiego", "Zawadzkim", "Zawadzkim"}},
      {"Kowalska", {"Kowalskiej", "Kowalskiej", "Kowalską", "Kowalską", "Kowalskiej"}},
      {"Nowicka", {"Nowickiej", "Nowickiej", "Nowicką", "Nowicką", "Nowickiej"}},
      {"Zawadzka", {"Zawadzkiej", "Zawadzkiej", "Zawadzką", "Zawadzką", "Zawadzkiej"}},
      {"Dąbrowska", {"Dąbrowskiej", "Dąbrowskiej", "Dąbrowską", "Dąbrowską", "Dąbrowskiej"}},
      {"Biały", {"Białego", "Białemu", "Białego", "Białym", "Białym"}},
      {"Jerzy", {"Jerzego", "Jerzemu", "Jerzego", "Jerzym", "Jerzym"}},
      {"Antoni", {"Antoniego", "Antoniemu", "Antoniego", "Antonim", "Antonim"}},
      // Names in "a", feminine and masculine.
      {"Anna", {"Anny", "Annie", "Annę", "Anną", "Annie"}},
      {"Katarzyna", {"Katarzyny", "Katarzynie", "Katarzynę", "Katarzyną", "Katarzynie"}},
      {"Kasia", {"Kasi", "Kasi", "Kasię", "Kasią", "Kasi"}},
      {"Maria", {"Marii", "Marii", "Marię", "Marią", "Marii"}},
      {"Łucja", {"Łucji", "Łucji", "Łucję", "Łucją", "Łucji"}},
      {"Monika", {"Moniki", "Monice", "Monikę", "Moniką", "Monice"}},
      {"Olga", {"Olgi", "Oldze", "Olgę", "Olgą", "Oldze"}},
      {"Ewa", {"Ewy", "Ewie", "Ewę", "Ewą", "Ewie"}},
      {"Kuba", {"Kuby", "Kubie", "Kubę", "Kubą", "Kubie"}},
      {"Rokita", {"Rokity", "Rokicie", "Rokitę", "Rokitą", "Rokicie"}},
      // Names in "ek", with the soft consonant before it restored.
      {"Janek", {"Janka", "Jankowi", "Janka", "Jankiem", "Janku"}},
      {"Bartek", {"Bartka", "Bartkowi", "Bartka", "Bartkiem", "Bartku"}},
      {"Jasiek", {"Jaśka", "Jaśkowi", "Jaśka", "Jaśkiem", "Jaśku"}},
      {"Leszek", {"Leszka", "Leszkowi", "Leszka", "Leszkiem", "Leszku"}},
      // Consonants: the mobile "e" of "eł" and "ec", "der"/"per", soft locatives.
      {"Piotr", {"Piotra", "Piotrowi", "Piotra", "Piotrem", "Piotrze"}},
      {"Paweł", {"Pawła", "Pawłowi", "Pawła", "Pawłem", "Pawle"}},
      {"Michał", {"Michała", "Michałowi", "Michała", "Michałem", "Michale"}},
      {"Tomasz", {"Tomasza", "Tomaszowi", "Tomasza", "Tomaszem", "Tomaszu"}},
      {"Grzegorz", {"Grzegorza", "Grzegorzowi", "Grzegorza", "Grzegorzem", "Grzegorzu"}},
      {"Nowak", {"Nowaka", "Nowakowi", "Nowaka", "Nowakiem", "Nowaku"}},
      {"Henryk", {"Henryka", "Henrykowi", "Henryka", "Henrykiem", "Henryku"}},
      {"Aleksander", {"Aleksandra", "Aleksandrowi", "Aleksandra", "Aleksandrem", "Aleksandrze"}},
      // The "ie" of "giel" and "kiel" falls out; "Kisiel" keeps it.
      {"Węgiel", {"Węgla", "Węglowi", "Węgla", "Węglem", "Węglu"}},
      {"Kisiel", {"Kisiela", "Kisielowi", "Kisiela", "Kisielem", "Kisielu"}},
      // The "rz" of "rzeł" hardens where the "e" falls out.
      {"Orzeł", {"Orła", "Orłowi", "Orła", "Orłem", "Orle"}},
      // The "ą" of "ąb" turns to "ę" before a soft "b".
      {"Gołąb", {"Gołębia", "Gołębiowi", "Gołębia", "Gołębiem", "Gołębiu"}},
      {"Kacper", {"Kacpra", "Kacprowi", "Kacpra", "Kacprem", "Kacprze"}},
      {"Malec", {"Malca", "Malcowi", "Malca", "Malcem", "Malcu"}},
      {"Stec", {"Steca", "Stecowi", "Steca", "Stecem", "Stecu"}},
      {"Maciej", {"Macieja", "Maciejowi", "Macieja", "Maciejem", "Macieju"}},
      {"Jakub", {"Jakuba", "Jakubowi", "Jakuba", "Jakubem", "Jakubie"}},
      {"Zbigniew", {"Zbigniewa", "Zbigniewowi", "Zbigniewa", "Zbigniewem", "Zbigniewie"}},
      {"Wróbel", {"Wróbla", "Wróblowi", "Wróbla", "Wróblem", "Wróblu"}},
      {"Kozieł", {"Kozła", "Kozłowi", "Kozła", "Kozłem", "Kozle"}},
      {"Adamiec", {"Adamca", "Adamcowi", "Adamca", "Adamcem", "Adamcu"}},
      {"Stępień", {"Stępnia", "Stępniowi", "Stępnia", "Stępniem", "Stępniu"}},
      {"Kisiel", {"Kisiela", "Kisielowi", "Kisiela", "Kisielem", "Kisielu"}},
      // The "rz" of "rzeł" hardens where the "e" falls out.
      {"Orzeł", {"Orła", "Orłowi", "Orła", "Orłem", "Orle"}},  // "iel" keeps its "e"
      {"Hummel", {"Hummela", "Hummelowi", "Hummela", "Hummelem", "Hummelu"}},
      {"Jeleń", {"Jeleń", "Jeleń", "Jeleń", "Jeleń", "Jeleń"}},  // no mobile "ie"
      // Surnames in "ko" decline as names in "a".
      {"Bondarenko", {"Bondarenki", "Bondarence", "Bondarenkę", "Bondarenką", "Bondarence"}},
      {"Matejko", {"Matejki", "Matejce", "Matejkę", "Matejką", "Matejce"}},
      {"Kot", {"Kota", "Kotowi", "Kota", "Kotem", "Kocie"}},
      {"Lis", {"Lisa", "Lisowi", "Lisa", "Lisem", "Lisie"}},
      // Foreign names: a consonant declines, another vowel does not.
      {"John", {"Johna", "Johnowi", "Johna", "Johnem", "Johnie"}},
      {"Mike", {"Mike", "Mike", "Mike", "Mike", "Mike"}},
      {"Hugo", {"Hugo", "Hugo", "Hugo", "Hugo", "Hugo"}},
      // A soft consonant at the end, capitals and digits keep the word.
      {"Staś", {"Staś", "Staś", "Staś", "Staś", "Staś"}},
      {"Gołąbń", {"Gołąbń", "Gołąbń", "Gołąbń", "Gołąbń", "Gołąbń"}},
      {"KOWALSKI", {"KOWALSKI", "KOWALSKI", "KOWALSKI", "KOWALSKI", "KOWALSKI"}},
      {"R2", {"R2", "R2", "R2", "R2", "R2"}},
      {"a", {"a", "a", "a", "a", "a"}},
  };
  for (const WordCase& c : kCases) {
    EXPECT_EQ(decline_first_name(c.word, NameCase::Nominative), c.word);
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(decline_first_name(c.word, kNameCases[i + 1]), c.forms[i]) << c.word << " case " << i + 1;
  }
}

TEST(NameForms, EndingClassAndStem) {
  struct Case {
    std::string_view word;
    std::optional<EndingClass> ending;
    std::string_view stem;
  };
  static const Case kCases[] = {
      {"Kowalski", EndingClass::SkiAdjective, "Kowalski"}, {"ski", EndingClass::SkiAdjective, "ski"},
      {"Zawadzki", EndingClass::SkiAdjective, "Zawadzki"}, {"Ty", std::nullopt, ""},
      {"Biały", EndingClass::YAdjective, "Biał"},          {"Ali", EndingClass::IEnding, "Ali"},
      {"Kowalska", EndingClass::SkaAdjective, "Kowalsk"},  {"Anna", EndingClass::AEnding, "Ann"},
      {"Jasiek", EndingClass::EkEnding, "Jaśk"},           {"Heniek", EndingClass::EkEnding, "Heńk"},
      {"Maciek", EndingClass::EkEnding, "Maćk"},           {"Marek", EndingClass::EkEnding, "Mark"},
      {"Paweł", EndingClass::Consonant, "Pawł"},           {"Kacper", EndingClass::Consonant, "Kacpr"},
      {"Malec", EndingClass::Consonant, "Malc"},        {"Stec", EndingClass::Consonant, "Stec"},
      {"Piotr", EndingClass::Consonant, "Piotr"},          {"Hugo", std::nullopt, ""},
      {"", std::nullopt, ""},                              {"X-2", std::nullopt, ""},
      // A vowel with a mark Polish never ends a word with; the Hungarian
      // "gy" is a consonant, "Peggy" and "Dobry" end as the adjective.
      {"René", std::nullopt, ""},                          {"Eglė", std::nullopt, ""},
      {"Szabó", std::nullopt, ""},                         {"Nagy", EndingClass::Consonant, "Nagy"},
      {"Peggy", EndingClass::YAdjective, "Pegg"},          {"Dobry", EndingClass::YAdjective, "Dobr"},
  };
  for (const Case& c : kCases) {
    const std::optional<NameEnding> split = split_name_ending(c.word);
    ASSERT_EQ(split.has_value(), c.ending.has_value()) << c.word;
    if (!split) continue;
    EXPECT_EQ(split->ending, *c.ending) << c.word;
    EXPECT_EQ(split->stem, c.stem) << c.word;
  }
}

TEST(NameForms, RecognitionForms) {
  using Forms = std::vector<std::string>;
  EXPECT_EQ(decline_name_forms("Anna"), (Forms{"Anna", "Anny", "Anni", "Annie", "Annę", "Anną", "Anno", "Annu"}));
  // After "l", "k", "g" and "j" no "y": "July" is the month, not Jula's genitive.
  EXPECT_EQ(decline_name_forms("Jula"), (Forms{"Jula", "Juli", "Julie", "Julę", "Julą", "Julo", "Julu"}));
  EXPECT_EQ(decline_name_forms("Kinga"), (Forms{"Kinga", "Kingi", "Kingie", "Kingę", "Kingą", "Kingo", "Kingu", "Kindze"}));
  EXPECT_EQ(decline_name_forms("Janek"), (Forms{"Janek", "Janka", "Jankowi", "Jankiem", "Janku"}));
  EXPECT_EQ(decline_name_forms("Kowalski"),
            (Forms{"Kowalski", "Kowalskiego", "Kowalskiemu", "Kowalskim", "Kowalscy"}));
  EXPECT_EQ(decline_name_forms("Kowalska"), (Forms{"Kowalska", "Kowalskiej", "Kowalską"}));
  EXPECT_EQ(decline_name_forms("Biały"), (Forms{"Biały", "Białego", "Białemu", "Białym", "Białyego", "Białyemu"}));
  EXPECT_EQ(decline_name_forms("Paweł"), (Forms{"Paweł", "Pawła", "Pawłowi", "Pawłem", "Pawłiem", "Pawłu", "Pawłe",
                                                "Pawłie", "Pawle"}));
  EXPECT_EQ(decline_name_forms("Hugo"), (Forms{"Hugo"}));
  // A surname also names the family.
  EXPECT_EQ(family_forms("Kowalski"), (Forms{"Kowalskich", "Kowalskimi", "Kowalskis"}));
  EXPECT_EQ(family_forms("Kowalska"), (Forms{"Kowalskich", "Kowalskimi", "Kowalskie", "Kowalscy"}));
  EXPECT_EQ(family_forms("Biały"), (Forms{"Białych", "Białymi"}));
  EXPECT_EQ(family_forms("Wróbel"), (Forms{"Wróbelowie", "Wróbelów", "Wróbelom", "Wróbelami", "Wróbelach", "Wróbels", "Wróblowie",
                                           "Wróblów", "Wróblom", "Wróblami", "Wróblach"}));
  EXPECT_EQ(family_forms("Gawronek"), (Forms{"Gawronkowie", "Gawronków", "Gawronkom", "Gawronkami", "Gawronkach"}));
  EXPECT_EQ(family_forms("Mike"), (Forms{}));

  // A soft consonant at the end is written "si", "ci", "ni" before an ending.
  const Forms stas = decline_name_forms("Staś");
  for (std::string_view form : {"Staś", "Stasia", "Stasiowi", "Stasiem", "Stasiu"})
    EXPECT_NE(std::ranges::find(stas, form), stas.end()) << form;
  // "der" and "per" are tried with and without their "e".
  const Forms kacper = decline_name_forms("Kacper");
  for (std::string_view form : {"Kacpra", "Kacprowi", "Kacprze", "Kacpera", "Kacperze"})
    EXPECT_NE(std::ranges::find(kacper, form), kacper.end()) << form;
  // Bearers of "Gołąb" write it either way; the family too.
  const Forms golab = decline_name_forms("Gołąb");
  for (std::string_view form : {"Gołąba", "Gołąbowi", "Gołębia", "Gołębiowi", "Gołębiem", "Gołębiu"})
    EXPECT_NE(std::ranges::find(golab, form), golab.end()) << form;
  const Forms golab_family = family_forms("Gołąb");
  for (std::string_view form : {"Gołąbowie", "Gołębiowie", "Gołębiów"})
    EXPECT_NE(std::ranges::find(golab_family, form), golab_family.end()) << form;
  const Forms wegiel = decline_name_forms("Węgiel");
  for (std::string_view form : {"Węgla", "Węglowi", "Węglem"})
    EXPECT_NE(std::ranges::find(wegiel, form), wegiel.end()) << form;
}

// Foreign names get the forms Polish writes for them, besides those the
// Polish endings give; none of the forms added is a word of the language.
TEST(NameForms, ForeignRecognitionForms) {
  struct Case {
    std::string_view word;
    std::vector<std::string_view> forms;
    std::vector<std::string_view> family;
  };
  const Case kCases[] = {
      // "y" after a consonant: as written, and as an adjective.
      {"Brady", {"Bradyego", "Bradyemu", "Bradym", "Bradego", "Brademu"}, {"Bradych"}},
      {"Randy", {"Randyego", "Randyemu", "Randym", "Randego"}, {}},
      {"Biały", {"Białego", "Białemu", "Białym"}, {"Białych", "Białymi"}},
      // "y" after a vowel is a consonant: the endings of a consonant.
      {"Harvey", {"Harveya", "Harveyowi", "Harveyem", "Harveyu"}, {"Harveyowie", "Harveyów", "Harveyach"}},
      {"Murray", {"Murraya", "Murrayowi", "Murrayem", "Murrayu"}, {"Murrayowie"}},
      {"Roy", {"Roya", "Royowi", "Royem", "Royu"}, {}},
      // "ie" and "e": the endings of an adjective after the "e".
      {"MacKenzie", {"MacKenziego", "MacKenziemu", "MacKenziem"}, {}},
      {"Charlie", {"Charliego", "Charliemu", "Charliem"}, {}},
      {"Grohne", {"Grohnego", "Grohnemu", "Grohnem"}, {}},
      {"Joe", {"Joego", "Joemu", "Joem"}, {}},
      // A consonant, also a letter Polish does not write.
      {"Helmut", {"Helmuta", "Helmutowi", "Helmutem", "Helmucie"}, {"Helmutowie"}},
      {"Max", {"Maxa", "Maxowi", "Maxem", "Maxie"}, {}},
      {"Mike", {"Mikego", "Mikiem"}, {}},  // "Mikowi", "Miku" are words
      {"Steve", {"Steva", "Stevowi", "Stevem"}, {}},
      {"Tomáš", {"Tomáša", "Tomášowi", "Tomášem", "Tomášu"}, {}},
      // A vowel with a mark, by that vowel: a stressed "é"; "í", "ý" and "á"
      // as the adjectives of Polish, after "k" with its "i".
      {"René", {"Renégo", "Renému"}, {}},
      {"José", {"Joségo", "Josému", "Josem"}, {}},
      {"Jiří", {"Jiřiego", "Jiřiemu", "Jiřim"}, {}},
      {"Krejčí", {"Krejčiego", "Krejčiemu", "Krejčim"}, {}},
      {"Novotný", {"Novotnego", "Novotnemu", "Novotnym"}, {}},
      {"Dvorský", {"Dvorskiego", "Dvorskiemu", "Dvorskim"}, {}},
      {"Nováková", {"Novákovej", "Novákovą"}, {}},
      {"Dvorská", {"Dvorskiej", "Dvorską"}, {}},
  };
  for (const Case& c : kCases) {
    const std::vector<std::string> forms = decline_name_forms(c.word);
    for (std::string_view form : c.forms)
      EXPECT_NE(std::ranges::find(forms, form), forms.end()) << c.word << ": " << form;
    const std::vector<std::string> family = family_forms(c.word);
    for (std::string_view form : c.family)
      EXPECT_NE(std::ranges::find(family, form), family.end()) << c.word << ": " << form;
  }
  // Two letters decline no further; another vowel neither.
  EXPECT_EQ(decline_name_forms("Ty"), (std::vector<std::string>{"Ty"}));
  EXPECT_EQ(decline_name_forms("Hugo"), (std::vector<std::string>{"Hugo"}));
  EXPECT_EQ(decline_name_forms("Szabó"), (std::vector<std::string>{"Szabó"}));
  EXPECT_EQ(decline_name_forms("Eglė"), (std::vector<std::string>{"Eglė"}));
  if (!common_words_known()) GTEST_SKIP() << "built without the hunspell dictionaries";
  // Forms that are words stay out: "hopem", "dałem" typed as "dalem", "polem", "genem", "samemu",
  // "renem" (of rhenium), "małego" typed as "malego".
  const std::pair<std::string_view, std::string_view> kWords[] = {
      {"Hope", "Hopem"}, {"Dale", "Dalem"}, {"Pole", "Polem"}, {"Gene", "Genem"}, {"Same", "Samemu"},
      {"René", "Renem"}, {"Malý", "Malego"}, {"Malý", "Malym"}};
  for (const auto& [word, form] : kWords) {
    const std::vector<std::string> forms = decline_name_forms(word);
    EXPECT_EQ(std::ranges::find(forms, form), forms.end()) << word << ": " << form;
  }
  // English names that are words themselves give no form that is a word.
  for (std::string_view name : {"Rose", "Grace", "Hope", "Dale", "Jake", "Mike", "George", "Charlie", "Julie", "Marie",
                                "Annie", "Leslie", "Jane", "Joy", "Ray", "Guy", "Candy", "Sandy", "Rusty", "Pole"}) {
    const std::vector<std::string> forms = decline_name_forms(name);
    for (std::size_t i = 1; i < forms.size(); ++i)
      EXPECT_FALSE(is_word_form(unicode::to_lower(forms[i]))) << name << ": " << forms[i];
  }
}

TEST(NameForms, FullName) {
  struct Case {
    std::string_view name;
    NameCase name_case;
    std::string_view expected;
  };
  static constexpr Case kCases[] = {
      {"Jan Kowalski", NameCase::Dative, "Janowi Kowalskiemu"},
      {"Jan Kowalski", NameCase::Instrumental, "Janem Kowalskim"},
      {"Anna Nowak-Kowalska", NameCase::Genitive, "Anny Nowak-Kowalskiej"},
      {"Katarzyna Zawadzka-Nowak", NameCase::Locative, "Katarzynie Zawadzkiej-Nowak"},
      {"Anna-Maria Kowalska", NameCase::Genitive, "Anny-Marii Kowalskiej"},
      {"Ewa Nowak", NameCase::Instrumental, "Ewą Nowak"},         // her surname in a consonant stays
      {"Maria Curie", NameCase::Genitive, "Marii Curie"},
      {"Piotr Biały", NameCase::Genitive, "Piotra Białego"},      // his surname in "y" declines
      {"Antoni Zawadzki", NameCase::Genitive, "Antoni Zawadzkiego"},  // his first name in "i" stays
      {"Jan Maria Rokita", NameCase::Dative, "Janowi Marii Rokicie"},
      {"Nowak Jan", NameCase::Genitive, "Nowaka Jana"},
      {"J. Kowalski", NameCase::Genitive, "J. Kowalskiego"},
      {"Jan Nowak-", NameCase::Genitive, "Jana Nowaka-"},
      {"Jan  Kowalski ", NameCase::Nominative, "Jan Kowalski"},
      {"Łukasz", NameCase::Locative, "Łukaszu"},
      {"Zawadzki, Robert", NameCase::Genitive, "Zawadzkiego, Roberta"},
      {"Oleksandr Bondarenko", NameCase::Dative, "Oleksandrowi Bondarence"},
      {"Anna Bondarenko", NameCase::Genitive, "Anny Bondarenko"},  // her surname in "o" stays
      {"Janko Nowak", NameCase::Genitive, "Janko Nowaka"},        // a first name in "o" stays
      {"Tomasz Wróbel", NameCase::Instrumental, "Tomaszem Wróblem"},
      {"Adam Gołąb", NameCase::Genitive, "Adama Gołębia"},  // the way back writes the form of the grammar
      {"Jan Węgiel", NameCase::Dative, "Janowi Węglowi"},
      {"", NameCase::Genitive, ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(decline_full_name(c.name, c.name_case), c.expected) << c.name;
    // All six cases at once give the same forms as one case at a time.
    const std::vector<std::string> all = decline_full_name_cases(c.name);
    ASSERT_EQ(all.size(), std::size(kNameCases));
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], decline_full_name(c.name, kNameCases[i])) << c.name;
  }
}

TEST(NameForms, NamePart) {
  struct Case {
    std::string_view part;
    bool woman;
    bool first_name_word;
    std::string_view genitive;
  };
  static constexpr Case kCases[] = {
      {"", false, false, ""},          {"J.", false, true, "J."},        {"J", false, false, "J"},
      {"Nowak", true, false, "Nowak"},  {"Janek", true, false, "Janek"},  {"Nowak", false, false, "Nowaka"},
      {"Biały", false, false, "Białego"}, {"Biały", false, true, "Biały"}, {"Biały", true, false, "Biały"},
      {"Zawadzki", false, true, "Zawadzkiego"}, {"Anna", true, true, "Anny"}, {"Kowalska", true, false, "Kowalskiej"},
      {"Jan", false, true, "Jana"},     {"Ly", false, true, "Ly"},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(decline_name_part(c.part, c.woman, c.first_name_word, NameCase::Genitive), c.genitive) << c.part;

  const std::vector<std::string> words{"Anna-Maria", "Nowak-Kowalska"};
  EXPECT_EQ(decline_name_words(words, {true, 0, NameCase::Dative}),
            (std::vector<std::string>{"Annie-Marii", "Nowak-Kowalskiej"}));
}

TEST(NameForms, FirstNameWord) {
  struct Case {
    std::string_view name;
    std::size_t position;
    std::string_view word;
  };
  static constexpr Case kCases[] = {
      {"Anna Kowalska", 0, "Anna"},        {"Kowalska Anna", 1, "Anna"},  {"dr Jan Nowak", 1, "Jan"},
      {"Nowak Jan-Paweł", 1, "Jan-Paweł"}, {"A. Nowak-Kowalska", 0, "A."}, {"anna nowak", 0, "anna"},
      {"", 0, ""},                          {"  ", 0, "  "},
      // Written surname first by the ticket server, the first name unknown to the table or not.
      {"Zawadzki Robert", 1, "Robert"},     {"Zawadzki, Robert", 1, "Robert"}, {"Nowak, Xawery", 1, "Xawery"},
      {"Wiśniewska Xenia", 1, "Xenia"},     {"Mazur Zosia", 1, "Zosia"},       {"Robert Z.", 0, "Robert"},
      {"R. Zawadzki", 0, "R."},             {"Zawadzki R.", 0, "Zawadzki"},    {"Xawery Nowak", 0, "Xawery"},
      {"Jenkins CI", 0, "Jenkins"},
      // A Hungarian surname first: the given name is the last word.
      {"Nagy Péter", 1, "Péter"},           {"Kovács Anna", 1, "Anna"},         {"Péter Nagy", 0, "Péter"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(first_name_position(c.name), c.position) << c.name;
    EXPECT_EQ(first_name_of(c.name), c.word) << c.name;
  }
}

TEST(NameForms, CaseAfterPreposition) {
  struct Case {
    std::u32string_view text;
    std::optional<NameCase> name_case;
  };
  static constexpr Case kCases[] = {
      {U"dla Kasi", NameCase::Genitive},      {U"Dla Kasi", NameCase::Genitive},
      {U"według Kasi", NameCase::Genitive},   {U"dzięki Kasi", NameCase::Dative},
      {U"przez Kasię", NameCase::Accusative}, {U"rozmowa z Kasią", NameCase::Instrumental},
      {U"między Kasią", NameCase::Instrumental}, {U"o Kasi", NameCase::Locative},
      {U"**dla** Kasi", NameCase::Genitive},  {U"przy\u00a0 Kasi", NameCase::Locative},
      {U"po_Kasi", NameCase::Locative},       {U"zKasią", std::nullopt},
      {U"wedlug Kasi", std::nullopt},         {U"kot Kasi", std::nullopt},
      {U" Kasi", std::nullopt},               {U"Kasi", std::nullopt},
      {U"1 Kasi", std::nullopt},
  };
  for (const Case& c : kCases) {
    const std::size_t position = c.text.find(U'K');
    EXPECT_EQ(case_after_preposition(c.text, position), c.name_case) << position;
  }
  EXPECT_EQ(case_after_preposition(std::u32string_view(U"dla "), 4), NameCase::Genitive);
  EXPECT_EQ(case_after_preposition(std::u32string_view(U"dla "), 99), NameCase::Genitive);
}

TEST(NameForms, Comparison) {
  EXPECT_TRUE(fold_and_compare("Łukasz Nowak", "lukasz nowak"));
  EXPECT_FALSE(fold_and_compare("Łukasz Nowak", "Lukasz nowak"));

  struct Case {
    std::string_view name;
    NameCase name_case;
    std::string_view target;
    bool matches;
  };
  static constexpr Case kCases[] = {
      {"Katarzyna", NameCase::Nominative, "kasia", true},   {"Katarzyna", NameCase::Nominative, "kaska", true},
      {"Katarzyna", NameCase::Genitive, "kasi", true},      {"Katarzyna", NameCase::Nominative, "kasi", false},
      {"Katarzyna.", NameCase::Genitive, "katarzyny", true}, {"Łukasz", NameCase::Nominative, "lukasz", true},
      {"Jan", NameCase::Instrumental, "jasiem", false},    {"Jan", NameCase::Genitive, "jaska", true},
      {"Kasia", NameCase::Genitive, "katarzyny", false},   // a diminutive does not lead to its full name
  };
  for (const Case& c : kCases) EXPECT_EQ(match_first_name(c.name, c.name_case, c.target), c.matches) << c.target;
  EXPECT_TRUE(any_part_matches_first_name("Anna-Maria Kowalska", NameCase::Dative, "marii"));
  EXPECT_TRUE(any_part_matches_first_name("Anna Kowalska", NameCase::Dative, "kowalskiej"));
  EXPECT_FALSE(any_part_matches_first_name("Anna Kowalska", NameCase::Dative, "anna"));
}

TEST(NameForms, OtherSpellings) {
  using Spellings = std::vector<std::string>;
  struct Case {
    std::string_view text;
    Spellings variants;
  };
  const Case kCases[] = {
      {"O'Brien", {"O\u2019Brien", "OBrien", "O%27Brien"}},
      {"O\u2019Brien", {"O'Brien", "OBrien", "O%27Brien"}},
      {"Müller", {"Muller", "Mueller"}},
      {"Jürgen Strauß", {"Jurgen Strauss", "Juergen Strauss"}},
      {"Mueller", {"Müller"}},
      {"Ueli", {}},  // not at the start
      {"Zieliński", {}},
  };
  for (const Case& c : kCases) EXPECT_EQ(spelling_variants(c.text), c.variants) << c.text;
}

TEST(NameForms, VariantsAndLowercase) {
  std::unordered_set<std::string> set;
  add_name_variant(set, "Łukasz");
  add_name_variant(set, "łukasz");
  EXPECT_EQ(set, (std::unordered_set<std::string>{"Łukasz", "łukasz"}));

  const std::u32string chars = U"ŁUKASZ İx";
  EXPECT_EQ(lowercase_range(chars, 0, 6), "łukasz");
  EXPECT_EQ(lowercase_range(chars, 7, 8), "i\u0307");  // the full mapping, not one character
  EXPECT_EQ(lowercase_range(chars, 5, 2), "");
  EXPECT_EQ(lowercase_range(chars, 8, 100), "x");
}

TEST(NameForms, FirstNameTable) {
  const std::span<const FirstNameRow> table = first_name_table();
  ASSERT_EQ(table.size(), 123u);
  EXPECT_EQ(table.front().diminutive, "Ania");
  EXPECT_EQ(table.back().full, "Ołeksandr");
  // A diminutive serves one name, in its spellings: "Sasza" serves
  // Aleksander and the Ukrainian Oleksandr, also written "Ołeksandr".
  std::unordered_set<std::string_view> diminutives;
  std::size_t to_itself = 0;
  for (const FirstNameRow& row : table) {
    if (row.diminutive != "Sasza") {
      EXPECT_TRUE(diminutives.insert(row.diminutive).second) << row.diminutive;
    }
    if (row.diminutive == row.full) ++to_itself;
  }
  EXPECT_EQ(to_itself, 2u);
  std::vector<std::string_view> sasza;
  for (const FirstNameRow& row : table)
    if (row.diminutive == "Sasza") sasza.push_back(row.full);
  EXPECT_EQ(sasza, (std::vector<std::string_view>{"Aleksander", "Oleksandr", "Ołeksandr"}));
}

// The cases, as the tables of the two tests below write them.
constexpr CaseSet kN = case_bit(NameCase::Nominative);
constexpr CaseSet kG = case_bit(NameCase::Genitive);
constexpr CaseSet kD = case_bit(NameCase::Dative);
constexpr CaseSet kA = case_bit(NameCase::Accusative);
constexpr CaseSet kI = case_bit(NameCase::Instrumental);
constexpr CaseSet kL = case_bit(NameCase::Locative);

// The cases an unknown surname's ending marks, for a man and for a woman:
// a case ending Polish gives a word in "a" marks none, nor does a bare "a".
TEST(NameForms, SurnameCases) {
  struct Case {
    std::string_view word;
    CaseSet man;
    CaseSet woman;
  };
  const Case kCases[] = {
      {"Nowak", kN, kEveryCase},        {"Stallman", kN, kEveryCase},  {"Nowaka", kG | kA, 0},
      {"Nowakowi", kD, 0},              {"Nowakiem", kI, 0},           {"Nowaku", kL, 0},
      {"Stallmanie", kL, 0},            {"Dockerze", kL, 0},           {"Kowalski", kN, 0},
      {"Kowalskiego", kG | kA, 0},       {"Kowalskiemu", kD, 0},        {"Kowalskim", kI | kL, 0},
      {"Kowalska", kG | kA, kN},          {"Kowalskiej", 0, kG | kD | kL}, {"Kowalską", 0, kA | kI},
      {"Nowakowa", kG | kA, kN},          {"Bondarenko", kN, kEveryCase}, {"Brady", kN, 0},
      // A tool's name in the cases Polish gives it.
      {"Jirę", 0, 0},                  {"Grafanę", 0, 0},            {"Figmą", 0, 0},
      {"Jenkinsa", kG | kA, 0},          {"Dockera", kG | kA, 0},        {"Slackiem", kI, 0},
      {"Redmine", 0, 0},               {"Confluence'a", kG | kA, 0},   {"Smith’owi", kD, 0},
      // Plural forms of a family, and words too short to tell.
      {"Nowaków", 0, 0},               {"Nowakom", 0, 0},            {"Ng", 0, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(surname_cases(c.word, false), c.man) << c.word;
    EXPECT_EQ(surname_cases(c.word, true), c.woman) << c.word;
  }
}

// The cases of a first name's form, by the tables, its diminutives and the
// English names; folded and in any case. No form of a name: none.
TEST(NameForms, FirstNameCases) {
  struct Case {
    std::string_view word;
    CaseSet cases;
  };
  const Case kCases[] = {
      {"Zdzisław", kN},      {"Zdzisławowi", kD}, {"Zdzislawowi", kD}, {"Jana", kG | kA}, {"Janem", kI},
      {"Kasi", kG | kD | kL},  {"Kasię", kA},       {"Annie", kD | kL},   {"Mike", kN},
      {"ANNA", kN | kI},  // folded, "Anną" reads so too
      {"Richarda", kG | kA},  {"Jirę", 0},        {"Kowalski", 0},    {"", 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(first_name_cases(c.word), c.cases) << c.word;
  EXPECT_TRUE(is_woman_name("Anna Nowak"));
  EXPECT_TRUE(is_woman_name("Nowak-Kowalska Ewelina"));
  EXPECT_FALSE(is_woman_name("Jan Nowak"));
}

// An account's display name against a person's and a surname alone. The
// names of people that are words ("Mark Turner", "May Fields") stay people;
// a first name of the tables beside a surname is a person whatever else the
// name holds.
TEST(NameForms, NameKinds) {
  struct Case {
    std::string_view name;
    NameKind kind;
  };
  static constexpr Case kCases[] = {
      {"System Importu", NameKind::Account}, {"Test User", NameKind::Account},   {"Support Team", NameKind::Account},
      {"Build Server", NameKind::Account},   {"Jenkins CI", NameKind::Account},  {"GitLab Bot", NameKind::Account},
      {"Anonymous", NameKind::Account},      {"Admin Admin", NameKind::Account}, {"QA Bot", NameKind::Account},
      {"Konto Serwisowe Sync", NameKind::Account}, {"Server01", NameKind::Account},
      {"Zespół Wdrożeń", NameKind::Account}, {"Jan 2", NameKind::Account},
      // Departments and shared mailboxes.
      {"Dział Kadr", NameKind::Account},     {"Mail Gateway", NameKind::Account}, {"Sekretariat", NameKind::Account},
      {"Księgowość", NameKind::Account},     {"Helpdesk", NameKind::Account},    {"Biuro", NameKind::Account},
      {"Recepcja", NameKind::Account},       {"IT Department", NameKind::Account}, {"Office", NameKind::Account},
      // Tools under their accounts: a word of what the tool does there, a
      // part in brackets, a brand written in mixed case.
      {"GitLab Runner", NameKind::Account},  {"Grafana Alerts", NameKind::Account}, {"SonarQube Bot", NameKind::Account},
      {"Sentry Notifications", NameKind::Account}, {"Docker Registry", NameKind::Account},
      {"Vault Agent", NameKind::Account},    {"renovate[bot]", NameKind::Account}, {"CI/CD", NameKind::Account},
      {"TeamCity", NameKind::Account},       {"PagerDuty", NameKind::Account},   {"iCloud Sync", NameKind::Account},
      // A first name of the tables beside a surname, with a digit, a word
      // twice, a role word.
      {"Karol Bielecki 2", NameKind::Person}, {"Ewa Ewa", NameKind::Person},     {"ANNA ANNA", NameKind::Person},
      {"Hanna Test", NameKind::Person},      {"Jan Serwis", NameKind::Person},   {"Anna Nowak Admin", NameKind::Person},
      {"Jan Kowalski", NameKind::Person},    {"Mark Turner", NameKind::Person},  {"May Fields", NameKind::Person},
      {"Kasia", NameKind::Person},           {"Zawadzki, Robert", NameKind::Person}, {"Anna QA", NameKind::Person},
      {"Conor O'Brien", NameKind::Person},   {"Grace Kowalska", NameKind::Person},
      {"Anna Nowak-Kowalska", NameKind::Person}, {"Xawery K.", NameKind::Person}, {"", NameKind::Person},
      // A capital inside a surname, after its prefix or a first name, and a
      // first name beside a tool's word.
      {"Ronald McDonald", NameKind::Person}, {"Xiang MacKenzie", NameKind::Person}, {"Ngozi VanDyke", NameKind::Person},
      {"Siobhan FitzGerald", NameKind::Person}, {"Danny DeVito", NameKind::Person}, {"Peter Hook", NameKind::Person},
      {"Xiang d'Artagnan", NameKind::Person}, {"MarQuis Johnson", NameKind::Person},
      {"DeShawn Okafor", NameKind::Person}, {"Johnson MarQuis", NameKind::Person},
      {"Anna Runner", NameKind::Person},
      // One word that is no first name: a surname, also where it is a word.
      {"Wiśniewski", NameKind::Surname},     {"Szpak", NameKind::Surname},       {"Jenkins", NameKind::Surname},
      {"McDonald", NameKind::Surname},       {"MacKenzie", NameKind::Surname},   {"AnnaNowak", NameKind::Surname},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(name_kind(c.name), c.kind) << c.name;
    EXPECT_EQ(is_account_name(c.name), c.kind == NameKind::Account) << c.name;
  }
}

}  // namespace
}  // namespace mask
