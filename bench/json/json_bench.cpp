// Reading speed of the JSON layer on a ticket cache of about 20 MB: into
// declared records (the way the program reads its files) and into a Value.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/record.h"
#include "json/writer.h"

namespace {

// The records the cache text is read into. Named is the id-and-name pair used for project, status,
// assignee and journal user.
struct Named {
  std::uint64_t id = 0;
  std::string name;
};
struct CustomField {
  std::uint64_t id = 0;
  std::string name;
  // A json::Value because make_cache fills the four fields of each ticket with a string, a number,
  // an array and an object, in turn.
  json::Value value;
};
struct Detail {
  std::string property;
  std::string name;
  std::optional<std::string> old_value;
  std::optional<std::string> new_value;
};
struct Journal {
  std::uint64_t id = 0;
  Named user;
  std::string notes;
  json::DateTime created_on;
  std::vector<Detail> details;
};
struct Ticket {
  std::uint64_t id = 0;
  std::string subject;
  Named project;
  Named status;
  // make_cache leaves this unset when rng() % 4 is 0, for about a quarter of tickets.
  std::optional<Named> assigned_to;
  json::DateTime created_on;
  json::DateTime updated_on;
  // Set for about two tickets in three (rng() % 3 != 0).
  std::optional<double> estimated_hours;
  std::uint32_t done_ratio = 0;
  std::vector<CustomField> custom_fields;
  std::vector<Journal> journals;
};
struct Cache {
  json::DateTime fetched_at;
  std::vector<Ticket> tickets;
};

}  // namespace

// The anonymous namespace is closed so these json::Record specializations are declared at global
// scope with qualified names. Each maps a JSON key to a member; Cache's key for fetched_at is
// spelled "fetchedAt".
template <>
struct json::Record<Named> {
  static constexpr std::string_view name = "Named";
  static constexpr auto fields = std::tuple{json::required("id", &Named::id), json::required("name", &Named::name)};
};
template <>
struct json::Record<CustomField> {
  static constexpr std::string_view name = "CustomField";
  static constexpr auto fields = std::tuple{json::required("id", &CustomField::id),
                                            json::required("name", &CustomField::name),
                                            json::defaulted("value", &CustomField::value)};
};
template <>
struct json::Record<Detail> {
  static constexpr std::string_view name = "Detail";
  static constexpr auto fields =
      std::tuple{json::required("property", &Detail::property), json::required("name", &Detail::name),
                 json::optional("old_value", &Detail::old_value), json::optional("new_value", &Detail::new_value)};
};
template <>
struct json::Record<Journal> {
  static constexpr std::string_view name = "Journal";
  static constexpr auto fields =
      std::tuple{json::required("id", &Journal::id), json::required("user", &Journal::user),
                 json::defaulted("notes", &Journal::notes), json::required("created_on", &Journal::created_on),
                 json::defaulted("details", &Journal::details)};
};
template <>
struct json::Record<Ticket> {
  static constexpr std::string_view name = "Ticket";
  static constexpr auto fields = std::tuple{
      json::required("id", &Ticket::id),
      json::required("subject", &Ticket::subject),
      json::required("project", &Ticket::project),
      json::required("status", &Ticket::status),
      json::optional("assigned_to", &Ticket::assigned_to),
      json::required("created_on", &Ticket::created_on),
      json::required("updated_on", &Ticket::updated_on),
      json::optional("estimated_hours", &Ticket::estimated_hours),
      json::defaulted("done_ratio", &Ticket::done_ratio),
      json::defaulted("custom_fields", &Ticket::custom_fields),
      json::defaulted("journals", &Ticket::journals),
  };
};
template <>
struct json::Record<Cache> {
  static constexpr std::string_view name = "Cache";
  static constexpr auto fields =
      std::tuple{json::required("fetchedAt", &Cache::fetched_at), json::required("tickets", &Cache::tickets)};
};

namespace {

// A deterministic cache text of about `bytes` bytes.
std::string make_cache(std::size_t bytes) {
  // A fixed seed, with only rng() % n rather than a std distribution, whose output the standard
  // leaves to each library, so the same build makes the same text on each run.
  std::mt19937 rng(20260301);
  const char* words[] = {"Faktura", "zamówienie", "błąd", "logowanie", "raport", "eksport", "użytkownik",
                         "invoice",  "timeout",    "sync", "dashboard", "ścieżka", "naprawić",  "wdrożenie"};
  const char* people[] = {"Anna Kowalska", "Jan Nowak", "Łukasz Żółć", "Maria Wiśniewska", "Piotr Zieliński"};
  auto word = [&] { return std::string(words[rng() % std::size(words)]); };
  auto sentence = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      if (i > 0) s += ' ';
      s += word();
    }
    return s;
  };
  // Up to 40,000,000 seconds, about 463 days, past a fixed start.
  auto date = [&] {
    return json::DateTime::from_utc(std::chrono::sys_days(std::chrono::year{2025} / 1 / 1) +
                                    std::chrono::seconds(rng() % 40'000'000));
  };
  auto named = [&](std::uint64_t id, std::string name) { return Named{id, std::move(name)}; };

  Cache cache;
  cache.fetched_at = date();
  std::string text;
  std::uint64_t id = 10000;
  std::size_t approx = 0;
  while (approx < bytes) {
    Ticket t;
    t.id = id++;
    // Three to eight words followed by a quoted "#id", so every subject carries double quotes the
    // writer must escape.
    t.subject = sentence(3 + static_cast<int>(rng() % 6)) + " \"#" + std::to_string(t.id) + "\"";
    t.project = named(rng() % 40, "Projekt " + word());
    t.status = named(rng() % 8, word());
    if (rng() % 4 != 0) t.assigned_to = named(rng() % 50, people[rng() % std::size(people)]);
    t.created_on = date();
    t.updated_on = date();
    // Multiples of 0.125 from 0.125 to 499.875, all exact in binary: rng() % 4000 = 3 gives 3 / 8
    // + 0.125 = 0.5.
    if (rng() % 3 != 0) t.estimated_hours = static_cast<double>(rng() % 4000) / 8.0 + 0.125;
    // 0 to 100 in steps of ten.
    t.done_ratio = static_cast<std::uint32_t>(rng() % 11) * 10;
    for (int k = 0; k < 4; ++k) {
      // k picks the kind of value: a two-word string, a number such as 1 / 3 with no short decimal
      // form, a two-word array, or an object of two keys.
      json::Value value = k == 0   ? json::Value(sentence(2))
                          : k == 1 ? json::Value(static_cast<double>(rng() % 1000) / 3.0)
                          : k == 2 ? json::Value(json::Array{word(), word()})
                                   : json::Value(json::Object{{"kind", word()}, {"level", rng() % 5}});
      t.custom_fields.push_back({static_cast<std::uint64_t>(k + 1), "Pole " + word(), std::move(value)});
    }
    const int journals = static_cast<int>(rng() % 6);
    for (int j = 0; j < journals; ++j) {
      Journal journal{rng() % 100000, named(rng() % 50, people[rng() % std::size(people)]),
                      sentence(static_cast<int>(rng() % 25)) + "\nLine two.", date(), {}};
      for (int d = 0; d < static_cast<int>(rng() % 3); ++d)
        journal.details.push_back({"attr", "status_id", std::to_string(rng() % 9),
                                   rng() % 2 ? std::optional<std::string>(std::to_string(rng() % 9)) : std::nullopt});
      t.journals.push_back(std::move(journal));
    }
    // An estimate, not a measured size: 900 bytes per ticket plus 250 per journal, so a ticket
    // with two journals adds 1,400. The written text is what cache_text reports.
    approx += 900 + 250 * t.journals.size();
    cache.tickets.push_back(std::move(t));
  }
  // The whole cache is turned into a Value and written pretty, as one string.
  return json::write_pretty(json::to_value(cache));
}

const std::string& cache_text() {
  static const std::string text = [] {
    // 13,500,000 is the estimate's target; the real length is printed below.
    std::string t = make_cache(13'500'000);
    // Python's json.loads on the same bytes, for reference.
    const std::string path = (std::filesystem::temp_directory_path() / "w5_json_bench.json").string();
    std::ofstream(path, std::ios::binary) << t;
    std::fprintf(stderr, "cache text: %zu bytes written to %s\n", t.size(), path.c_str());
    return t;
  }();
  return text;
}

void BM_ReadRecords(benchmark::State& state) {
  const std::string& text = cache_text();
  for (auto _ : state) {
    // Reads the text straight into the records; a failure marks the run as errored with the
    // reader's message.
    auto cache = json::read<Cache>(text);
    if (!cache) state.SkipWithError(cache.error().message().c_str());
    benchmark::DoNotOptimize(cache);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

void BM_ParseValue(benchmark::State& state) {
  const std::string& text = cache_text();
  for (auto _ : state) {
    // Reads the same text into a generic Value tree, which is freed at the end of each pass.
    auto value = json::parse(text);
    if (!value) state.SkipWithError(value.error().message().c_str());
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseValue)->Unit(benchmark::kMillisecond);

void BM_RecordsFromValue(benchmark::State& state) {
  // Parsed once outside the timed loop and dereferenced without a check, so only the
  // tree-to-records step is timed. Bytes are still counted as the text's length, so the rate sits
  // beside BM_ReadRecords.
  const json::Value value = *json::parse(cache_text());
  for (auto _ : state) {
    auto cache = json::from_value<Cache>(value);
    benchmark::DoNotOptimize(cache);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cache_text().size()));
}
BENCHMARK(BM_RecordsFromValue)->Unit(benchmark::kMillisecond);

void BM_WritePretty(benchmark::State& state) {
  // Writes the parsed tree back out; the rate is per byte of the input text, not of the output.
  const json::Value value = *json::parse(cache_text());
  for (auto _ : state) benchmark::DoNotOptimize(json::write_pretty(value));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cache_text().size()));
}
BENCHMARK(BM_WritePretty)->Unit(benchmark::kMillisecond);

}  // namespace
