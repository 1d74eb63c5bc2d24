#include "privacy/people/shown_words.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "privacy/excerpt.h"
#include "privacy/mask_state.h"
#include "privacy/mask_text.h"
#include "support/cache_builder.h"
#include "support/mask_world.h"
#include "support/process.h"
#include "text/unicode.h"

namespace mask {
namespace {

// A team whose people's first names and logins are words, and people of the
// cache who share them. Teammates Marek Wilk, Wiktoria Orzeł, William
// Turner, Arkadiusz Zięba, Jadwiga Wąsikowska ("may"), Dominika Pszczółkowska
// ("dom") and the user Tomasz Kowalski; outside the team Pola Kamińska
// ("pola"), Maja Wójcik ("maj"), Marek Jabłoński ("marek"), Frank Long, Rose
// Baker ("rose"), Jack Miller, Will Parker ("will"), Bill Carter, May Fields,
// Anna Sowa ("asowa"), Piotr Kot ("pkot"), Kamil Kot ("kot"), Jan Lis
// ("lis"), Mark Lee ("mark"), Max Pietrzak, Hanna Sikorska ("sam"), Zofia Kędzior
// ("sue"), someone known by the login "ankry" alone, Ysolde Brankwith
// ("builds"), Quenby Vardall ("guides") and Teodor Wąchała ("zadania"), and
// the accounts Build Server ("build"), Admin Admin ("admin"), Support Team
// ("support"), Anonymous ("anonymous"), Metrics Server ("max"), and those
// named after their tools: Jenkins CI ("jenkins"), GitLab Runner ("gitlab"),
// Grafana Alerts ("grafana"), SonarQube Bot ("sonar") and Dział Kadr
// ("kadry").
struct WordTeam {
  testing_support::TempDir dir;
  files::TeamSettings team;
  cache::LoadedData loaded;
};

MaskState word_team(WordTeam& world) {
  world.dir.write("lang.json", R"({"lang":"pl"})");
  world.team.people = {{1, "Marek Wilk", "mwilk", {}},        {2, "Wiktoria Orzeł", "worzel", {}},
                       {3, "William Turner", "wturner", {}},  {4, "Arkadiusz Zięba", "azieba", {}},
                       {5, "Tomasz Kowalski", "tkowalski", {}}, {6, "Jadwiga Wąsikowska", "may", {}},
                       {7, "Dominika Pszczółkowska", "dom", {}}};
  world.loaded.me = cache::Me{5, "tkowalski", "Tomasz Kowalski"};
  world.loaded.lookups.users = {{20, "Pola Kamińska"}, {21, "Maja Wójcik"},  {22, "Marek Jabłoński"},
                                {23, "Frank Long"},    {24, "Rose Baker"},   {25, "Jack Miller"},
                                {26, "Will Parker"},   {27, "Bill Carter"},  {28, "May Fields"},
                                {29, "Anna Sowa"},     {30, "Piotr Kot"},    {31, "Jan Lis"},  {32, "Kamil Kot"},
                                {33, "Mark Lee"},      {34, "Max Pietrzak"}, {35, "Hanna Sikorska"},
                                {36, "Zofia Kędzior"}, {40, "Build Server"}, {41, "Admin Admin"},
                                {42, "Support Team"},  {43, "Anonymous"},    {44, "Metrics Server"},
                                {46, "Jenkins CI"},    {47, "GitLab Runner"}, {48, "Grafana Alerts"},
                                {49, "SonarQube Bot"}, {50, "Dział Kadr"},   {51, "Ysolde Brankwith"},
                                {52, "Quenby Vardall"}, {53, "Teodor Wąchała"}};
  world.loaded.lookups.shared_people = {{20, "pola"},  {21, "maj"},     {22, "marek"},   {24, "rose"},
                                        {26, "will"},  {29, "asowa"},   {30, "pkot"},    {31, "lis"},
                                        {32, "kot"},   {35, "sam"},     {36, "sue"},     {40, "build"},
                                        {41, "admin"}, {42, "support"}, {43, "anonymous"}, {44, "max"}, {33, "mark"},
                                        {45, "ankry"}, {46, "jenkins"}, {47, "gitlab"},  {48, "grafana"},
                                        {49, "sonar"}, {50, "kadry"},   {51, "builds"},  {52, "guides"},
                                        {53, "zadania"}};
  auto state = load_mask_state(files::Level::NoPeople, world.dir.path(), world.team, world.loaded);
  EXPECT_TRUE(state) << state.error();
  return std::move(*state);
}

// How often the word stands alone in the text: not inside a label or a longer word.
std::size_t word_count(std::string_view text, std::string_view word) {
  auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || !alnum(text[at - 1])) && (end == text.size() || !alnum(text[end]))) ++count;
  }
  return count;
}
bool holds_word(std::string_view text, std::string_view word) { return word_count(text, word) > 0; }

// Where a team's text stands: a subject and a note as plain text, a
// description as HTML, a comment as Markdown, and a comment's one-line
// excerpt, which folds its lines. `{}` is the sentence.
struct Place {
  std::string_view name;
  std::string_view shape;
  bool note = false;
  bool excerpt = false;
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
    {"excerpt", "<p>Dzięki.</p><p>{}</p>", false, true},
};

std::string masked_in(MaskState& state, const Place& place, std::string_view sentence) {
  const std::string text = fmt::format(fmt::runtime(place.shape), sentence);
  if (place.excerpt) return mcp::mask_excerpt(state, text);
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

// The logins of `word_team` that are words in any of their forms or name
// a tool, by whose they are.
enum class Whose { Teammate, Outsider, Account };
struct WordLogin {
  std::string_view login;
  Whose whose;
};
constexpr WordLogin kWordLogins[] = {
    {"may", Whose::Teammate},     {"dom", Whose::Teammate},     {"will", Whose::Outsider},
    {"pola", Whose::Outsider},    {"marek", Whose::Outsider},   {"sam", Whose::Outsider},
    {"maj", Whose::Outsider},     {"kot", Whose::Outsider},     {"lis", Whose::Outsider},
    {"rose", Whose::Outsider},    {"sue", Whose::Outsider},     {"admin", Whose::Account},
    {"build", Whose::Account},    {"support", Whose::Account},  {"anonymous", Whose::Account},
    {"jenkins", Whose::Account},  {"gitlab", Whose::Account},   {"grafana", Whose::Account},
    {"sonar", Whose::Account},    {"kadry", Whose::Account},    {"builds", Whose::Outsider},
    {"guides", Whose::Outsider},  {"zadania", Whose::Outsider}};

// Where the text's syntax holds a login, a login that is a word is hidden,
// whoever bears it.
TEST(ShownWords, WordLoginsInALoginsPlace) {
  WordTeam world;
  MaskState state = word_team(world);
  constexpr std::string_view kShapes[] = {
      "@{} zerknij",
      "ssh {}@srv01 nie działa.",
      "Pliki są w /home/{}/raporty.",
      "Dane w /Users/{}/logs",
      "Profil w C:\\Users\\{}\\AppData.",
      "Profil w c:/users/{}/AppData.",
      "user: {}",
      "User: {}",
      "login: {}",
      "Konto: {} wygasło.",
      "Konta: asowa, {}.",
      "Account: {}",
      "Autor: {}",
      "Commit author: {}",
      "cc: asowa; {}",
      "Kontakt: {}, pkot.",
      "Kontakt: asowa, {}",
      "Contact: Anna Sowa, {}",
      "Owner: {}",
      "Właściciel: {}",
      "Wlasciciel: {}",
      "Assignee: {}",
      "Przypisany: {}",
      "Reporter: {}",
      "Zgłaszający: {}",
      "**Kontakt:** {}",
      "Kontakt: *{}*",
      "**Kontakt**: asowa, {}",
      "<b>Kontakt:</b> {}",
      "sudo -u {} ls",
      "sudo -H -u {} ls",
      "su - {}",
      "su -l {}",
      "su {}",
      "chown {} plik",
      "chown -R {}:staff /srv",
      "Log in as {} on the server.",
      "You are logged in as {} now.",
      "Login as {}",
      "It logs in as {} every night.",
      "Sign in as {} first.",
      "Signed in as `{}`.",
      "Zaloguj się jako {} na serwerze.",
      "Zaloguj sie jako {} na serwerze.",
      "Byłem zalogowany jako {} wczoraj.",
      "Zalogowana jako {}.",
      "Zalogowano jako {}.",
      "Trzeba zalogować się jako {}.",
      "**Kontakt:** {}, pkot",
      // A key names a person by any of its words in any form, a trailer's
      // key by "-by", a mail's header at a line's start.
      "Autor commita: {}",
      "Osoba kontaktowa: asowa, {}",
      "Login użytkownika w systemie: {}",
      "Recenzenci: asowa, {}",
      "Reviewers: {}",
      "Tester: {}",
      "Assigned to: {}",
      "Reviewed-by: {}",
      "Signed-off-by: {}",
      "Co-authored-by: asowa, {}",
      "Od: {} (przekazane dalej)",
      "From: {}",
      "To: asowa, {}",
      "Reply-To: {}",
      "DW: {}",
      "Do wiadomości: {}",
      "Wiadomość przekazana:\nOd: {}\nTemat: logi z nocy",
      "<b>From:</b> {}<br><b>Sent:</b> Monday",
      "Merge pull request #7 from {}/fix-cache",
      // A code host's path begins with a login, a profile's path of any
      // host holds one.
      "Profil: https://github.com/{}",
      "https://github.com/{}/repo/blob/main/x.cpp",
      "Zobacz https://gitlab.example.pl/{}.",
      "Repozytorium: gitlab.com/{}/projekt",
      "git clone git@github.com:{}/repo.git",
      "<a href=\"https://codeberg.org/{}\">profil</a>",
      "https://forum.example.com/u/{}/summary",
      "Strona: https://example.edu/~{}/",
      "https://gitlab.example.pl/users/{}/activity",
      // A signature's login, alone on a line after "-- ".
      "Pozdrawiam\n-- \n{}",
      "Dzięki!\n-- \nZespół wdrożeń\n{}",
      "Dzięki!<br>-- <br>{}",
      "Dzięki! -- Zespół wdrożeń {}",
  };
  // As a subject, a description, a comment or a note writes them; the
  // other logins of a list are hidden too.
  for (const Place& place : kPlaces)
    for (const std::string_view shape : kShapes)
      for (const WordLogin& word : kWordLogins) {
        const std::string masked = masked_in(state, place, fmt::format(fmt::runtime(shape), word.login));
        EXPECT_EQ(word_count(masked, word.login), word_count(shape, word.login))  // the host of "gitlab.com/{}"
            << place.name << ": " << masked;
        for (const std::string_view login : {std::string_view("pkot"), std::string_view("asowa")})
          EXPECT_FALSE(holds_word(masked, login)) << place.name << ": " << masked;
      }
}

// Elsewhere, also after a bare "to", "as", "do" or "jako", a teammate's
// login is hidden even as a word, while an outsider's or an account's login
// that is a word stays a word.
TEST(ShownWords, WordLoginsElsewhere) {
  WordTeam world;
  MaskState state = word_team(world);
  constexpr std::string_view kShapes[] = {
      "I {} check it tomorrow.",
      "They {} sue the vendor.",
      "Uzupełnij wszystkie {} formularza.",
      "Termin przesunięto na {}.",
      "It was devised to {} shell job control.",
      "Send it to {} now.",
      "A frontend to apt to {}",
      "Pages displayed as {} pages.",
      "Dodaj do {} uprawnienia.",
      "Zapisz to jako {} w pliku.",
      "Napisz, czy {} też widzi.",
      "The {} said so.",
      "user {} here",
      "coauthor: {}",
      "Uwagi: {}",
      "Kontakt: Anna Sowa sprawdzi, {} też.",
      "pseudo -u {}",
      "ls -R {}",
      // Beside the new places: the same words in running text.
      "Reviewed the {} today.",
      "Merge the fix from {} now.",
      "Merge pull request #7 from {} branch",
      "https://github.com/org/{}",
      "https://example.com/{}",
      "https://github.com/{}-cache",
      "Przejdź do: {} formularza.",
      "Send to: {} now",
      "Temat: {} formularza",
      "Status: {} be fixed",
      "Pozdrawiam\n-- \nI {} check it.",
      "Zrobione -- {} jutro.",
      "Wynik:\n{}",
  };
  for (const Place& place : kPlaces)
    for (const std::string_view shape : kShapes)
      for (const WordLogin& word : kWordLogins) {
        const std::string masked = masked_in(state, place, fmt::format(fmt::runtime(shape), word.login));
        EXPECT_EQ(holds_word(masked, word.login), word.whose != Whose::Teammate) << place.name << ": " << masked;
      }
  // The sentences as tickets write them, with the team's words in them.
  struct Case {
    std::string_view text;
    std::string_view masked;  // empty for the text unchanged
  };
  const Case kCases[] = {
      {"I will check it tomorrow.", ""},
      {"Uzupełnij wszystkie pola formularza.", ""},
      {"Termin przesunięto na maj.", ""},
      {"Sam to zrobię.", ""},
      {"It was devised to support shell job control.", ""},
      {"A frontend to apt to build", ""},
      {"Grant access to admin commands.", ""},
      {"Pages displayed as anonymous pages.", ""},
      {"The build is green.", ""},
      {"Ask the admin of the server.", ""},
      {"Nowy build i admin panel.", ""},
      {"They may sue the vendor.", "They Person-5 sue the vendor."},
      {"Dom jest pusty.", "Person-6 jest pusty."},
      // A tool's name where its account signs in with it, a display name's
      // words, and inflected forms that people outside the team sign in with.
      {"Jenkins job failed again on main.", ""},
      {"Pipeline w GitLabie jest zielony, GitLab Runner też.", "Pipeline w GitLabie jest zielony, Person-30 też."},
      {"Grafana alerts fired twice; SonarQube and Sonar agree.", ""},
      {"Nightly builds are broken.", ""},
      {"Refer to the following guides first.", ""},
      {"Wszystkie zadania są zamknięte.", ""},
      {"Dział kadr i kadry wiedzą.", ""},
      {"Thanks @builds! Author: gitlab, ssh grafana@mon01, cc @jenkins.",
       "Thanks @Person-34! Author: Person-30, ssh Person-31@mon01, cc @Person-29."},
      // A label is no key's role word, the text before the colon no key.
      {"Person-16: kot na zdjęciu to żart.", ""},
      {"Person-16 odpowiedział: kot na zdjęciu to żart.", ""},
      {"Osoba: kot", "Osoba: Person-19"},
      // A login that is no word, or that joins its bearer's initial and
      // surname, is hidden wherever it stands.
      {"Napisz, czy asowa też widzi.", "Napisz, czy Person-16 też widzi."},
      {"Napisz, czy pkot też widzi.", "Napisz, czy Person-17 też widzi."},
      // A login that is any form of a word is a word there ("ankry" of "ankra").
      {"Napisz, czy ankry też widzi.", ""},
      {"Napisz, czy @ankry też widzi.", "Napisz, czy @Person-37 też widzi."},
  };
  for (const Case& c : kCases) EXPECT_EQ(mask_text_own_table(state, c.text), c.masked.empty() ? c.text : c.masked);
}

// An identifier gives back only a common word that is no one's surname nor
// a person's login ("$MAREK"). An outsider's login that is a word counts
// only where it heads the identifier: "READLINE_MARK" shows, where Mark
// Lee's name fits and he signs in as mark; an account's not even so
// ("MAX_2", "$SUPPORT").
TEST(ShownWords, Identifiers) {
  WordTeam world;
  MaskState state = word_team(world);
  constexpr std::string_view kKept[] = {"PATH_MAX", "CAP_SYS_ADMIN", "$USER", "READLINE_MARK", "MAX_2", "$SUPPORT"};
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
      {"Set $MARK first.", {"MARK"}},
      // An outsider's login that is a word heads the names of their
      // accounts and variables, as a teammate's does.
      {"Set $SAM first.", {"SAM"}},
      {"Konto SUE_TEST wygasło.", {"SUE"}},
      {"Konto POLA_TEST i MAREK_TEST wygasło.", {"POLA", "MAREK"}},
      {"Zmienna $DOM jest pusta.", {"DOM"}},
  };
  for (const Case& c : kHidden) {
    const std::string masked = mask_text_own_table(state, c.text);
    for (const std::string_view word : c.hidden) EXPECT_EQ(masked.find(word), std::string::npos) << masked;
  }
}

// A login heads the names of its accounts and variables, not the parts
// after another.
TEST(ShownWords, HeadsOfIdentifiers) {
  struct Case {
    std::u32string_view text;
    std::size_t position;
    std::size_t length;
    bool heads;
  };
  constexpr Case kCases[] = {
      {U"$SAM", 1, 3, true},          {U"POLA_TEST", 0, 4, true},   {U"Konto POLA_2", 6, 4, true},
      {U"$SAM_HOME", 1, 3, true},    {U"SIZE_MAX", 5, 3, false},   {U"GCLOUD_ALPHA_X", 7, 5, false},
      {U"Pola_test", 0, 4, false},    {U"POLA", 0, 4, false},       {U"X.POLA_TEST", 2, 4, true},
      {U"MAREK_ADM_2", 0, 5, true},   {U"POLA_2_OLD", 0, 4, true},  {U"PAGE_WIDTH", 0, 4, false},
      {U"MAX_LINES", 0, 3, false},    {U"POLA_TESTING", 0, 4, false}, {U"POLA_TEST2", 0, 4, true},
      {U"POLA_", 0, 4, false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(heads_identifier(std::span(c.text.data(), c.text.size()), c.position, c.length), c.heads)
        << unicode::to_utf8(c.text);
}

// The rules read the text around a form, and nothing else.
TEST(ShownWords, LoginPlaces) {
  struct Case {
    std::u32string_view text;
    bool place;  // for the last "admin" of the text
  };
  constexpr Case kCases[] = {
      {U"ssh admin@srv01", true},
      {U"admin@", false},
      {U"@admin", true},
      {U"/home/admin/x", true},
      {U"C:\\Users\\admin\\x", true},
      {U"c:/users/admin", true},
      {U"Users/admin", false},
      {U"User:  admin", true},
      {U"user admin", false},
      {U"Commit author: admin", true},
      // A label names someone, no role, wherever it stands in a key.
      {U"Person-19: admin", false},
      {U"Person-19 odpowiedział: admin", false},
      {U"Person: admin", true},
      {U"Person-in-charge: admin", true},
      {U"coauthor: admin", false},
      {U"Co-author: admin", true},
      {U"Kontakt: asowa, admin", true},
      {U"Kontakt: Anna Sowa; admin", true},
      {U"**Kontakt:** admin", true},
      {U"Kontakt: *admin*", true},
      {U"<b>Kontakt:</b> admin", true},
      {U"Uwagi: asowa, admin", false},
      {U"Kontakt: asowa sprawdzi, admin", false},
      {U"sudo -u admin", true},
      {U"sudo -H -u admin", true},
      {U"pseudo -u admin", false},
      {U"su - admin", true},
      {U"su -l admin", true},
      {U"su admin", true},
      {U"chown -R admin:staff", true},
      // A command right after a tag or a bracket: "<p>sudo -u admin".
      {U"<p>sudo -u admin", true},
      {U"<li>su - admin", true},
      {U"(chown admin", true},
      {U"<p>pseudo -u admin", false},
      {U"ls -R admin", false},
      {U"Log in as admin", true},
      {U"logged in as `admin`", true},
      {U"blog in as admin", false},
      {U"Zaloguj się jako admin", true},
      {U"zalogowany jako admin", true},
      {U"jako admin", false},
      {U"as admin", false},
      {U"Send it to admin", false},
      {U"do admin", false},
      {U"has admin", false},
      {U"The admin said", false},
      // A key's role word anywhere in it where it starts a line; last
      // only elsewhere.
      {U"Autor commita: admin", true},
      {U"<li>Osoba kontaktowa: admin", true},
      {U"Login konta w systemie: admin", true},
      {U"Adres e-mail konta w systemie: admin", false},
      {U"Opis: autor commita: admin", false},
      {U"Opis: commit author: admin", true},
      {U"Signed-off-by: admin", true},
      {U"Tekst -by: admin", false},
      // A mail's header only where it starts a line.
      {U"From: admin", true},
      {U"> Od: asowa, admin", true},
      {U"Kopia ukryta: admin", true},
      {U"Sent to: admin", false},
      {U"Przejdź do: admin", false},
      {U"Subject: admin", false},
      {U"Merge pull request #12 from admin/fix", true},
      {U"Merge pull request #12 from admin", false},
      {U"Merge pull request from admin/fix", false},
      {U"https://github.com/admin", true},
      {U"https://www.github.com/admin/repo", true},
      {U"https://gitlab.firma.pl:8443/admin/", true},
      {U"(bitbucket.org/admin)", true},
      {U"git@gitlab.com:admin/x.git", true},
      {U"https://github.com/org/admin", false},
      {U"https://example.com/admin", false},
      {U"https://notgithub.example.com/admin", false},
      {U"docs/github.com/admin", false},
      {U"https://github.com/admin-tools", false},
      {U"https://discourse.example.org/u/admin", true},
      {U"www.example.edu/~admin/", true},
      {U"https://example.com/forum/users/admin", true},
      {U"pliki/u/admin", false},
      {U"-- \nadmin", true},
      {U"<p>--&nbsp;<br />admin</p>", true},
      {U"Pozdrawiam  \n\\--   \nadmin", true},
      {U"-- \nZespół\n\nadmin", true},
      {U"-- \nadmin jutro", false},
      {U"--x\nadmin", false},
      // A signature run on into one line: the login ends the line.
      {U"Dzięki! -- Zespół wdrożeń admin", true},
      {U"<p>Pozdrawiam -- admin</p>", true},
      {U"Pozdrawiam -- admin.", false},
      {U"Dzięki. -- admin jutro, potem admin", false},
      {U"a--b admin", false},
      {U"Uwaga, -- zob. admin", false},
      {U"text\nadmin", false},
      // The nick of an IRC line after its time, or beside another such line.
      {U"<will> hi\n<admin> ok", true},
      {U"<admin> ok\n<will> hi", true},
      {U"ok\n[10:32] <admin> ok", true},
      {U"10:32 <admin> ok", true},
      {U"<p>&lt;will&gt; hi\n&lt;admin&gt; ok</p>", true},
      {U"<admin> is the name of the archive", false},
      {U"a <admin> tag", false},
      {U"<will> hi\n<admin>ok", false},
      {U"<admin>", false},
  };
  for (const Case& c : kCases) {
    const std::size_t position = c.text.rfind(U"admin");
    EXPECT_EQ(login_place(std::span(c.text.data(), c.text.size()), position, position + 5), c.place)
        << unicode::to_utf8(c.text);
  }
  // The walk back over a list stops after 32 items.
  for (const std::size_t items : {32, 33}) {
    std::u32string text = U"cc: ";
    for (std::size_t k = 0; k < items; ++k) text += U"a" + unicode::to_chars(std::to_string(k)) + U", ";
    const std::size_t position = text.size();
    text += U"admin";
    EXPECT_EQ(login_place(std::span(text.data(), text.size()), position, position + 5), items == 32) << items;
  }
  // A signature's login is read back over four lines at most.
  for (const std::size_t lines : {3, 4}) {
    std::u32string text = U"-- \n";
    for (std::size_t k = 0; k < lines; ++k) text += U"linia\n";
    const std::size_t position = text.size();
    text += U"admin";
    EXPECT_EQ(login_place(std::span(text.data(), text.size()), position, position + 5), lines == 3) << lines;
  }
}

// A surname that is also an adjective reads as the word only after a noun
// that agrees with it; elsewhere it names its bearer.
TEST(ShownWords, AdjectiveAfterNoun) {
  struct Case {
    std::u32string_view text;  // the surname is the last word
    bool adjective;
  };
  constexpr Case kCases[] = {
      {U"młot kowalski", true},
      {U"Młot kowalski", true},
      {U"do powiatu jaworskiego", true},
      {U"powiatowi ostrowskiemu", true},
      {U"w powiecie jaworskim", true},
      {U"z młotem kowalskim", true},
      {U"ulica dąbrowska", true},
      {U"w gminie dąbrowskiej", true},
      {U"ulicą ostrowską", true},
      {U"w zakładzie  zawadzkim", true},
      // Nothing before, a verb, a preposition, a role, a first name.
      {U"kowalski", false},
      {U"daj znać kowalskiemu", false},
      {U"zapytaj ostrowskiego", false},
      {U"był kowalski", false},
      {U"zapytała kowalskiego", false},
      {U"to jest kowalski", false},
      {U"temu kowalskiemu", false},
      {U"dla kowalskiego", false},
      {U"pan kowalski", false},
      {U"kolega jaworski", false},
      {U"marek kowalski", false},
      // The noun's ending marks another case or gender, or there is none.
      {U"młota kowalskiemu", false},
      {U"ulica kowalski", false},
      {U"projekt kowalskiej", false},
      {U"rodzina kowalscy", false},
      {U"młot, kowalski", false},
      {U"młot\nkowalski", false},
      {U"xyzt kowalski", false},
      {U"młot wójcik", false},
  };
  for (const Case& c : kCases) {
    const std::size_t position = c.text.rfind(U' ') + 1;
    EXPECT_EQ(adjective_after_noun(std::span(c.text.data(), c.text.size()), position, c.text.size()), c.adjective)
        << unicode::to_utf8(c.text);
  }
}

}  // namespace
}  // namespace mask
