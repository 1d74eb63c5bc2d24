#include "generate.h"

#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "json/record.h"
#include "json/value.h"
#include "json/writer.h"

namespace bench_data {
namespace {

constexpr std::array<std::string_view, 16> kFirstNames{
    "Anna", "Piotr", "Katarzyna", "Tomasz", "Małgorzata", "Krzysztof", "Agnieszka", "Paweł",
    "Ewa",  "Michał", "Joanna",   "Łukasz", "Zofia",      "Grzegorz",  "Magdalena", "Jakub"};
constexpr std::array<std::string_view, 12> kSurnames{"Nowak",    "Kowalski", "Wiśniewski", "Wójcik",
                                                     "Kamiński", "Lewandowski", "Zieliński", "Szymański",
                                                     "Woźniak",  "Dąbrowski", "Kozłowski", "Mazur"};
constexpr std::array<std::string_view, 10> kSubjects{
    "Błąd przy logowaniu przez SSO",          "Eksport faktur do PDF gubi polskie znaki",
    "Checkout fails when the cart is empty",  "Raport miesięczny liczy godziny podwójnie",
    "Add dark mode to the settings page",     "Powiadomienia e-mail nie dochodzą do klientów",
    "Timeout on the /api/orders endpoint",    "Migracja bazy danych na nowy serwer",
    "Mobile menu overlaps the search field",  "Integracja z systemem płatności Przelewy24"};
constexpr std::array<std::string_view, 8> kParagraphs{
    "Po kliknięciu przycisku <strong>Zapisz</strong> strona przeładowuje się i dane znikają. "
    "Sprawdzałam w Chrome i Firefoksie, w obu jest tak samo.",
    "Steps to reproduce: open the order list, filter by <em>status = pending</em>, then press "
    "<code>Export</code>. The file is empty although the list shows 42 rows.",
    "Klient zgłosił problem telefonicznie (tel. 601 234 567), prosi o kontakt do końca tygodnia.",
    "The stack trace points at <code>OrderService.findPending()</code>; it looks like the query "
    "ignores the tenant filter added in the last release.",
    "W logach widać błąd <code>ERR_CONNECTION_RESET</code> mniej więcej co piętnaście minut, "
    "zawsze po nocnym imporcie.",
    "See the attached screenshot and the <a href=\"https://wiki.example.com/runbook\">runbook</a> "
    "for the manual workaround we used last time.",
    "Proponuję dodać walidację po stronie serwera i komunikat dla użytkownika zamiast białego ekranu.",
    "Acceptance criteria: the report matches the timesheet totals to the minute, for every team."};
constexpr std::array<std::string_view, 10> kComments{
    "<p>Sprawdziłem na stagingu, poprawka działa.</p>",
    "<p>I can reproduce it locally, working on a fix now.</p>",
    "<p>Czy możesz zerknąć na to jeszcze dziś?</p><p>Klient pyta o termin.</p>",
    "<p>Deployed to production at 14:30, please verify.</p>",
    "<ul><li>poprawiony filtr</li><li>dodany test regresji</li><li>zaktualizowana dokumentacja</li></ul>",
    "<p>This needs a decision from the product owner before we continue.</p>",
    "<p>Nie udało mi się odtworzyć błędu, potrzebuję więcej danych.<br>Jaki to był klient?</p>",
    "<blockquote><p>The file is empty</p></blockquote><p>Fixed in the last build, it was the encoding.</p>",
    "<p>Przekazuję dalej, to raczej temat dla backendu.</p>",
    "<p>Estimate updated, it turned out bigger than we thought.</p>"};

// Statuses: 1 New, 2 In progress, 3 Resolved, 4 Review, 5 Closed, 6 Rejected.
constexpr std::array<std::string_view, 6> kStatuses{"New", "In progress", "Resolved", "Review", "Closed", "Rejected"};

struct Person {
  std::uint64_t id;
  std::string name;
  std::string login;
};

std::string ascii_login(std::string_view first, std::string_view last) {
  // Logins are ASCII: "anowak" from "Anna Nowak", Polish letters folded.
  static constexpr std::array<std::pair<std::string_view, char>, 9> kFold{
      {{"ą", 'a'}, {"ć", 'c'}, {"ę", 'e'}, {"ł", 'l'}, {"ń", 'n'}, {"ó", 'o'}, {"ś", 's'}, {"ź", 'z'}, {"ż", 'z'}}};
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
      if (static_cast<unsigned char>(c) >= 0x80) continue;
      out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
  };
  add(first.substr(0, first.starts_with("Ł") ? 2 : 1));
  add(last);
  return out;
}

std::vector<Person> team_of(std::size_t size) {
  std::vector<Person> out;
  for (std::size_t i = 0; i < size; ++i) {
    const std::string_view first = kFirstNames[i % kFirstNames.size()];
    const std::string_view last = kSurnames[(i * 7 + i / kFirstNames.size()) % kSurnames.size()];
    out.push_back({101 + i, fmt::format("{} {}", first, last), ascii_login(first, last)});
  }
  return out;
}

// The comment as the ticket server's editor source: the HTML with its
// paragraph and list tags turned into line breaks and dashes.
std::string source_of(std::string_view html) {
  std::string out;
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const std::size_t end = html.find('>', i);
      const std::string_view tag = html.substr(i, end - i + 1);
      if (tag == "</p>" || tag == "<br>") out += "\n";
      if (tag == "<li>") out += "\n- ";
      i = end + 1;
    } else {
      out.push_back(html[i++]);
    }
  }
  return out;
}

json::Value named(std::uint64_t id, std::string_view name) {
  json::Object o;
  o.push_back("id", id);
  o.push_back("name", std::string(name));
  return o;
}

json::Value detail(std::string_view name, std::optional<std::string> old_value, std::optional<std::string> new_value) {
  json::Object o;
  o.push_back("property", std::string("attr"));
  o.push_back("name", std::string(name));
  o.push_back("old_value", old_value ? json::Value(*old_value) : json::Value());
  o.push_back("new_value", new_value ? json::Value(*new_value) : json::Value());
  return o;
}

std::string time_text(int day, int minutes) {
  // Days from 2025-01-06 (a Monday), within 2025.
  static constexpr std::array<int, 12> kMonthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int d = 5 + day % 350, month = 0;
  while (d >= kMonthDays[month]) d -= kMonthDays[month++];
  return fmt::format("2025-{:02}-{:02}T{:02}:{:02}:00Z", month + 1, d + 1, 7 + (minutes / 60) % 11, minutes % 60);
}

class Generator {
 public:
  explicit Generator(const Params& p) : p_(p), rng_(p.seed), team_(team_of(std::max<std::size_t>(p.people, 2))) {}

  json::Value cache() {
    json::Object issues;
    json::Object my_hours;
    for (std::size_t i = 0; i < p_.tickets; ++i) {
      const std::uint64_t id = 10000 + i;
      issues.push_back(std::to_string(id), ticket(id));
      if (pick(3) == 0) my_hours.push_back(std::to_string(id), static_cast<double>(pick(40)) / 4);
    }
    json::Object out;
    out.push_back("issues", std::move(issues));
    out.push_back("lookups", lookups());
    out.push_back("openStatusIds", json::Array{1, 2, 3, 4});
    out.push_back("fetchedAt", std::string("2025-12-12T07:45:00Z"));
    out.push_back("myHours", std::move(my_hours));
    out.push_back("myHoursAt", std::string("2025-12-12T07:45:00Z"));
    json::Object me;
    me.push_back("id", team_[0].id);
    me.push_back("login", team_[0].login);
    me.push_back("name", team_[0].name);
    out.push_back("me", std::move(me));
    out.push_back("baseUrl", std::string("https://tracker.example.com/redmine"));
    out.push_back("serverDate", std::string("2025-12-12"));
    return out;
  }

  const std::vector<Person>& team() const { return team_; }

 private:
  std::uint64_t pick(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng_); }
  const Person& someone() { return team_[pick(team_.size())]; }

  std::string description() {
    std::string html;
    const std::uint64_t parts = 3 + pick(6);
    for (std::uint64_t k = 0; k < parts; ++k) html += fmt::format("<p>{}</p>\n", kParagraphs[pick(kParagraphs.size())]);
    if (pick(2) == 0) html += "<ol><li>Otwórz listę zamówień</li><li>Wybierz filtr</li><li>Kliknij Eksport</li></ol>";
    return html;
  }

  json::Value ticket(std::uint64_t id) {
    const std::uint64_t project = 12 + pick(3);
    const Person& author = someone();
    // 0: unassigned (people's ids start at 101).
    std::uint64_t assignee = pick(5) == 0 ? 0 : someone().id;
    std::uint64_t status = 1;
    const int created_day = static_cast<int>(pick(300));
    int day = created_day;

    json::Array journals;
    for (std::size_t j = 0; j < p_.journals; ++j) {
      day += static_cast<int>(pick(3));
      const Person& by = someone();
      json::Array details;
      if (pick(3) == 0 && status < 5) {
        const std::uint64_t next = status == 4 ? 3 : status == 3 ? 5 : status + 1;
        details.push_back(detail("status_id", std::to_string(status), std::to_string(next)));
        status = next;
      }
      if (pick(5) == 0) {
        const std::uint64_t to = someone().id;
        details.push_back(detail("assigned_to_id", assignee != 0 ? std::optional(std::to_string(assignee)) : std::nullopt,
                                 std::to_string(to)));
        assignee = to;
      }
      if (pick(25) == 0) details.push_back(detail("easy_helpdesk_need_reaction", "0", "1"));
      if (pick(6) == 0) details.push_back(detail("estimated_hours", std::nullopt, std::to_string(2 + pick(30))));
      json::Object journal;
      journal.push_back("id", 500000 + id * 100 + j);
      journal.push_back("user", named(by.id, by.name));
      if (details.empty() || pick(4) != 0) {
        std::string notes(kComments[pick(kComments.size())]);
        for (std::uint64_t more = pick(3); more > 0; --more) notes += kComments[pick(kComments.size())];
        if (pick(4) == 0) notes = fmt::format("<p>@{} </p>", someone().login) + notes;
        journal.push_back("source", source_of(notes));
        journal.push_back("notes", std::move(notes));
      } else {
        journal.push_back("notes", json::Value());
      }
      journal.push_back("private_notes", pick(20) == 0);
      journal.push_back("created_on", time_text(day, static_cast<int>(pick(600))));
      journal.push_back("details", std::move(details));
      if (pick(10) == 0) journal.push_back("reacted_by", json::Array{someone().id});
      journals.push_back(std::move(journal));
    }

    json::Object t;
    t.push_back("id", id);
    t.push_back("project", named(project, project == 12 ? "Sklep internetowy" : project == 13 ? "Billing API" : "Mobile"));
    t.push_back("tracker", named(1 + pick(3), "Bug"));
    t.push_back("status", named(status, kStatuses[status - 1]));
    t.push_back("priority", named(2 + pick(3), "Normalny"));
    t.push_back("author", named(author.id, author.name));
    t.push_back("assigned_to", assignee != 0 ? named(assignee, team_[assignee - 101].name) : json::Value());
    t.push_back("subject", fmt::format("{} ({})", kSubjects[pick(kSubjects.size())], id));
    t.push_back("description", description());
    t.push_back("due_date", pick(3) == 0 ? json::Value(time_text(day + 10, 0).substr(0, 10)) : json::Value());
    t.push_back("created_on", time_text(created_day, static_cast<int>(pick(600))));
    t.push_back("updated_on", time_text(day, 599));
    t.push_back("closed_on", status == 5 ? json::Value(time_text(day, 599)) : json::Value());
    t.push_back("journals", std::move(journals));
    t.push_back("estimated_hours", pick(2) == 0 ? json::Value(static_cast<double>(pick(40)) / 2) : json::Value());
    return t;
  }

  json::Value lookups() {
    json::Object statuses;
    for (std::size_t s = 0; s < kStatuses.size(); ++s) statuses.push_back(std::to_string(s + 1), std::string(kStatuses[s]));
    json::Object users;
    std::vector<std::uint64_t> ids;
    for (const Person& person : team_) {
      users.push_back(std::to_string(person.id), person.name);
      ids.push_back(person.id);
    }
    const json::Value everyone = json::to_value(ids);
    json::Object members;
    for (int project = 12; project <= 14; ++project) members.push_back(std::to_string(project), everyone);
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
    return out;
  }

  Params p_;
  std::mt19937_64 rng_;
  std::vector<Person> team_;
};

void write(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::string cache_json(const Params& params) { return json::write_pretty(Generator(params).cache()); }

Folders::Folders(std::filesystem::path root) : root_(std::move(root)) {}
Folders::~Folders() {
  if (!root_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
}
Folders::Folders(Folders&& other) noexcept : root_(std::move(other.root_)) { other.root_.clear(); }

Folders generate(const Params& params) {
  static std::atomic<int> counter{0};
  Folders folders(std::filesystem::temp_directory_path() /
                  fmt::format("w5-bench-{}-{}", ::getpid(), counter.fetch_add(1)));
  std::filesystem::create_directories(folders.data());
  std::filesystem::create_directories(folders.shared());

  Generator generator(params);
  write(folders.data() / "cache.json", json::write_pretty(generator.cache()));
  json::Array people;
  json::Object logins;
  json::Array teammates;
  for (const Person& person : generator.team()) {
    json::Object p;
    p.push_back("id", person.id);
    p.push_back("login", person.login);
    p.push_back("name", person.name);
    people.push_back(std::move(p));
    logins.push_back(std::to_string(person.id), person.login);
    json::Object mate;
    mate.push_back("id", person.id);
    mate.push_back("name", person.name);
    mate.push_back("login", person.login);
    teammates.push_back(std::move(mate));
  }
  json::Object team;
  team.push_back("projects", json::Array{12, 13, 14});
  team.push_back("people", std::move(teammates));
  write(folders.data() / "team.json", json::write_pretty(team));
  write(folders.data() / "lang.json", "{\n  \"lang\": \"pl\"\n}");
  write(folders.data() / "agents.json", "{\n  \"level\": \"full\"\n}");
  write(folders.shared() / "people.json", json::write_pretty(people));
  write(folders.shared() / "logins.json", json::write_pretty(logins));
  write(folders.shared() / "instance.json",
        "{\n  \"url\": \"https://tracker.example.com/redmine\",\n  \"kind\": \"redmine\",\n  \"resolvedStatusId\": 3\n}");
  return folders;
}

}  // namespace bench_data
