// One `my_tickets` call and one `search_tickets` call through the
// dispatcher, masking included, on a large team's cache (5,000 tickets with
// 20 journals each), against the bare JSON parse of the same cache.json in
// the same run: the first call of a process (the cache loaded, the mask
// state built) and a repeat call on the unchanged cache. The first
// `my_tickets` of a new server also runs as the message loop hands it over,
// against `cache::load_cache` of the same file.
#include <benchmark/benchmark.h>

#include "common.h"
#include "mcp/protocol/server.h"
#include "tool_call.h"

namespace {

mcp::ServerState fresh_state() { return bench_tools::server_on(bench_data::large_team()); }

struct Tool {
  std::string_view name;
  std::string_view arguments;
};
constexpr Tool kMyTickets{"my_tickets", "{}"};
// Two words, one of them declined, so both the folded test and the stems run.
constexpr Tool kSearch{"search_tickets", R"({"query":"faktury eksportu"})"};

bool run(mcp::ServerState& state, const Tool& tool) { return bench_tools::answers(state, tool.name, tool.arguments); }

// The baseline: the JSON text parsed into a value, nothing else.
void BM_BareParse(benchmark::State& state) { bench_data::bare_parse_loop(state); }
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

// A new process's first call: nothing kept.
void first_call(benchmark::State& state, const Tool& tool) {
  for (auto _ : state) {
    auto server = fresh_state();
    if (!run(server, tool)) state.SkipWithError("the tool did not answer a value");
  }
  state.SetBytesProcessed(state.iterations() * bench_data::cache_bytes(bench_data::large_team()));
}

// A later call of the same process on the unchanged cache.
void repeat_call(benchmark::State& state, const Tool& tool) {
  auto server = fresh_state();
  bench_tools::repeat_call(state, server, tool.name, tool.arguments);
  state.SetBytesProcessed(state.iterations() * bench_data::cache_bytes(bench_data::large_team()));
}

// The baseline of a new server's first call: the cache loaded, nothing else.
void BM_LoadCache(benchmark::State& state) { bench_data::load_cache_loop(state, bench_data::large_team()); }
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

// A new server's first `my_tickets`, from the message line to the reply
// line: the calendar installed by the call itself, the instance record, the
// server check, the cache, the mask state and the rows. The zone of the
// process is read once, by the first run.
void BM_MyTicketsNewServer(benchmark::State& state) {
  constexpr std::string_view kLine =
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"my_tickets","arguments":{}}})";
  for (auto _ : state) {
    auto server = fresh_state();
    auto reply = mcp::handle_message(server, kLine);
    if (!reply || reply->find(R"("result")") == std::string::npos) state.SkipWithError("the call did not answer");
    benchmark::DoNotOptimize(reply);
  }
  state.SetBytesProcessed(state.iterations() * bench_data::cache_bytes(bench_data::large_team()));
}
BENCHMARK(BM_MyTicketsNewServer)->Unit(benchmark::kMillisecond);

void BM_MyTicketsFirst(benchmark::State& state) { first_call(state, kMyTickets); }
void BM_MyTicketsRepeat(benchmark::State& state) { repeat_call(state, kMyTickets); }
void BM_SearchFirst(benchmark::State& state) { first_call(state, kSearch); }
void BM_SearchRepeat(benchmark::State& state) { repeat_call(state, kSearch); }
BENCHMARK(BM_MyTicketsFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MyTicketsRepeat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRepeat)->Unit(benchmark::kMillisecond);

}  // namespace
