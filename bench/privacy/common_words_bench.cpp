// Telling a lower-case word of the language from a name: the first analysis
// of a process (the pages of the lists read in), then a word asked again
// (remembered), words never asked before one after another, against one
// look-up of the word among the entries as they stand. Each first analysis of a word costs about what the first one less
// the page reads does: tens of microseconds for a Polish form.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "privacy/people/common_words.h"

namespace {

// Runs first and once: the cost the first call of a process pays.
void BM_FirstAnalysis(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mask::is_word_form("systemie"));
}
BENCHMARK(BM_FirstAnalysis)->Iterations(1)->Unit(benchmark::kMicrosecond);

constexpr std::string_view kWords[] = {"systemie", "fields", "zolwia", "pietrzakowi", "kamińską", "line"};

void BM_Analysis(benchmark::State& state) {
  const std::string_view word = kWords[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(std::string(word));
  for (auto _ : state) benchmark::DoNotOptimize(mask::is_word_form(word));
}
BENCHMARK(BM_Analysis)->DenseRange(0, std::size(kWords) - 1)->Unit(benchmark::kMicrosecond);

// Words asked for the first time, as the names of a long users list bring
// them: more than are remembered, so that each is analysed afresh.
void BM_NewWords(benchmark::State& state) {
  static const std::vector<std::string> words = [] {
    constexpr std::string_view kPieces[] = {"ka", "ro", "wi", "sz", "mi", "le", "no", "ta",
                                            "be", "du", "ło", "rz", "pi", "go", "ść", "ny"};
    constexpr std::string_view kEndings[] = {"ski", "owi"};
    std::vector<std::string> out;
    for (const std::string_view a : kPieces)
      for (const std::string_view b : kPieces)
        for (const std::string_view c : kPieces)
          for (const std::string_view ending : kEndings) {
            std::string word(a);
            word += b;
            word += c;
            word += ending;
            out.push_back(std::move(word));
          }
    return out;
  }();
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(mask::is_word_form(words[next++ % words.size()]));
}
BENCHMARK(BM_NewWords)->Unit(benchmark::kMicrosecond);

// The baseline: the word looked up among the entries alone.
void BM_EntryLookup(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mask::is_common_word("systemie"));
}
BENCHMARK(BM_EntryLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
