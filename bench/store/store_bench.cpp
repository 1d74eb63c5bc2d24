// The cost of one locked change of a store: lock, read, parse, change,
// serialise, write a synced temporary file, rename, sync the folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "privacy/pseudonyms.h"

namespace {

namespace fs = std::filesystem;

fs::path fresh_folder() {
  std::string pattern = (fs::temp_directory_path() / "w5-store-bench-XXXXXX").string();
  return fs::path(::mkdtemp(pattern.data()));
}

// One call that finds everybody numbered already, on a table of `range` people.
void BM_AssignKnownPeople(benchmark::State& state) {
  auto folder = fresh_folder();
  std::vector<std::uint64_t> people;
  for (std::int64_t i = 0; i < state.range(0); ++i) people.push_back(static_cast<std::uint64_t>(1000 + i));
  if (!store::assign_pseudonyms(folder, "pseudonyms", 0, people)) state.SkipWithError("first assign failed");
  std::vector<std::uint64_t> one{1000};
  for (auto _ : state) {
    auto table = store::assign_pseudonyms(folder, "pseudonyms", 0, one);
    benchmark::DoNotOptimize(table);
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_AssignKnownPeople)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The plain read at the start of a call.
void BM_LoadPseudonyms(benchmark::State& state) {
  auto folder = fresh_folder();
  std::vector<std::uint64_t> people;
  for (std::int64_t i = 0; i < state.range(0); ++i) people.push_back(static_cast<std::uint64_t>(1000 + i));
  if (!store::assign_pseudonyms(folder, "pseudonyms", 0, people)) state.SkipWithError("assign failed");
  for (auto _ : state) {
    auto table = store::load_pseudonyms(folder, "pseudonyms");
    benchmark::DoNotOptimize(table);
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadPseudonyms)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
