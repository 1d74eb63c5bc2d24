// The per-ticket facts that the team screens ask for every ticket of a large
// team's cache (5,000 tickets with 20 journals each, a team of 50): the
// usual time in the ticket's status, when it last concerned its holder, and
// the ticket view with its latest comment and bounce. Each against loading
// the same cache.json in the same run; the report gives the ratio.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>

#include "cache/cache.h"
#include "cache/status_facts.h"
#include "cache/ticket_view.h"
#include "common.h"
#include "platform/clock.h"

namespace {

struct World {
  bench_data::Folders folders;
  cache::LoadedData loaded;
};

const World& world(std::size_t tickets) {
  static std::map<std::size_t, std::unique_ptr<World>> made;
  auto& slot = made[tickets];
  if (!slot) {
    auto folders = bench_data::generate({.tickets = tickets});
    auto loaded = cache::load_cache(folders.data(), folders.shared());
    slot = std::make_unique<World>(World{std::move(folders), loaded ? std::move(*loaded) : cache::LoadedData{}});
  }
  return *slot;
}

void BM_LoadCache(benchmark::State& state) {
  bench_data::load_cache_loop(state, world(static_cast<std::size_t>(state.range(0))).folders);
}
BENCHMARK(BM_LoadCache)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_UsualTimeEveryTicket(benchmark::State& state) {
  const World& w = world(static_cast<std::size_t>(state.range(0)));
  const auto now = platform::now();
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const auto& [id, ticket] : w.loaded.issues)
      if (cache::usual_time_in_status(w.loaded.status_norms, ticket, now)) ++found;
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel(fmt::format("{} of {} with a usual time", found, w.loaded.issues.size()));
}
BENCHMARK(BM_UsualTimeEveryTicket)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FindAssignmentEveryTicket(benchmark::State& state) {
  const World& w = world(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (const auto& [id, ticket] : w.loaded.issues) {
      auto found = cache::find_assignment(ticket, ticket.assigned_to ? ticket.assigned_to->id : 0);
      benchmark::DoNotOptimize(found);
    }
  }
}
BENCHMARK(BM_FindAssignmentEveryTicket)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_TicketViewEveryTicket(benchmark::State& state) {
  const World& w = world(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (const auto& [id, ticket] : w.loaded.issues) {
      auto view = mcp::build_ticket_view(ticket, w.loaded, "https://redmine.example.com");
      benchmark::DoNotOptimize(view);
    }
  }
}
BENCHMARK(BM_TicketViewEveryTicket)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
