/*
 * Tests the mask layer's person labels in both directions. make_state builds a MaskState with a
 * team, outsiders known only by id, a pseudonym table and a privacy level. The tests turn ids into
 * "Person-N" labels and check which numbers are handed out and how they are saved to
 * pseudonyms.json. They resolve tool arguments back to ids, and check that replace_pseudonyms and
 * unmask_text write labels back as names declined by Polish case. mask_text_own_table is checked
 * to mask declined forms again.
 */
#include "privacy/labels.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "privacy/mask_text.h"
#include "privacy/secrets.h"
#include "support/mask_world.h"
#include "support/process.h"
#include "text/unicode.h"

namespace {

using Ids = std::map<std::uint64_t, std::uint64_t>;

// A team of Jan Kowalski (7), Anna Nowak (3, no login) and the user Piotr
// Zieliński (5); Katarzyna Wiśniewska (9) and Tomasz Wójcik (12) known from
// tickets only.
mask::MaskState make_state(bool polish = true, files::Level level = files::Level::NoPeople) {
  // The pseudonym table is {next number, id to number}: ids 7, 3, 9 and 12 hold numbers 1, 2, 4
  // and 6, and the next new id gets 7. The signed-in user, id 5, has no entry and is written as
  // Person-0 or "the user".
  return testing_support::mask_state(
      {.team = {{"Jan Kowalski", "jkowalski", 7}, {"Anna Nowak", "", 3}, {"Piotr Zieliński", "pzielinski", 5}},
       .outsiders = {{9, "Katarzyna Wiśniewska"}, {12, "Tomasz Wójcik"}},
       .pseudonyms = {7, {{7, 1}, {3, 2}, {9, 4}, {12, 6}}},
       .level = level,
       .polish = polish});
}

// At Level::Full nothing is masked: labels are the stored names, an empty name gives an empty
// label, and ids stay plain numbers in JSON.
TEST(PersonLabels, LabelsAndTheNumbersTheyHandOut) {
  auto off = make_state(true, files::Level::Full);
  EXPECT_EQ(mask::person_label(off, 5, "Piotr Zieliński"), "Piotr Zieliński");
  EXPECT_EQ(mask::person_label(off, 7, ""), "");
  EXPECT_EQ(mask::person_label_by_name(off, "Jan Kowalski"), "Jan Kowalski");
  EXPECT_EQ(mask::person_id_json(off, 7), json::Value(7u));

  auto state = make_state();
  // With masking on, the user's label is "the user", but as a JSON id the user is "Person-0".
  EXPECT_EQ(mask::person_label(state, 5, "Piotr Zieliński"), "the user");
  EXPECT_EQ(mask::person_label(state, 9, "x"), "Person-4");
  // Unknown id 40 takes the next number, 7, and keeps it on the second call. Id 41 then gets 8.
  // Both land in new_pseudonyms and next becomes 9, until they are saved.
  EXPECT_EQ(mask::person_label(state, 40, "x"), "Person-7");
  EXPECT_EQ(mask::person_label(state, 40, "x"), "Person-7");
  EXPECT_EQ(mask::person_id_json(state, 41), json::Value("Person-8"));
  EXPECT_EQ(mask::person_id_json(state, 5), json::Value("Person-0"));
  EXPECT_EQ(state.new_pseudonyms, (Ids{{40, 7}, {41, 8}}));
  EXPECT_EQ(state.pseudonyms.next, 9u);

  std::vector<std::uint64_t> ids = {9, 5, 3};
  // The labels come out in pseudonym-number order, not in input order, with the user as Person-0:
  // {9, 5, 3} gives 0, 2, 4.
  EXPECT_EQ(mask::labels_for_ids(state, ids), "Person-0/Person-2/Person-4");

  // The tables are shared, so a copy is edited and swapped in, leaving the original untouched. A
  // name held by ids 9 and 5 then yields both labels joined by "/".
  auto tables = std::make_shared<mask::NameTables>(*state.tables);
  tables->ids_by_name["Ewa Lis"] = {9, 5};
  state.tables = tables;
  struct Case {
    std::string name;
    std::string label;
  };
  // "user #N" resolves by id, and a leading "+" is accepted. An empty or overflowing number, or a
  // name no table holds, gives the word for someone.
  const Case cases[] = {
      {"Jan Kowalski", "Person-1"},   {"Piotr Zieliński", "the user"}, {"Ewa Lis", "the user/Person-4"},
      {"user #12", "Person-6"},       {"user #+9", "Person-4"},        {"user #", "someone"},
      {"user #99999999999999999999", "someone"}, {"Nobody", "someone"},
  };
  for (const Case& c : cases) EXPECT_EQ(mask::person_label_by_name(state, c.name), c.label) << c.name;
  // someone_word replaces the English fallback, here with a Polish word.
  state.someone_word = "ktoś";
  EXPECT_EQ(mask::person_label_by_name(state, "Nobody"), "ktoś");
}

// With next at the largest uint64, no number is left to hand out.
TEST(PersonLabels, ANumberPastTheLargestIsRefusedAtTheSave) {
  testing_support::TempDir dir;
  auto state = make_state();
  state.data_dir = dir.path();
  state.pseudonyms.next = std::numeric_limits<std::uint64_t>::max();
  (void)mask::person_label(state, 40, "x");
  // The label call stores nothing for id 40, and the refusal shows up only at the save, as a
  // ToolError.
  EXPECT_FALSE(state.pseudonyms.ids.contains(40));
  auto outcome = mask::save_new_pseudonyms(state, json::Value(true));
  ASSERT_TRUE(std::holds_alternative<mcp::ToolError>(outcome));
  EXPECT_EQ(std::get<mcp::ToolError>(outcome).text,
            "Velloran could not save its pseudonyms: no pseudonym number is left above the largest one in use");
}

TEST(PersonLabels, SavingAtTheEndOfACall) {
  testing_support::TempDir dir;
  auto state = make_state();
  state.data_dir = dir.path();
  // With nothing new, the result passes through unchanged and no file is written.
  auto unchanged = mask::save_new_pseudonyms(state, json::Value(1u));
  EXPECT_EQ(std::get<json::Value>(unchanged), json::Value(1u));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pseudonyms.json"));

  (void)mask::person_label(state, 40, "x");
  // The file gets next 8 and the one new mapping, 40 to 7, and new_pseudonyms is emptied.
  auto saved = mask::save_new_pseudonyms(state, json::Value(1u));
  EXPECT_EQ(std::get<json::Value>(saved), json::Value(1u));
  EXPECT_TRUE(state.new_pseudonyms.empty());
  EXPECT_EQ(dir.read("pseudonyms.json"), "{\n  \"next\": 8,\n  \"ids\": {\n    \"40\": 7\n  }\n}");

  // Another process gave number 8 to someone else meanwhile.
  dir.write("pseudonyms.json", R"({"next": 9, "ids": {"40": 7, "77": 8}})");
  (void)mask::person_label(state, 41, "x");
  // The outcome that makes the message loop run the tool again.
  auto changed = mask::save_new_pseudonyms(state, json::Value(1u));
  // On disk, number 8 already belongs to id 77, while this state gave 8 to id 41. The save returns
  // PseudonymsChanged instead of the result.
  EXPECT_TRUE(std::holds_alternative<mcp::PseudonymsChanged>(changed));
  // The clashing mapping for 41 is not written.
  EXPECT_EQ(dir.read("pseudonyms.json").find("\"41\""), std::string::npos);
}

// Under NoPeople only string labels resolve: surrounding whitespace is trimmed, leading zeros are
// allowed, and the "Person-" prefix is case-sensitive. "the user" and Person-0 map to id 5. An
// unused number gets a "not known" error; anything else gets the kUse hint. Under Full, raw
// numbers are ids, a negative one is written "Person #-3", labels still resolve (Person-6 to 12),
// and "the user" is refused.
TEST(PersonArguments, ResolveOrRefuse) {
  constexpr std::string_view kUse = "Use the Person-<number> id from the read tools.";
  struct Case {
    files::Level level;
    json::Value arg;
    std::variant<std::uint64_t, std::string_view> expected;
  };
  const Case cases[] = {
      {files::Level::NoPeople, json::Value("Person-4"), 9u},
      {files::Level::NoPeople, json::Value("  Person-004 \n"), 9u},
      {files::Level::NoPeople, json::Value("Person-0"), 5u},
      {files::Level::NoPeople, json::Value("the user"), 5u},
      {files::Level::NoPeople, json::Value("Person-5"), "Person-5 is not known to Velloran."},
      {files::Level::NoPeople, json::Value("Person-4a"), kUse},
      {files::Level::NoPeople, json::Value("Person-"), kUse},
      {files::Level::NoPeople, json::Value("person-4"), kUse},
      {files::Level::NoPeople, json::Value("Jan Kowalski"), kUse},
      {files::Level::NoPeople, json::Value(9u), kUse},
      {files::Level::NoPeople, json::Value(true), kUse},
      {files::Level::Full, json::Value(9u), 9u},
      {files::Level::Full, json::Value(-3), "Person #-3 is not known to Velloran."},
      {files::Level::Full, json::Value("Person-6"), 12u},
      {files::Level::Full, json::Value("the user"), kUse},
  };
  for (const Case& c : cases) {
    auto state = make_state(true, c.level);
    auto got = mask::resolve_person_arg(state, c.arg);
    // The expected value is either the id or the exact error text.
    if (const auto* id = std::get_if<std::uint64_t>(&c.expected)) {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(*got, *id);
    } else {
      ASSERT_FALSE(got) << *got;
      EXPECT_EQ(got.error(), std::get<std::string_view>(c.expected));
    }
  }
  auto no_user = make_state();
  // Without a signed-in user, Person-0 is just an unknown number and "the user" gets only the
  // hint.
  no_user.signed_in_user.reset();
  EXPECT_EQ(mask::resolve_person_arg(no_user, json::Value("Person-0")).error(), "Person-0 is not known to Velloran.");
  EXPECT_EQ(mask::resolve_person_arg(no_user, json::Value("the user")).error(), kUse);

  auto state = make_state();
  // A trimmed label under masking is named in the error. A non-string argument, or any argument at
  // Level::Full, gets the caller's fallback text.
  EXPECT_EQ(mask::unknown_person_error(state, json::Value(" Person-4 "), "gone"), "Person-4 is not known to Velloran.");
  EXPECT_EQ(mask::unknown_person_error(state, json::Value(4u), "gone"), "gone");
  auto off = make_state(true, files::Level::Full);
  EXPECT_EQ(mask::unknown_person_error(off, json::Value("Person-4"), "gone"), "gone");
}

// Tokens are read from offset 0 and end before punctuation. Length counts code points:
// "Person-003)" gives 7 + 3 = 10. Any letter right after the digits, ASCII or not, rejects the
// token. The largest uint64 is accepted (27 code points); one more overflows and is rejected.
TEST(PersonLabels, TokensAndCaseSuffixes) {
  struct Case {
    std::u32string text;
    std::optional<std::uint64_t> number;
    std::size_t length;
  };
  const Case tokens[] = {
      {U"Person-3.", 3, 8},        {U"Person-003)", 3, 10},  {U"Person-3a", std::nullopt, 0},
      {U"Person-3ł", std::nullopt, 0}, {U"Person-", std::nullopt, 0}, {U"person-3", std::nullopt, 0},
      {U"Person-18446744073709551616", std::nullopt, 0}, {U"Person-18446744073709551615", 18446744073709551615u, 27},
  };
  for (const Case& c : tokens) {
    auto token = mask::find_pseudonym_tokens(c.text, 0);
    ASSERT_EQ(token.has_value(), c.number.has_value()) << unicode::to_utf8(c.text);
    if (token) {
      EXPECT_EQ(token->number, *c.number);
      EXPECT_EQ(token->length, c.length);
    }
  }
  // A suffix is a colon plus exactly one lowercase three-letter case name, followed by a
  // non-letter or the end. ":gena", ":ge" and ":GEN" all fail.
  EXPECT_EQ(mask::parse_case_suffix(std::u32string(U":gen"), 0), mask::NameCase::Genitive);
  EXPECT_EQ(mask::parse_case_suffix(std::u32string(U":loc,"), 0), mask::NameCase::Locative);
  EXPECT_EQ(mask::parse_case_suffix(std::u32string(U":nom"), 0), mask::NameCase::Nominative);
  EXPECT_EQ(mask::parse_case_suffix(std::u32string(U":GEN"), 0), std::nullopt);
  EXPECT_EQ(mask::parse_case_suffix(std::u32string(U":gena"), 0), std::nullopt);
  EXPECT_EQ(mask::parse_case_suffix(std::u32string(U":xyz"), 0), std::nullopt);
  EXPECT_EQ(mask::parse_case_suffix(std::u32string(U":ge"), 0), std::nullopt);
}

TEST(PersonLabels, ReplacePeopleWritesTheLabelsOfAReference) {
  auto state = make_state();
  // Pieces that copy source text are shown as "<from,to>" offsets; the others show their own text.
  auto text = [](const mask::Replacement& r) {
    std::string out;
    for (const mask::Piece& piece : r.pieces) out += piece.copy ? "<" + std::to_string(piece.from) + "," + std::to_string(piece.to) + ">" : piece.text;
    return out;
  };
  // An email mention becomes "[email]" whoever it names. People mentions list labels in number
  // order, and the true flag adds a leading "@".
  EXPECT_EQ(text(mask::replace_people(state, mask::EmailMention{9})), "[email]");
  EXPECT_EQ(text(mask::replace_people(state, mask::PeopleMention{{9, 5}, 6, false})), "Person-0/Person-4");
  EXPECT_EQ(text(mask::replace_people(state, mask::PeopleMention{{7}, 10, true})), "@Person-1");
  // "users/7|12"
  auto ids = mask::replace_people(state, mask::UserIdsMention{{{6, 1, 7}, {8, 2, 12}}});
  EXPECT_EQ(text(ids), "<0,6>Person-1<7,8>Person-6");
  EXPECT_EQ(ids.length, 10u);
}

// An explicit suffix picks the case. A preposition such as "dla" governs the label after it, and
// labels chained by "i", ",", "/" or markdown around them, but "oraz też" breaks the chain. A
// suffix on the first label does not pass to a label joined by "i". A suffix no case matches is
// kept and the name left in the nominative. Unknown labels stay as written. A teammate is written
// by first name alone unless joined by "/". "@" labels become the login, or the full name when
// there is no login.
TEST(WayBack, NamesDeclinedByCaseSuffixPrepositionAndConjunction) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"Person-4:nom, Person-4:gen, Person-4:dat, Person-4:acc, Person-4:ins, Person-4:loc",
       "Katarzyna Wiśniewska, Katarzyny Wiśniewskiej, Katarzynie Wiśniewskiej, Katarzynę Wiśniewską, "
       "Katarzyną Wiśniewską, Katarzynie Wiśniewskiej"},
      {"Zadanie dla Person-4.", "Zadanie dla Katarzyny Wiśniewskiej."},
      {"(Person-6:gen)", "(Tomasza Wójcika)"},
      {"Person-4:xyz", "Katarzyna Wiśniewska:xyz"},
      {"dla Person-4:GEN", "dla Katarzyny Wiśniewskiej:GEN"},
      {"dla Person-4 i Person-6", "dla Katarzyny Wiśniewskiej i Tomasza Wójcika"},
      {"dla Person-4, **Person-6**", "dla Katarzyny Wiśniewskiej, **Tomasza Wójcika**"},
      {"dla Person-4 oraz też Person-6", "dla Katarzyny Wiśniewskiej oraz też Tomasz Wójcik"},
      {"dla Person-4:dat i Person-6", "dla Katarzynie Wiśniewskiej i Tomasz Wójcik"},
      {"Person-4/Person-6:gen", "Katarzyny Wiśniewskiej/Tomasza Wójcika"},
      {"Person-4:gen/Person-6", "Katarzyny Wiśniewskiej/Tomasza Wójcika"},
      {"dla Person-4/Person-99", "dla Katarzyny Wiśniewskiej/Person-99"},
      {"dla Person-1", "dla Jana"},
      {"dla Person-1/Person-4", "dla Jana Kowalskiego/Katarzyny Wiśniewskiej"},
      {"Person-0 i Person-004", "Piotr i Katarzyna Wiśniewska"},
      {"@Person-1, @Person-2 dla @Person-4", "@jkowalski, @Anna Nowak dla @Katarzyna Wiśniewska"},
      {"xPerson-4 person-4 Person-4a Person- Person-5", "xPerson-4 person-4 Person-4a Person- Person-5"},
  };
  auto state = make_state();
  for (const Case& c : cases) EXPECT_EQ(mask::replace_pseudonyms(state, c.text), c.expected) << c.text;

  // With English settings, suffixes are dropped and Polish prepositions govern nothing, so every
  // name stays nominative.
  auto english = make_state(false);
  EXPECT_EQ(mask::replace_pseudonyms(english, "for Person-4:gen and dla Person-6"),
            "for Katarzyna Wiśniewska and dla Tomasz Wójcik");

  // With outsider_pairs holding {9, 1}, the same dative request comes back undeclined.
  state.outsider_pairs = {{9, 1}};
  EXPECT_EQ(mask::replace_pseudonyms(state, "dla Person-4:dat"), "dla Katarzyna Wiśniewska");
}

// `text` given back with Person-14 standing for a person of that name
// outside the team, with Polish settings.
std::string outsider_given_back(const std::string& name, std::string_view text) {
  // The name under test belongs to outsider id 30, numbered 14, so every "Person-14" in the text
  // stands for it.
  auto state = testing_support::mask_state({.team = {{"Jan Kowalski", "jkowalski", 7}},
                                            .outsiders = {{30, name}},
                                            .pseudonyms = {7, {{7, 1}, {30, 14}}},
                                            .polish = true});
  return mask::replace_pseudonyms(state, text);
}

// Colleagues from abroad as Redmine stores them, in passport spelling or in
// Cyrillic: each case written back is a form Polish writes, or the name as
// stored, never an ending of another script nor a vowel one too many.
TEST(WayBack, NamesFromAbroadInEveryCase) {
  struct Case {
    std::string name;
    std::string expected;  // nominative to locative
  };
  const Case cases[] = {
      // A man's first name in "-o", a surname in "-enko" declined as "Kościuszko".
      {"Dmytro Bondarenko",
       "Dmytro Bondarenko, Dmytra Bondarenki, Dmytrowi Bondarence, Dmytra Bondarenkę, Dmytrem Bondarenką, "
       "Dmytrze Bondarence"},
      {"Petro Ivanyk", "Petro Ivanyk, Petra Ivanyka, Petrowi Ivanykowi, Petra Ivanyka, Petrem Ivanykiem, Petrze Ivanyku"},
      {"Pavlo Shevchenko", "Pavlo Shevchenko, Pavla Shevchenki, Pavlowi Shevchence, Pavla Shevchenkę, "
                           "Pavlem Shevchenką, Pavlu Shevchence"},
      // A man's in "-ii" and "-iy"; surnames in "-uk" and "-ych".
      {"Andrii Melnyk", "Andrii Melnyk, Andriia Melnyka, Andriiowi Melnykowi, Andriia Melnyka, Andriiem Melnykiem, "
                        "Andriiu Melnyku"},
      {"Serhiy Petrovych", "Serhiy Petrovych, Serhiya Petrovycha, Serhiyowi Petrovychowi, Serhiya Petrovycha, "
                           "Serhiyem Petrovychem, Serhiyu Petrovychu"},
      {"Valeryi Tkachenko", "Valeryi Tkachenko, Valeryia Tkachenki, Valeryiowi Tkachence, Valeryia Tkachenkę, "
                            "Valeryiem Tkachenką, Valeryiu Tkachence"},
      // Women's in "-iia" and "-ya": the stem's "i" takes no other.
      {"Yuliia Kovalchuk",
       "Yuliia Kovalchuk, Yulii Kovalchuk, Yulii Kovalchuk, Yuliię Kovalchuk, Yuliią Kovalchuk, Yulii Kovalchuk"},
      {"Priya Sharma", "Priya Sharma, Prii Sharmy, Prii Sharmie, Priyę Sharmę, Priyą Sharmą, Prii Sharmie"},
      {"Nataliia Petrenko", "Nataliia Petrenko, Natalii Petrenko, Natalii Petrenko, Nataliię Petrenko, "
                            "Nataliią Petrenko, Natalii Petrenko"},
      {"Daria Tkachenko", "Daria Tkachenko, Darii Tkachenko, Darii Tkachenko, Darię Tkachenko, Darią Tkachenko, "
                          "Darii Tkachenko"},
      // Men's names in "-a", as the name facts mark them: the Polish
      // masculine declension, and the surname declined as a man's.
      {"Mykola Rudenko",
       "Mykola Rudenko, Mykoli Rudenki, Mykoli Rudence, Mykolę Rudenkę, Mykolą Rudenką, Mykoli Rudence"},
      {"Kuba Nowak", "Kuba Nowak, Kuby Nowaka, Kubie Nowakowi, Kubę Nowaka, Kubą Nowakiem, Kubie Nowaku"},
      {"Mykyta Savchuk", "Mykyta Savchuk, Mykyty Savchuka, Mykycie Savchukowi, Mykytę Savchuka, Mykytą Savchukiem, "
                         "Mykycie Savchuku"},
      {"Illia Melnyk",
       "Illia Melnyk, Illii Melnyka, Illii Melnykowi, Illię Melnyka, Illią Melnykiem, Illii Melnyku"},
      {"Kostia Melnyk",
       "Kostia Melnyk, Kostii Melnyka, Kostii Melnykowi, Kostię Melnyka, Kostią Melnykiem, Kostii Melnyku"},
      {"Dima Kowalski", "Dima Kowalski, Dimy Kowalskiego, Dimie Kowalskiemu, Dimę Kowalskiego, Dimą Kowalskim, "
                        "Dimie Kowalskim"},
      // "Sasha" is a man's and a woman's: a woman's surname tells, and
      // without one the surname keeps its form.
      {"Sasha Kowalska",
       "Sasha Kowalska, Sashy Kowalskiej, Sasha Kowalskiej, Sashę Kowalską, Sashą Kowalską, Sasha Kowalskiej"},
      {"Sasha Nowak", "Sasha Nowak, Sashy Nowak, Sasha Nowak, Sashę Nowak, Sashą Nowak, Sasha Nowak"},
      // Stored in Cyrillic: as stored in every case.
      {"Олександр Петренко", "Олександр Петренко, Олександр Петренко, Олександр Петренко, Олександр Петренко, "
                             "Олександр Петренко, Олександр Петренко"},
      {"Олена Петренко", "Олена Петренко, Олена Петренко, Олена Петренко, Олена Петренко, Олена Петренко, "
                         "Олена Петренко"},
      {"Тарас Бойко", "Тарас Бойко, Тарас Бойко, Тарас Бойко, Тарас Бойко, Тарас Бойко, Тарас Бойко"},
      {"Дмитро Савчук", "Дмитро Савчук, Дмитро Савчук, Дмитро Савчук, Дмитро Савчук, Дмитро Савчук, Дмитро Савчук"},
      {"Ілля Мельник", "Ілля Мельник, Ілля Мельник, Ілля Мельник, Ілля Мельник, Ілля Мельник, Ілля Мельник"},
      // A surname no class covers ("-skyi") stays as stored; a Polish "-ko" first name too.
      {"Oleksandr Zelenskyi", "Oleksandr Zelenskyi, Oleksandra Zelenskyi, Oleksandrowi Zelenskyi, "
                              "Oleksandra Zelenskyi, Oleksandrem Zelenskyi, Oleksandrze Zelenskyi"},
  };
  // Each name is asked for in all six cases through suffixes, and the expected string lists the
  // forms from nominative to locative.
  for (const Case& c : cases) {
    EXPECT_EQ(outsider_given_back(c.name, "Person-14:nom, Person-14:gen, Person-14:dat, Person-14:acc, "
                                          "Person-14:ins, Person-14:loc"),
              c.expected)
        << c.name;
  }
  // Without suffixes, the prepositions choose the case: "ma" after "nie" asks for genitive, as do
  // "od" and "z" here. A Cyrillic name stays as stored.
  auto state = testing_support::mask_state({.team = {{"Jan Kowalski", "jkowalski", 7}},
                                            .outsiders = {{31, "Yuliia Bondarenko"}, {32, "Priya Nair"},
                                                          {33, "Олена Петренко"}},
                                            .pseudonyms = {7, {{7, 1}, {31, 2}, {32, 5}, {33, 14}}},
                                            .polish = true});
  EXPECT_EQ(mask::replace_pseudonyms(state, "Nie ma Person-2:gen, od Person-5, z Person-14"),
            "Nie ma Yulii Bondarenko, od Prii Nair, z Олена Петренко");
  // A teammate by the first name alone, after prepositions and a conjunction.
  auto team = testing_support::mask_state({.team = {{"Jan Kowalski", "jkowalski", 7},
                                                    {"Dmytro Bondarenko", "", 8},
                                                    {"Yuliia Savchuk", "", 9},
                                                    {"Andrii Melnyk", "", 10},
                                                    {"Микола Гнатюк", "", 11}},
                                           .pseudonyms = {7, {{7, 1}, {8, 2}, {9, 3}, {10, 4}, {11, 5}}},
                                           .polish = true});
  // Teammates are written by first name alone, declined after each preposition; a Cyrillic first
  // name stays as stored.
  EXPECT_EQ(mask::replace_pseudonyms(team, "dla Person-2 i Person-3, z Person-4, o Person-5, dzięki Person-3"),
            "dla Dmytra i Yulii, z Andriiem, o Микола, dzięki Yulii");
}

// Names whose endings the Polish classes do not cover: each case written
// back is a form Polish writes, or the name as stored where its gender or
// its order cannot be told.
TEST(WayBack, NamesOutsideThePolishEndings) {
  struct Case {
    std::string name;
    std::string expected;  // nominative to locative; then "dla", "dzięki", "z", "o"
  };
  const Case cases[] = {
      // A given name in a vowel with a mark tells no gender: as stored.
      {"René Martin", "René Martin, René Martin, René Martin, René Martin, René Martin, René Martin; "
                      "dla René Martin, dzięki René Martin, z René Martin, o René Martin"},
      {"Zoé Martin", "Zoé Martin, Zoé Martin, Zoé Martin, Zoé Martin, Zoé Martin, Zoé Martin; "
                     "dla Zoé Martin, dzięki Zoé Martin, z Zoé Martin, o Zoé Martin"},
      // ... a woman's surname tells: the marked vowel keeps its form.
      {"Noé Kowalska", "Noé Kowalska, Noé Kowalskiej, Noé Kowalskiej, Noé Kowalską, Noé Kowalską, Noé Kowalskiej; "
                       "dla Noé Kowalskiej, dzięki Noé Kowalskiej, z Noé Kowalską, o Noé Kowalskiej"},
      // A given name of the tables tells; "-ía" as "Maria" ("Garcíi").
      {"Jan García", "Jan García, Jana Garcíi, Janowi Garcíi, Jana Garcíę, Janem Garcíą, Janie Garcíi; "
                     "dla Jana Garcíi, dzięki Janowi Garcíi, z Janem Garcíą, o Janie Garcíi"},
      {"Adam Szabó", "Adam Szabó, Adama Szabó, Adamowi Szabó, Adama Szabó, Adamem Szabó, Adamie Szabó; "
                     "dla Adama Szabó, dzięki Adamowi Szabó, z Adamem Szabó, o Adamie Szabó"},
      // Lithuanian men's names and surnames in "-as", "-is", "-ys", "-us"
      // decline on the whole word ("Sabonisa"); women's in "-ė" keep theirs.
      {"Jonas Petrauskas", "Jonas Petrauskas, Jonasa Petrauskasa, Jonasowi Petrauskasowi, Jonasa Petrauskasa, "
                           "Jonasem Petrauskasem, Jonasie Petrauskasie; dla Jonasa Petrauskasa, dzięki Jonasowi "
                           "Petrauskasowi, z Jonasem Petrauskasem, o Jonasie Petrauskasie"},
      {"Kazys Valaitis", "Kazys Valaitis, Kazysa Valaitisa, Kazysowi Valaitisowi, Kazysa Valaitisa, Kazysem "
                         "Valaitisem, Kazysie Valaitisie; dla Kazysa Valaitisa, dzięki Kazysowi Valaitisowi, z "
                         "Kazysem Valaitisem, o Kazysie Valaitisie"},
      {"Tomas Grinius", "Tomas Grinius, Tomasa Griniusa, Tomasowi Griniusowi, Tomasa Griniusa, Tomasem Griniusem, "
                        "Tomasie Griniusie; dla Tomasa Griniusa, dzięki Tomasowi Griniusowi, z Tomasem Griniusem, o "
                        "Tomasie Griniusie"},
      {"Rūta Petrauskienė", "Rūta Petrauskienė, Rūty Petrauskienė, Rūcie Petrauskienė, Rūtę Petrauskienė, Rūtą "
                            "Petrauskienė, Rūcie Petrauskienė; dla Rūty Petrauskienė, dzięki Rūcie Petrauskienė, z "
                            "Rūtą Petrauskienė, o Rūcie Petrauskienė"},
      {"Eglė Valaitytė", "Eglė Valaitytė, Eglė Valaitytė, Eglė Valaitytė, Eglė Valaitytė, Eglė Valaitytė, Eglė "
                         "Valaitytė; dla Eglė Valaitytė, dzięki Eglė Valaitytė, z Eglė Valaitytė, o Eglė Valaitytė"},
      // Chinese names, the family name first or last: as stored ("Weiego",
      // "Wanga" are the adjective's and a man's).
      {"Wang Wei", "Wang Wei, Wang Wei, Wang Wei, Wang Wei, Wang Wei, Wang Wei; "
                   "dla Wang Wei, dzięki Wang Wei, z Wang Wei, o Wang Wei"},
      {"Li Na", "Li Na, Li Na, Li Na, Li Na, Li Na, Li Na; dla Li Na, dzięki Li Na, z Li Na, o Li Na"},
      {"Mei Chen", "Mei Chen, Mei Chen, Mei Chen, Mei Chen, Mei Chen, Mei Chen; "
                   "dla Mei Chen, dzięki Mei Chen, z Mei Chen, o Mei Chen"},
      // Hungarian names, the family name first: a woman's given name in "a"
      // is declined and her surname kept; another given name may be a
      // woman's ("Judit") or a man's in "a" ("Attila"): as stored.
      {"Kovács Anna", "Kovács Anna, Kovács Anny, Kovács Annie, Kovács Annę, Kovács Anną, Kovács Annie; "
                      "dla Kovács Anny, dzięki Kovács Annie, z Kovács Anną, o Kovács Annie"},
      {"Nagy Péter", "Nagy Péter, Nagy Péter, Nagy Péter, Nagy Péter, Nagy Péter, Nagy Péter; "
                     "dla Nagy Péter, dzięki Nagy Péter, z Nagy Péter, o Nagy Péter"},
      {"Tóth Attila", "Tóth Attila, Tóth Attila, Tóth Attila, Tóth Attila, Tóth Attila, Tóth Attila; "
                      "dla Tóth Attila, dzięki Tóth Attila, z Tóth Attila, o Tóth Attila"},
      // The given name first: the "gy" of "Nagy" is a consonant, not the
      // adjective's "y" ("Nagego").
      {"Péter Nagy", "Péter Nagy, Pétera Nagya, Péterowi Nagyowi, Pétera Nagya, Péterem Nagyem, Péterze Nagyu; "
                     "dla Pétera Nagya, dzięki Péterowi Nagyowi, z Péterem Nagyem, o Péterze Nagyu"},
      // A Polish name written surname first: the given name tells the gender.
      {"Nowak Anna", "Nowak Anna, Nowak Anny, Nowak Annie, Nowak Annę, Nowak Anną, Nowak Annie; "
                     "dla Nowak Anny, dzięki Nowak Annie, z Nowak Anną, o Nowak Annie"},
      {"Zaręba Jan", "Zaręba Jan, Zaręby Jana, Zarębie Janowi, Zarębę Jana, Zarębą Janem, Zarębie Janie; "
                     "dla Zaręby Jana, dzięki Zarębie Janowi, z Zarębą Janem, o Zarębie Janie"},
  };
  // Each name is probed ten times: six suffixes, then "dla", "dzięki", "z" and "o", which ask for
  // genitive, dative, instrumental and locative.
  for (const Case& c : cases) {
    EXPECT_EQ(outsider_given_back(c.name, "Person-14:nom, Person-14:gen, Person-14:dat, Person-14:acc, "
                                          "Person-14:ins, Person-14:loc; dla Person-14, dzięki Person-14, "
                                          "z Person-14, o Person-14"),
              c.expected)
        << c.name;
  }
  // Teammates by the first name alone, where it is declined as the whole
  // name is; in full where the name is kept as stored, or where the first
  // name alone would read as a man's ("Ingrid" of Ingrid Kowalska).
  auto team = testing_support::mask_state({.team = {{"Jan Kowalski", "jkowalski", 7},
                                                    {"René Martin", "", 8},
                                                    {"Kovács Judit", "", 9},
                                                    {"Wang Wei", "", 10},
                                                    {"Jonas Petrauskas", "", 11},
                                                    {"Nowak Anna", "", 12},
                                                    {"Ingrid Kowalska", "", 13}},
                                           .pseudonyms = {7, {{7, 1}, {8, 2}, {9, 3}, {10, 4}, {11, 5}, {12, 6},
                                                              {13, 8}}},
                                           .polish = true});
  // A first name alone is used only where it declines like the whole name. Names kept as stored,
  // and the one whose first name alone would read as a man's, are written in full.
  EXPECT_EQ(mask::replace_pseudonyms(team, "dla Person-2 i Person-3, z Person-4, o Person-5, dzięki Person-6, "
                                           "od Person-8"),
            "dla René Martin i Kovács Judit, z Wang Wei, o Jonasie, dzięki Annie, od Ingrid Kowalskiej");
}

// A name the way back writes as stored, a Polish text declines by its
// ending ("Zapytaj Jiřiego", "bez Renégo"): each such form is masked again
// as the person, in Polish and in English settings; the word of the
// language that one of them would spell stays ("z renem", of rhenium).
TEST(WayBack, NamesWrittenAsStoredAreFoundInThePolishCases) {
  struct Case {
    std::string name;
    std::string text;
    std::string masked;
  };
  const Case cases[] = {
      {"Jiří Dvořák", "Zapytaj Jiřiego o hasło, dzięki Jiřiemu, z Jiřim Dvořákiem.",
       "Zapytaj Person-14 o hasło, dzięki Person-14, z Person-14."},
      {"René Martin", "bez Renégo, dzięki Renému Martinowi", "bez Person-14, dzięki Person-14"},
      {"José Fernández", "Zapytaj Joségo, daj Josému", "Zapytaj Person-14, daj Person-14"},
      {"Jan Novotný", "dla Jana Novotnego, z Novotnym, Novotnemu", "dla Person-14, z Person-14, Person-14"},
      {"Michal Dvorský", "od Dvorskiego, z Dvorskim", "od Person-14, z Person-14"},
      {"Petra Nováková", "od Petry Novákovej, z Novákovą", "od Person-14, z Person-14"},
      {"René Martin", "Stop niklu z renem.", "Stop niklu z renem."},
  };
  // Each case runs under both language settings. Declined forms of a stored name, even ones the
  // way back never writes, are masked again as Person-14. A common word that happens to match such
  // a form stays as it is.
  for (const bool polish : {true, false}) {
    for (const Case& c : cases) {
      auto state = testing_support::mask_state({.team = {{"Jan Kowalski", "jkowalski", 7}},
                                                .outsiders = {{30, c.name}},
                                                .pseudonyms = {7, {{7, 1}, {30, 14}}},
                                                .polish = polish});
      EXPECT_EQ(mask::mask_text_own_table(state, c.text), c.masked) << c.name << ": " << c.text;
    }
  }
}

TEST(WayBack, TwoPeopleWithOneFirstNameAreWrittenInFull) {
  auto state = make_state();
  // Id 8, numbered 3, shares a first name with id 7, so a first name alone could no longer tell
  // them apart.
  state.people.push_back({"Jan Nowicki", "", 8});
  state.pseudonyms.ids[8] = 3;
  // The tables are rebuilt from the changed people; otherwise the shared first name would go
  // unseen and the short form would be used.
  state.tables = std::make_shared<const mask::NameTables>(mask::build_name_tables(state.people, state.names, {}, {}));
  EXPECT_EQ(mask::replace_pseudonyms(state, "dla Person-1 i Person-3"), "dla Jana Kowalskiego i Jana Nowickiego");
}

TEST(WayBack, UnmaskRefusesWhatCannotBeWrittenOut) {
  auto state = make_state();
  // Number 9 now maps to id 20, but no person or outsider has that id.
  state.pseudonyms.ids[20] = 9;  // a number without a name
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"Zapytaj Person-99.", "Person-99 is not known to Velloran."},
      {"Zapytaj Person-009.", "Person-9 has no name Velloran can show, so leave this person out of the proposal."},
      {"cc @Person-99", "Person-99 is not known to Velloran."},
      {"Person-4/Person-99", "Person-99 is not known to Velloran."},
      {"Oddzwoń na [phone 1]", "[phone 1] is not known to Velloran."},
  };
  // Each text fails as a whole on its first bad token. The message writes the number without
  // leading zeros ("Person-009" gives "Person-9") and names placeholders as written.
  for (const Case& c : cases) {
    auto got = mask::unmask_text(state, c.text);
    ASSERT_FALSE(got) << *got;
    EXPECT_EQ(got.error(), c.error) << c.text;
  }
  auto no_user = make_state();
  no_user.signed_in_user.reset();
  EXPECT_EQ(mask::unmask_text(no_user, "Person-0").error(), "Person-0 is not known to Velloran.");
  // Text that is not a token passes through unchanged.
  EXPECT_EQ(mask::unmask_text(state, "xPerson-4 person-4").value(), "xPerson-4 person-4");
}

TEST(WayBack, MaskingThenUnmaskingGivesTheSealedValuesBack) {
  auto state = make_state();
  // Values are sealed as per-kind numbered placeholders, each kind counting from 1.
  std::string masked = mask::mask_text_own_table(state, "Klient: tel. 600700800, PESEL 44051401359.");
  EXPECT_EQ(masked, "Klient: tel. [phone 1], PESEL [pesel 1].");
  // A single placeholder this state never sealed fails the whole unmasking.
  auto back = mask::unmask_text(state, "Oddzwoń do Person-4 na [phone 1] (PESEL [pesel 1]); [phone 2] nie znam");
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error(), "[phone 2] is not known to Velloran.");
  back = mask::unmask_text(state, "Oddzwoń do Person-4 na [phone 1] (PESEL [pesel 1]).");
  ASSERT_TRUE(back) << back.error();
  // Labels become declined names (genitive after "do") and placeholders their sealed values.
  EXPECT_EQ(*back, "Oddzwoń do Katarzyny Wiśniewskiej na 600700800 (PESEL 44051401359).");
}

}  // namespace
