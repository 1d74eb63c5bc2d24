#include "privacy/people/mentions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/mask_text.h"
#include "privacy/people/common_words.h"
#include "support/mask_world.h"
#include "support/paths.h"
#include "text/unicode.h"

namespace mask {
namespace {

// A team, two spellings the cache knows and people outside the team.
const NameTables& team() {
  static const NameTables tables = [] {
    const std::vector<MaskPerson> people{
        {"Katarzyna Nowak", "knowak", 1}, {"Jan Kowalski", "jkowalski", 2}, {"Bartłomiej Wiśniewski", "", 3},
        {"Anna Zawadzka-Nowicka", "", 4}, {"Łukasz Mazur", "lmazur", 5},    {"Marek Zając", "", 6},
        {"Anna Lis", "", 7},              {"Iwonna Kowal", "", 8},
    };
    std::map<std::uint64_t, std::string> names;
    for (const MaskPerson& p : people) names[p.id] = p.name;
    names[20] = "Tomasz Krol";
    // Outsiders known by logins alone, some beginning with a digit.
    const std::map<std::uint64_t, std::string> logins{
        {20, "tkrol"}, {21, "2fast"}, {22, "4ever"}, {23, "007bond"}};
    return build_name_tables(people, names, {}, logins);
  }();
  return tables;
}

std::string join(const std::vector<std::uint64_t>& ids, std::string_view separator) {
  std::string out;
  for (const std::uint64_t id : ids) {
    if (!out.empty()) out += separator;
    out += std::to_string(id);
  }
  return out;
}

// Each mention as its covered text and what it names: "Kasi=1",
// "@jkowalski=@2", "3|5=#3,5", "a@b.pl=email".
std::vector<std::string> mentions_in(std::string_view text) {
  const std::u32string chars = unicode::to_chars(text);
  std::vector<std::string> out;
  for (const FoundMention& found : find_mentions(team(), chars)) {
    std::string line = unicode::to_utf8(std::u32string_view(chars).substr(found.position, match_length(found.match)));
    line += "=";
    if (std::holds_alternative<EmailMention>(found.match)) {
      line += "email";
    } else if (const auto* ids = std::get_if<UserIdsMention>(&found.match)) {
      std::vector<std::uint64_t> numbers;
      for (const UserIdEntry& entry : ids->entries) numbers.push_back(entry.id);
      line += "#" + join(numbers, ",");
    } else {
      const PeopleMention& people = std::get<PeopleMention>(found.match);
      line += (people.handle ? "@" : "") + join(people.ids, "/");
    }
    out.push_back(std::move(line));
  }
  return out;
}

struct Sentence {
  std::string_view text;
  std::vector<std::string> mentions;
};

TEST(Mentions, PeopleAreFound) {
  const Sentence kCases[] = {
      // Declined, diminutive, joined with a surname.
      {"Zapytaj Kasię o to.", {"Kasię=1"}},
      {"Daj znać Kowalskiemu.", {"Kowalskiemu=2"}},
      {"Rozmawiałem z Bartkiem wczoraj.", {"Bartkiem=3"}},
      {"Ania i Jan byli na spotkaniu", {"Ania=4/7", "Jan=2"}},
      {"<p>Ania Lis</p>", {"Ania Lis=7"}},
      {"Kasia nowak i Kasia\u00a0 Nowakowi", {"Kasia nowak=1", "Kasia\u00a0 Nowakowi=1"}},
      {"Według Zawadzkiej-Nowickiej termin minął.", {"Zawadzkiej-Nowickiej=4"}},
      {"Łukasz Mazur zrobił review, Lukasz też, ŁUKASZ też.", {"Łukasz Mazur=5", "Lukasz=5", "ŁUKASZ=5"}},
      {"Jan Nowak", {"Jan=2", "Nowak=1"}},  // a surname of someone else is not joined
      {"Jasiek2 i Kasia3", {"Jasiek=2", "Kasia=1"}},  // digits glued after a name number it
      {"Marek Zając i Tomasz Krol", {"Marek Zając=6", "Tomasz Krol=20"}},
      {"Marek Zającc i Marek Stallman", {"Marek Zającc=6"}},  // a form the lists miss; a surname far from his
      {"Katarina Nowak", {"Katarina Nowak=1"}},  // a given name in a spelling the lists miss, beside her surname
      {"Zapytaj Tomasza o to.", {"Tomasza=20"}},  // someone outside the team, by first name
      {"Daj znać Iwonnie", {"Iwonnie=8"}},
      // Logins, "@" mentions, e-mail addresses, lower-case joined names.
      {"cc @jkowalski, proszę o review", {"@jkowalski=@2"}},
      {"@knowak Nowak", {"@knowak=@1", "Nowak=1"}},
      {"ping @tkrol", {"@tkrol=@20"}},
      // An outsider's login that begins with a digit, as the others.
      {"Thanks @2fast!", {"@2fast=@21"}},
      {"cc: @4ever, @007bond", {"@4ever=@22", "@007bond=@23"}},
      {"2fast reviewed it, 007bond too", {"2fast=21", "007bond=23"}},
      {"JKowalski zrobił merge", {"JKowalski=2"}},
      {"Pisz na jan.kowalski@firma.pl albo knowak@firma.pl do Kasi.",
       {"jan.kowalski@firma.pl=email", "knowak@firma.pl=email", "Kasi=1"}},
      {"Napisz do kasia.nowak@example.com.", {"kasia.nowak@example.com=email"}},
      // Addresses that begin with digits, letters beyond ASCII after them.
      {"SMS na 600100200@sms.example.pl, 12ż@firma.pl lub 3ą@firma.pl",
       {"600100200@sms.example.pl=email", "12ż@firma.pl=email", "3ą@firma.pl=email"}},
      {"katarzyna.nowak dodała komentarz", {"katarzyna.nowak=1"}},
      // One typing error.
      {"Kowlaski się odezwał, Mazor też.", {"Kowlaski=2", "Mazor=5"}},
      // Start and end of the text, punctuation and markup around.
      {"Kasia", {"Kasia=1"}},
      {"**Kasia**: gotowe (Bartek).", {"Kasia=1", "Bartek=3"}},
      {"\"Kowalski\"", {"Kowalski=2"}},
      // English sentences.
      {"Thanks, Jan Kowalski!", {"Jan Kowalski=2"}},
      {"Ask Katarzyna about the deadline.", {"Katarzyna=1"}},
      // User ids after a user reference.
      {"Assigned: users/2, watcher_id[]=3|5,1 and user #7", {"2=#2", "3|5,1=#3,5,1", "7=#7"}},
      {"users/18446744073709551615", {"18446744073709551615=#18446744073709551615"}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(mentions_in(c.text), c.mentions) << c.text;
}

TEST(Mentions, NobodyIsFound) {
  static constexpr std::string_view kCases[] = {
      "Nie było ani jednego błędu.",              // "ani" is an ordinary word
      "Ta marka samochodu jest droga.",           // so is "marka", although Marek is in the team
      "Kasiaczek i SuperKasia oraz nieKowalskiego",  // a name inside a longer word
      "Nowk i Mazut",                             // four letters; an error in the last letter
      "Iwona przyszła, IWONA też",                // a first name of its own, not a typo of "Iwonna"
      "plik config.kasia, foo_katarzyny i kasia-old",  // lower-case names inside joined words
      "USERS/2 i user_id=2abc, users/12-3",
      "users/99999999999999999999",
      "",
  };
  for (std::string_view text : kCases) EXPECT_EQ(mentions_in(text), std::vector<std::string>{}) << text;
}

// A teammate's first name and surname side by side name them whole in any
// case, order and joining, and a surname that is a word of Polish names
// them in lower case too, but where it stands as the adjective after its
// noun.
TEST(Mentions, TeammatesInFileNamesAndLowerCaseChat) {
  const Sentence kCases[] = {
      {"umowa-kowalski-jan.pdf", {"kowalski-jan=2"}},
      {"zaświadczenie kowalski jan.pdf", {"kowalski jan=2"}},
      {"zdjecie_jana_kowalskiego.jpg", {"jana_kowalskiego=2"}},
      {"nowak-katarzyna-zaswiadczenie.pdf", {"nowak-katarzyna=1"}},
      {"kasia.nowak.docx, NOWAK_KASIA.docx", {"kasia.nowak=1", "NOWAK_KASIA=1"}},
      {"bartek-wisniewski.pdf i wiśniewski  bartłomiej", {"bartek-wisniewski=3", "wiśniewski  bartłomiej=3"}},
      {"mazur.lukasz, Łukasza Mazura", {"mazur.lukasz=5", "Łukasza Mazura=5"}},
      // A half joined to a name already found goes with it.
      {"Jan  Kowalski_jana.pdf, Kasia-nowak-katarzyna", {"Jan  Kowalski_jana=2", "Kasia-nowak-katarzyna=1"}},
      {"JANOWI  kowalskiego jana", {"JANOWI  kowalskiego jana=2"}},
      {"Jan Kowalski  kowalski_jana  kowalski_jana", {"Jan Kowalski  kowalski_jana  kowalski_jana=2"}},
      {"janek-kowalski  kowalskiego jana  kowalskiego jana", {"janek-kowalski  kowalskiego jana  kowalskiego jana=2"}},
      {"daj znać kowalskiemu", {"kowalskiemu=2"}},
      {"kowalski ma to zrobić, wiśniewski sprawdzi jutro", {"kowalski=2", "wiśniewski=3"}},
      {"zapytaj mazura, pan kowalski wie", {"mazura=5", "kowalski=2"}},
      {"umowa_kowal.pdf", {"kowal=8"}},
      // Two people's halves are no pair: each names its own.
      {"jan nowak", {"nowak=1"}},
      // The word where the text uses it so.
      {"młot kowalski, z młotem kowalskim, do warsztatu kowalskiego", {}},
      {"mazurek na stół", {}},
      // Another word that folds as a surname does: "zająć" for Zając.
      {"to może zająć chwilę; zajac i zając wiedzą", {"zajac=6", "zając=6"}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(mentions_in(c.text), c.mentions) << c.text;
  // In English a name is written in capitals: two words of it in lower
  // case read as words.
  const std::vector<MaskPerson> people{{"Will Banks", "wbanks", 1}};
  const NameTables tables = build_name_tables(people, {{1, "Will Banks"}}, {}, {});
  auto found = [&](std::string_view text) {
    const std::u32string chars = unicode::to_chars(text);
    std::vector<std::string> out;
    for (const FoundMention& m : find_mentions(tables, chars))
      out.push_back(unicode::to_utf8(std::u32string_view(chars).substr(m.position, match_length(m.match))));
    return out;
  };
  EXPECT_EQ(found("the banks will close; banks will-banks.pdf, Banks Will"),
            (std::vector<std::string>{"will-banks", "Banks Will"}));
}

// Every mention of a text, as its covered text and, for people, their ids:
// "Elka=1".
std::vector<std::string> mentions_in(const NameTables& tables, std::string_view text) {
  const std::u32string chars = unicode::to_chars(text);
  std::vector<std::string> out;
  for (const FoundMention& m : find_mentions(tables, chars)) {
    std::string line = unicode::to_utf8(std::u32string_view(chars).substr(m.position, match_length(m.match)));
    if (const auto* mention = std::get_if<PeopleMention>(&m.match)) line += "=" + join(mention->ids, "/");
    out.push_back(std::move(line));
  }
  return out;
}

// Colleagues from abroad as their passports spell them, in the case forms
// Polish texts give them, in capitals and lower case; the words beside them
// stay.
TEST(Mentions, ColleaguesFromAbroadInPolishCases) {
  const std::vector<MaskPerson> people{{"Dmytro Bondarenko", "dbondarenko", 1}, {"Yuliia Kovalchuk", "", 2},
                                       {"Andrii Melnyk", "", 3},             {"Siarhei Kazlou", "", 4},
                                       {"Priya Nair", "", 5},                {"Bodio Petrenko", "", 6}};
  std::map<std::uint64_t, std::string> names;
  for (const MaskPerson& p : people) names[p.id] = p.name;
  const NameTables tables = build_name_tables(people, names, {}, {});
  const Sentence kCases[] = {
      {"Nie ma Dmytra do piątku, daj Dmytrowi znać.", {"Dmytra=1", "Dmytrowi=1"}},
      {"Gadałem z Dmytrem, pingnij dmytra.", {"Dmytrem=1", "dmytra=1"}},
      {"Myślę o Dmytrze.", {"Dmytrze=1"}},
      {"Zapytaj Yulii, Yuliię czy Yuliią.", {"Yulii=2", "Yuliię=2", "Yuliią=2"}},
      {"Przekaż Andrija i Andriiowi, że Siarheia nie ma.", {"Andrija=3", "Andriiowi=3", "Siarheia=4"}},
      {"Od Prii i Bodia.", {"Prii=5", "Bodia=6"}},
      // Words beside them, also ones these endings make.
      {"Metro stoi, lato było ciepłe, pióro się zgubiło.", {}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(mentions_in(tables, c.text), c.mentions) << c.text;
}

// Colleagues stored in Cyrillic, in the Ukrainian and Russian cases and the
// vocative pasted chat writes; the adverb their surname also is stays.
TEST(Mentions, ColleaguesInCyrillicInTheirCases) {
  const std::vector<MaskPerson> people{{"Ольга Бойко", "", 1}, {"Тарас Шевченко", "", 2}, {"Богдан Кравченко", "", 3},
                                       {"Андрій Мельник", "", 4}};
  std::map<std::uint64_t, std::string> names;
  for (const MaskPerson& p : people) names[p.id] = p.name;
  const NameTables tables = build_name_tables(people, names, {}, {});
  const Sentence kCases[] = {
      {"Дякую, Ольго! Ользі передам.", {"Ольго=1", "Ользі=1"}},
      {"Тараса немає, спитай Тарасові.", {"Тараса=2", "Тарасові=2"}},
      {"Дякую, Богдане! З Богданом домовились.", {"Богдане=3", "Богданом=3"}},
      {"Андрія та Андрієві", {"Андрія=4", "Андрієві=4"}},
      {"Бойко: зроблю завтра. Спитай Шевченка.", {"Бойко=1", "Шевченка=2"}},
      {"Він бойко відповів і пішов.", {}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(mentions_in(tables, c.text), c.mentions) << c.text;
}

// A colleague is found in every script and spelling the team writes: one
// stored in passport Latin in Cyrillic chat and in Polish spelling (also in
// a file name), one stored in Cyrillic in Latin letters; the words beside
// them, in Latin and in Cyrillic, stay.
TEST(Mentions, ColleaguesInEveryScriptAndSpelling) {
  const std::vector<MaskPerson> people{{"Bohdan Kravchenko", "", 1}, {"Taras Shevchenko", "", 2},
                                       {"Oleksandr Kovalenko", "", 3}, {"Ольга Бойко", "", 4},
                                       {"Andrii Melnyk", "", 5},          {"Serhii Tkachenko", "", 6},
                                       {"Volodymyr Bondar", "", 7},       {"Yurii Savchuk", "", 8},
                                       {"Nataliia Hrytsenko", "", 9},     {"Yuliia Bondarenko", "", 10}};
  std::map<std::uint64_t, std::string> names;
  for (const MaskPerson& p : people) names[p.id] = p.name;
  const NameTables tables = build_name_tables(people, names, {}, {});
  const Sentence kCases[] = {
      {"Богдан Кравченко: зроблю завтра", {"Богдан Кравченко=1"}},
      {"Дякую, Богдане! Спитай Кравченка.", {"Богдане=1", "Кравченка=1"}},
      {"Olha z księgowości", {"Olha=4"}},
      {"Olga, Bojko", {"Olga=4", "Bojko=4"}},
      {"Szewczenko i Kowalenko przyszli.", {"Szewczenko=2", "Kowalenko=3"}},
      {"Ołeksandr i Ołeksandra", {"Ołeksandr=3", "Ołeksandra=3"}},
      {"Andrij, Serhij, Wołodymyr, Jurij", {"Andrij=5", "Serhij=6", "Wołodymyr=7", "Jurij=8"}},
      {"Natalia Hrycenko pisała", {"Natalia Hrycenko=9"}},
      {"Julia Bondarenko: przegląd", {"Julia Bondarenko=10"}},
      {"Олександр, Тарас, Андрій", {"Олександр=3", "Тарас=2", "Андрій=5"}},
      {"zobacz kowalenko_umowa.pdf", {"kowalenko=3"}},
      // Words beside them.
      {"Szewc naprawił buty, a Kowal podkowę.", {}},
      {"Він бойко відповів, а вона зробила завтра.", {}},
      {"Он быстро ответил и ушёл.", {}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(mentions_in(tables, c.text), c.mentions) << c.text;
}

// One word of a name found, the word beside it in a spelling the tables lack
// goes with it: of a teammate and of a person of the users list, before or
// after it, one or two letters off (two from eight letters on), folded, in
// the other Latin spelling or script, declined, in capitals, in lower case
// beside a name found in lower case. The words beside a name stay: ordinary
// words in any language, a product's name, a word far from every spelling
// of the name, a short name only as spelt, a word someone else bears.
TEST(Mentions, NeverHalfAName) {
  const std::vector<MaskPerson> people{{"Oleksandr Kovalenko", "", 1}, {"Siarhei Kazlou", "", 2},
                                       {"Mikalai Lukashevich", "", 3}, {"Łukasz Wiśniewski", "", 4},
                                       {"Ewa Nowak", "", 5},           {"Ihor Kravets", "", 6},
                                       {"Václav Novák", "", 7},        {"Jiří Svoboda", "", 8}};
  std::map<std::uint64_t, std::string> names;
  for (const MaskPerson& p : people) names[p.id] = p.name;
  const std::vector<PersonName> users{{11, "Олександр Бондар"}, {12, "José Fernández"}, {13, "Jiří Dvořák"},
                                      {14, "Zsófia Kovács"},    {15, "Volha Karpovich"}, {16, "Jan Kowal"},
                                      {17, "Jirka Hruška"},     {18, "Bill Gates"}};
  const NameTables tables = build_name_tables(people, names, users, {});
  const Sentence kCases[] = {
      // A given name in another spelling before the surname, and after it.
      {"Aleksandr Kovalenko napisał", {"Aleksandr Kovalenko=1"}},
      {"Kovalenko Aleksandr, proszę", {"Kovalenko Aleksandr=1"}},
      {"Aleksandr Bondar i Александр Бондар", {"Aleksandr Bondar=11", "Александр Бондар=11"}},
      // A surname in its Polish spelling after the given name, also where it
      // reads as someone else's surname in the first name's case.
      {"Mikalai Łukaszewicz, Mikalai Lukaszewicz", {"Mikalai Łukaszewicz=3", "Mikalai Lukaszewicz=3"}},
      {"Łukasz Wyszniewski napisał", {"Łukasz Wyszniewski=4"}},
      {"Volha Karpowiczowa", {"Volha Karpowiczowa=15"}},
      // One letter off, two in a long word, folded.
      {"Igor Kravets, Josef Fernández, Sofia Kovács", {"Igor Kravets=6", "Josef Fernández=12", "Sofia Kovács=14"}},
      {"Olexandr Kovalenko, Aleksander Kovalenko", {"Olexandr Kovalenko=1", "Aleksander Kovalenko=1"}},
      {"Siarhiej Kazłou, Jirzi Dvořák", {"Siarhiej Kazłou=2", "Jirzi Dvořák=13"}},
      {"Eva Nowak", {"Eva Nowak=5"}},
      // The other script, declined, in capitals, in lower case.
      {"Сяргей Казлоў", {"Сяргей Казлоў=2"}},
      {"z Aleksandrem Kovalenką, daj Aleksandrowi Kovalenko", {"Aleksandrem Kovalenką=1", "Aleksandrowi Kovalenko=1"}},
      {"ALEKSANDR KOVALENKO", {"ALEKSANDR KOVALENKO=1"}},
      {"aleksandr kovalenko", {"aleksandr kovalenko=1"}},
      // A form the name facts tie to the first name, a work name, a
      // diminutive or the full name of one, declined, before the surname
      // or after it, also where someone else bears it alone.
      {"Jirka Dvořák zrobi deploy.", {"Jirka Dvořák=13"}},
      {"Dvořák Jirka, Jirce Dvořákowi", {"Dvořák Jirka=13", "Jirce Dvořákowi=13"}},
      {"Jiří Hruška, William Gates", {"Jiří Hruška=17", "William Gates=18"}},
      {"JIRKA DVOŘÁK, jirka dvořák", {"JIRKA DVOŘÁK=13", "jirka dvořák=13"}},
      {"Vašek Novák, Vaškowi Novákowi, novák venca",
       {"Vašek Novák=7", "Vaškowi Novákowi=7", "novák venca=7"}},
      {"jiriego_svobody.pdf, Svobodzie Jiřiemu, JIŘIM SVOBODĄ",
       {"jiriego_svobody=8", "Svobodzie Jiřiemu=8", "JIŘIM SVOBODĄ=8"}},
      // Words beside them stay.
      {"Dzień dobry Nowak", {"Nowak=5"}},
      {"Thanks Kovalenko, Panie Kovalenko", {"Kovalenko=1", "Kovalenko=1"}},
      {"Дякую Kovalenko, Спасибо Kovalenko", {"Kovalenko=1", "Kovalenko=1"}},
      {"Docker Kovalenko, Kovalenko Docker", {"Kovalenko=1", "Kovalenko=1"}},
      {"Lucas Wiśniewski, Ewo Nowak", {"Wiśniewski=4", "Ewo Nowak=5"}},
      {"Ava Nowak", {"Nowak=5"}},
      {"Jan Kovalenko", {"Jan=16", "Kovalenko=1"}},
      {"aleksandr bondar, aleksandr tak", {"aleksandr bondar=11"}},
      {"Jirka Kovalenko, Petr Dvořák, Deploy Dvořák", {"Jirka=8/17/13", "Kovalenko=1", "Dvořák=13", "Dvořák=13"}},
      {"Bill Kovalenko, Hruška Bill", {"Bill=18", "Kovalenko=1", "Hruška=17", "Bill=18"}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(mentions_in(tables, c.text), c.mentions) << c.text;
}

// A passport's Latin drops the soft sign; the Cyrillic a text writes has it
// ("Olha" is "Ольга", "Vasyl" "Василь"), and the Polish spelling made from
// it too ("Wasyl", "Kowalczuk"). Someone of the users list is found by the
// first name alone in those spellings as in their own.
TEST(Mentions, PassportNamesWithTheSoftSignsTheyDrop) {
  const std::vector<MaskPerson> people{{"Olha Koval", "", 1},      {"Vasyl Melnyk", "", 2},
                                       {"Ihor Kovalchuk", "", 3},  {"Tetiana Hnatiuk", "", 4},
                                       {"Mykhailo Shmyhal", "", 5}, {"Daria Sokolova", "", 6},
                                       {"Ilia Ivanov", "", 7},      {"Nikolay Smirnov", "", 8},
                                       {"Dmitry Sokolov", "", 9}};
  std::map<std::uint64_t, std::string> names;
  for (const MaskPerson& p : people) names[p.id] = p.name;
  names[21] = "Oksana Savchenko";
  names[22] = "Vasylyna Hnatyshyn";
  const NameTables tables = build_name_tables(people, names, {}, {});
  const Sentence kCases[] = {
      {"Ольга, Ольго! Дай Ользі.", {"Ольга=1", "Ольго=1", "Ользі=1"}},
      {"Коваль: готово", {"Коваль=1"}},
      {"Василь, Василю, Мельник.", {"Василь=2", "Василю=2", "Мельник=2"}},
      {"Wasyl i Kowalczuk", {"Wasyl=2", "Kowalczuk=3"}},
      {"Ігор Ковальчук: зроблю", {"Ігор Ковальчук=3"}},
      {"Тетяна, Тетяно", {"Тетяна=4", "Тетяно=4"}},
      {"Михайло Шмигаль", {"Михайло Шмигаль=5"}},
      {"Дарья пишет", {"Дарья=6"}},
      // Spelt by a Russian passport: Russian letters.
      {"Илья Иванов, Николай", {"Илья Иванов=7", "Николай=8"}},
      {"Дмитрий Соколов, Dmitrij", {"Дмитрий Соколов=9", "Dmitrij=9"}},
      // The users list's, by the first name alone.
      {"Оксана pisała, Оксано!", {"Оксана=21", "Оксано=21"}},
      {"Василина прийде", {"Василина=22"}},
      // Words beside them.
      {"Сіль і біль, ольха і вільха.", {}},
      {"Wasyl? Nie: wasal, olcha i sól.", {"Wasyl=2"}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(mentions_in(tables, c.text), c.mentions) << c.text;
}

// A link or a path is read as one name, not as words: a surname's
// apostrophe in it, also percent-encoded, and its words joined by "_",
// "-", "." or "+" name the person whole, a teammate or someone of the
// users list.
TEST(Mentions, NamesInLinksWithTheirApostrophe) {
  const std::vector<MaskPerson> people{{"Sean O'Brien", "", 1}, {"Anna Lis", "", 2}};
  std::map<std::uint64_t, std::string> names;
  for (const MaskPerson& p : people) names[p.id] = p.name;
  names[21] = "Liam O'Connor";
  const NameTables tables = build_name_tables(people, names, {}, {});
  const Sentence kCases[] = {
      {"https://intranet/ludzie/Sean_O%27Brien", {"Sean_O%27Brien=1"}},
      {"/cv/sean-o%27brien.pdf i Sean.O'Brien", {"sean-o%27brien=1", "Sean.O'Brien=1"}},
      {"https://x/szukaj?q=Sean+O%27Brien&p=2", {"Sean+O%27Brien=1"}},
      {"https://intranet/ludzie/Liam_O%27Connor", {"Liam_O%27Connor=21"}},
      {"https://x/anna+lis/", {"anna+lis=2"}},
      // An apostrophe after the name ends it, or its case ending goes with it.
      {"anna.lis's laptop, anna_lis'owi", {"anna.lis=2", "anna_lis'owi=2"}},
      // An apostrophe or "+" that joins no name.
      {"Sean_O%27, C++ i rock%27n%27roll", {"Sean_O=1"}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(mentions_in(tables, c.text), c.mentions) << c.text;
}

// A name stored without the letters of its language meets them written
// with them, and the other way round.
TEST(Mentions, LettersBeyondPolish) {
  const std::vector<MaskPerson> people{{"Mehmet Yilmaz", "", 1}, {"Nguyen Van An", "", 2}, {"Ayşe Çelik", "", 3}};
  std::map<std::uint64_t, std::string> names;
  for (const MaskPerson& p : people) names[p.id] = p.name;
  const NameTables tables = build_name_tables(people, names, {}, {});
  const Sentence kCases[] = {
      {"Yılmaz: gotowe", {"Yılmaz=1"}},
      {"Nguyễn Văn An pisał", {"Nguyễn Văn An=2"}},
      {"Nguyễn jutro", {"Nguyễn=2"}},
      {"Ayse Celik i Ayşe", {"Ayse Celik=3", "Ayşe=3"}},
      {"Café, naïve, Straße", {}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(mentions_in(tables, c.text), c.mentions) << c.text;
  // A name piece as stored, or typed without its letters, in lower case
  // alone, in chat and in a file name, wherever it is no word of either
  // dictionary: "wang" is only a rare Polish form, and no first name;
  // "lisa", the fox's, is one.
  const std::vector<MaskPerson> abroad{
      {"Jan Wang", "", 1}, {"Jürgen Müller", "", 2}, {"Lisa García", "", 3}, {"Tomáš Dvořák", "", 4}};
  std::map<std::uint64_t, std::string> abroad_names;
  for (const MaskPerson& p : abroad) abroad_names[p.id] = p.name;
  const NameTables lower = build_name_tables(abroad, abroad_names, {}, {});
  const Sentence kLowerCases[] = {
      {"wang ma dostęp, wang_cv.pdf", {"wang=1", "wang=1"}},
      {"juergen ma dostęp, jürgen i jurgen też", {"juergen=2", "jürgen=2", "jurgen=2"}},
      {"mueller_juergen_urlop.xlsx, juergen_mueller.xlsx", {"mueller_juergen=2", "juergen_mueller=2"}},
      {"Mueller_Juergen_urlop.xlsx, mueller-cv.pdf", {"Mueller_Juergen=2", "mueller=2"}},
      {"garcia ma dostęp, umowa.garcia.pdf", {"garcia=3", "garcia=3"}},
      {"dvořák_cv.pdf", {"dvořák=4"}},
      // The words, Polish and English, and a first name of three letters.
      {"a muller and a pestle, ma wiele zalet", {}},
      {"widziałem lisa i wilka, jan ma dostęp", {}},
  };
  for (const Sentence& c : kLowerCases) EXPECT_EQ(mentions_in(lower, c.text), c.mentions) << c.text;
}

// Colleagues from abroad by their Ukrainian, Russian and Belarusian
// diminutives, written in Latin letters, the Polish way and in Cyrillic, in
// their cases, whichever spelling their name is stored in; the words
// beside them stay.
TEST(Mentions, ColleaguesFromAbroadByTheirDiminutives) {
  const std::vector<MaskPerson> people{
      {"Oleksandr Bondarenko", "", 1}, {"Dmytro Melnyk", "", 2},      {"Volodymyr Shevchenko", "", 3},
      {"Iryna Kovalenko", "", 4},      {"Nataliia Tkachenko", "", 5}, {"Yurii Boiko", "", 6},
      {"Serhii Lysenko", "", 7},       {"Bohdan Kravchenko", "", 8},  {"Yuliia Marchenko", "", 9},
      {"Olha Savchenko", "", 10},      {"Mykola Rudenko", "", 11},    {"Тарас Гнатюк", "", 12}};
  std::map<std::uint64_t, std::string> names;
  for (const MaskPerson& p : people) names[p.id] = p.name;
  // Of the users list, stored in a spelling no row of the table is keyed by;
  // a Lithuanian's names sound close to Polish ones that are others'.
  const std::vector<PersonName> users{{21, "Сергей Волков"}, {22, "Tomas Kazlauskas"}, {23, "Marius Vaitkus"}};
  const NameTables tables = build_name_tables(people, names, users, {});
  const Sentence kCases[] = {
      {"Sasha pisał, Sasza też, a Saszy nie ma.", {"Sasha=1", "Sasza=1", "Saszy=1"}},
      {"Саша, Сашо! Віддай Сашку, з Сашею.", {"Саша=1", "Сашо=1", "Сашку=1", "Сашею=1"}},
      {"Dima, daj Dimie, z Dimą; Діма.", {"Dima=2", "Dimie=2", "Dimą=2", "Діма=2"}},
      {"Vova i Wowa, dla Wowy, Вові.", {"Vova=3", "Wowa=3", "Wowy=3", "Вові=3"}},
      {"Ira, Irka, Іра.", {"Ira=4", "Irka=4", "Іра=4"}},
      {"Natasha, Natasza, od Nataszy.", {"Natasha=5", "Natasza=5", "Nataszy=5"}},
      {"Yura, Jura, Юра.", {"Yura=6", "Jura=6", "Юра=6"}},
      // Serhii's and Сергей's rows share their forms in Latin letters.
      {"Serioża, Seryozha, Серьожа.", {"Serioża=7/21", "Seryozha=7/21", "Серьожа=7"}},
      {"Bodia, Bodya, Бодя.", {"Bodia=8", "Bodya=8", "Бодя=8"}},
      {"Julka, Yulia, Юля.", {"Julka=9", "Yulia=9", "Юля=9"}},
      {"Olia, Оля.", {"Olia=10", "Оля=10"}},
      {"Kolia, Коля, z Kolią.", {"Kolia=11", "Коля=11", "Kolią=11"}},
      // The row's Cyrillic forms in Latin letters, and the Polish row of the same name.
      {"Kolya i Mikołajek", {"Kolya=11", "Mikołajek=11"}},
      {"Тарасик", {"Тарасик=12"}},
      {"pingnij dimę, napisz do wowy", {"dimę=2", "wowy=3"}},
      // The forms of every row their name reaches in another spelling, in
      // each script and case: "Nataliia" reaches Natalya's, "Сергей" Sergey's.
      {"Наталя, Наталю! Natalya i Наталка.", {"Наталя=5", "Наталю=5", "Natalya=5", "Наталка=5"}},
      {"Серёжа, Сережа, Seryozha, Serioża, Sierioża; Серёже.",
       {"Серёжа=21", "Сережа=21", "Seryozha=7/21", "Serioża=7/21", "Sierioża=21", "Серёже=21"}},
      // Tomas and Marius in their own forms; Tomasz and Mariusz, and their
      // diminutives, are other people.
      {"Tomas pisał, Mariusowi wyślę", {"Tomas=22", "Mariusowi=23"}},
      {"Tomasz przesłał raport, z Tomkiem i Tomkowi; Mariusz, Maniek i Mariuszek.", {}},
      // Words beside them, some spelled as the diminutives are.
      {"pasza dla krów jest tania, jura i kola, ira nie", {}},
      {"natka pietruszki, seria i serek", {}},
      {"Він бойко відповів, саша і діма", {}},
      {"The vodka, the dim light, the iris.", {}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(mentions_in(tables, c.text), c.mentions) << c.text;
}

// Polish diminutives the rules over the stem give, in their cases, and the
// vocative and locative of a diminutive in "-cio"; the words beside them
// stay.
TEST(Mentions, DiminutivesTheRulesDerive) {
  const std::vector<MaskPerson> people{{"Teresa Nowak", "", 1}, {"Dorota Lis", "", 2},  {"Aleksander Wrona", "", 3},
                                       {"Adam Kowal", "", 4},   {"Kamila Sowa", "", 5}, {"Paweł Kruk", "", 6},
                                       {"Rafał Wilk", "", 7},   {"Barbara Zając", "", 8}};
  std::map<std::uint64_t, std::string> names;
  for (const MaskPerson& p : people) names[p.id] = p.name;
  const NameTables tables = build_name_tables(people, names, {}, {});
  const Sentence kCases[] = {
      // "Tereska" is a name in "a", not an adjective in "-ska".
      {"Tereska pisała, nie ma Tereski, daj Teresce, z Tereską.",
       {"Tereska=1", "Tereski=1", "Teresce=1", "Tereską=1"}},
      {"Dorka, Dorki, z Dorką.", {"Dorka=2", "Dorki=2", "Dorką=2"}},
      {"Alek wrócił, daj Alkowi znać.", {"Alek=3", "Alkowi=3"}},
      {"Adi, Adek i Adaś.", {"Adi=4", "Adek=4", "Adaś=4"}},
      {"Kama, Kamy, Kamka.", {"Kama=5", "Kamy=5", "Kamka=5"}},
      {"Pawciu, zrób to. Myślę o Rafciu.", {"Pawciu=6", "Rafciu=7"}},
      // In lower case mid-sentence, as chat writes them.
      {"ok pawciu, myślę o rafciu", {"pawciu=6", "rafciu=7"}},
      {"Barb napisała.", {"Barb=8"}},
      {"tania dostawa, radio gra, domek stoi, pasza leży, kama i dar", {}},
      {"ciociu, dziadziu, misiu, pięciu i dziewięciu", {}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(mentions_in(tables, c.text), c.mentions) << c.text;
}

// Diminutives and nicknames no table lists, in any case and in lower case,
// serve every full name they belong to, and name someone only where the
// cache names a bearer; a name glued to digits is found before them.
TEST(Mentions, NicknamesAndNamesGluedToDigits) {
  const std::vector<MaskPerson> people{
      {"Elżbieta Kwiatkowska", "ekwiatkowska", 1}, {"Marta Głowacka", "", 2}, {"William Turner", "", 3},
      {"Robert Brown", "", 4},  {"Elizabeth Walker", "", 5}, {"Bartosz Nowicki", "", 6}, {"Patrick Young", "", 7},
      {"Michael Johnson", "", 8}};
  std::map<std::uint64_t, std::string> names;
  for (const MaskPerson& p : people) names[p.id] = p.name;
  names[10] = "Justyna Witkowska";
  names[11] = "Rose Baker";
  names[12] = "Anna Lis";
  const NameTables tables = build_name_tables(people, names, {}, {});
  auto found = [&](std::string_view text) { return mentions_in(tables, text); };
  const Sentence kCases[] = {
      {"Elka Kwiatkowska: ok", {"Elka Kwiatkowska=1"}},
      {"Cześć Elka, Martusiu, dzięki!", {"Elka=1", "Martusiu=2"}},
      {"zapytaj elkę, martusia ogarnie", {"elkę=1", "martusia=2"}},
      {"Bartek pisał, a Pat odpisał", {"Bartek=6", "Pat=7"}},
      {"ask liz, she knows", {"liz=5"}},
      // A nickname that is a word names someone where a login stands,
      // before a possessive and its noun, or before the surname.
      {"bob's PR is merged", {"bob=4"}},
      {"Reviewers: will, bob", {"will=3", "bob=4"}},
      {"Attendees: bob, liz", {"bob=4", "liz=5"}},
      {"ask bob brown", {"bob brown=4"}},
      {"I will check the bill; pat the dog", {}},
      // No Alicja: "Ala" is a word.
      {"Ala ma kota", {}},
      {"Kwiatkowska2025.pdf, umowa_Głowacka2024.pdf", {"Kwiatkowska=1", "Głowacka=2"}},
      {"Justyna Witkowska10:35 AM", {"Justyna Witkowska=10"}},
      {"ElżbietaKwiatkowska2025.pdf", {"ElżbietaKwiatkowska=1"}},
      // An initial on either side, the other half glued after the surname.
      {"KwiatkowskaE_umowa.pdf, walker_e_payslip.pdf", {"KwiatkowskaE=1", "walker_e=5"}},
      {"ela.k, elżbieta_k, liz_w.pdf", {"ela.k=1", "elżbieta_k=1", "liz_w=5"}},
      {"kwiatkowskaelzbieta.pdf", {"kwiatkowskaelzbieta=1"}},
      // The initial after an outsider's surname, unless the two glued are
      // a word ("lisa"): asked again further on, the answer holds.
      {"witkowskaj.pdf, a.lis.pdf, witkowska_j", {"witkowskaj=10", "a.lis=12", "witkowska_j=10"}},
      {"lis_a.pdf, lisa, lis.a, lis_a", {}},
      // The family: Polish plurals of a woman's surname, the English "-s".
      {"Kwiatkowscy dziękują, invite the Johnsons", {"Kwiatkowscy=1", "Johnsons=8"}},
      // A teammate's surname that is an English word, where a person stands.
      {"johnson and walker are out today", {"johnson=8", "walker=5"}},
      {"ask walker, she knows", {"walker=5"}},
      {"a dog walker, young and green", {}},
      // So is the surname of someone outside the team the cache names.
      {"pogadam z witkowską jutro, witkowska ma już dostęp", {"witkowską=10", "witkowska=10"}},
      {"ask baker, she knows; the baker sells bread", {"baker=11"}},
      // A Polish case form of an English name only in a Polish sentence.
      {"Roberta from HR asked for the export. Brownie points, Michaela said", {}},
      {"Zapytaj Roberta o eksport, dla Michaela mam plik, Brownie to dałem", {"Roberta=4", "Michaela=8", "Brownie=4"}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(found(c.text), c.mentions) << c.text;
}

// The surname of someone outside the team that is a noun of Polish names
// them in lower case only where the text's syntax puts a person: after a
// word that addresses someone, after a preposition that takes a person in
// the case it takes, where a login stands, or in a list beside a name
// found by itself in the same case. Elsewhere it is the noun. So is a
// teammate's of three letters.
TEST(Mentions, OutsidersWordSurnamesWhereTheTextPutsAPerson) {
  const std::vector<MaskPerson> people{{"Tomasz Kowalski", "tkowalski", 1}, {"Ewa Kot", "ekot", 2}};
  const std::map<std::uint64_t, std::string> names{{1, "Tomasz Kowalski"}, {2, "Ewa Kot"},
                                                   {10, "Paweł Wilk"},      {11, "Grzegorz Mazur"},
                                                   {12, "Maciej Lis"},      {13, "Adam Gołąb"},  {14, "Jan Węgiel"},
                                                   {15, "Justyna Sowa"}};
  const NameTables tables = build_name_tables(people, names, {}, {});
  auto found = [&](std::string_view text) { return mentions_in(tables, text); };
  const Sentence kCases[] = {
      {"zapytaj mazura, przekaż lisowi", {"mazura=11", "lisowi=12"}},
      {"pogadam z wilkiem, mail od mazura, klucz u sowy, według gołębia", {"wilkiem=10", "mazura=11", "sowy=15", "gołębia=13"}},
      {"@mazur, Author: wilk, cc: lis", {"mazur=11", "wilk=10", "lis=12"}},
      {"kowalski, wilk i mazur; wilk i Kowalski", {"kowalski=1", "wilk=10", "mazur=11", "wilk=10", "Kowalski=1"}},
      {"pwilk_umowa.pdf", {"pwilk=10"}},
      {"zapytaj kota, cc: kot", {"kota=2", "kot=2"}},
      // The nouns.
      {"wilk w owczej skórze, gołąb na dachu, węgiel kamienny, kot na zdjęciu", {}},
      {"lis przebiegły, tańczyli mazura", {}},
      // A preposition before another case: "z" with the genitive tells
      // what a thing is made of; "przez" takes a thing's accusative.
      {"prąd z węgla, przez węgiel", {}},
      // A list without a name, and a name in another case before the
      // comma, which ends a clause there.
      {"wilk, mazur i lis", {}},
      {"Rozmawiałem z Tomaszem, wilk zostaje", {"Tomaszem=1"}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(found(c.text), c.mentions) << c.text;
}

TEST(Mentions, EmailNeedsTwoLetterEnding) {
  // No address: the name test runs at the same position.
  EXPECT_EQ(mentions_in("kasia@x.p"), (std::vector<std::string>{"kasia=1"}));
  EXPECT_EQ(mentions_in("a.b+c@mail.example.com"), (std::vector<std::string>{"a.b+c@mail.example.com=email"}));
  EXPECT_EQ(mentions_in("x@.pl"), std::vector<std::string>{});
}

TEST(Mentions, UserIdEntries) {
  struct Case {
    std::u32string_view text;
    std::vector<UserIdEntry> entries;
  };
  const Case kCases[] = {
      {U"people/7", {{0, 1, 7}}},
      {U"user#7", {{0, 1, 7}}},
      {U"assigned_to_id=31", {{0, 2, 31}}},
      {U"user_id[]=3", {{0, 1, 3}}},
      {U"author_id]=3", {{0, 1, 3}}},
      {U"watcher_id][]=3", {{0, 1, 3}}},
      {U"watcher_id=3|45,6", {{0, 1, 3}, {2, 2, 45}, {5, 1, 6}}},
      {U"user_id=3|45x", {{0, 1, 3}}},  // a run that does not count ends the list
      {U"user_id=3|", {{0, 1, 3}}},
      {U"user_id=3a", {}},
      {U"reporter_id=3", {}},
  };
  for (const Case& c : kCases) {
    const std::size_t position = c.text.find_first_of(U"0123456789");
    const std::optional<PersonMatch> match = mask_user_refs(team(), c.text, position);
    const auto* ids = match ? std::get_if<UserIdsMention>(&*match) : nullptr;
    EXPECT_EQ(ids ? ids->entries : std::vector<UserIdEntry>{}, c.entries) << unicode::to_utf8(c.text);
  }
}

TEST(Mentions, OnlyAtTheStartOfAWord) {
  const std::u32string text = U"xKasia 2Kasia _Kasia";
  EXPECT_FALSE(mask_user_refs(team(), text, 1).has_value());
  EXPECT_FALSE(mask_user_refs(team(), text, 8).has_value());
  EXPECT_TRUE(mask_user_refs(team(), text, 15).has_value());
  EXPECT_FALSE(apply_user_refs(team(), text, text.size() - 1).has_value());
}

TEST(Mentions, TypingErrors) {
  struct Case {
    std::string_view word;
    std::vector<std::string> mentions;
  };
  const Case kCases[] = {
      {"Kowlaski", {"Kowlaski=2"}},      // two letters swapped
      {"Kowwalski", {"Kowwalski=2"}},    // a letter doubled
      {"Kowalaki", {"Kowalaki=2"}},      // a neighbouring key
      {"Kowapski", {"Kowapski=2"}},      // the key below and to the left
      {"Kowaslki", {"Kowaslki=2"}},
      {"Kowalki", {"Kowalki=2"}},        // a letter dropped
      {"Katarzna", {"Katarzna=1"}},
      {"Wisniewki", {"Wisniewki=3"}},    // through the folded spelling
      {"KOWLASKI", {"KOWLASKI=2"}},
      {"Kowxlski", {}},                  // not a neighbouring key
      {"Kowalsk", {}},                   // the last letter
      {"Kowalskii", {}},
      {"Nowka", {}},
      {"kowlaski", {}},                  // must be capitalised
      {"Kowlaski2", {}},
  };
  for (const Case& c : kCases) EXPECT_EQ(mentions_in(c.word), c.mentions) << c.word;
}

TEST(Mentions, SurnameWord) {
  const std::uint64_t both[] = {4, 2, 1};
  struct Case {
    std::u32string_view text;
    std::size_t start;
    std::optional<std::size_t> length;
    std::vector<std::uint64_t> ids;
  };
  const Case kCases[] = {
      {U"jan.kowalski", 4, 8, {2}},    {U"jan.kowalski.x2", 4, std::nullopt, {}},
      {U"kowalski2", 0, 8, {2}},       {U"NOWAKOWI.", 0, 8, {1}},
      {U"nowak-", 0, 5, {1}},          {U"nowak", 5, std::nullopt, {}},
      {U" nowak", 0, std::nullopt, {}},
  };
  for (const Case& c : kCases) {
    const std::optional<SurnameMatch> match = match_surname_word(team(), c.text, c.start, both);
    ASSERT_EQ(match.has_value(), c.length.has_value()) << unicode::to_utf8(c.text);
    if (!match) continue;
    EXPECT_EQ(match->length, *c.length);
    EXPECT_EQ(match->ids, c.ids);
  }
  EXPECT_EQ(filter_by_surname(team(), both, "Nowickiej"), std::vector<std::uint64_t>{4});
  EXPECT_EQ(filter_by_surname(team(), both, "Kasia"), std::vector<std::uint64_t>{});
}

TEST(Mentions, EdgeTests) {
  const std::u32string text = U"a_ b.c,d";
  struct Case {
    std::optional<std::size_t> separator, next;
    bool holds;
  };
  static constexpr Case kCases[] = {
      {1, 2, false},  // "_" then a blank
      {4, 5, true},   {6, 7, false},  // "," is no separator
      {7, 8, false},  {std::nullopt, 5, false}, {4, std::nullopt, false},
  };
  for (const Case& c : kCases) EXPECT_EQ(separator_then_alnum(text, c.separator, c.next), c.holds);
  const std::u32string_view key = U"author_id";
  EXPECT_TRUE(chars_equal_text(std::u32string(U"author_id"), key));
  EXPECT_FALSE(chars_equal_text(std::u32string(U"author_i"), key));
  EXPECT_FALSE(chars_equal_text(std::u32string(U"xauthor_id"), key));
}

// A cast whose names are words: a team of Richard Pemberton, Will Banks and
// Max Pietrzak, and people outside it.
const NameTables& cast() {
  static const NameTables tables = [] {
    const std::vector<MaskPerson> people{
        {"Richard Pemberton", "", 1}, {"Will Banks", "", 2}, {"Max Pietrzak", "", 3}};
    std::map<std::uint64_t, std::string> names;
    for (const MaskPerson& p : people) names[p.id] = p.name;
    names[10] = "Pola Kamińska";
    names[11] = "May Fields";
    names[12] = "Nina Mills";
    names[13] = "Donald Wells";
    names[14] = "Thomas Nowak";
    names[15] = "Jan Zieliński";
    names[16] = "Samuel Lis";
    names[17] = "Sam Banks";
    // Service accounts of a tracker.
    names[20] = "System Importu";
    names[21] = "Test User";
    names[22] = "Support Team";
    names[23] = "Build Server";
    return build_name_tables(people, names, {}, {});
  }();
  return tables;
}

// Runs of letters and digits: the words of a text.
std::size_t letter_runs(std::u32string_view text) {
  std::size_t words = 0;
  bool inside = false;
  for (const char32_t c : text) {
    const bool alnum = is_name_alnum(c);
    if (alnum && !inside) ++words;
    inside = alnum;
  }
  return words;
}

std::vector<std::string> cast_mentions_in(std::string_view text) { return mentions_in(cast(), text); }

// Each cause of a word taken for a person, beside the forms of the same
// names that stay found.
TEST(Mentions, WordsThatTheTextShows) {
  const Sentence kCases[] = {
      // A lower-case form that is a word in any inflection, also folded.
      {"To pole jest puste.", {}},
      {"Widziałem Polę i Kamińską.", {"Polę=10", "Kamińską=10"}},
      {"The other fields should be 0.", {}},
      {"Ask May Fields.", {"May Fields=11"}},
      {"nine lines, banks and rivers", {}},
      {"Nina napisała do pietrzaka.", {"Nina=12", "pietrzaka=3"}},
      // Capitals joined by "_" to capitals or digits, or after "$".
      {"PATH_MAX, MB_LEN_MAX, SHA_CRYPT_MAX_ROUNDS, MAX_2 and $MAX", {}},
      {"Ask MAX or PIETRZAK_DIR", {"MAX=3", "PIETRZAK=3"}},  // a surname stays hidden there
      // A first name in capitals that is a word is the word, but where a
      // person stands or beside the surname.
      {"ZNAK. POLE jest numerem pola. --field=POLA, -m, --maximum MAX", {}},
      {"POLA KAMIŃSKA, cc POLA", {"POLA KAMIŃSKA=10", "POLA=10"}},
      {"max_pietrzak, MAX PIETRZAK and Max_Pietrzak", {"max_pietrzak=3", "MAX PIETRZAK=3", "Max_Pietrzak=3"}},
      // Before "'t".
      {"Don't use it. Won\u2019t", {}},
      {"Don wrote it, ask Don.", {"Don=13", "Don=13"}},
      // A month before a day number.
      {"since Jan 1, 1970, until May 5th, on 11 May 2018", {}},
      // "Same" is Sam's Polish vocative, a form only in a Polish sentence:
      // an option of a command is no word of either language, and "as" is
      // English though its dictionary writes it "As".
      {"Jan said May 40 times. Same format.", {"Jan=15", "May=11"}},
      {"Same as -a. Same as id -un. Same as --all.", {}},
      {"Same, zerknij na to. Same na urlopie?", {"Same=17", "Same=17"}},
      // What the masking wrote in place of a secret or a person is a word
      // of neither: the Polish words it took away decided the sentence.
      {"Napisz do [email] Person-2 Same, zerknij.", {"Same=17"}},
      {"Password: [password] Same, zerknij na to.", {"Same=17"}},
      // No word that follows a sentence's first word shows it: a team's
      // chat leaves out the comma of an address.
      {"Will exit 0 if it works. May not work on remote systems. Same as -a.", {"Will=2", "May=11"}},
      {"<p>Will you check it?</p><li>Sam nie wiem.</li><td>Tom 2 zawiera opis.</td>",
       {"Will=2", "Sam=17/16", "Tom=14"}},
      {"<p><strong>Will</strong> you check it?</p>", {"Will=2"}},
      {"- Will you check it?\n| Will you | Sam nie |\n> May not work", {"Will=2", "Will=2", "Sam=17/16", "May=11"}},
      {"Pola są puste.", {"Pola=10"}},
      // A surname and a first name alike.
      {"Fields are skipped.", {"Fields=11"}},
      {"<p>Will wrote it.</p><li>Sam napisał.</li><p>Pola napisała.</p>", {"Will=2", "Sam=17/16", "Pola=10"}},
      {"<b>Note</b> Will you check it? Ask Will you know.", {"Will=2", "Will=2"}},
      // A first name before a surname that none of its bearers has: in
      // English nothing marks the case, so the first name stays hidden.
      {"written by Richard Stallman and Richard M. Stallman", {"Richard=1", "Richard M.=1"}},
      {"Richard P. Pemberton, Richard M.", {"Richard P. Pemberton=1", "Richard M.=1"}},
      {"written by Richard Pemberton, Richard Review, Richard said", {"Richard Pemberton=1", "Richard=1", "Richard=1"}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(cast_mentions_in(c.text), c.mentions) << c.text;
}

// The people mentions of a text, each as its covered text and its people:
// "Janowi Serwisowi=2".
std::vector<std::string> people_in(const NameTables& tables, std::string_view text) {
  const std::u32string chars = unicode::to_chars(text);
  std::vector<std::string> out;
  for (const FoundMention& found : find_mentions(tables, chars)) {
    const auto* people = std::get_if<PeopleMention>(&found.match);
    if (people == nullptr) continue;
    out.push_back(unicode::to_utf8(std::u32string_view(chars).substr(found.position, people->length)) + "=" +
                  join(people->ids, "/"));
  }
  return out;
}

// A display name that is no plain first name and surname, borne by a
// teammate and by someone outside the team, beside Jan Mały (1): a person
// is found in every form of the name (2) and never under another bearer's
// first name; an account is found as written only, and its words stay.
TEST(Mentions, DisplayNames) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::vector<std::string> mentions;
  };
  const Case kCases[] = {
      // A first name beside a surname, with a digit, a word twice, a role word.
      {"Karol Bielecki 2", "Karol dzwonił, Bieleckiego nie ma.", {"Karol=2", "Bieleckiego=2"}},
      {"Karol Bielecki 2", "Karolowi i Bieleckiemu wyślę, Karolek wie.", {"Karolowi=2", "Bieleckiemu=2", "Karolek=2"}},
      {"Ewa Ewa", "Ewa potwierdziła, Ewie wyślę.", {"Ewa=2", "Ewie=2"}},
      {"Hanna Test", "Hanna dzwoniła, Hanny nie ma", {"Hanna=2", "Hanny=2"}},
      {"Hanna Test", "Hania wie, Testowi wyślę.", {"Hania=2", "Testowi=2"}},
      {"Jan Serwis", "Janowi Serwisowi wyślę.", {"Janowi Serwisowi=2"}},
      // One word that is no first name: a surname in its case forms.
      {"Wiśniewski", "Wiśniewskiego nie ma, z Wiśniewskim pogadam.", {"Wiśniewskiego=2", "Wiśniewskim=2"}},
      {"Szpak", "Szpaka nie ma", {"Szpaka=2"}},
      // Departments and shared mailboxes: as written only.
      {"Dział Kadr", "Działa już. Napisz do Dział Kadr.", {"Dział Kadr=2"}},
      {"Mail Gateway", "Internet Mail Extensions, Border Gateway Protocol.", {}},
      {"Sekretariat", "Sekretariatu nie ma, Sekretariatowi to wyślę.", {}},
      {"Księgowość", "Księgowości to wyślę.", {}},
      {"Helpdesk", "Helpdesku nie ma.", {}},
      {"Biuro", "Biura są zamknięte, w Biurze nikogo.", {}},
      {"Recepcja", "Recepcji nie ma, Recepcję zamknięto.", {}},
      {"IT Department", "It works. The Department of Energy.", {}},
      {"Office", "Offices are closed, Office is not.", {"Office=2"}},
  };
  for (const Case& c : kCases) {
    for (const bool teammate : {true, false}) {
      std::vector<MaskPerson> people{{"Jan Mały", "", 1}};
      if (teammate) people.push_back({std::string(c.name), "", 2});
      const std::map<std::uint64_t, std::string> names{{1, "Jan Mały"}, {2, std::string(c.name)}};
      const NameTables tables = build_name_tables(people, names, {}, {});
      EXPECT_EQ(people_in(tables, c.text), c.mentions) << c.name << (teammate ? " (teammate): " : ": ") << c.text;
    }
  }
}

// A first name before a surname that none of its bearers has: a form of a
// bearer's surname that the lists miss names that bearer, with the first
// name; a surname far from every bearer's leaves the pair as written.
TEST(Mentions, SurnameFormsTheListsMiss) {
  static const NameTables tables = [] {
    const std::vector<MaskPerson> people{
        {"Anna Sowa", "asowa", 1}, {"Marek Wilk", "", 2}, {"Wiktoria Orzeł", "", 3}, {"Richard Pemberton", "", 7}};
    std::map<std::uint64_t, std::string> names;
    for (const MaskPerson& p : people) names[p.id] = p.name;
    names[4] = "Beata Zając";
    names[5] = "Róża Kowal";
    names[6] = "Hope Little";
    return build_name_tables(people, names, {}, {});
  }();
  const Sentence kCases[] = {
      {"Anna Sowaa potwierdziła, Anna Stallman nie.", {"Anna Sowaa=1"}},
      {"Marek Wilkk potwierdził, Marek Kwiatkowski nie.", {"Marek Wilkk=2"}},
      {"Beata Zajączkowa potwierdziła, Beata Mazurkiewicz nie.", {"Beata Zajączkowa=4"}},
      {"Róża Kowalowa i Róża Kowalówna, nie Róża Pietrzykowska.", {"Róża Kowalowa=5", "Róża Kowalówna=5"}},
      {"Wiktorii Orłowej też, Wiktorii Jankowskiej nie.", {"Wiktorii Orłowej=3"}},
      {"Hope Littles approved it, Hope Stallman did not.", {"Hope Littles=6", "Hope=6"}},  // English: no case
      {"written by Richard Stallman, Richard Pembertons", {"Richard=7", "Richard Pembertons=7"}},
  };
  for (const Sentence& c : kCases) EXPECT_EQ(people_in(tables, c.text), c.mentions) << c.text;
}

// Foreign names in the forms Polish gives them, of teammates and of people
// outside the team, through the whole masking: the sentences that showed
// them, and beside each form a word of the same ending that stays.
TEST(Mentions, ForeignNamesInPolishForms) {
  const std::vector<PersonName> foreigners{{91, "Padraig Brady"},  {92, "Randy Smith"},   {82, "Richard Stallman"},
                                           {83, "David MacKenzie"}, {84, "Helmut Grohne"}, {85, "Mike Harvey"},
                                           {86, "George Murray"},   {87, "Hope Dale"}};
  struct Case {
    std::string_view text;
    std::string_view masked;
  };
  const Case kCases[] = {
      {"Napisane przez Padraiga Bradyego.", "Napisane przez Person-1."},
      {"Napisane przez Randyego Smitha", "Napisane przez Person-2"},
      {"Stallmana i MacKenziego wpisz jako autorów.", "Person-3 i Person-4 wpisz jako autorów."},
      {"Helmutowi Grohnemu podziękuj za cross-build.", "Person-5 podziękuj za cross-build."},
      {"Randy'ego Smitha", "Person-2"},
      {"Randy’ego Smitha i Smith'owie", "Person-2 i Person-2"},
      {"Pytaj Randy Smith'a, Randy'ego.", "Pytaj Person-2, Person-2."},
      // "-y" after a consonant, beside the adjective's forms.
      {"Z Bradym, nie z ładnym.", "Z Person-1, nie z ładnym."},
      {"Bradyemu i Bradego.", "Person-1 i Person-1."},
      // "-e" and "-ie".
      {"Grohnemu samemu to wyślij, Grohnego zapytaj.", "Person-5 samemu to wyślij, Person-5 zapytaj."},
      {"MacKenziego i jego zespół, z MacKenziem.", "Person-4 i jego zespół, z Person-4."},
      // A consonant, and "y" read as a consonant after a vowel.
      {"O Helmucie w budżecie.", "O Person-5 w budżecie."},
      {"Harveyowi i klientowi, z Harveyem, o Harveyu.", "Person-6 i klientowi, z Person-6, o Person-6."},
      {"Murraya nie ma, Harveyowie są.", "Person-7 nie ma, Person-6 są."},
      // An apostrophe ending goes with the name; a contraction, a
      // possessive and an apostrophe inside a word stay.
      {"Mike'a, Mike’owi, George'owi i Mike'iem.", "Person-6, Person-6, Person-7 i Person-6."},
      // A silent "e" falls out: "Mikiem" beside "mikserem".
      {"Z Mikiem i Georgiem, nie z mikserem.", "Z Person-6 i Person-7, nie z mikserem."},
      {"Mike's laptop plays rock'n'roll, Mike'll fix it.",
       "Person-6's laptop plays rock'n'roll, Person-6'll fix it."},
      {"Mike'abc nie.", "Person-6'abc nie."},
      // A form that is a word stays a word at a sentence's start.
      {"Dalem znać. Hopem to zwiąż. Dalego nie ma.", "Dalem znać. Hopem to zwiąż. Person-8 nie ma."},
  };
  for (const bool teammate : {true, false}) {
    testing_support::MaskPeople people{
        .pseudonyms = {9, {{91, 1}, {92, 2}, {82, 3}, {83, 4}, {84, 5}, {85, 6}, {86, 7}, {87, 8}}}};
    for (const PersonName& p : foreigners) {
      if (teammate) people.team.push_back({p.name, "", p.id});
      else people.outsiders.push_back(p);
    }
    MaskState state = testing_support::mask_state(people);
    for (const Case& c : kCases)
      EXPECT_EQ(mask_text_own_table(state, c.text), c.masked) << (teammate ? "teammates: " : "outsiders: ") << c.text;
  }
}

// A capitalised word after a colleague's name names someone else only in
// the name's case, through the whole masking: tools' and products' names in
// the cases Polish gives them are no surnames, a surname stays before any
// word but a first name in its case, and in English the name stays. Each
// shape is written with every tool in the case it takes there.
TEST(Mentions, AnotherPersonOnlyInTheNamesCase) {
  testing_support::MaskPeople people{
      .team = {{"Katarzyna Wójcik", "", 1}, {"Marcin Lewandowski", "", 2}, {"Tomasz Kaczmarek", "", 3},
               {"Elżbieta Mazur", "", 4}, {"Marta Zielińska", "", 5}, {"Piotr Ostrowski", "", 6},
               {"Adam Jaworski", "", 7}, {"Jan Kowalski", "", 8}},
      .pseudonyms = {9, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}},
      .user = 99};
  MaskState state = testing_support::mask_state(people);
  struct Case {
    std::string_view text;
    std::string_view masked;
  };
  const Case kSentences[] = {
      {"Daj Kasi Jirę do sprawdzenia.", "Daj Person-1 Jirę do sprawdzenia."},
      {"Pokaż Marcinowi Grafanę z wczoraj.", "Pokaż Person-2 Grafanę z wczoraj."},
      {"Przypisz Kaczmarkowi Jenkinsa na noc.", "Przypisz Person-3 Jenkinsa na noc."},
      {"Podeślij Elżbiecie Figmę z makietami.", "Podeślij Person-4 Figmę z makietami."},
      {"Niech Marta Dockera zrestartuje.", "Niech Person-5 Dockera zrestartuje."},
      {"Marta Redmine odpisała w wątku.", "Person-5 Redmine odpisała w wątku."},
      {"Wyślij Jaworskiemu Excela.", "Wyślij Person-7 Excela."},
      {"Ostrowski Jenkins job failed again.", "Person-6 Jenkins job failed again."},
      {"Tell Jaworski Grafana shows the spike.", "Tell Person-7 Grafana shows the spike."},
      {"Ask Marcin Jenkins is down again.", "Ask Person-2 Jenkins is down again."},
      {"Powiedz Kasi Teams", "Powiedz Person-1 Teams"},
      {"Kaczmarek Docker image", "Person-3 Docker image"},
      // Someone else where the case says so; in English the name goes.
      {"Jan Nowak napisał.", "Jan Nowak napisał."},
      {"Janowi Nowakowi wyślij raport.", "Janowi Nowakowi wyślij raport."},
      {"Rozmawiałem z Janem Nowakiem.", "Rozmawiałem z Janem Nowakiem."},
      {"Przekaż Kasi Nowak raport.", "Przekaż Kasi Nowak raport."},
      {"Elżbiecie Jankowskiej nie, Marcie Nowak tak.", "Elżbiecie Jankowskiej nie, Marcie Nowak tak."},
      {"Kowalski Zdzisław potwierdził.", "Kowalski Zdzisław potwierdził."},
      {"Kowalskiemu Zdzisławowi wyślij raport.", "Kowalskiemu Zdzisławowi wyślij raport."},
      {"Ask Jan Nowak about it.", "Ask Person-8 Nowak about it."},
      {"Kowalski Will check the logs.", "Person-8 Will check the logs."},
      {"Kowalskiemu Zdzisław wyślij.", "Person-8 Zdzisław wyślij."},
      {"Jana Nowakowi", "Person-8 Nowakowi"},
  };
  for (const Case& c : kSentences) EXPECT_EQ(mask_text_own_table(state, c.text), c.masked) << c.text;

  // A tool's nominative, accusative and instrumental, as teams write them.
  struct Tool {
    std::string_view nominative;
    std::string_view accusative;
    std::string_view instrumental;
  };
  constexpr Tool kTools[] = {
      {"Jira", "Jirę", "Jirą"},           {"Grafana", "Grafanę", "Grafaną"},
      {"Jenkins", "Jenkinsa", "Jenkinsem"}, {"Docker", "Dockera", "Dockerem"},
      {"Kibana", "Kibanę", "Kibaną"},     {"Postgres", "Postgresa", "Postgresem"},
      {"Slack", "Slacka", "Slackiem"},    {"Figma", "Figmę", "Figmą"},
      {"GitLab", "GitLaba", "GitLabem"},  {"Confluence", "Confluence'a", "Confluence'em"},
      {"Excel", "Excela", "Excelem"},     {"Kubernetes", "Kubernetesa", "Kubernetesem"},
      {"Redmine", "Redmine'a", "Redmine'em"}, {"Teams", "Teamsa", "Teamsem"},
  };
  enum class Form : std::uint8_t { Nominative, Accusative, Instrumental };
  struct Shape {
    std::string_view before;
    std::string_view name;
    Form form;
    std::string_view after;
  };
  constexpr Shape kShapes[] = {
      {"Daj ", "Kasi", Form::Accusative, " do sprawdzenia."},
      {"Pokaż ", "Marcinowi", Form::Accusative, " z wczoraj."},
      {"Przypisz ", "Kaczmarkowi", Form::Accusative, " na noc."},
      {"Podeślij ", "Elżbiecie", Form::Accusative, " z makietami."},
      {"Niech ", "Marta", Form::Accusative, " zrestartuje."},
      {"", "Marcin", Form::Instrumental, " się zajmie."},
      {"", "Kasia", Form::Instrumental, " się zajmie."},
      {"Wyślij ", "Jaworskiemu", Form::Accusative, "."},
      {"", "Ostrowski", Form::Nominative, " job failed again."},
      {"Tell ", "Jaworski", Form::Nominative, " shows the spike."},
      {"Ask ", "Marcin", Form::Nominative, " is down again."},
  };
  for (const Shape& shape : kShapes) {
    for (const Tool& tool : kTools) {
      const std::string_view written = shape.form == Form::Nominative    ? tool.nominative
                                       : shape.form == Form::Accusative ? tool.accusative
                                                                         : tool.instrumental;
      const std::string text = std::string(shape.before) + std::string(shape.name) + " " + std::string(written) +
                               std::string(shape.after);
      const std::string masked = mask_text_own_table(state, text);
      EXPECT_EQ(masked.find(shape.name), std::string::npos) << text << " -> " << masked;
      EXPECT_NE(masked.find(written), std::string::npos) << text << " -> " << masked;
    }
  }
}

// Real text with that cast, as a subject (plain) and as a description (an
// HTML paragraph): nobody of the cast is in it, so whatever is found is a
// word taken for a person. Few may be left, and none in lower case.
TEST(Mentions, RealTextKeepsItsWords) {
  if (!common_words_known()) GTEST_SKIP() << "built without the hunspell dictionaries";
  struct Case {
    std::string_view file;
    double most_per_10000;
  };
  const Case kCases[] = {{"pl.txt", 30}, {"en.txt", 20}};
  for (const Case& c : kCases) {
    std::ifstream in(std::string(testing_support::fixtures_dir()) + "/corpus/" + std::string(c.file));
    ASSERT_TRUE(in) << c.file;
    std::size_t words = 0;
    std::size_t found = 0;
    std::size_t lower = 0;
    std::string seen;
    for (std::string line; std::getline(in, line);) {
      for (const std::string& text : {line, "<p>" + line + "</p>"}) {
        const std::u32string chars = unicode::to_chars(text);
        words += letter_runs(unicode::to_chars(line));
        for (const FoundMention& mention : find_mentions(cast(), chars)) {
          if (!std::holds_alternative<PeopleMention>(mention.match)) continue;
          const std::u32string_view span = std::u32string_view(chars).substr(mention.position, match_length(mention.match));
          found += letter_runs(span);
          if (unicode::lower_char(span.front()) == span.front() && is_name_letter(span.front())) lower += letter_runs(span);
          seen += " \"" + unicode::to_utf8(span) + "\"";
        }
      }
    }
    ASSERT_GT(words, 1000u) << c.file;
    EXPECT_LE(static_cast<double>(found) * 10000.0 / static_cast<double>(words), c.most_per_10000)
        << c.file << ":" << seen;
    EXPECT_EQ(lower, 0u) << c.file << ":" << seen;
  }
}

}  // namespace
}  // namespace mask
