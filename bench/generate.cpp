/*
 * Builds a seeded, synthetic ticket-server world for benchmarks: a roster of Polish-named people
 * with the five grammatical cases of each name and an ASCII login, then a cache JSON of tickets
 * whose descriptions and journals mention those people in HTML. Generator owns the random engine
 * and draws the roster first, in its constructor, so every entry point given equal Params sees the
 * same people. cache() then takes further draws ticket by ticket, so the order of the draws fixes
 * all the content. cache_json returns the text and named_people lists the roster. write_folders
 * lays out the data and shared folders around the cache, and generate does the same in a fresh
 * temporary folder whose Folders handle removes it when destroyed.
 */
#include "generate.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "json/record.h"
#include "json/value.h"
#include "json/writer.h"

namespace bench_data {
namespace {

// A first name and its genitive, dative, accusative and instrumental, as
// comments write them ("do Anny", "dzięki Piotrowi", "z Markiem").
struct FirstName {
  std::string_view nom, gen, dat, acc, ins;
};
// Every feminine name here ends in 'a' and no masculine one does, which people_of uses to choose
// the surname forms; with the 24 surnames this gives 768 distinct first-name and surname pairs
// before generated surnames are needed.
constexpr std::array<FirstName, 32> kFirstNames{{
    {"Anna", "Anny", "Annie", "Annę", "Anną"},
    {"Piotr", "Piotra", "Piotrowi", "Piotra", "Piotrem"},
    {"Katarzyna", "Katarzyny", "Katarzynie", "Katarzynę", "Katarzyną"},
    {"Tomasz", "Tomasza", "Tomaszowi", "Tomasza", "Tomaszem"},
    {"Małgorzata", "Małgorzaty", "Małgorzacie", "Małgorzatę", "Małgorzatą"},
    {"Krzysztof", "Krzysztofa", "Krzysztofowi", "Krzysztofa", "Krzysztofem"},
    {"Agnieszka", "Agnieszki", "Agnieszce", "Agnieszkę", "Agnieszką"},
    {"Paweł", "Pawła", "Pawłowi", "Pawła", "Pawłem"},
    {"Ewa", "Ewy", "Ewie", "Ewę", "Ewą"},
    {"Michał", "Michała", "Michałowi", "Michała", "Michałem"},
    {"Joanna", "Joanny", "Joannie", "Joannę", "Joanną"},
    {"Łukasz", "Łukasza", "Łukaszowi", "Łukasza", "Łukaszem"},
    {"Zofia", "Zofii", "Zofii", "Zofię", "Zofią"},
    {"Grzegorz", "Grzegorza", "Grzegorzowi", "Grzegorza", "Grzegorzem"},
    {"Magdalena", "Magdaleny", "Magdalenie", "Magdalenę", "Magdaleną"},
    {"Jakub", "Jakuba", "Jakubowi", "Jakuba", "Jakubem"},
    {"Monika", "Moniki", "Monice", "Monikę", "Moniką"},
    {"Marcin", "Marcina", "Marcinowi", "Marcina", "Marcinem"},
    {"Barbara", "Barbary", "Barbarze", "Barbarę", "Barbarą"},
    {"Marek", "Marka", "Markowi", "Marka", "Markiem"},
    {"Aleksandra", "Aleksandry", "Aleksandrze", "Aleksandrę", "Aleksandrą"},
    {"Adam", "Adama", "Adamowi", "Adama", "Adamem"},
    {"Marta", "Marty", "Marcie", "Martę", "Martą"},
    {"Rafał", "Rafała", "Rafałowi", "Rafała", "Rafałem"},
    {"Karolina", "Karoliny", "Karolinie", "Karolinę", "Karoliną"},
    {"Wojciech", "Wojciecha", "Wojciechowi", "Wojciecha", "Wojciechem"},
    {"Natalia", "Natalii", "Natalii", "Natalię", "Natalią"},
    {"Kamil", "Kamila", "Kamilowi", "Kamila", "Kamilem"},
    {"Beata", "Beaty", "Beacie", "Beatę", "Beatą"},
    {"Mateusz", "Mateusza", "Mateuszowi", "Mateusza", "Mateuszem"},
    {"Dorota", "Doroty", "Dorocie", "Dorotę", "Dorotą"},
    {"Dariusz", "Dariusza", "Dariuszowi", "Dariusza", "Dariuszem"},
}};

// A surname as a man carries it, and the stem his cases add to; no stem for
// the adjective surnames ("Kowalski", "Kowalska").
struct Surname {
  std::string_view male;
  std::string_view stem;
};
// An empty stem marks the adjective surnames, all ending in 'i'; a non-empty stem is what the male
// case endings attach to, so a name whose vowel drops carries the stem without it, as 'Kaczmark'
// for 'Kaczmarek'.
constexpr std::array<Surname, 24> kSurnames{{
    {"Kowalski", ""},       {"Nowak", "Nowak"},         {"Wiśniewski", ""},       {"Wójcik", "Wójcik"},
    {"Kamiński", ""},       {"Lewandowski", ""},        {"Zieliński", ""},        {"Szymański", ""},
    {"Woźniak", "Woźniak"}, {"Dąbrowski", ""},          {"Kozłowski", ""},        {"Mazur", "Mazur"},
    {"Jankowski", ""},      {"Kaczmarek", "Kaczmark"},  {"Krawczyk", "Krawczyk"}, {"Zając", "Zając"},
    {"Król", "Król"},       {"Wieczorek", "Wieczork"},  {"Wróbel", "Wróbl"},      {"Nowicki", ""},
    {"Zawadzki", ""},       {"Pawlak", "Pawlak"},       {"Grabowski", ""},        {"Michalak", "Michalak"},
}};

struct Person {
  // People in the team get ids from 101 upward and everyone else from 1001 upward, by position in
  // people_of.
  std::uint64_t id = 0;
  std::string name;
  std::string login;
  // Nominative, genitive, dative, accusative, instrumental.
  std::array<std::string, 5> first;
  // Same five cases, in the same order as first.
  std::array<std::string, 5> surname;
  bool user = false;  // a user of the server and a member of the team's projects
};

// For an adjective surname, base drops the final 'i': 'Kowalski' gives 'Kowalska', 'Kowalskiej',
// 'Kowalskiej', 'Kowalską', 'Kowalską' for a woman and 'Kowalskiego', 'Kowalskiemu',
// 'Kowalskiego', 'Kowalskim' as a man's oblique cases. Any other surname is the same in all five
// cases for a woman, and for a man takes endings on the stem.
std::array<std::string, 5> surname_forms(const Surname& s, bool woman) {
  if (s.stem.empty()) {
    const std::string base(s.male.substr(0, s.male.size() - 1));  // "Kowalsk"
    if (woman) return {base + "a", base + "iej", base + "iej", base + "ą", base + "ą"};
    return {std::string(s.male), base + "iego", base + "iemu", base + "iego", base + "im"};
  }
  if (woman) return {std::string(s.male), std::string(s.male), std::string(s.male), std::string(s.male), std::string(s.male)};
  const std::string stem(s.stem);
  // Stems ending in k or g take 'iem' in the instrumental: 'Nowak' gives 'Nowakiem', 'Mazur' gives
  // 'Mazurem', and 'Kaczmarek', through the stem 'Kaczmark', gives 'Kaczmarkiem'.
  const bool soft = stem.ends_with('k') || stem.ends_with('g');
  return {std::string(s.male), stem + "a", stem + "owi", stem + "a", stem + (soft ? "iem" : "em")};
}

// Joins the first letter of the first name and the whole surname, lowercased: 'Łukasz Wójcik'
// becomes 'lwojcik'.
std::string ascii_login(std::string_view first, std::string_view last) {
  // Logins are ASCII: "anowak" from "Anna Nowak", Polish letters folded.
  static constexpr std::array<std::pair<std::string_view, char>, 10> kFold{
      {{"ą", 'a'}, {"ć", 'c'}, {"ę", 'e'}, {"ł", 'l'}, {"Ł", 'l'}, {"ń", 'n'}, {"ó", 'o'}, {"ś", 's'}, {"ź", 'z'}, {"ż", 'z'}}};
  std::string out;
  auto add = [&](std::string_view word) {
    for (std::size_t i = 0; i < word.size();) {
      bool folded = false;
      for (const auto& [from, to] : kFold)
        if (word.substr(i).starts_with(from)) {
          out.push_back(to);
          i += from.size();
          folded = true;
          break;
        }
      if (folded) continue;
      const char c = word[i++];
      // Any byte of a non-ASCII letter missing from kFold is dropped, so such a letter vanishes
      // from the login; ASCII capitals are lowered on the next line.
      if (static_cast<unsigned char>(c) >= 0x80) continue;
      out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
  };
  // 'Ł' is two bytes in UTF-8; a one-byte prefix would split it, and the loop would then drop the
  // half instead of folding it to 'l'.
  add(first.substr(0, first.starts_with("Ł") ? 2 : 1));
  add(last);
  return out;
}

// A company larger than the pairs of the tables above: surnames built from
// a consonant, a vowel and a consonant, a middle and an ending, each borne
// by about three people and most beginning unlike the others, as the
// surnames of a real users table do.
constexpr std::array<std::string_view, 15> kOnsets{"B", "D", "G", "K", "L", "M", "N", "P", "R", "S", "T", "W", "Z", "Ch", "Sz"};
constexpr std::array<std::string_view, 6> kVowels{"a", "e", "o", "u", "y", "ę"};
constexpr std::array<std::string_view, 12> kCodas{"b", "d", "g", "k", "l", "m", "n", "r", "s", "t", "w", "ż"};
constexpr std::array<std::string_view, 4> kMiddles{"", "ow", "in", "ul"};
// 15 onsets, 6 vowels and 12 codas give 1080 starts.
constexpr std::size_t kStarts = kOnsets.size() * kVowels.size() * kCodas.size();
// more_surname repeats its surnames every 1440 indices. Because 1440 is a multiple of 32,
// more_first_name moves the first name on by one at each repeat, so indices k and k + 1440 share a
// surname but not a first name.
constexpr std::size_t kMoreSurnameCount = 1440;
// Cap on generated people, on top of the 768 table pairs, checked in people_of.
constexpr std::size_t kMoreSurnames = 6000;

// k / 1440 counts the completed surname cycles: k = 5 gives first name 5, and k = 1445 gives (1 +
// 1445) % 32 = 6.
std::size_t more_first_name(std::size_t k) { return (k / kMoreSurnameCount + k) % kFirstNames.size(); }

// Decodes s into an onset, vowel and coda taken from start, a middle from s / 5 and an ending from
// s / 3, then declines the result with surname_forms. s = 17 gives onset 'G', vowel 'e', coda 'b',
// middle 'ul' and ending 'as', so 'Gebulas'.
std::array<std::string, 5> more_surname(std::size_t k, bool woman) {
  const std::size_t s = k % kMoreSurnameCount;
  const std::size_t start = s % kStarts;
  const std::string base = std::string(kOnsets[start % kOnsets.size()]) +
                           std::string(kVowels[(start / kOnsets.size()) % kVowels.size()]) +
                           std::string(kCodas[start / (kOnsets.size() * kVowels.size())]) +
                           std::string(kMiddles[(s / 5) % kMiddles.size()]);
  // Three consecutive values of s share an ending, and the endings cycle through six kinds. '-ski'
  // is declined as an adjective, '-ek' drops its e in the stem, and the others keep the whole word
  // as the stem.
  switch ((s / 3) % 6) {
    case 0: {
      const std::string male = base + "ski";
      return surname_forms({male, ""}, woman);
    }
    case 1: return surname_forms({base + "ak", base + "ak"}, woman);
    case 2: return surname_forms({base + "czyk", base + "czyk"}, woman);
    case 3: return surname_forms({base + "ewicz", base + "ewicz"}, woman);
    case 4: return surname_forms({base + "ek", base + "k"}, woman);
    default: return surname_forms({base + "as", base + "as"}, woman);
  }
}

// Everyone the cache names, the team first: distinct first name and surname
// pairs in a seeded order, logins made unique by a number.
std::vector<Person> people_of(const Params& p, std::mt19937_64& rng) {
  // The team is the first team people and never has fewer than two; named only adds people beyond
  // it.
  const std::size_t team = std::max<std::size_t>(p.people, 2);
  const std::size_t everyone = std::max(team, p.named);
  // The limit is 768 table pairs plus 6000 generated names, so asking for 6769 people throws.
  if (everyone > kFirstNames.size() * kSurnames.size() + kMoreSurnames)
    throw std::invalid_argument("more people than names");
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t f = 0; f < kFirstNames.size(); ++f)
    for (std::size_t s = 0; s < kSurnames.size(); ++s) pairs.emplace_back(f, s);
  // The shuffle draws from the Generator's engine, so the roster depends only on the seed and is
  // drawn before any ticket content.
  std::shuffle(pairs.begin(), pairs.end(), rng);

  std::vector<Person> out;
  std::vector<std::string> logins;
  for (std::size_t i = 0; i < everyone; ++i) {
    // After the 768 shuffled pairs run out, index i - 768 is passed to the generated names.
    const bool common = i < pairs.size();
    const FirstName& first = kFirstNames[common ? pairs[i].first : more_first_name(i - pairs.size())];
    const bool woman = first.nom.ends_with('a');
    Person person;
    person.id = i < team ? 101 + i : 1001 + (i - team);
    person.first = {std::string(first.nom), std::string(first.gen), std::string(first.dat), std::string(first.acc),
                    std::string(first.ins)};
    person.surname = common ? surname_forms(kSurnames[pairs[i].second], woman) : more_surname(i - pairs.size(), woman);
    person.name = person.first[0] + " " + person.surname[0];
    std::string login = ascii_login(person.first[0], person.surname[0]);
    // taken counts the earlier people with the same base login: the first 'anowak' keeps it, the
    // second becomes 'anowak2' and the third 'anowak3'.
    const auto taken = std::ranges::count(logins, login);
    logins.push_back(login);
    person.login = taken ? fmt::format("{}{}", login, taken + 1) : login;
    // Everyone in the team is a user. Outside it, every second person is one, at even offsets past
    // the team, so the ids are 1001, 1003 and so on.
    person.user = i < team || (i - team) % 2 == 0;
    out.push_back(std::move(person));
  }
  return out;
}

// Sentences that name a person. {f} is the first name and {fg}, {fd}, {fa},
// {fi} its genitive, dative, accusative and instrumental; {s}.. the same of
// the surname; {login}; {t} a ticket and {n} a number.
constexpr std::array<std::string_view, 14> kNaming{
    "Rozmawiałem z {fi} {si}, poprawka wejdzie w następnym wydaniu.",
    "{f}, możesz zerknąć jeszcze dziś? Klient dzwonił dwa razy (tel. 601 {n:03} 567).",
    "Przekazuję do {fg} {sg}, to ten moduł.",
    "Dzięki {fd} za szybką poprawkę, na stagingu działa.",
    "Poprosiłam {sa} o logi z nocnego importu.",
    "@{login} please review the migration before Friday.",
    "As {f} {s} said on the call, the export breaks on <code>NULL</code> amounts.",
    "Według {sg} problem leży po stronie API, zob. <a href=\"https://tracker.example.com/redmine/issues/{t}\">#{t}</a>.",
    "Wysłałem {sd} dane testowe na adres {login}@example.com.",
    "{f} {s} potwierdza, że u klienta wersja 2.{n} też ma ten błąd.",
    "Checked with {f}: the cron job runs at 02:00 and takes about {n} minutes.",
    "Bez {fg} nie ruszymy, czekamy na decyzję.",
    "Porozmawiam z {fi} jutro rano i dam znać, {s} zna ten kod najlepiej.",
    "Asked {f} {s} for the invoice numbers; {f} will send them by e-mail.",
};
constexpr std::array<std::string_view, 10> kPlain{
    "Po kliknięciu <strong>Zapisz</strong> strona przeładowuje się i dane znikają.",
    "Steps to reproduce: open the order list, filter by <em>status = pending</em>, then press <code>Export</code>.",
    "W logach widać <code>ERR_CONNECTION_RESET</code> mniej więcej co piętnaście minut, zawsze po nocnym imporcie.",
    "The stack trace points at <code>OrderService.findPending()</code>; the query ignores the tenant filter.",
    "Sprawdziłem na stagingu, poprawka działa, ale trzeba jeszcze przejrzeć migrację.",
    "Deployed to production at 14:30, please verify on your side.",
    "Nie udało mi się odtworzyć błędu na czystej bazie, potrzebuję więcej danych.",
    "Estimate updated, it turned out bigger than we thought.",
    "Instrukcja obejścia jest w <a href=\"https://wiki.example.com/runbook\">runbooku</a>, sekcja eksport.",
    "Klient prosi o kontakt do końca tygodnia, najlepiej mailowo.",
};
constexpr std::array<std::string_view, 3> kCode{
    "<pre><code class=\"language-sql\">SELECT id, amount, vat_rate\nFROM invoices\nWHERE tenant_id = {n}\n  AND "
    "status = 'pending'\nORDER BY created_at DESC;</code></pre>",
    "<pre>Traceback (most recent call last):\n  File \"export.py\", line {n}, in run\n    rows = fetch(tenant)\n"
    "KeyError: 'vat_rate'</pre>",
    "<pre><code class=\"language-json\">{{\n  \"timeout\": {n},\n  \"retries\": 3,\n  \"endpoint\": "
    "\"/api/orders\"\n}}</code></pre>",
};
constexpr std::array<std::string_view, 10> kSubjects{
    "Błąd przy logowaniu przez SSO",          "Eksport faktur do PDF gubi polskie znaki",
    "Checkout fails when the cart is empty",  "Raport miesięczny liczy godziny podwójnie",
    "Add dark mode to the settings page",     "Powiadomienia e-mail nie dochodzą do klientów",
    "Timeout on the /api/orders endpoint",    "Migracja bazy danych na nowy serwer",
    "Mobile menu overlaps the search field",  "Integracja z systemem płatności Przelewy24"};

// Statuses: 1 New, 2 In progress, 3 Resolved, 4 Review, 5 Closed, 6 Rejected.
constexpr std::array<std::string_view, 6> kStatuses{"New", "In progress", "Resolved", "Review", "Closed", "Rejected"};
// The first tickets stay open and held by a teammate, in the project that
// plans in sprints.
constexpr std::size_t kOpenTickets = 10;
// One project plans in two-week sprints from the first Monday of 2025 and
// estimates in story points; the last sprint holds the fetch day.
constexpr std::uint64_t kSprintProject = 12;
constexpr std::uint64_t kFirstSprint = 300;
constexpr int kSprintDays = 14;
constexpr int kSprints = 25;
constexpr std::array<int, 6> kPoints{1, 2, 3, 5, 8, 13};

// The comment as the ticket server's editor source: the HTML with its
// paragraph, row and list tags turned into line breaks, cells and dashes.
std::string source_of(std::string_view html) {
  std::string out;
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      // A tag runs to the next '>', attributes included, so '<code class=...>' is one tag and
      // drops out whole.
      const std::size_t end = html.find('>', i);
      const std::string_view tag = html.substr(i, end - i + 1);
      if (tag == "</p>" || tag == "<br>" || tag == "</tr>" || tag == "</pre>") out += "\n";
      if (tag == "<li>") out += "\n- ";
      if (tag == "<td>" || tag == "<th>") out += "| ";
      i = end + 1;
    } else {
      out.push_back(html[i++]);
    }
  }
  return out;
}

// The id and name pair used for projects, trackers, statuses, priorities and people.
json::Value named(std::uint64_t id, std::string_view name) {
  json::Object o;
  o.push_back("id", id);
  o.push_back("name", std::string(name));
  return o;
}

// A journal detail for a changed attribute; an absent old or new value becomes a
// default-constructed json::Value.
json::Value detail(std::string_view name, std::optional<std::string> old_value, std::optional<std::string> new_value) {
  json::Object o;
  o.push_back("property", std::string("attr"));
  o.push_back("name", std::string(name));
  o.push_back("old_value", old_value ? json::Value(*old_value) : json::Value());
  o.push_back("new_value", new_value ? json::Value(*new_value) : json::Value());
  return o;
}

// day % 350 keeps d under 355, inside the twelve months of a non-leap year. The hour is 7 plus
// (minutes / 60) % 11 and the minute is minutes % 60. Day 30 with 125 minutes gives d = 35, which
// passes the first month's 31 days to day index 4 of month index 1, at 09:05.
std::string time_text(int day, int minutes) {
  // Days from 2025-01-06 (a Monday), within 2025.
  static constexpr std::array<int, 12> kMonthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int d = 5 + day % 350, month = 0;
  while (d >= kMonthDays[month]) d -= kMonthDays[month++];
  return fmt::format("2025-{:02}-{:02}T{:02}:{:02}:00Z", month + 1, d + 1, 7 + (minutes / 60) % 11, minutes % 60);
}

// Holds the Params, the seeded engine and the roster. Each private member that draws a number
// advances rng_, so reordering calls or adding a draw changes all the content generated after it.
class Generator {
 public:
  // Members initialize in declaration order, rng_ before people_, so people_of draws from an
  // engine that is already seeded. team_size_ repeats the clamp to at least two that people_of
  // applies.
  explicit Generator(const Params& p) : p_(p), rng_(p.seed), people_(people_of(p, rng_)) {
    team_size_ = std::max<std::size_t>(p.people, 2);
  }

  // Builds the whole cache object: the tickets with their journals, one subtask listing, the
  // lookups, the current user's hours, and people_[0] as that user.
  json::Value cache() {
    json::Object issues;
    json::Object my_hours;
    for (std::size_t i = 0; i < p_.tickets; ++i) {
      const std::uint64_t id = 10000 + i;
      issues.push_back(std::to_string(id), ticket(id, i < kOpenTickets));
      // About one ticket in three gets hours in quarters, from 0 to 9.75. This draw comes after
      // the ticket's own draws, so it is part of the sequence.
      if (pick(3) == 0) my_hours.push_back(std::to_string(id), static_cast<double>(pick(40)) / 4);
    }
    // The first open ticket's subtasks as Velloran fetched them: the next
    // open tickets but one.
    json::Array listed;
    // Copies tickets 10002 up to at most 10009 from issues into a listing, stored under the key
    // "10000" whatever the ticket count.
    for (std::size_t i = 2; i < std::min(kOpenTickets, p_.tickets); ++i)
      listed.push_back(*issues.find(std::to_string(10000 + i)));
    json::Object list;
    list.push_back("issues", std::move(listed));
    list.push_back("fetchedAt", std::string("2025-12-12T07:50:00Z"));
    list.push_back("lastUsed", std::string("2025-12-12T07:50:00Z"));
    json::Object subtasks;
    subtasks.push_back("10000", std::move(list));
    json::Object out;
    out.push_back("issues", std::move(issues));
    out.push_back("subtasks", std::move(subtasks));
    out.push_back("lookups", lookups());
    // Statuses 1 to 4 count as open, and lookups lists 5 and 6 as closed.
    out.push_back("openStatusIds", json::Array{1, 2, 3, 4});
    out.push_back("fetchedAt", std::string("2025-12-12T07:45:00Z"));
    out.push_back("myHours", std::move(my_hours));
    out.push_back("myHoursAt", std::string("2025-12-12T07:45:00Z"));
    json::Object me;
    // The roster holds at least the two-person team, so index 0 exists.
    me.push_back("id", people_[0].id);
    me.push_back("login", people_[0].login);
    me.push_back("name", people_[0].name);
    out.push_back("me", std::move(me));
    out.push_back("baseUrl", std::string("https://tracker.example.com/redmine"));
    out.push_back("serverDate", std::string("2025-12-12"));
    return out;
  }

  // The first team_size_ people, who got their ids from 101 upward in people_of.
  std::span<const Person> team() const { return std::span(people_).first(team_size_); }
  const std::vector<Person>& people() const { return people_; }

 private:
  // Uniform in 0 to n - 1, so pick(3) gives 0, 1 or 2.
  std::uint64_t pick(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng_); }
  // True for percent of the 100 equally likely values: chance(75) holds for draws 0 to 74.
  bool chance(std::uint64_t percent) { return pick(100) < percent; }
  const Person& teammate() { return people_[pick(team_size_)]; }
  const Person& outsider() {
    // If no one is outside the team, an outsider is drawn from the team instead.
    if (people_.size() == team_size_) return teammate();
    return people_[team_size_ + pick(people_.size() - team_size_)];
  }
  // Three in four of those who write on a ticket are of the team.
  const Person& someone() { return chance(75) ? teammate() : outsider(); }

  // Fills one naming template with every case of a person, chosen from the team 60 percent of the
  // time. A template uses only some of the arguments, and fmt ignores the unused ones. {t} is
  // 10000 + (ticket * 7 + 13) % tickets, so with 100 tickets, ticket 10000 links to 10013.
  std::string naming_sentence(std::uint64_t ticket) {
    const Person& who = chance(60) ? teammate() : outsider();
    return fmt::format(fmt::runtime(kNaming[pick(kNaming.size())]), fmt::arg("f", who.first[0]),
                       fmt::arg("fg", who.first[1]), fmt::arg("fd", who.first[2]), fmt::arg("fa", who.first[3]),
                       fmt::arg("fi", who.first[4]), fmt::arg("s", who.surname[0]), fmt::arg("sg", who.surname[1]),
                       fmt::arg("sd", who.surname[2]), fmt::arg("sa", who.surname[3]), fmt::arg("si", who.surname[4]),
                       fmt::arg("login", who.login), fmt::arg("t", 10000 + (ticket * 7 + 13) % p_.tickets),
                       fmt::arg("n", pick(1000)));
  }
  std::string sentence(std::uint64_t ticket) {
    // 45 percent of sentences name someone; the rest come from kPlain.
    return chance(45) ? naming_sentence(ticket) : std::string(kPlain[pick(kPlain.size())]);
  }
  std::string paragraph(std::uint64_t ticket) {
    std::string out = "<p>" + sentence(ticket);
    // One sentence, plus a second one half the time.
    for (std::uint64_t more = pick(2); more > 0; --more) out += " " + sentence(ticket);
    return out + "</p>";
  }
  std::string list(std::uint64_t ticket) {
    std::string out = chance(50) ? "<ul>" : "<ol>";
    const std::string close = out == "<ul>" ? "</ul>" : "</ol>";
    // Two to four items.
    for (std::uint64_t items = 2 + pick(3); items > 0; --items) out += "<li>" + sentence(ticket) + "</li>";
    return out + close;
  }
  std::string table() {
    std::string out = "<table><thead><tr><th>Środowisko</th><th>Wersja</th><th>Wynik</th></tr></thead><tbody>";
    static constexpr std::array<std::string_view, 4> kPlaces{"dev", "staging", "produkcja", "demo klienta"};
    // Two to four rows, each with minor version 10 to 15, patch 0 to 19 and an even chance of an
    // error.
    for (std::uint64_t rows = 2 + pick(3); rows > 0; --rows)
      out += fmt::format("<tr><td>{}</td><td>2.{}.{}</td><td>{}</td></tr>", kPlaces[pick(kPlaces.size())], 10 + pick(6),
                         pick(20), chance(50) ? "błąd" : "OK");
    return out + "</tbody></table>";
  }
  // {n} goes from 10 to 209. The JSON template's doubled braces print as single ones.
  std::string code() { return fmt::format(fmt::runtime(kCode[pick(kCode.size())]), fmt::arg("n", 10 + pick(200))); }
  std::string quote(std::uint64_t ticket) { return "<blockquote><p>" + sentence(ticket) + "</p></blockquote>"; }

  // A comment of a few hundred bytes: a paragraph, now and then more.
  std::string comment(std::uint64_t ticket) {
    std::string html = paragraph(ticket);
    if (chance(30)) html += paragraph(ticket);
    if (chance(15)) html += list(ticket);
    if (chance(8)) html += table();
    if (chance(8)) html += code();
    // The quote goes in front of everything built so far, although it is drawn last.
    if (chance(5)) html = quote(ticket) + html;
    return html;
  }

  std::string description(std::uint64_t ticket) {
    std::string html;
    // Two to four paragraphs, each ending its own line.
    for (std::uint64_t k = 2 + pick(3); k > 0; --k) html += paragraph(ticket) + "\n";
    if (chance(50)) html += list(ticket) + "\n";
    if (chance(30)) html += table() + "\n";
    if (chance(30)) html += code() + "\n";
    return html;
  }

  // Builds one ticket and walks its status and assignee through the journals, moving the day on by
  // 0 to 2 per journal. A ticket kept open is always in project 12 and assigned to someone in the
  // team, and its status never passes 2.
  json::Value ticket(std::uint64_t id, bool kept_open) {
    const std::uint64_t project = kept_open ? kSprintProject : 12 + pick(3);
    const Person& author = chance(50) ? teammate() : outsider();
    // The || and the nested ternary short-circuit. A ticket kept open draws only the teammate;
    // others get a teammate 70 percent of the time, otherwise an outsider half the time, and
    // otherwise no one.
    const Person* assignee = kept_open || chance(70) ? &teammate() : chance(50) ? &outsider() : nullptr;
    std::uint64_t status = 1;
    const int created_day = static_cast<int>(pick(300));
    int day = created_day;

    json::Array journals;
    for (std::size_t j = 0; j < p_.journals; ++j) {
      day += static_cast<int>(pick(3));
      const Person& by = chance(15) ? author : someone();
      json::Array details;
      // While below the cap, one journal in seven moves the status: 1 to 2, 2 to 3, 3 to 5 and 4
      // to 3. The cap stops tickets kept open at 2 and all others at 5.
      if (pick(7) == 0 && status < (kept_open ? 2 : 5)) {
        const std::uint64_t next = status == 4 ? 3 : status == 3 ? 5 : status + 1;
        details.push_back(detail("status_id", std::to_string(status), std::to_string(next)));
        status = next;
      }
      if (pick(5) == 0) {
        const Person& to = kept_open || chance(85) ? teammate() : outsider();
        // The old value is the previous assignee's id, or none if the ticket was unassigned. The
        // new person becomes the assignee for later journals and for the ticket itself.
        details.push_back(detail("assigned_to_id", assignee ? std::optional(std::to_string(assignee->id)) : std::nullopt,
                                 std::to_string(to.id)));
        assignee = &to;
      }
      if (pick(25) == 0) details.push_back(detail("easy_helpdesk_need_reaction", "0", "1"));
      if (pick(6) == 0) details.push_back(detail("estimated_hours", std::nullopt, std::to_string(2 + pick(30))));
      json::Object journal;
      // id * 100 + j keeps journal ids apart while there are fewer than 100 journals: the fourth
      // journal of ticket 10000 gets 1500003.
      journal.push_back("id", 500000 + id * 100 + j);
      journal.push_back("user", named(by.id, by.name));
      // A journal with no changes always has notes, and one with changes has them one time in
      // four. The pick is drawn only in the second case, and only journals with notes get a
      // source.
      if (details.empty() || pick(4) == 0) {
        std::string notes = comment(id);
        journal.push_back("source", source_of(notes));
        journal.push_back("notes", std::move(notes));
      } else {
        journal.push_back("notes", json::Value());
      }
      journal.push_back("private_notes", pick(20) == 0);
      // The date follows the journal's running day, so journals are ordered by day, with random
      // minutes within a day.
      journal.push_back("created_on", time_text(day, static_cast<int>(pick(600))));
      journal.push_back("details", std::move(details));
      if (pick(10) == 0) journal.push_back("reacted_by", json::Array{teammate().id});
      journals.push_back(std::move(journal));
    }

    json::Object t;
    t.push_back("id", id);
    t.push_back("project", named(project, project == 12 ? "Sklep internetowy" : project == 13 ? "Billing API" : "Mobile"));
    // The tracker id varies from 1 to 3 while its name stays 'Bug'; likewise the priority keeps
    // one name for ids 2 to 4.
    t.push_back("tracker", named(1 + pick(3), "Bug"));
    // The status walk ends at 5 at most, so status - 1 stays inside kStatuses.
    t.push_back("status", named(status, kStatuses[status - 1]));
    t.push_back("priority", named(2 + pick(3), "Normalny"));
    t.push_back("author", named(author.id, author.name));
    t.push_back("assigned_to", assignee ? named(assignee->id, assignee->name) : json::Value());
    t.push_back("subject", fmt::format("{} ({})", kSubjects[pick(kSubjects.size())], id));
    t.push_back("description", description(id));
    // A third of tickets are due ten days after the last journal's day; only the date part is
    // kept.
    t.push_back("due_date", pick(3) == 0 ? json::Value(time_text(day + 10, 0).substr(0, 10)) : json::Value());
    t.push_back("created_on", time_text(created_day, static_cast<int>(pick(600))));
    t.push_back("updated_on", time_text(day, 599));
    // Set only when the status walk reached 5.
    t.push_back("closed_on", status == 5 ? json::Value(time_text(day, 599)) : json::Value());
    t.push_back("journals", std::move(journals));
    t.push_back("estimated_hours", pick(2) == 0 ? json::Value(static_cast<double>(pick(40)) / 2) : json::Value());
    if (project == kSprintProject) {
      // The sprint that holds the last journal's day, clamped to the last sprint: day 40 falls in
      // sprint index 2, and day 400 is clamped to index 24.
      t.push_back("easy_sprint", sprint(std::min(day / kSprintDays, kSprints - 1)));
      if (chance(70)) t.push_back("easy_story_points", static_cast<double>(kPoints[pick(kPoints.size())]));
    }
    return t;
  }

  // Sprint n covers days 14n to 14n + 13 and is due on the last of them.
  static json::Value sprint(int number) {
    json::Object o;
    o.push_back("id", kFirstSprint + number);
    o.push_back("name", fmt::format("Sprint {}", number + 1));
    o.push_back("due_date", time_text(number * kSprintDays + kSprintDays - 1, 0).substr(0, 10));
    return o;
  }

  // Builds the lookup tables the cache refers to by id: statuses, priorities, users, project
  // members and sprints.
  json::Value lookups() {
    json::Object statuses;
    for (std::size_t s = 0; s < kStatuses.size(); ++s) statuses.push_back(std::to_string(s + 1), std::string(kStatuses[s]));
    json::Object users;
    for (const Person& person : people_)
      if (person.user) users.push_back(std::to_string(person.id), person.name);
    json::Object members;
    for (std::uint64_t project = 12; project <= 14; ++project) {
      // The team in every project; each other user in one of them.
      std::vector<std::uint64_t> ids;
      for (std::size_t i = 0; i < people_.size(); ++i)
        if (i < team_size_ || (people_[i].user && people_[i].id % 3 == project % 3)) ids.push_back(people_[i].id);
      members.push_back(std::to_string(project), json::to_value(ids));
    }
    json::Object out;
    out.push_back("statuses", std::move(statuses));
    json::Object priorities;
    priorities.push_back("2", std::string("Niski"));
    priorities.push_back("3", std::string("Normalny"));
    priorities.push_back("4", std::string("Wysoki"));
    out.push_back("priorities", std::move(priorities));
    out.push_back("priority_order", json::Array{2, 3, 4});
    out.push_back("users", std::move(users));
    out.push_back("initial_status_id", 1);
    out.push_back("closed_status_ids", json::Array{5, 6});
    out.push_back("default_priority_id", 3);
    out.push_back("members", std::move(members));
    json::Object sprints;
    for (int number = 0; number < kSprints; ++number)
      sprints.push_back(std::to_string(kFirstSprint + number), fmt::format("Sprint {}", number + 1));
    out.push_back("sprints", std::move(sprints));
    return out;
  }

  // Copied, so the caller's Params need not outlive the Generator.
  Params p_;
  std::mt19937_64 rng_;
  std::vector<Person> people_;
  // Set in the constructor body; team() and outsider() split people_ at this index.
  std::size_t team_size_ = 0;
};

// Writes the bytes as given. A failed open or write leaves the stream failed, and the function
// then throws with the path.
void write(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// A fresh Generator for each call, so equal Params give equal text.
std::string cache_json(const Params& params) { return json::write_pretty(Generator(params).cache()); }

// Lists the roster that a Generator with these Params puts in its cache, marking the first
// team-size entries as teammates; no ticket content is drawn.
std::vector<NamedPerson> named_people(const Params& params) {
  const Generator generator(params);
  std::vector<NamedPerson> out;
  const std::size_t team = generator.team().size();
  for (const Person& person : generator.people())
    out.push_back({.id = person.id,
                   .name = person.name,
                   .login = person.login,
                   .first = person.first,
                   .surname = person.surname,
                   .teammate = out.size() < team,
                   .user = person.user});
  return out;
}

Folders::Folders(std::filesystem::path root) : root_(std::move(root)) {}
// Removes the whole tree and ignores errors, unless a move emptied root_.
Folders::~Folders() {
  if (!root_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
}
// Clearing the source's root_ leaves one owner, so the tree is removed only once.
Folders::Folders(Folders&& other) noexcept : root_(std::move(other.root_)) { other.root_.clear(); }

void write_folders(const Params& params, const std::filesystem::path& root) {
  const std::filesystem::path data = root / "data", shared = root / "shared";
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(shared);

  Generator generator(params);
  // cache() draws before the people loops, which only read the roster and draw nothing.
  write(data / "cache.json", json::write_pretty(generator.cache()));
  json::Array people;
  json::Object logins;
  for (const Person& person : generator.people()) {
    json::Object p;
    p.push_back("id", person.id);
    p.push_back("login", person.login);
    p.push_back("name", person.name);
    people.push_back(std::move(p));
    // Maps each id, as a string, to its login.
    logins.push_back(std::to_string(person.id), person.login);
  }
  json::Array teammates;
  for (const Person& person : generator.team()) {
    json::Object mate;
    mate.push_back("id", person.id);
    mate.push_back("name", person.name);
    mate.push_back("login", person.login);
    teammates.push_back(std::move(mate));
  }
  json::Object team;
  team.push_back("projects", json::Array{12, 13, 14});
  team.push_back("people", std::move(teammates));
  write(data / "team.json", json::write_pretty(team));
  write(data / "lang.json", "{\n  \"lang\": \"pl\"\n}");
  write(data / "agents.json", "{\n  \"level\": \"full\"\n}");
  write(shared / "people.json", json::write_pretty(people));
  write(shared / "logins.json", json::write_pretty(logins));
  write(shared / "instance.json",
        "{\n  \"url\": \"https://tracker.example.com/redmine\",\n  \"kind\": \"redmine\",\n  \"resolvedStatusId\": 3\n}");
}

// Names each temporary folder by process id and a per-process atomic counter, so concurrent calls
// and concurrent processes get different folders. The parent of data() is handed to write_folders,
// and the returned Folders removes the tree when it is destroyed.
Folders generate(const Params& params) {
  static std::atomic<int> counter{0};
  Folders folders(std::filesystem::temp_directory_path() /
                  fmt::format("w5-bench-{}-{}", ::getpid(), counter.fetch_add(1)));
  write_folders(params, folders.data().parent_path());
  return folders;
}

}  // namespace bench_data
