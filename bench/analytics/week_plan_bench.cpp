// The week plan of a user holding 200 open tickets of a large team's cache
// (5,000 tickets with 20 journals each, a team of 50), with a learned store
// of 365 days of 200 settled examples each, against loading the same
// cache.json and reading the store file in the same run. Its goal is at most
// a tenth of the cache load; the first plan of a cache is shown apart from a
// repeat one that reuses the caller's memo.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "analytics/week_plan.h"
#include "cache/cache.h"
#include "calendar/calendar.h"
#include "common.h"
#include "generate.h"
#include "platform/zone.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr std::size_t kDays = 365;
constexpr std::size_t kTickets = 200;
constexpr std::uint64_t kUser = 424242;
const calendar::Date kToday{year{2025}, month{6}, day{11}};  // a Wednesday

std::string store_text(const std::vector<std::uint64_t>& ids) {
  std::string out = R"({"version": 1, "bias": 0.1, "weights": {"project:1": 0.2}, "examples": [)";
  bool first = true;
  for (std::size_t d = kDays; d >= 1; --d) {
    const auto on = calendar::format_ymd(calendar::Date(sys_days(kToday) - days(d)));
    for (std::size_t t = 0; t < ids.size(); ++t) {
      out += first ? "\n" : ",\n";
      first = false;
      out += fmt::format(R"({{"on": "{}", "issueId": {}, "x": {{"age:0-2": 1.0, "project:{}": 1.0, )"
                         R"("recent_hours": 0.5, "prio:default_or_below": 1.0}}, "rank": {}, )"
                         R"("outcome": {{"acted": {}, "weight": 3.0}}}})",
                         on, ids[t], t % 7, t, (t + d) % 4 == 0 ? "true" : "false");
    }
  }
  out += "\n], \"days\": [";
  for (std::size_t d = kDays; d >= 1; --d) {
    const auto on = calendar::format_ymd(calendar::Date(sys_days(kToday) - days(d)));
    out += fmt::format(R"({}{{"on": "{}", "mode": "model"}})", d == kDays ? "\n" : ",\n", on);
  }
  return out + "\n]}";
}

struct World {
  bench_data::Folders folders;
  cache::LoadedData loaded;
  plan::PlanInputs day;
};

const World& world() {
  static std::unique_ptr<World> made;
  if (!made) {
    auto folders = bench_data::generate({});
    auto loaded = cache::load_cache(folders.data(), folders.shared());
    made = std::make_unique<World>(World{std::move(folders), loaded ? std::move(*loaded) : cache::LoadedData{}, {}});
    cache::LoadedData& cache = made->loaded;
    cache.me = cache::Me{kUser, "bench", "Bench User"};
    std::vector<std::uint64_t> ids;
    if (cache.openStatusIds.empty()) cache.openStatusIds.insert(1);
    for (auto& [id, ticket] : cache.issues) {
      if (ids.size() == kTickets) break;
      // The generated team holds few open tickets; the user's are made open.
      if (!cache.openStatusIds.contains(ticket.status.id)) ticket.status.id = *cache.openStatusIds.begin();
      ticket.assigned_to = cache::Named{kUser, "Bench User"};
      ids.push_back(id);
      cache.myDays[id][calendar::Date(sys_days(kToday) - days(1 + id % 4))] = 1.5;
      made->day.habits.push_back(habits::Entry{habits::HabitKind::Picked, id,
                                               json::DateTime::from_utc(sys_days(kToday) - days(1 + id % 9) + hours(9)),
                                               std::nullopt});
    }
    std::ofstream(made->folders.shared() / "plan_learn.team.json") << store_text(ids);
  }
  return *made;
}

void BM_LoadCache(benchmark::State& state) { bench_data::load_cache_loop(state, world().folders); }
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

void BM_ReadStore(benchmark::State& state) {
  const World& w = world();
  for (auto _ : state) {
    auto store = learn::load_learn_store(w.folders.shared(), "team");
    if (store.examples.size() != kDays * kTickets) {
      state.SkipWithError(fmt::format("the store did not read: {} examples", store.examples.size()).c_str());
    }
    benchmark::DoNotOptimize(store);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * fs::file_size(w.folders.shared() / "plan_learn.team.json")));
}
BENCHMARK(BM_ReadStore)->Unit(benchmark::kMillisecond);

void BM_BuildWeekPlan(benchmark::State& state) {
  platform::ScopedZone zone("Europe/Warsaw");
  calendar::ScopedCalendar calendar{calendar::Calendar{}};
  const World& w = world();
  const learn::Store loaded = learn::load_learn_store(w.folders.shared(), "team");
  const platform::Instant now = sys_days(kToday) + hours(8);
  std::size_t entries = 0;
  // The caller's store: each call gets a fresh copy of the read one, made
  // and dropped outside the timing like the read itself, with the room for
  // more examples that the read leaves.
  learn::Store store;
  store.examples.reserve(loaded.examples.capacity());
  for (auto _ : state) {
    state.PauseTiming();
    store = loaded;
    state.ResumeTiming();
    auto plan = plan::build_week_plan({}, w.loaded, w.loaded.me, w.day, now, false, store);
    entries = plan.ranking.entries.size();
    benchmark::DoNotOptimize(plan);
  }
  state.SetLabel(fmt::format("{} entries", entries));
}
BENCHMARK(BM_BuildWeekPlan)->Unit(benchmark::kMillisecond);

// A repeat plan on the same kept cache: the caller's memo was filled by an
// earlier plan (the call above is the cold first one).
void BM_BuildWeekPlanKeptMemo(benchmark::State& state) {
  platform::ScopedZone zone("Europe/Warsaw");
  calendar::ScopedCalendar calendar{calendar::Calendar{}};
  const World& w = world();
  const learn::Store loaded = learn::load_learn_store(w.folders.shared(), "team");
  const platform::Instant now = sys_days(kToday) + hours(8);
  learn::Store store = loaded;
  plan::PlanMemo memo;
  std::size_t entries = plan::build_week_plan({}, w.loaded, w.loaded.me, w.day, now, false, store, memo)
                            .ranking.entries.size();
  store.examples.reserve(loaded.examples.capacity());
  for (auto _ : state) {
    state.PauseTiming();
    store = loaded;
    state.ResumeTiming();
    auto plan = plan::build_week_plan({}, w.loaded, w.loaded.me, w.day, now, false, store, memo);
    entries = plan.ranking.entries.size();
    benchmark::DoNotOptimize(plan);
  }
  state.SetLabel(fmt::format("{} entries", entries));
}
BENCHMARK(BM_BuildWeekPlanKeptMemo)->Unit(benchmark::kMillisecond);

}  // namespace
