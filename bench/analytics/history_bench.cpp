// The History screen's team history over a large team's cache (5,000
// tickets with 20 journals each, about 70 MB of cache.json) against loading
// that cache, in the same run: the screen pays both on a first call and only
// the history on a repeat call, so the history should cost at most a
// twentieth of the load.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "analytics/team_history.h"
#include "cache/cache.h"
#include "calendar/calendar.h"
#include "common.h"
#include "platform/zone.h"
#include "velloran/readers.h"

namespace {

// The generated journals run through 2025; Friday 2025-12-12 is the cache's fetch day.
const calendar::Date kToday{std::chrono::year{2025}, std::chrono::month{12}, std::chrono::day{12}};
const calendar::Timestamp kNow = std::chrono::sys_days{kToday} + std::chrono::hours{10};

// history.json as Velloran would have written it the day before: the team
// and every ticket the cache shows closed by one of them.
files::HistoryFile history_of(const cache::LoadedData& loaded, const files::TeamSettings& team) {
  files::HistoryFile history;
  history.fetched_on = calendar::Date{std::chrono::sys_days{kToday} - std::chrono::days{1}};
  for (const files::Teammate& mate : team.people) history.people.insert(mate.id);
  for (const auto& [id, ticket] : loaded.issues) {
    if (!ticket.closed_on || !ticket.assigned_to) continue;
    const auto created = calendar::parse_date(ticket.created_on);
    const auto closed = calendar::parse_date(*ticket.closed_on);
    if (!created || !closed) continue;
    history.closed.push_back({id, ticket.assigned_to->id, ticket.project.id,
                              platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(*created)),
                              platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(*closed)),
                              std::nullopt, std::nullopt});
  }
  return history;
}

void BM_LoadCache(benchmark::State& state) {
  const platform::ScopedZone warsaw("Europe/Warsaw");
  bench_data::load_cache_loop(state, bench_data::large_team());
}
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

void BM_TeamHistory(benchmark::State& state) {
  const platform::ScopedZone warsaw("Europe/Warsaw");
  const auto loaded = bench_data::load_for_setup(state, bench_data::large_team());
  if (!loaded) return;
  const files::TeamSettings team = files::read_team(bench_data::large_team().data() / "team.json");
  const files::HistoryFile history = history_of(*loaded, team);
  std::size_t closed = 0;
  std::size_t open = 0;
  for (auto _ : state) {
    const team_history::TeamHistory result = team_history::build_history(history, *loaded, {}, kToday, {}, team, kNow);
    closed = result.closed.size();
    open = result.open.size();
    benchmark::DoNotOptimize(result);
  }
  state.SetLabel(fmt::format("{} closed, {} open", closed, open));
}
BENCHMARK(BM_TeamHistory)->Unit(benchmark::kMillisecond);

}  // namespace
