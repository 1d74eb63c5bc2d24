// The whole masking of a ticket text (secrets, personal numbers, links and
// people) against the secret masking alone on the same text, in the same
// run. Time must grow linearly with the text.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common.h"
#include "privacy/mask_state.h"
#include "privacy/mask_text.h"
#include "privacy/people/name_forms.h"
#include "privacy/secrets.h"
#include "text/unicode.h"

namespace {

constexpr std::array<std::string_view, 12> kFirst = {"Jan",    "Piotr", "Anna",   "Tomasz", "Katarzyna", "Michał",
                                                      "Ewa",    "Marek", "Zofia",  "Łukasz", "Monika",    "Adam"};
constexpr std::array<std::string_view, 14> kSurnames = {
    "Kowalski", "Nowak",    "Wiśniewski", "Wójcik", "Kowalczyk", "Kamiński", "Lewandowski",
    "Zieliński", "Szymański", "Woźniak",  "Mazur",  "Krawczyk",  "Grabowski", "Michalski"};

mask::MaskState make_state(std::size_t team_size) {
  mask::MaskState state;
  for (std::size_t i = 0; i < team_size; ++i) {
    std::string first(kFirst[i % kFirst.size()]);
    std::string surname(kSurnames[(i * 5 + i / kSurnames.size()) % kSurnames.size()]);
    bool woman = first.ends_with('a');
    if (woman && surname.ends_with("ski")) surname.back() = 'a';
    std::string login = unicode::to_lower(mask::fold_name_chars(first.substr(0, 1) + surname)) + std::to_string(i);
    state.people.push_back({first + " " + surname, login, 1000 + i});
    state.pseudonyms.ids[1000 + i] = i + 1;
  }
  state.pseudonyms.next = team_size + 1;
  state.signed_in_user = 1000;
  state.tables = std::make_shared<const mask::NameTables>(mask::build_name_tables(state.people, state.names, {}, {}));
  state.placeholders = std::make_shared<secrets::PlaceholderTable>();
  return state;
}

constexpr std::array<std::string_view, 10> kProse = {
    "Po wdrożeniu wersji 2.4 klient zgłasza, że raport miesięczny nie generuje się poprawnie. ",
    "The export job fails with a timeout when the customer list exceeds ten thousand rows. ",
    "Proszę o weryfikację uprawnień użytkownika w module faktur, bo nie widzi zakładki Płatności.\n",
    "Steps to reproduce: open the dashboard, pick last month, click Export and wait. ",
    "Klient prosi o kontakt pod numerem 600 700 800 w sprawie umowy serwisowej. ",
    "2026-03-14 10:22:35,771 ERROR [scheduler-1] GET /issues.json?offset=200 returned 502\n",
    "See https://redmine.example.com/issues/48213#note-4 and <a href=\"/users/1003\">the owner</a>. ",
    "Konto do zwrotu: 61 1090 1014 0000 0712 1981 2874, NIP 526-000-12-98.\n",
    "password: Zaq12wsx!\n",
    "Zmiana została wdrożona na produkcję o 14:30, proszę o potwierdzenie działania. ",
};

// About one sentence in four names a teammate.
std::string ticket_text(std::size_t bytes, const mask::MaskState& team) {
  bench_data::Lcg rng(7);
  return bench_data::sprinkled_text(bytes, rng, kProse, [&](std::uint32_t roll) -> std::string {
    const mask::MaskPerson& p = rng.pick(team.people);
    switch (roll % 4) {
      case 0: return "Rozmawiałem z " + mask::decline_full_name(p.name, mask::NameCase::Instrumental) + ". ";
      case 1: return "cc @" + p.login + " ";
      case 2: return "Write to " + p.login + "@example.com. ";
      default: return "Według " + mask::decline_full_name(p.name, mask::NameCase::Genitive) + " działa. ";
    }
  });
}

void BM_MaskText(benchmark::State& state) {
  mask::MaskState mask_state = make_state(50);
  const std::string text = ticket_text(static_cast<std::size_t>(state.range(0)) << 10, mask_state);
  for (auto _ : state) {
    std::string out = mask::mask_text_own_table(mask_state, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_MaskText)->ArgName("kb")->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

// The same text with a table of credentials under column headers after
// every fourth line, as HTML (range 1 = 0) or as Markdown (1): the tables
// are read, and their secret columns masked, before the rest. The baseline
// (range 2 = 1) is the same text with the passwords already masked: the
// rest of the masking then does the same work.
std::string table_text(std::size_t bytes, const mask::MaskState& team, bool markdown, bool masked) {
  const std::string prose = ticket_text(bytes, team);
  const std::string password = masked ? "[password]" : "Zaq12wsx!";
  std::string table = markdown ? "| Login | Hasło | Środowisko |\n|---|---|---|\n"
                               : "<table><tr><th>Login</th><th>Hasło</th><th>Środowisko</th></tr>";
  for (int row = 0; row < 5; ++row)
    table += markdown ? "| admin | " + password + " | prod |\n" : "<tr><td>admin</td><td>" + password + "</td><td>prod</td></tr>";
  table += markdown ? "\n" : "</table>\n";
  std::string text;
  std::size_t lines = 0;
  for (std::size_t from = 0; from < prose.size();) {
    std::size_t feed = prose.find('\n', from);
    feed = feed == std::string::npos ? prose.size() : feed + 1;
    text.append(prose, from, feed - from);
    if (++lines % 4 == 0) text += table;
    from = feed;
  }
  return text;
}

void BM_MaskTables(benchmark::State& state) {
  mask::MaskState mask_state = make_state(50);
  const std::string text =
      table_text(static_cast<std::size_t>(state.range(0)) << 10, mask_state, state.range(1) != 0, state.range(2) != 0);
  for (auto _ : state) {
    std::string out = mask::mask_text_own_table(mask_state, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_MaskTables)
    ->ArgNames({"kb", "markdown", "masked"})
    ->ArgsProduct({{256, 1024}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The baseline: the secret and personal-number masking alone.
void BM_SecretsOnly(benchmark::State& state) {
  mask::MaskState mask_state = make_state(50);
  const std::string text = ticket_text(static_cast<std::size_t>(state.range(0)) << 10, mask_state);
  secrets::PlaceholderTable table;
  for (auto _ : state) {
    std::string out = secrets::mask_secrets_in(text, table, false, false);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SecretsOnly)->ArgName("kb")->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
