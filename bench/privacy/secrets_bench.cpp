// Secret masking over ticket-sized and megabyte texts, and over inputs built
// to make a backtracking engine blow up. Time must grow linearly with size.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common.h"
#include "privacy/secrets.h"

namespace {

constexpr std::array<std::string_view, 12> kProse = {
    "Po wdrożeniu wersji 2.4 klient zgłasza, że raport miesięczny nie generuje się poprawnie. ",
    "The export job fails with a timeout when the customer list exceeds ten thousand rows. ",
    "Proszę o weryfikację uprawnień użytkownika w module faktur, bo nie widzi zakładki Płatności. ",
    "Steps to reproduce: open the dashboard, pick last month, click Export and wait. ",
    "Zgodnie z ustaleniami ze spotkania przesuwamy termin odbioru na przyszły tydzień. ",
    "I checked the logs on the staging server and the queue worker restarts every hour. ",
    "Klient prosi o kontakt telefoniczny w sprawie umowy serwisowej i warunków SLA. ",
    "Estimated effort is about 6 hours including tests and a short review with the team. ",
    "Błąd występuje tylko w przeglądarce Safari, w Chrome i Firefoksie wszystko działa. ",
    "Attached screenshot shows the error dialog with code 0x80070005 after login. ",
    "Zmiana została wdrożona na produkcję o 14:30, proszę o potwierdzenie działania. ",
    "See the related ticket #48213 for the background and the previous discussion. ",
};

constexpr std::array<std::string_view, 6> kLogs = {
    "2026-03-14 10:22:31,118 INFO  [worker-3] com.acme.billing.InvoiceJob - processed 1532 invoices in 8421 ms\n",
    "2026-03-14 10:22:32,004 WARN  [http-nio-8080-exec-7] o.a.c.c.C.[.[localhost] - Session 5F3A9C1B expired\n",
    "2026-03-14 10:22:35,771 ERROR [scheduler-1] c.a.sync.RedmineSync - GET /issues.json?offset=200 returned 502\n",
    "    at com.acme.sync.RedmineSync.fetch(RedmineSync.java:214)\n",
    "2026-03-14 10:23:01,450 DEBUG [main] c.a.cfg.Loader - loaded 48 keys from application.yml\n",
    "Mar 14 10:23:05 app01 systemd[1]: Started Acme billing worker (pid 28114).\n",
};

constexpr std::array<std::string_view, 4> kUrls = {
    "https://redmine.example.com/issues/48213#note-4 ",
    "https://docs.example.com/api/v2/invoices?page=3&sort=desc ",
    "http://intranet.local:8080/wiki/Release_2.4 ",
    "https://github.com/acme/billing/pull/1187/files ",
};

constexpr std::array<std::string_view, 6> kSecrets = {
    "Hasło do bazy testowej: Zaq12wsx! ",
    "Kontakt z klientem: tel. 600700800, w godzinach 9-17. ",
    "token=ghp_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij ",
    "Konto do zwrotu: 61 1090 1014 0000 0712 1981 2874. ",
    "curl -u admin:s3cret https://api.example.com/v1/ping ",
    "PESEL klienta 44051401359 proszę nie zapisywać. ",
};

std::string ticket_corpus(std::size_t bytes) {
  bench_data::Lcg rng(42);
  std::string text;
  text.reserve(bytes + 256);
  while (text.size() < bytes) {
    const std::uint32_t roll = rng.next() % 100;
    if (roll < 60) {
      text.append(rng.pick(kProse));
    } else if (roll < 85) {
      text.append(rng.pick(kLogs));
    } else if (roll < 97) {
      text.append(rng.pick(kUrls));
    } else {
      text.append(rng.pick(kSecrets));
    }
    if (rng.next() % 8 == 0) text.append("\n\n");
  }
  return text;
}

std::string repeated(std::string_view unit, std::size_t bytes, std::string text = {}) {
  while (text.size() < bytes) text.append(unit);
  return text;
}

// Distinct telephone numbers: every one is a new placeholder.
std::string distinct_phones(std::size_t bytes) {
  std::string text;
  for (unsigned i = 0; text.size() < bytes; ++i) {
    const unsigned n = 600000000 + i;
    text.append(std::to_string(n / 1000000)).append(" ");
    text.append(std::to_string(n / 1000 % 1000 + 1000).substr(1)).append(" ");
    text.append(std::to_string(n % 1000 + 1000).substr(1)).append(", ");
  }
  return text;
}

std::string adversarial(int kind, std::size_t bytes) {
  switch (kind) {
    case 0: return "password " + std::string(bytes, '*');
    case 1: return "token" + std::string(bytes, '=');
    case 2: return std::string(bytes, '7');
    case 3: return repeated("password token secret ", bytes);
    case 4: return repeated("+1 2 ", bytes);
    // One URL holding a scheme every few bytes.
    case 5: return repeated("a://b:", bytes);
    // Private-key openings without a closing line.
    case 6: return repeated("-----BEGIN PRIVATE KEY-----\n", bytes);
    // Matches between markers and between data URIs.
    case 7: return repeated("[secret] token=abc 600 700 800 ", bytes);
    case 8: return repeated("data:a;base64,QQ== tel. 600700800 ", bytes);
    // A key-word line of random runs between URLs.
    case 9: return repeated("xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa https://x.pl/a ", bytes, "token ");
    default: return distinct_phones(bytes);
  }
}

void mask_and_count(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    secrets::PlaceholderTable table;
    std::string out = secrets::mask_secrets_in(text, table, false, false);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_TicketCorpus(benchmark::State& state) {
  const std::string text = ticket_corpus(static_cast<std::size_t>(state.range(0)));
  (void)secrets::secret_patterns();
  mask_and_count(state, text);
}
BENCHMARK(BM_TicketCorpus)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

// Ticket-sized texts, masked one by one as the tools do.
void BM_TicketParagraphs(benchmark::State& state) {
  const std::string corpus = ticket_corpus(1 << 20);
  std::vector<std::string_view> parts;
  for (std::size_t pos = 0; pos < corpus.size();) {
    std::size_t end = corpus.find("\n\n", pos);
    if (end == std::string::npos) end = corpus.size();
    parts.push_back(std::string_view(corpus).substr(pos, end - pos));
    pos = end + 2;
  }
  for (auto _ : state) {
    secrets::PlaceholderTable table;
    for (std::string_view part : parts) {
      std::string out = secrets::mask_secrets_in(part, table, false, false);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(corpus.size()));
}
BENCHMARK(BM_TicketParagraphs)->Unit(benchmark::kMillisecond);

void BM_Adversarial(benchmark::State& state) {
  const std::string text = adversarial(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  mask_and_count(state, text);
}
// Kinds: 0 "password" and asterisks, 1 "token" and equals signs, 2 digits,
// 3 key words repeated, 4 "+1 2" repeated, 5 URL schemes in one URL,
// 6 private-key openings, 7 matches next to markers, 8 matches next to data
// URIs, 9 random runs and URLs on one line, 10 distinct telephone numbers.
BENCHMARK(BM_Adversarial)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {64 << 10, 256 << 10, 1 << 20}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
