// Over-masked words of real text: reads files of sentences, one a line, and
// finds the people in each line as a ticket's subject (plain) and as its
// description (an HTML paragraph), with a cast whose names are words and
// the service accounts of a tracker. Nobody of the cast is in the text, so
// every person found there is a word taken for one. Prints the words read,
// the words covered by people, both per 10,000, those in lower case, those
// in lower case not at the line's start (a word inside a sentence), and the
// texts found most often, each with a line it was found in.
//
//   corpus_words [--cast standard|teammates|outsiders|accounts|new-outsiders|new-accounts|
//                        tool-accounts|inflected-outsiders|surnames|nicknames|english-surnames|
//                        word-outsiders|abroad] FILE...
//
// The standard cast (the default) is a small team and the tracker's users.
// The other casts add to it 28 bearers of logins that are words of Polish
// or English ("kot", "will", "alpha"):
//   teammates  as people of the team, under display names that are no words
//              ("Quenby Vardall");
//   outsiders  under the same display names, outside the team: named by the
//              tracker and with their logins in the shared folder;
//   accounts   as accounts outside the team ("Kot Bot", "Will-Server"), with
//              the tracker's own accounts given logins that are words
//              ("Support Team" support, "Build Server" build, ...).
// Two more casts add people whose logins are other words, none of the 28:
//   new-outsiders  31 people outside the team ("page", "fix", "marek", "sowa");
//   new-accounts   18 of those logins as accounts ("Page Bot", "Fix-Server").
// Two more add what a tracker's users list holds besides people:
//   tool-accounts        22 service accounts named after their tools, with
//                        the tool's name as login ("Jenkins CI" jenkins,
//                        "GitLab Runner" gitlab, "Grafana Alerts" grafana);
//   inflected-outsiders  32 people outside the team whose logins are
//                        inflected forms of words ("builds", "guides",
//                        "zadania", "testing").
// And one adds 12 teammates whose surnames are words of Polish:
//   surnames       Kowalski, Jaworski, Wiśniewski, Dąbrowska, Ostrowski,
//                  Wójcik, Król, Mazur, Wróbel, Zając, Kowal, Wieczorek.
// Three more add people whose diminutives, nicknames or surnames are words:
//   nicknames         9 teammates Alicja, Jakub, William, Patrick, Deborah,
//                     Dorothy, Richard, Michael, Robert (Ala, Kuba, Will,
//                     Bill, Pat, Deb, Dot, Rich, Mike, Bob, ...);
//   english-surnames  6 English teammates Walker, Miller, Turner, Baker,
//                     Young, Green;
//   word-outsiders    the 18 people of those two surname casts outside the
//                     team, and 6 more whose surnames are nouns of Polish
//                     (Wilk, Lis, Gołąb, Węgiel, Sowa, Baran), named by the
//                     tracker.
// And one adds 16 teammates from abroad, as Redmine stores them: in
// passport spelling or in Cyrillic, with first names and surnames whose
// case forms and diminutives are read beyond the Polish classes, and 6
// people from abroad on the users list:
//   abroad         Dmytro Bondarenko, Yuliia Kovalchuk, Andrii Melnyk,
//                  Serhii Petrovych, Priya Sharma, Mehmet Yılmaz, Nguyen Van
//                  An, Олена Петренко, Тарас Бойко, Siarhei Kazlou, Olha
//                  Koval, Vasyl Hnatiuk, Ihor Kovalchuk, Illia Savchuk,
//                  Mykyta Shevchuk, Sean O'Brien; users Oksana Savchenko,
//                  Vasylyna Hnatyshyn, Roman Tkachenko, Viktor Lysenko,
//                  Nadiia Boiko, Liam O'Connor.
// The figures of the people added or given a login are printed beside the
// totals.
#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "privacy/people/common_words.h"
#include "privacy/people/mentions.h"
#include "privacy/people/name_forms.h"
#include "privacy/people/name_index.h"
#include "text/unicode.h"

namespace {

enum class Cast {
  Standard, Teammates, Outsiders, Accounts, NewOutsiders, NewAccounts, ToolAccounts, InflectedOutsiders, Surnames,
  Nicknames, EnglishSurnames, WordOutsiders, Abroad
};

// The logins that are words, and display names whose words are none.
constexpr std::array<std::string_view, 28> kWordLogins{
    "pola", "kot", "lis",  "sam",   "las",  "dom",  "lato",  "zima",  "maj", "kuba", "will", "may", "mark", "bill",
    "rose", "jack", "frank", "pat", "art", "max", "bob", "nick", "grant", "hope", "sue", "chase", "dawn", "alpha"};
constexpr std::array<std::string_view, 28> kGiven{
    "Quenby", "Ysolde",   "Thessaly", "Zephyrine", "Bartholt", "Elowen",  "Ravindel", "Morwenna", "Iolanthe", "Peregrin",
    "Corisande", "Evander", "Ottoline", "Leocadia", "Wendrith",   "Pellamyra", "Cosimo",   "Ferelith", "Jorunn",   "Sigrun",
    "Ulfrida", "Hebdon",   "Aldreda",  "Brisceia",  "Caddoc",   "Drustan", "Eluned",   "Gwenllian"};
constexpr std::array<std::string_view, 28> kSurnames{
    "Vardall",   "Brankwith", "Morrowick",  "Quillfeather", "Thornquist", "Pellinore",  "Ashcombe",
    "Dunmorrow", "Fenwright", "Harrowgate", "Kilbride",     "Lorrimer",   "Marchbank",  "Nettlefold",
    "Ormeshaw", "Penhallow", "Quarrington", "Rushworth",   "Stanbridge", "Tregarthen", "Vexley",
    "Wolstenholme", "Yarborough", "Zennor", "Blackwardine", "Cromwellan", "Duxtable",   "Esterbrook"};
// Logins that are words, none of the above, and how many of them the new
// accounts cast makes accounts.
constexpr std::array<std::string_view, 31> kNewWordLogins{
    "page", "fix",  "test", "code",  "main",  "data", "note",  "star", "king", "fox",  "wolf",
    "ruby", "ivy",  "amber", "ray",  "sky",   "stone", "flow", "penny", "rock", "marek", "kos",
    "sowa", "wilk", "mak",  "len",   "bor",   "ryba", "jar",   "rak",  "kruk"};
constexpr std::size_t kNewAccounts = 18;

// Service accounts as trackers hold them: a tool's name as login, and a
// display name that names the tool and what it does there.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kToolAccounts{{
    {"jenkins", "Jenkins CI"},          {"gitlab", "GitLab Runner"},         {"grafana", "Grafana Alerts"},
    {"sonar", "SonarQube Bot"},         {"sentry", "Sentry Notifications"},  {"zabbix", "Zabbix Server"},
    {"nagios", "Nagios Monitoring"},    {"jira", "Jira Automation"},         {"github", "GitHub Actions"},
    {"renovate", "renovate[bot]"},      {"prometheus", "Prometheus Alertmanager"}, {"teamcity", "TeamCity"},
    {"pagerduty", "PagerDuty"},         {"docker", "Docker Registry"},       {"kibana", "Kibana Watcher"},
    {"kadry", "Dział Kadr"},            {"redmine", "Redmine Mailer"},       {"vault", "Vault Agent"},
    {"argocd", "Argo CD"},              {"terraform", "Terraform Cloud"},    {"postgres", "PostgreSQL Backup"},
    {"ansible", "Ansible Tower Runner"},
}};
// Logins that are inflected forms of words: plurals, cases, verbs' forms.
constexpr std::array<std::string_view, 32> kInflectedLogins{
    "builds",  "guides", "tasks",  "nodes",  "logs",    "fixes",   "testing",  "needs",
    "keeps",   "files",  "branches", "merged", "deployed", "reviewing", "releases", "checks",
    "zadania", "pliki",  "zmiany", "sprawy", "pracy",   "lasy",    "listy",    "bazy",
    "kody",    "testach", "wersje", "serwery", "strony", "kopie",  "zgloszenia", "danych"};
// Teammates whose surnames are words of Polish, adjectives and nouns, in
// lower case a name where the text does not use them as the words.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kWordSurnames{{
    {"Tomasz Kowalski", "tkowalski"}, {"Marcin Jaworski", "mjaworski"}, {"Piotr Wiśniewski", "pwisniewski"},
    {"Katarzyna Dąbrowska", "kdabrowska"}, {"Jan Ostrowski", "jostrowski"}, {"Adam Wójcik", "awojcik"},
    {"Mateusz Król", "mkrol"}, {"Jakub Mazur", "jmazur"}, {"Zofia Wróbel", "zwrobel"},
    {"Kamil Zając", "kzajac"}, {"Piotr Kowal", "pkowal"}, {"Dorota Wieczorek", "dwieczorek"}}};

// Teammates whose first names own diminutives and nicknames that are words
// ("Ala", "Kuba", "will", "bill", "pat", "dot", "deb", "rich", "mike", "bob").
constexpr std::array<std::string_view, 9> kNicknamedGiven{
    "Alicja", "Jakub", "William", "Patrick", "Deborah", "Dorothy", "Richard", "Michael", "Robert"};
// People outside the team whose surnames are nouns of Polish, beside those
// of `kWordSurnames` (Mazur, Wróbel, Kowal).
constexpr std::array<std::string_view, 6> kNounSurnameOutsiders{"Paweł Wilk",       "Ewa Lis",    "Marek Gołąb",
                                                                 "Barbara Węgiel", "Anna Sowa", "Piotr Baran"};
// English teammates whose surnames are words.
constexpr std::array<std::string_view, 6> kEnglishWordSurnames{"Walker", "Miller", "Turner", "Baker", "Young", "Green"};

// The tracker's accounts of the standard cast that get a login in the
// accounts cast.
constexpr std::array<std::pair<std::uint64_t, std::string_view>, 4> kAccountLogins{
    {{22, "support"}, {23, "build"}, {26, "anonymous"}, {27, "admin"}}};
// The added people's ids start here.
constexpr std::uint64_t kAdded = 1000;

// The people the cast adds, or gives a login.
bool added_by(Cast cast, std::uint64_t id) {
  return id >= kAdded || (cast == Cast::Accounts && std::ranges::any_of(kAccountLogins, [&](const auto& account) {
                            return account.first == id;
                          }));
}

std::string capitalized(std::string_view word) {
  std::string out(word);
  out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

mask::NameTables cast_tables(Cast cast) {
  std::vector<mask::MaskPerson> team{
      {"Richard Pemberton", "rpemberton", 1}, {"Will Banks", "wbanks", 2}, {"Max Pietrzak", "mpietrzak", 3},
      {"Pola Kamińska", "pkaminska", 4}};
  std::vector<mask::PersonName> users{
      {10, "May Fields"},  {11, "Nina Mills"},    {12, "Lina Rivers"},  {13, "Donald Wells"},
      {14, "Thomas Nowak"}, {15, "Jan Zieliński"}, {16, "Samuel Lis"},  {17, "Sam Banks"},
      {20, "System Importu"}, {21, "Test User"},  {22, "Support Team"}, {23, "Build Server"},
      {24, "Jenkins CI"},  {25, "GitLab Bot"},    {26, "Anonymous"},    {27, "Admin Admin"}};
  std::map<std::uint64_t, std::string> shared_logins;
  if (cast == Cast::Nicknames || cast == Cast::EnglishSurnames || cast == Cast::WordOutsiders) {
    std::vector<std::string> added;
    if (cast == Cast::Nicknames)
      for (std::size_t i = 0; i < kNicknamedGiven.size(); ++i)
        added.push_back(fmt::format("{} {}", kNicknamedGiven[i], kSurnames[i]));
    if (cast != Cast::Nicknames) {
      for (std::size_t i = 0; i < kEnglishWordSurnames.size(); ++i)
        added.push_back(fmt::format("{} {}", kGiven[i], kEnglishWordSurnames[i]));
      if (cast == Cast::WordOutsiders) {
        for (const auto& [name, login] : kWordSurnames) added.emplace_back(name);
        for (const std::string_view name : kNounSurnameOutsiders) added.emplace_back(name);
      }
    }
    for (std::size_t i = 0; i < added.size(); ++i) {
      std::string login = unicode::to_lower(added[i].substr(0, 1) + added[i].substr(added[i].find(' ') + 1));
      if (cast == Cast::WordOutsiders) users.push_back({kAdded + i, added[i]});
      else team.push_back({added[i], login, kAdded + i});
    }
    std::map<std::uint64_t, std::string> names;
    for (const mask::MaskPerson& p : team) names[p.id] = p.name;
    for (const mask::PersonName& u : users) names[u.id] = u.name;
    return mask::build_name_tables(team, names, users, shared_logins);
  }
  if (cast == Cast::Abroad) {
    constexpr std::string_view kAbroad[] = {"Dmytro Bondarenko", "Yuliia Kovalchuk", "Andrii Melnyk",
                                            "Serhii Petrovych",  "Priya Sharma",     "Mehmet Yılmaz",
                                            "Nguyen Van An",     "Олена Петренко",   "Тарас Бойко",
                                            "Siarhei Kazlou",    "Olha Koval",       "Vasyl Hnatiuk",
                                            "Ihor Kovalchuk",    "Illia Savchuk",    "Mykyta Shevchuk",
                                            "Sean O'Brien"};
    // And on the users list, known by their first names alone too.
    constexpr std::string_view kAbroadUsers[] = {"Oksana Savchenko", "Vasylyna Hnatyshyn", "Roman Tkachenko",
                                                 "Viktor Lysenko",   "Nadiia Boiko",       "Liam O'Connor"};
    for (std::size_t i = 0; i < std::size(kAbroad); ++i) team.push_back({std::string(kAbroad[i]), "", kAdded + i});
    for (std::size_t i = 0; i < std::size(kAbroadUsers); ++i)
      users.push_back({kAdded + std::size(kAbroad) + i, std::string(kAbroadUsers[i])});
    std::map<std::uint64_t, std::string> names;
    for (const mask::MaskPerson& p : team) names[p.id] = p.name;
    for (const mask::PersonName& u : users) names[u.id] = u.name;
    return mask::build_name_tables(team, names, users, shared_logins);
  }
  if (cast == Cast::Surnames) {
    for (std::size_t i = 0; i < kWordSurnames.size(); ++i)
      team.push_back({std::string(kWordSurnames[i].first), std::string(kWordSurnames[i].second), kAdded + i});
    std::map<std::uint64_t, std::string> names;
    for (const mask::MaskPerson& p : team) names[p.id] = p.name;
    for (const mask::PersonName& u : users) names[u.id] = u.name;
    return mask::build_name_tables(team, names, users, shared_logins);
  }
  const bool new_logins = cast == Cast::NewOutsiders || cast == Cast::NewAccounts;
  const bool other_logins = cast == Cast::ToolAccounts || cast == Cast::InflectedOutsiders;
  const std::span<const std::string_view> logins =
      other_logins             ? std::span<const std::string_view>()
      : !new_logins            ? std::span<const std::string_view>(kWordLogins)
      : cast == Cast::NewAccounts ? std::span<const std::string_view>(kNewWordLogins).first(kNewAccounts)
                                  : std::span<const std::string_view>(kNewWordLogins);
  for (std::size_t i = 0; i < logins.size(); ++i) {
    const std::uint64_t id = kAdded + i;
    const std::string login(logins[i]);
    // The new people's names pair the same given names and surnames otherwise.
    const std::string person =
        fmt::format("{} {}", kGiven[i % kGiven.size()], kSurnames[(i + (new_logins ? 5 : 0)) % kSurnames.size()]);
    if (cast == Cast::Teammates) team.push_back({person, login, id});
    if (cast == Cast::Outsiders || cast == Cast::NewOutsiders) users.push_back({id, person});
    if (cast == Cast::Accounts || cast == Cast::NewAccounts) {
      // A first name beside "Bot" is a person's name ("Kuba Bot"); joined
      // by a hyphen it names an account.
      const std::string_view role = i % 2 == 0 ? "Bot" : "Server";
      std::string account = fmt::format("{} {}", capitalized(login), role);
      if (!mask::is_account_name(account)) account = fmt::format("{}-{}", capitalized(login), role);
      users.push_back({id, account});
    }
    if (cast != Cast::Teammates && cast != Cast::Standard) shared_logins[id] = login;
  }
  if (cast == Cast::Accounts)
    for (const auto& [id, login] : kAccountLogins) shared_logins[id] = login;
  if (cast == Cast::ToolAccounts)
    for (std::size_t i = 0; i < kToolAccounts.size(); ++i) {
      users.push_back({kAdded + i, std::string(kToolAccounts[i].second)});
      shared_logins[kAdded + i] = kToolAccounts[i].first;
    }
  if (cast == Cast::InflectedOutsiders)
    for (std::size_t i = 0; i < kInflectedLogins.size(); ++i) {
      users.push_back({kAdded + i, fmt::format("{} {}", kGiven[(i + 3) % kGiven.size()],
                                               kSurnames[(i + 11) % kSurnames.size()])});
      shared_logins[kAdded + i] = kInflectedLogins[i];
    }
  // A cast that does not measure what it says is no figure: say so.
  for (const mask::MaskPerson& p : team)
    if (p.id >= kAdded)
      for (const std::string_view word : {std::string_view(p.name).substr(0, p.name.find(' ')),
                                          std::string_view(p.name).substr(p.name.find(' ') + 1)})
        if (mask::is_word_form(unicode::to_lower(word))) fmt::print(stderr, "warning: {} is a word\n", word);
  for (const auto& [id, login] : shared_logins) {
    if (id < kAdded || cast == Cast::ToolAccounts) continue;
    if (!mask::is_common_word(login) && !mask::is_word_form(login))
      fmt::print(stderr, "warning: the login {} is no word\n", login);
    if (cast == Cast::InflectedOutsiders && mask::is_common_word(login))
      fmt::print(stderr, "warning: the login {} is a base form\n", login);
  }
  for (const mask::PersonName& u : users) {
    const bool account = mask::is_account_name(u.name);
    const bool accounts = cast == Cast::Accounts || cast == Cast::NewAccounts || cast == Cast::ToolAccounts;
    if (u.id >= kAdded && account != accounts)
      fmt::print(stderr, "warning: {} {} an account\n", u.name, account ? "is" : "is not");
  }
  std::map<std::uint64_t, std::string> names;
  for (const mask::MaskPerson& p : team) names[p.id] = p.name;
  for (const mask::PersonName& u : users) names[u.id] = u.name;
  return mask::build_name_tables(team, names, users, shared_logins);
}

std::size_t words_in(std::u32string_view text) {
  std::size_t words = 0;
  bool inside = false;
  for (const char32_t c : text) {
    const bool letter = mask::is_name_alnum(c);
    if (letter && !inside) ++words;
    inside = letter;
  }
  return words;
}

// Masked words, of everyone and of the added people alone.
struct Tally {
  std::size_t masked = 0;
  std::size_t lower = 0;
  std::size_t lower_inside = 0;
};

struct Found {
  std::size_t count = 0;
  bool added = false;
  std::string line;  // the first line it was found in
};

void print_tally(std::string_view title, const Tally& tally, double scale) {
  fmt::print("  {:14} masked {:5} ({:5.2f} in 10,000)  lower case {:5} ({:5.2f})  lower case mid-sentence {:5} ({:5.2f})\n",
             title, tally.masked, tally.masked * scale, tally.lower, tally.lower * scale, tally.lower_inside,
             tally.lower_inside * scale);
}

std::string excerpt(const std::string& line, std::string_view span) {
  const std::size_t at = line.find(span);
  if (line.size() <= 90 || at == std::string::npos) return line.substr(0, 90);
  std::size_t from = at > 40 ? at - 40 : 0;
  while (from > 0 && (static_cast<unsigned char>(line[from]) & 0xC0) == 0x80) --from;
  std::size_t to = std::min(line.size(), from + 90);
  while (to < line.size() && (static_cast<unsigned char>(line[to]) & 0xC0) == 0x80) ++to;
  return (from > 0 ? "…" : "") + line.substr(from, to - from) + (to < line.size() ? "…" : "");
}

int usage() {
  fmt::print(stderr,
             "usage: corpus_words [--cast standard|teammates|outsiders|accounts|new-outsiders|new-accounts|"
             "tool-accounts|inflected-outsiders|surnames|nicknames|english-surnames|word-outsiders|abroad] FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Cast cast = Cast::Standard;
  std::string_view cast_name = "standard";
  int a = 1;
  if (a + 1 < argc && std::string_view(argv[a]) == "--cast") {
    cast_name = argv[a + 1];
    const std::map<std::string_view, Cast> casts{{"standard", Cast::Standard},
                                                 {"teammates", Cast::Teammates},
                                                 {"outsiders", Cast::Outsiders},
                                                 {"accounts", Cast::Accounts},
                                                 {"new-outsiders", Cast::NewOutsiders},
                                                 {"new-accounts", Cast::NewAccounts},
                                                 {"tool-accounts", Cast::ToolAccounts},
                                                 {"inflected-outsiders", Cast::InflectedOutsiders},
                                                 {"surnames", Cast::Surnames},
                                                 {"nicknames", Cast::Nicknames},
                                                 {"english-surnames", Cast::EnglishSurnames},
                                                 {"word-outsiders", Cast::WordOutsiders},
                                                 {"abroad", Cast::Abroad}};
    const auto it = casts.find(cast_name);
    if (it == casts.end()) return usage();
    cast = it->second;
    a += 2;
  }
  if (a >= argc) return usage();
  const mask::NameTables tables = cast_tables(cast);
  std::size_t words = 0;
  Tally all;
  Tally added;
  std::map<std::string, Found> found;
  for (; a < argc; ++a) {
    std::ifstream in(argv[a]);
    if (!in) {
      fmt::print(stderr, "cannot read {}\n", argv[a]);
      return 1;
    }
    for (std::string line; std::getline(in, line);) {
      for (const std::string& text : {line, "<p>" + line + "</p>"}) {
        const std::size_t line_start = text.size() == line.size() ? 0 : 3;
        const std::u32string chars = unicode::to_chars(text);
        words += words_in(unicode::to_chars(line));
        for (const mask::FoundMention& mention : mask::find_mentions(tables, chars)) {
          const auto* people = std::get_if<mask::PeopleMention>(&mention.match);
          if (people == nullptr) continue;
          const std::u32string_view span =
              std::u32string_view(chars).substr(mention.position, mask::match_length(mention.match));
          const std::size_t covered = words_in(span);
          const bool lower =
              !span.empty() && unicode::lower_char(span.front()) == span.front() && mask::is_name_letter(span.front());
          const bool inside = lower && mention.position != line_start;
          const bool by_added = std::ranges::any_of(people->ids, [&](std::uint64_t id) { return added_by(cast, id); });
          for (Tally* tally : {&all, by_added ? &added : nullptr}) {
            if (tally == nullptr) continue;
            tally->masked += covered;
            if (lower) tally->lower += covered;
            if (inside) tally->lower_inside += covered;
          }
          Found& entry = found[unicode::to_utf8(span)];
          if (entry.count++ == 0) entry.line = excerpt(line, unicode::to_utf8(span));
          entry.added = entry.added || by_added;
        }
      }
    }
  }
  std::vector<std::pair<std::size_t, std::string>> top;
  for (const auto& [text, entry] : found) top.emplace_back(entry.count, text);
  std::ranges::sort(top, std::ranges::greater{});
  const double scale = words == 0 ? 0 : 10000.0 / static_cast<double>(words);
  fmt::print("cast {}: words {}\n", cast_name, words);
  print_tally("everyone", all, scale);
  if (cast != Cast::Standard) print_tally("added people", added, scale);
  fmt::print("  found most often (+ the added people), with a line each:\n");
  for (std::size_t i = 0; i < top.size() && i < 30; ++i) {
    const Found& entry = found[top[i].second];
    fmt::print("  {:6} {} {:14}  {}\n", top[i].first, entry.added ? '+' : ' ', top[i].second, entry.line);
  }
  return 0;
}
