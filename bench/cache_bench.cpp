// Loading a large team's cache.json (5,000 tickets with 20 journals each,
// about 70 MB) against the bare JSON parse of the same bytes: the first load
// (read, records, derived facts, the shared folder merged) and a repeat load
// of the unchanged file through the keeper of the server state.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "generate.h"
#include "json/reader.h"
#include "platform/files.h"
#include "team/cache.h"

namespace {

const bench_data::Folders& folders() {
  static const bench_data::Folders generated =
      bench_data::generate({.tickets = 5000, .journals = 20, .people = 12, .seed = 7});
  return generated;
}

const std::string& bytes() {
  static const std::string text = platform::read_file(folders().data() / "cache.json").value();
  return text;
}

// The baseline: the JSON text parsed into a value, nothing else.
void BM_BareParse(benchmark::State& state) {
  const std::string& text = bytes();
  for (auto _ : state) {
    auto value = json::parse(text);
    if (!value) state.SkipWithError("the generated cache does not parse");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(fmt::format("{:.1f} MB", static_cast<double>(text.size()) / 1e6));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_FirstLoad(benchmark::State& state) {
  const std::size_t size = bytes().size();
  for (auto _ : state) {
    auto loaded = cache::load_cache(folders().data(), folders().shared());
    if (!loaded) state.SkipWithError("the generated cache does not load");
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond);

void BM_RepeatLoad(benchmark::State& state) {
  cache::CacheKeeper keeper;
  if (!keeper.load(folders().data(), folders().shared())) state.SkipWithError("the generated cache does not load");
  const std::size_t size = bytes().size();
  for (auto _ : state) {
    auto loaded = keeper.load(folders().data(), folders().shared());
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_RepeatLoad)->Unit(benchmark::kMillisecond);

}  // namespace
