// One `ticket` call and one `subtasks` call through the dispatcher, masking
// included, on a cached ticket of a large team's cache (5,000 tickets with
// 20 journals each, one of them with a fetched list of 12 subtasks),
// against `cache::load_cache` of the same cache.json in the same run: the
// first call of a process (the cache loaded, the mask state built) and a
// repeat call on the unchanged cache, which should cost a small part of a
// load.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "common.h"
#include "json/reader.h"
#include "json/writer.h"
#include "platform/files.h"
#include "tool_call.h"

namespace {

// The large team's folders once more, with a subtasks list for the first
// ticket: twelve of the other tickets as Velloran fetched them.
struct World {
  bench_data::Folders folders = bench_data::generate({});
  std::string ticket;
  std::string arguments;

  World() {
    json::Value cache = json::parse(platform::read_file(folders.data() / "cache.json").value()).value();
    json::Object& issues = *cache.as_object()->find("issues")->as_object();
    auto it = issues.begin();
    ticket = it->first;
    json::Array listed;
    for (++it; it != issues.end() && listed.size() < 12; ++it) listed.push_back(it->second);
    json::Object list;
    list.push_back("issues", std::move(listed));
    list.push_back("fetchedAt", "2025-12-12T07:50:00Z");
    list.push_back("lastUsed", "2025-12-12T07:50:00Z");
    json::Object subtasks;
    subtasks.push_back(ticket, std::move(list));
    cache.as_object()->set("subtasks", std::move(subtasks));
    if (!platform::write_file_atomic(folders.data() / "cache.json", json::write_compact(cache))) std::abort();
    arguments = R"({"id":)" + ticket + "}";
  }
};

const World& world() {
  static const World built;
  return built;
}

mcp::ServerState fresh_state() { return bench_tools::server_on(world().folders); }

bool run(mcp::ServerState& state, std::string_view tool) { return bench_tools::answers(state, tool, world().arguments); }

// The baseline: the same cache.json loaded, as a first call pays it.
void BM_LoadCache(benchmark::State& state) { bench_data::load_cache_loop(state, world().folders); }
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

void first_call(benchmark::State& state, std::string_view tool) {
  for (auto _ : state) {
    auto server = fresh_state();
    if (!run(server, tool)) state.SkipWithError("the tool did not answer a value");
  }
}

void repeat_call(benchmark::State& state, std::string_view tool) {
  auto server = fresh_state();
  bench_tools::repeat_call(state, server, tool, world().arguments);
}

void BM_TicketFirst(benchmark::State& state) { first_call(state, "ticket"); }
void BM_TicketRepeat(benchmark::State& state) { repeat_call(state, "ticket"); }
void BM_SubtasksFirst(benchmark::State& state) { first_call(state, "subtasks"); }
void BM_SubtasksRepeat(benchmark::State& state) { repeat_call(state, "subtasks"); }
BENCHMARK(BM_TicketFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TicketRepeat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubtasksFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubtasksRepeat)->Unit(benchmark::kMicrosecond);

}  // namespace
