// Finding the people of a team in ticket text, against one plain search for
// one word over the same text. Time must grow linearly with the text and at
// most linearly with the team.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common.h"
#include "privacy/people/mentions.h"
#include "privacy/people/name_forms.h"
#include "privacy/people/name_index.h"
#include "text/unicode.h"

namespace {

constexpr std::array<std::string_view, 20> kMen = {
    "Jan",    "Piotr",  "Paweł",      "Tomasz", "Michał",  "Krzysztof", "Marek", "Łukasz", "Bartłomiej", "Jakub",
    "Wojciech", "Grzegorz", "Aleksander", "Kacper", "Maciej", "Stanisław", "Zbigniew", "Henryk", "Adam", "Dariusz"};
constexpr std::array<std::string_view, 15> kWomen = {
    "Anna", "Katarzyna", "Małgorzata", "Agnieszka", "Joanna", "Barbara", "Magdalena", "Ewa",
    "Zofia", "Monika",   "Dorota",     "Iwona",     "Justyna", "Alicja", "Urszula"};
constexpr std::array<std::string_view, 20> kSurnames = {
    "Kowalski",  "Nowak",    "Wiśniewski", "Wójcik",   "Kowalczyk", "Kamiński",  "Lewandowski",
    "Zieliński", "Szymański", "Woźniak",   "Dąbrowski", "Kozłowski", "Jankowski", "Mazur",
    "Krawczyk",  "Piotrowski", "Grabowski", "Nowakowski", "Pawłowski", "Michalski"};

std::vector<mask::MaskPerson> make_team(std::size_t size) {
  std::vector<mask::MaskPerson> team;
  for (std::size_t i = 0; i < size; ++i) {
    const bool woman = i % 3 == 1;
    std::string surname(kSurnames[(i * 7 + i / kSurnames.size()) % kSurnames.size()]);
    if (woman && surname.ends_with("ski")) surname.back() = 'a';
    const std::string_view first = woman ? kWomen[i % kWomen.size()] : kMen[i % kMen.size()];
    std::string login = unicode::to_lower(mask::fold_name_chars(std::string(first.substr(0, 1)) + surname));
    if (i >= kSurnames.size()) login += std::to_string(i);
    team.push_back({std::string(first) + " " + surname, std::move(login), 1000 + i});
  }
  return team;
}

constexpr std::array<std::string_view, 10> kProse = {
    "Po wdrożeniu wersji 2.4 klient zgłasza, że raport miesięczny nie generuje się poprawnie. ",
    "The export job fails with a timeout when the customer list exceeds ten thousand rows. ",
    "Proszę o weryfikację uprawnień użytkownika w module faktur, bo nie widzi zakładki Płatności. ",
    "Steps to reproduce: open the dashboard, pick last month, click Export and wait. ",
    "Zgodnie z ustaleniami ze spotkania przesuwamy termin odbioru na przyszły tydzień. ",
    "2026-03-14 10:22:35,771 ERROR [scheduler-1] c.a.sync.RedmineSync - GET /issues.json?offset=200 returned 502\n",
    "Klient prosi o kontakt telefoniczny w sprawie umowy serwisowej i warunków SLA. ",
    "See https://redmine.example.com/issues/48213#note-4 for the background and users/1003 for the owner. ",
    "Błąd występuje tylko w przeglądarce Safari, w Chrome i Firefoksie wszystko działa. ",
    "Zmiana została wdrożona na produkcję o 14:30, proszę o potwierdzenie działania. ",
};

// About one sentence in four names a teammate: declined, by first name, by
// login or by e-mail address.
std::string ticket_text(std::size_t bytes, const std::vector<mask::MaskPerson>& team) {
  bench_data::Lcg rng(42);
  return bench_data::sprinkled_text(bytes, rng, kProse, [&](std::uint32_t roll) -> std::string {
    const mask::MaskPerson& p = rng.pick(team);
    switch (roll % 5) {
      case 0: return "Rozmawiałem z " + mask::decline_full_name(p.name, mask::NameCase::Instrumental) + " o tym. ";
      case 1:
        return "Przekaż " + mask::decline_first_name(mask::first_name_of(p.name), mask::NameCase::Dative) +
               ", że build przeszedł. ";
      case 2: return "cc @" + p.login + " ";
      case 3: return "Ask " + p.name + " about it, or write to " + p.login + "@example.com. ";
      default: return "Według " + mask::decline_full_name(p.name, mask::NameCase::Genitive) + " to działa. ";
    }
  });
}

const std::map<std::uint64_t, std::string> kNoNames;

void BM_FindPeople(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 10;
  const std::vector<mask::MaskPerson> team = make_team(static_cast<std::size_t>(state.range(1)));
  const std::string text = ticket_text(bytes, make_team(50));
  const mask::NameTables tables = mask::build_name_tables(team, kNoNames, {}, kNoNames);
  std::size_t found = 0;
  for (auto _ : state) {
    const std::u32string chars = unicode::to_chars(text);
    const std::vector<mask::FoundMention> mentions = mask::find_mentions(tables, chars);
    found = mentions.size();
    benchmark::DoNotOptimize(mentions.data());
  }
  state.counters["mentions"] = static_cast<double>(found);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FindPeople)
    ->ArgNames({"kb", "team"})
    ->Args({256, 50})
    ->Args({1024, 50})
    ->Args({4096, 50})
    ->Args({1024, 10})
    ->Args({1024, 200})
    ->Unit(benchmark::kMillisecond);

// The baseline: one pass of `std::string_view::find` for one word.
void BM_FindOneWord(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 10;
  const std::string text = ticket_text(bytes, make_team(50));
  const std::string_view view = text;
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (std::size_t at = view.find("Kowalski"); at != std::string_view::npos; at = view.find("Kowalski", at + 1))
      ++found;
    benchmark::DoNotOptimize(found);
  }
  state.counters["matches"] = static_cast<double>(found);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FindOneWord)->ArgName("kb")->Arg(1024)->Unit(benchmark::kMillisecond);

// Building the tables, once per tool call.
void BM_BuildIndex(benchmark::State& state) {
  const std::vector<mask::MaskPerson> team = make_team(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    mask::NameTables tables = mask::build_name_tables(team, kNoNames, {}, kNoNames);
    benchmark::DoNotOptimize(tables.name_forms.size());
  }
}
BENCHMARK(BM_BuildIndex)->ArgName("team")->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// Everyone a cache names besides a team of 50: the users table and the
// tickets' people, most of them with a surname of their own that begins
// unlike most others ("Bakowalski", "Genowak").
struct Cache {
  std::vector<mask::MaskPerson> team = make_team(50);
  std::map<std::uint64_t, std::string> names;
  std::vector<mask::PersonName> users;
};

Cache cache_of(std::size_t named) {
  static constexpr std::array<std::string_view, 14> kOnsets = {"B", "D", "G", "K", "L", "M", "N",
                                                               "P", "R", "S", "T", "W", "Z", "Ch"};
  static constexpr std::array<std::string_view, 5> kVowels = {"a", "e", "o", "u", "y"};
  Cache cache;
  for (const mask::MaskPerson& p : cache.team) {
    cache.names.emplace(p.id, p.name);
    cache.users.push_back({p.id, p.name});
  }
  for (std::size_t i = cache.team.size(); i < named; ++i) {
    const bool woman = i % 3 == 1;
    std::string surname(kSurnames[(i * 7 + i / kSurnames.size()) % kSurnames.size()]);
    if (i >= kMen.size() * kSurnames.size()) {
      // A start of its own before the common surname: "Bakowalski", "Gezielinski".
      const std::size_t k = i % (kOnsets.size() * kVowels.size());
      surname = std::string(kOnsets[k % kOnsets.size()]) + std::string(kVowels[k / kOnsets.size()]) +
                unicode::to_lower(surname);
    }
    if (woman && surname.ends_with("ski")) surname.back() = 'a';
    const std::string_view first = woman ? kWomen[i % kWomen.size()] : kMen[i % kMen.size()];
    const std::uint64_t id = 5000 + i;
    cache.names.emplace(id, std::string(first) + " " + surname);
    cache.users.push_back({id, std::string(first) + " " + surname});
  }
  return cache;
}

// The tables of a first call, for a cache of 81, 700 and 5,000 people:
// the time grows with the people, not with every form of each.
void BM_BuildTablesForCache(benchmark::State& state) {
  const Cache cache = cache_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    mask::NameTables tables = mask::build_name_tables(cache.team, cache.names, cache.users, kNoNames);
    benchmark::DoNotOptimize(tables.name_forms.size());
  }
  state.counters["people"] = static_cast<double>(cache.users.size());
}
BENCHMARK(BM_BuildTablesForCache)->ArgName("people")->Arg(81)->Arg(700)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same tables and the first 64 KB of ticket text searched with them,
// which adds the forms of the outsiders the text may name.
void BM_FirstTextForCache(benchmark::State& state) {
  const Cache cache = cache_of(static_cast<std::size_t>(state.range(0)));
  std::vector<mask::MaskPerson> named_people;
  for (const mask::PersonName& user : cache.users) {
    std::string login = unicode::to_lower(mask::fold_name_chars(user.name));
    std::erase(login, ' ');
    named_people.push_back({user.name, std::move(login), user.id});
  }
  const std::u32string chars = unicode::to_chars(ticket_text(64 << 10, named_people));
  std::size_t found = 0;
  for (auto _ : state) {
    mask::NameTables tables = mask::build_name_tables(cache.team, cache.names, cache.users, kNoNames);
    found = mask::find_mentions(tables, chars).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["mentions"] = static_cast<double>(found);
}
BENCHMARK(BM_FirstTextForCache)->ArgName("people")->Arg(81)->Arg(700)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
