// The `tools/list` reply is rebuilt for every request. Its cost against the
// baseline of only writing an already built catalogue as the reply line.
#include <benchmark/benchmark.h>

#include <string>

#include "json/writer.h"
#include "mcp/protocol/catalogue.h"

namespace {

constexpr std::string_view kMenu =
    "in an hour = now plus one hour, afternoon = today at 13:00, morning = the next workday at 09:00, next week = "
    "next Monday at 09:00";

json::Value reply() {
  json::Object result;
  result.push_back("tools", mcp::list_tools(kMenu, true, true));
  return result;
}

void BM_BuildAndWriteCatalogue(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string line = json::write_compact(reply());
    bytes = line.size();
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_BuildAndWriteCatalogue);

// Baseline: the same reply, built once, only written.
void BM_WriteBuiltCatalogue(benchmark::State& state) {
  const json::Value built = reply();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string line = json::write_compact(built);
    bytes = line.size();
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteBuiltCatalogue);

}  // namespace
