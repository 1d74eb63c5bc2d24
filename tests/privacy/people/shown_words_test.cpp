#include "privacy/people/shown_words.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "privacy/mask_state.h"
#include "privacy/mask_text.h"
#include "support/cache_builder.h"
#include "support/mask_world.h"
#include "support/process.h"

namespace mask {
namespace {

// A team whose people's first names and logins are words, and people of the
// cache who share them. Teammates Marek Wilk, Wiktoria Orzeł, William
// Turner, Arkadiusz Zięba and the user Tomasz Kowalski; outside the team
// Pola Kamińska ("pola"), Maja Wójcik, Marek Jabłoński ("marek"), Frank Long,
// Rose Baker ("rose"), Jack Miller, Will Parker ("will"), Bill Carter, May
// Fields, Anna Sowa ("asowa"), Piotr Kot ("pkot"), Kamil Kot ("kot"), Jan Lis
// ("lis"), Mark Lee, Max Pietrzak, and the accounts Build Server ("build")
// and Admin Admin ("admin").
struct WordTeam {
  testing_support::TempDir dir;
  files::TeamSettings team;
  cache::LoadedData loaded;
};

MaskState word_team(WordTeam& world) {
  world.dir.write("lang.json", R"({"lang":"pl"})");
  world.team.people = {{1, "Marek Wilk", "mwilk", {}},        {2, "Wiktoria Orzeł", "worzel", {}},
                       {3, "William Turner", "wturner", {}},  {4, "Arkadiusz Zięba", "azieba", {}},
                       {5, "Tomasz Kowalski", "tkowalski", {}}};
  world.loaded.me = cache::Me{5, "tkowalski", "Tomasz Kowalski"};
  world.loaded.lookups.users = {{20, "Pola Kamińska"}, {21, "Maja Wójcik"},  {22, "Marek Jabłoński"},
                                {23, "Frank Long"},    {24, "Rose Baker"},   {25, "Jack Miller"},
                                {26, "Will Parker"},   {27, "Bill Carter"},  {28, "May Fields"},
                                {29, "Anna Sowa"},     {30, "Piotr Kot"},    {31, "Jan Lis"},  {32, "Kamil Kot"},
                                {33, "Mark Lee"},      {34, "Max Pietrzak"},
                                {40, "Build Server"},  {41, "Admin Admin"}};
  world.loaded.lookups.shared_people = {{20, "pola"}, {22, "marek"}, {24, "rose"}, {26, "will"}, {29, "asowa"},
                                        {30, "pkot"}, {31, "lis"},   {32, "kot"},   {40, "build"}, {41, "admin"}};
  auto state = load_mask_state(files::Level::NoPeople, world.dir.path(), world.team, world.loaded);
  EXPECT_TRUE(state) << state.error();
  return std::move(*state);
}

// The word stands alone in the masked text: not inside a label or a longer word.
bool holds_word(std::string_view text, std::string_view word) {
  auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || !alnum(text[at - 1])) && (end == text.size() || !alnum(text[end]))) return true;
  }
  return false;
}

// Where a team's text stands: a subject and a note as plain text, a
// description as HTML, a comment as Markdown. `{}` is the sentence.
struct Place {
  std::string_view name;
  std::string_view shape;
  bool note = false;
};
constexpr Place kPlaces[] = {
    {"subject", "{}"},
    {"paragraph", "<p>{}</p>"},
    {"list item", "<ul><li>{}</li></ul>"},
    {"cell", "<table><tr><td>{}</td></tr></table>"},
    {"Markdown list item", "- {}"},
    {"Markdown heading", "## {}"},
    {"Markdown quote", "> {}"},
    {"note", "{}", true},
};

std::string masked_in(MaskState& state, const Place& place, std::string_view sentence) {
  const std::string text = fmt::format(fmt::runtime(place.shape), sentence);
  return place.note ? mask_note_text(state, text) : mask_text_own_table(state, text);
}

// A sentence's first word is a name whatever word follows it: every word
// that once told a word from a name there, after first names that are
// words (of a teammate and of someone outside the team) and diminutives.
TEST(ShownWords, NoFollowerShowsASentenceStart) {
  WordTeam world;
  MaskState state = word_team(world);
  constexpr std::string_view kNames[] = {"Marek", "Pola", "Maja", "Will", "Bill", "Rose",
                                         "Frank", "Jack", "May",  "Tomek", "Arek"};
  constexpr std::string_view kFollowers[] = {
      "you", "we", "they", "he", "she", "it", "i", "this", "that", "these", "those", "the", "a", "an", "there",
      "our", "your", "their", "his", "her", "my", "its", "not", "be", "also", "only", "never", "always", "still",
      "then", "as", "are", "were", "have", "exit", "return", "fail", "work", "cause", "contain", "use", "nie",
      "się", "to", "ten", "ta", "te", "tego", "tej", "jest", "są", "będą", "mogą", "muszą", "sobie", "siebie",
      "już", "też", "tylko", "plik", "pliku", "program", "proces", "kod", "tekst", "2", "i"};
  for (const Place& place : kPlaces)
    for (const std::string_view name : kNames)
      for (const std::string_view follower : kFollowers) {
        if (name == "May" && follower == "2") continue;  // a date: SentencesOfATeam
        const std::string sentence = fmt::format("{} {} sprawdzi logi.", name, follower);
        const std::string masked = masked_in(state, place, sentence);
        EXPECT_FALSE(holds_word(masked, name)) << place.name << ": " << masked;
      }
}

// The sentences of a team's tickets that showed a name, and beside them the
// shapes no sentence about a person takes, which keep their words.
TEST(ShownWords, SentencesOfATeam) {
  WordTeam world;
  MaskState state = word_team(world);
  struct Case {
    std::string_view sentence;
    std::string_view shown;  // what the text still shows, empty for nothing of a name
    std::string_view hidden;
  };
  const Case kCases[] = {
      {"Marek nie odpisał na maila.", "", "Marek"},
      {"Marek jest na urlopie.", "", "Marek"},
      {"Marek to sprawdzi.", "", "Marek"},
      {"Marek się tym zajmie.", "", "Marek"},
      {"Marek też to widzi.", "", "Marek"},
      {"Pola nie może się zalogować.", "", "Pola"},
      {"Maja już wysłała poprawkę.", "", "Maja"},
      {"Tomek nie odpisał.", "", "Tomek"},
      {"Arek już to poprawia", "", "Arek"},
      {"Will also check the logs.", "", "Will"},
      {"Bill still waits for the build.", "", "Bill"},
      {"Frank then asked for a rollback.", "", "Frank"},
      {"Rose never got the e-mail.", "", "Rose"},
      {"Jack only saw it on staging.", "", "Jack"},
      {"Frank to check the logs tomorrow.", "", "Frank"},
      {"Marek i Kuba to sprawdzą.", "", "Marek"},
      {"Marek są nowe logi, zerknij.", "", "Marek"},
      {"Pola 2 razy pytała o to.", "", "Pola"},
      {"Will you were right about the cache.", "", "Will"},
      {"Will the build is green.", "", "Will"},
      {"Will you check it?", "", "Will"},
      // A contraction and a month beside a day number are no names.
      {"Won't fix, don't ask.", "Won't", ""},
      {"Wydanie May 5, potem 11 May.", "May 5", ""},
      {"May said so on May 5.", "May 5", "May said"},
  };
  for (const Place& place : kPlaces)
    for (const Case& c : kCases) {
      const std::string masked = masked_in(state, place, c.sentence);
      if (!c.shown.empty()) {
        EXPECT_NE(masked.find(c.shown), std::string::npos) << place.name << ": " << masked;
      }
      if (!c.hidden.empty()) {
        EXPECT_EQ(masked.find(c.hidden), std::string::npos) << place.name << ": " << masked;
      }
    }
}

// A person's login stays hidden where it reads as a word, bare and in a
// login's place; an account's login that is a word ("build", "admin") is
// hidden in a login's place only.
TEST(ShownWords, LoginsThatAreWords) {
  WordTeam world;
  MaskState state = word_team(world);
  constexpr std::string_view kLoginPlaces[] = {
      "@{} zerknij", "ssh {}@srv01 nie działa.", "Pliki są w /home/{}/raporty.",
      "Dane w /Users/{}/logs", "user: {}", "login: {}", "Commit author: {}", "Zaloguj się jako {} na serwerze.",
      "Log in as {} on the server.", "Send it to {} now.", "Dodaj do {} uprawnienia."};
  constexpr std::string_view kPersonLogins[] = {"marek", "pola", "kot", "lis", "rose", "will", "asowa"};
  constexpr std::string_view kAccountLogins[] = {"build", "admin"};
  for (const std::string_view shape : kLoginPlaces) {
    for (const std::string_view login : kPersonLogins) {
      const std::string masked = mask_text_own_table(state, fmt::format(fmt::runtime(shape), login));
      EXPECT_FALSE(holds_word(masked, login)) << masked;
    }
    for (const std::string_view login : kAccountLogins) {
      const std::string masked = mask_text_own_table(state, fmt::format(fmt::runtime(shape), login));
      EXPECT_FALSE(holds_word(masked, login)) << masked;
    }
  }
  // Bare, a person's login is hidden; an account's login is a word there.
  for (const std::string_view login : kPersonLogins)
    for (const std::string_view shape : {"Kontakt: {}, pkot.", "Napisz, czy {} też widzi."}) {
      const std::string masked = mask_text_own_table(state, fmt::format(fmt::runtime(shape), login));
      EXPECT_FALSE(holds_word(masked, login)) << masked;
      EXPECT_FALSE(holds_word(masked, "pkot")) << masked;
    }
  constexpr std::string_view kWords[] = {"The build is green.", "Ask the admin of the server.",
                                         "Nowy build i admin panel."};
  for (const std::string_view text : kWords) EXPECT_EQ(mask_text_own_table(state, text), text);
}

// An identifier gives back only a common word that is no one's surname nor
// a person's login.
TEST(ShownWords, Identifiers) {
  WordTeam world;
  MaskState state = word_team(world);
  constexpr std::string_view kKept[] = {"PATH_MAX", "CAP_SYS_ADMIN", "$USER", "READLINE_MARK", "MAX_2"};
  for (const std::string_view text : kKept) EXPECT_EQ(mask_text_own_table(state, text), text);
  struct Case {
    std::string_view text;
    std::vector<std::string_view> hidden;
  };
  const Case kHidden[] = {
      {"Build KOWALSKI_2 nie przeszedł.", {"KOWALSKI"}},
      {"Konto WILK_TEST wygasło.", {"WILK"}},
      {"Login PKOT_ADM jest zablokowany.", {"PKOT"}},
      {"Konto MWILK_ADM i mwilk_adm.", {"MWILK", "mwilk"}},
      {"Build ASOWA_2 i $ASOWA.", {"ASOWA"}},
      {"Użyj $WILK i $KOT", {"WILK", "KOT"}},
      {"Set $TURNER before the build.", {"TURNER"}},
      {"$ROSE_BAKER and ROSE_BAKER_2 differ.", {"ROSE", "BAKER"}},
      {"Zmienna $MAREK jest pusta.", {"MAREK"}},
  };
  for (const Case& c : kHidden) {
    const std::string masked = mask_text_own_table(state, c.text);
    for (const std::string_view word : c.hidden) EXPECT_EQ(masked.find(word), std::string::npos) << masked;
  }
}

// The rules read the text around a form, and nothing else.
TEST(ShownWords, LoginPlaces) {
  struct Case {
    std::u32string_view text;
    std::size_t position;
    std::size_t end;
    bool place;
  };
  constexpr Case kCases[] = {
      {U"ssh admin@srv01", 4, 9, true},      {U"admin@", 0, 5, false},          {U"/home/admin/x", 6, 11, true},
      {U"User:  admin", 7, 12, true},        {U"user admin", 5, 10, false},    {U"jako admin", 5, 10, true},
      {U"Log in as admin", 10, 15, true},    {U"has admin", 4, 9, false},       {U"The admin said", 4, 9, false},
      {U"@admin", 1, 6, true},               {U"do admin", 3, 8, true},          {U"undo admin", 5, 10, false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(login_place(std::span(c.text.data(), c.text.size()), c.position, c.end), c.place) << c.position;
}

}  // namespace
}  // namespace mask
