#include "privacy/mask_state.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "privacy/labels.h"
#include "privacy/mask_text.h"
#include "support/cache_builder.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::Ticket;
using Ids = std::map<std::uint64_t, std::uint64_t>;

// A team of two (7, then 3), the user 5 outside the team, an empty user
// table, and tickets that name only 5, 9 and 2.
struct World {
  files::TeamSettings team;
  cache::LoadedData loaded;

  World() {
    team.people = {{7, "Jan Kowalski", "jkowalski", {}}, {3, "Anna Nowak", "anowak", {}}};
    loaded.me = cache::Me{5, "pzielinski", "Piotr Zieliński"};
    loaded.issues.emplace(10, Ticket(10).author(5, "Piotr Zieliński").assigned(9));
    loaded.issues.emplace(11, Ticket(11).author(2, "Ewa Lis"));
  }
};

constexpr std::string_view kFirstTable =
    "{\n"
    "  \"next\": 5,\n"
    "  \"ids\": {\n"
    "    \"2\": 3,\n"
    "    \"3\": 2,\n"
    "    \"7\": 1,\n"
    "    \"9\": 4\n"
    "  }\n"
    "}";

TEST(MaskState, TheFirstNumberingIsSavedAndASecondCallWritesNothing) {
  TempDir dir;
  World world;
  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), world.team, world.loaded);
  ASSERT_TRUE(state) << state.error();
  ASSERT_TRUE(mask::finish_pseudonyms_write(*state));
  EXPECT_EQ(dir.read("pseudonyms.json"), kFirstTable);
  EXPECT_EQ(state->pseudonyms.ids, (Ids{{2, 3}, {3, 2}, {7, 1}, {9, 4}}));
  EXPECT_TRUE(state->new_pseudonyms.empty());
  EXPECT_EQ(state->signed_in_user, 5u);
  ASSERT_EQ(state->people.size(), 3u);
  EXPECT_EQ(state->people[2].name, "Piotr Zieliński");
  EXPECT_EQ(state->someone_word, "someone");

  auto stamp = fs::last_write_time(dir.path() / "pseudonyms.json");
  fs::remove(dir.path() / "pseudonyms.lock");
  auto again = mask::load_mask_state(files::Level::Metadata, dir.path(), world.team, world.loaded);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->pseudonyms, state->pseudonyms);
  EXPECT_EQ(fs::last_write_time(dir.path() / "pseudonyms.json"), stamp);
  EXPECT_FALSE(fs::exists(dir.path() / "pseudonyms.lock"));
}

TEST(MaskState, LevelFullNeitherWritesNorRepairsTheTable) {
  World world;
  {
    TempDir dir;
    auto state = mask::load_mask_state(files::Level::Full, dir.path(), world.team, world.loaded);
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ(state->pseudonyms, store::Pseudonyms{});
    EXPECT_FALSE(fs::exists(dir.path() / "pseudonyms.json"));
  }
  {
    TempDir dir;
    dir.write("pseudonyms.json", "{\"next\": 12, \"ids\": {\"4\": 11,");
    auto state = mask::load_mask_state(files::Level::Full, dir.path(), world.team, world.loaded);
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ(state->pseudonyms, store::Pseudonyms{});
    EXPECT_EQ(dir.read("pseudonyms.json"), "{\"next\": 12, \"ids\": {\"4\": 11,");
  }
}

TEST(MaskState, ABrokenTableIsMovedAsideAndNumberingResumesAboveItsDigits) {
  TempDir dir;
  World world;
  const std::string broken = "{\"next\": 12, \"ids\": {\"4\": 11,";
  dir.write("pseudonyms.json", broken);
  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), world.team, world.loaded);
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(dir.read("pseudonyms.json.bad"), broken);
  EXPECT_EQ(state->pseudonyms.ids, (Ids{{7, 13}, {3, 14}, {2, 15}, {9, 16}}));
  EXPECT_EQ(state->pseudonyms.next, 17u);
}

TEST(MaskState, TheSalvageFloorIsTheLargestDigitRunThatFits) {
  struct Case {
    std::string bytes;
    std::uint64_t floor;
  };
  const Case cases[] = {
      {"", 0},
      {"{\"next\": ", 0},
      {"{\"next\": 12, \"ids\": {\"4\": 11", 12},
      {"99999999999999999999", 0},  // beyond 64 bits
      {"99999999999999999999 7", 7},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"007x3", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(mask::salvage_floor(c.bytes), c.floor) << c.bytes;
}

TEST(MaskState, NumberingRefusesRatherThanPassTheLargestNumber) {
  TempDir dir;
  World world;
  dir.write("pseudonyms.json", "18446744073709551615");
  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), world.team, world.loaded);
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error(),
            "Velloran could not save its pseudonyms: no pseudonym number is left above the largest one in use");
}

TEST(MaskState, AFolderThatCannotBeWrittenEndsTheCall) {
  TempDir dir;
  World world;
  dir.write("plain-file", "");
  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path() / "plain-file", world.team, world.loaded);
  ASSERT_FALSE(state);
  EXPECT_TRUE(state.error().starts_with("Velloran could not save its pseudonyms: ")) << state.error();
  EXPECT_GT(state.error().size(), std::string_view("Velloran could not save its pseudonyms: ").size());
}

TEST(MaskState, PeopleNamesAndOutsiders) {
  TempDir dir;
  dir.write("lang.json", R"({"lang":"pl"})");
  files::TeamSettings team;
  team.people = {{7, "Jan Kowalski", "jkowalski", {}}, {5, "Piotr Zieliński", "pzielinski", {}}};
  cache::LoadedData loaded;
  loaded.me = cache::Me{5, "pzielinski", "Piotr Zieliński"};
  loaded.lookups.users = {{9, "Katarzyna Nowak"}};
  loaded.lookups.members = {{1, {7}}, {2, {8}}};
  loaded.lookups.issue_people = {4};
  // 9 and 4 write on a ticket of project 1; 8 is a member of project 2.
  loaded.issues.emplace(
      10, Ticket(10).project(1).author(9, "K. Nowak").assigned(7).journal(testing_support::Journal(1).by(4)));
  loaded.issues.emplace(11, Ticket(11).project(1).author(8, "Olga Maj"));
  loaded.issues.emplace(12, Ticket(12).project(3).author(9, "K. Nowak"));

  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), team, loaded);
  ASSERT_TRUE(state) << state.error();
  EXPECT_TRUE(state->polish);
  EXPECT_EQ(state->someone_word, "ktoś");
  ASSERT_EQ(state->people.size(), 2u);  // the user is a member and is listed once
  EXPECT_EQ(state->names.at(9), "Katarzyna Nowak");
  EXPECT_FALSE(state->pseudonyms.ids.contains(5));

  EXPECT_TRUE(mask::contains_id_pair(*state, 9, 1));
  EXPECT_FALSE(mask::contains_id_pair(*state, 9, 3));  // project 3 keeps no member list
  EXPECT_TRUE(mask::contains_first_id(*state, 9));
  EXPECT_FALSE(mask::contains_first_id(*state, 4));  // a known ticket person
  EXPECT_FALSE(mask::contains_first_id(*state, 8));  // a member elsewhere
  EXPECT_FALSE(mask::contains_first_id(*state, 7));  // a team member
}

// Tables built on the helper thread are read only once built; a build that
// failed is heard by every reader, never read as empty tables that would let
// every name through.
TEST(MaskState, TablesFromTheHelperThreadAreReadOnlyWhole) {
  TempDir dir;
  World world;
  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), world.team, world.loaded);
  ASSERT_TRUE(state) << state.error();
  ASSERT_TRUE(state->tables_build);
  EXPECT_EQ(mask::mask_text_own_table(*state, "Jan Kowalski i Anna Nowak"), "Person-1 i Person-2");

  state->tables_build = std::make_shared<const mask::TablesBuild>([]() -> mask::NameTables {
    throw std::runtime_error("out of memory");
  });
  state->tables = mask::TablesBuild::tables(state->tables_build);
  for (int reader = 0; reader < 2; ++reader) {
    EXPECT_THROW(static_cast<void>(state->name_tables()), std::runtime_error);
  }
}

// Four processes build their states at once over overlapping people and
// hand out more numbers during the call; no person gets two numbers and no
// number two people.
TEST(MaskState, ProcessesNumberingAtOnceNeverShareANumber) {
  constexpr int kProcesses = 4;
  TempDir dir;
  const auto children = testing_support::fork_children(kProcesses, [&](int p) {
    for (int round = 0; round < 20; ++round) {
      files::TeamSettings team;
      team.people = {{1, "Jan Kowalski", "", {}}};
      cache::LoadedData loaded;
      auto id = static_cast<std::uint64_t>(100 * p + round + 10);
      loaded.issues.emplace(1, Ticket(1).author(id).assigned(1000 + round));
      auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), team, loaded);
      if (!state) return 1;
      for (int attempt = 0; attempt < 10; ++attempt) {
        (void)mask::pseudonym_of(*state, 5000 + static_cast<std::uint64_t>(round));
        auto outcome = mask::save_new_pseudonyms(*state, json::Value(true));
        if (std::holds_alternative<json::Value>(outcome)) break;
        auto reloaded = mask::load_mask_state(files::Level::NoPeople, dir.path(), team, loaded);
        if (!reloaded) return 1;
        *state = std::move(*reloaded);
      }
    }
    return 0;
  });
  testing_support::expect_clean_exits(children, "a process failed to number");
  auto table = store::load_pseudonyms(dir.path(), "pseudonyms");
  ASSERT_TRUE(table);
  constexpr std::size_t kPeople = 1 + kProcesses * 20 + 20 + 20;
  EXPECT_EQ(table->ids.size(), kPeople);
  std::set<std::uint64_t> numbers;
  for (const auto& [id, n] : table->ids) numbers.insert(n);
  EXPECT_EQ(numbers.size(), kPeople);
  EXPECT_LT(*numbers.rbegin(), table->next);
}

// A team whose names the ticket server writes in many ways, as a call
// builds its state: Person-1 Jan Zieliński, 2 Tomasz Wróbel, 3 Marek
// Stępień, 4 Oleksandr Bondarenko, 5 Zawadzki Robert, 6 Zosia Mazur, 7
// Jürgen Müller, 8 Conor O'Brien, 9 the service account Jenkins CI, 10 Anna
// Żołnierczyk, 11 Mark Turner, 12 Grace Kowalska, 13 Krzysztof Adamiec, 14
// Aleksander Lis; on the tickets only, 15 "Kozieł Bartosz", 16 "Nowicki,
// Henryk", 17 "Xawery K." and 18 "M. Kołodziej".
struct NamedWorld {
  files::TeamSettings team;
  cache::LoadedData loaded;

  NamedWorld() {
    team.people = {{11, "Jan Zieliński", "jzielinski", {}},     {12, "Tomasz Wróbel", "twrobel", {}},
                   {13, "Marek Stępień", "mstepien", {}},       {14, "Oleksandr Bondarenko", "obondarenko", {}},
                   {15, "Zawadzki Robert", "rzawadzki", {}},    {16, "Zosia Mazur", "zmazur", {}},
                   {17, "Jürgen Müller", "jmuller", {}},        {18, "Conor O'Brien", "cobrien", {}},
                   {19, "Jenkins CI", "jenkins", {}},           {20, "Anna Żołnierczyk", "azolnierczyk", {}},
                   {21, "Mark Turner", "mturner", {}},          {22, "Grace Kowalska", "gkowalska", {}},
                   {23, "Krzysztof Adamiec", "kadamiec", {}},   {24, "Aleksander Lis", "alis", {}}};
    loaded.me = cache::Me{5, "pnowak", "Piotr Nowak"};
    loaded.issues.emplace(10, Ticket(10).author(31, "Kozieł Bartosz").assigned(11));
    loaded.issues.emplace(11, Ticket(11).author(32, "Nowicki, Henryk"));
    loaded.issues.emplace(12, Ticket(12).author(33, "Xawery K.").assigned(34, "M. Kołodziej"));
  }
};

TEST(MaskState, NamesAreFoundInTheFormsTeamsWriteThem) {
  TempDir dir;
  NamedWorld world;
  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), world.team, world.loaded);
  ASSERT_TRUE(state) << state.error();
  ASSERT_EQ(state->pseudonyms.ids.at(24), 14u);
  ASSERT_EQ(state->pseudonyms.ids.at(32), 16u);
  struct Case {
    std::string_view text;
    std::string_view masked;
  };
  static constexpr Case kCases[] = {
      // A mobile "e" falls out of the declined surname.
      {"Przekaż Wróblowi, rozmawiałem z Wróblem, u Wróbla.", "Przekaż Person-2, rozmawiałem z Person-2, u Person-2."},
      {"Stępnia nie było; daj Stępniowi, ze Stępniem.", "Person-3 nie było; daj Person-3, ze Person-3."},
      {"Adamca nie ma, Adamcowi wysłałem.", "Person-13 nie ma, Person-13 wysłałem."},
      {"Kozła pytałem, Kozłowi wysłałem.", "Person-15 pytałem, Person-15 wysłałem."},
      // A teammate's surname that is a word is the teammate in lower case
      // too: nothing in the text tells the bird.
      {"wróbel na dachu, Wróbelek", "Person-2 na dachu, Wróbelek"},
      // A surname in "o", declined as a name in "a" or as a man's name.
      {"Bondarenki nie ma, daj Bondarence, z Bondarenką, Bondarenkowi.",
       "Person-4 nie ma, daj Person-4, z Person-4, Person-4."},
      // The family in the plural.
      {"Byłem u Zielińskich, Kowalskich nie było, Zielińscy są.", "Byłem u Person-1, Person-12 nie było, Person-1 są."},
      // Diminutives.
      // "Sasza" serves Aleksander and Oleksandr alike; "Sasha", as the
      // Ukrainian is written in English, Oleksandr alone.
      {"Krzysiek, Krzyśkowi i Sasza, Saszy.", "Person-13, Person-13 i Person-4/Person-14, Person-4/Person-14."},
      {"Sasha", "Person-4"},
      // Display names in every order and form.
      {"Zawadzki potwierdził, zapytaj Zawadzkiego, Robert Zawadzki, Roberta Zawadzkiego.",
       "Person-5 potwierdził, zapytaj Person-5, Person-5, Person-5."},
      {"Kozieł Bartosz, Bartosz Kozieł, Kozła.", "Person-15, Person-15, Person-15."},
      {"Bartosza Kozła, Kozłowi Bartoszowi, Henrykowi Nowickiemu, HENRYKA NOWICKIEGO.",
       "Person-15, Person-15, Person-16, Person-16."},
      {"Nowicki, Henryk; Henryk Nowicki; Nowickiemu.", "Person-16; Person-16; Person-16."},
      {"Zofia Mazur, Pani Zofio, Zosia, Zosi.", "Person-6, Pani Person-6, Person-6, Person-6."},
      {"Xawery K. i M. Kołodziej, Kołodzieja.", "Person-17 i Person-18, Person-18."},
      // Initials beside a surname.
      {"J. Zieliński, Zieliński J., J.Zieliński.", "Person-1, Person-1, Person-1."},
      {"B. Kozieł i A. Nowacki", "Person-15 i A. Nowacki"},
      // Spellings.
      {"Zołnierczyk, Zolnierczyk, Żolnierczyk, Zołnierczykowi.", "Person-10, Person-10, Person-10, Person-10."},
      {"Zie\u00adliński i Wró\u200bbla", "Person-1 i Person-2"},
      {"O’Brien, O'Brien, OBrien, O’Briena.", "Person-8, Person-8, Person-8, Person-8."},
      {"Jurgen Muller, Juergen Mueller, Müllera.", "Person-7, Person-7, Person-7."},
      {"JanZieliński, Ołeksandr.", "Person-1, Person-4."},
      {"JanKowalski, McDonald, JavaScript", "JanKowalski, McDonald, JavaScript"},
      // Acronyms of a display name name nobody; the account's login names
      // it only where a login stands, the tool's name elsewhere is a word;
      // the near misses stay.
      {"CI is green, QA too, Jenkins failed.", "CI is green, QA too, Jenkins failed."},
      {"Ask @jenkins, Author: jenkins.", "Ask @Person-9, Author: Person-9."},
      {"wiosnę, w marcu, marzec, róża, kot, Los Angeles, lis", "wiosnę, w marcu, marzec, róża, kot, Los Angeles, lis"},
  };
  for (const Case& c : kCases) EXPECT_EQ(mask::mask_text_own_table(*state, c.text), c.masked) << c.text;
}

TEST(MaskState, TheWayBackWritesTheDeclinedForms) {
  TempDir dir;
  NamedWorld world;
  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), world.team, world.loaded);
  ASSERT_TRUE(state) << state.error();
  state->polish = true;
  struct Case {
    std::string_view text;
    std::string_view written;
    std::string_view shown;  // the written text masked again
  };
  static constexpr Case kCases[] = {
      {"Przekażę to Person-2/Person-3:dat jutro.", "Przekażę to Tomaszowi Wróblowi/Markowi Stępniowi jutro.",
       "Przekażę to Person-2/Person-3 jutro."},
      {"dla Person-4/Person-13", "dla Oleksandra Bondarenki/Krzysztofa Adamca", "dla Person-4/Person-13"},
      {"z Person-5/Person-1", "z Zawadzkim Robertem/Janem Zielińskim", "z Person-5/Person-1"},
  };
  for (const Case& c : kCases) {
    const std::string written = mask::replace_pseudonyms(*state, c.text);
    EXPECT_EQ(written, c.written) << c.text;
    EXPECT_EQ(mask::mask_text_own_table(*state, written), c.shown) << written;
  }
  EXPECT_EQ(mask::mask_text_own_table(*state, "Przekażę to Wróblowi jutro."), "Przekażę to Person-2 jutro.");
}

// Service accounts and the people whose forms slipped through, as a call
// builds its state: Person-1 the import account System Importu, 2 Oleksandr
// Bondarenko, 3 Jan Zieliński; on the tickets only, 4 Test User, 5 Support
// Team, 6 Build Server, 7 GitLab Bot, 8 Admin Admin, 9 Tomasz Węgiel, 10
// Adam Gołąb, 11 Małgorzata Kołodziej, 12 Ewa Kaczmarczyk.
struct AccountsWorld {
  files::TeamSettings team;
  cache::LoadedData loaded;

  AccountsWorld() {
    team.people = {{11, "System Importu", "sysimport", {}},
                   {12, "Oleksandr Bondarenko", "obondarenko", {}},
                   {13, "Jan Zieliński", "jzielinski", {}}};
    loaded.me = cache::Me{5, "pnowak", "Piotr Nowak"};
    loaded.issues.emplace(10, Ticket(10).author(31, "Test User").assigned(32, "Support Team"));
    loaded.issues.emplace(11, Ticket(11).author(33, "Build Server").assigned(34, "GitLab Bot"));
    loaded.issues.emplace(12, Ticket(12).author(35, "Admin Admin").assigned(36, "Tomasz Węgiel"));
    loaded.issues.emplace(13, Ticket(13).author(37, "Adam Gołąb").assigned(38, "Małgorzata Kołodziej"));
    loaded.issues.emplace(14, Ticket(14).author(39, "Ewa Kaczmarczyk"));
  }
};

TEST(MaskState, AnAccountLendsNoFirstNameAndNoCaseForms) {
  TempDir dir;
  AccountsWorld world;
  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), world.team, world.loaded);
  ASSERT_TRUE(state) << state.error();
  ASSERT_EQ(state->pseudonyms.ids.at(11), 1u);
  ASSERT_EQ(state->pseudonyms.ids.at(34), 7u);
  struct Case {
    std::string_view text;
    std::string_view masked;
  };
  static constexpr Case kCases[] = {
      // The words of an account are words.
      {"W systemie plików brak miejsca.", "W systemie plików brak miejsca."},
      {"System V, systemem, systemowi, NOTIFY YOUR SYSTEM MANAGER", "System V, systemem, systemowi, NOTIFY YOUR SYSTEM MANAGER"},
      {"W teście. Test mode: nothing was changed.", "W teście. Test mode: nothing was changed."},
      {"Support reading a TCP header option; Build-Depends", "Support reading a TCP header option; Build-Depends"},
      {"GitLab Runner, admin panel, Admin", "GitLab Runner, admin panel, Admin"},
      // The account as written still names it, and so does its login.
      {"System Importu wczytał plik, SYSTEM IMPORTU też.", "Person-1 wczytał plik, Person-1 też."},
      {"Test User, Support Team i Build Server", "Person-4, Person-5 i Person-6"},
      {"GitLab Bot: pipeline failed; Admin Admin", "Person-7: pipeline failed; Person-8"},
      {"cc @sysimport", "cc @Person-1"},
  };
  for (const Case& c : kCases) EXPECT_EQ(mask::mask_text_own_table(*state, c.text), c.masked) << c.text;
}

TEST(MaskState, TheFormsThatSlippedThroughAreHidden) {
  TempDir dir;
  AccountsWorld world;
  auto state = mask::load_mask_state(files::Level::NoPeople, dir.path(), world.team, world.loaded);
  ASSERT_TRUE(state) << state.error();
  ASSERT_EQ(state->pseudonyms.ids.at(39), 12u);
  struct Case {
    std::string_view text;
    std::string_view masked;
  };
  static constexpr Case kCases[] = {
      // The mobile "e" after "gi"; the near misses stay words.
      {"Węgla nie było, daj Węglowi, z Węglem.", "Person-9 nie było, daj Person-9, z Person-9."},
      {"Węgiel i Tomasz Węgiel", "Person-9 i Person-9"},
      {"węgiel kamienny, Węgry", "węgiel kamienny, Węgry"},
      // "ą" to "ę", and the form its bearers also write.
      {"Gołębia, Gołębiowi, Gołębiem, Gołąba, Gołąbowi", "Person-10, Person-10, Person-10, Person-10, Person-10"},
      {"gołąb na dachu, Gołębiewski", "gołąb na dachu, Gołębiewski"},
      // Joined with a hyphen, a second account numbered.
      {"malgorzata-kolodziej, malgorzata.kolodziej", "Person-11, Person-11"},
      // The initial before a surname, also one that is a word ("kołodziej",
      // "gołąb"), where the two together are none.
      {"ekaczmarczyk, e.kaczmarczyk, ekaczmarczyk3", "Person-12, Person-12, Person-12"},
      {"mkolodziej, agolab", "Person-11, Person-10"},
      {"konto jzielinski2 i jan.zielinski12", "konto Person-3 i Person-3"},
      // Digits glued after it number it whatever follows them; the label
      // keeps apart from them.
      {"jzielinski2024x, kolodziej-x", "Person-3 2024x, kolodziej-x"},
      // A short first name in lower case beside its bearer's surname.
      {"jan zieliński, ewa kaczmarczyk, ewy kaczmarczyk", "Person-3, Person-12, Person-12"},
      {"jan zieliński", "Person-3"},
      {"jan i ewa, jan kowalski, ewa zielińska", "jan i ewa, jan kowalski, ewa zielińska"},
      // The diminutive of the Ukrainian name.
      {"Sasza, Saszy, Saszą", "Person-2, Person-2, Person-2"},
  };
  for (const Case& c : kCases) EXPECT_EQ(mask::mask_text_own_table(*state, c.text), c.masked) << c.text;
}

}  // namespace
