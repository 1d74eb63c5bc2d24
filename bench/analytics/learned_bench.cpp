// The learned ordering of a day against the read of its store file, in the
// same run: a store of 365 days, each with its day record and 200 examples
// (every candidate of that day, seven features each, settled), and 200
// candidate tickets today. The ordering settles, prunes and refits before it
// ranks, so it works on the examples of the last 60 days. Its goal is at
// most five times the read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "analytics/learned_order.h"
#include "calendar/calendar.h"
#include "platform/zone.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr std::size_t kDays = 365;
constexpr std::size_t kTickets = 200;
const calendar::Date kToday{year{2025}, month{6}, day{11}};  // a Wednesday

// mkdtemp replaces the trailing XXXXXX of the pattern in place and returns that same buffer, so
// the new folder's name is read back from the string it was given.
fs::path fresh_folder() {
  std::string pattern = (fs::temp_directory_path() / "w5-learned-bench-XXXXXX").string();
  return fs::path(::mkdtemp(pattern.data()));
}

// The store is written oldest day first: days from kToday minus 365 up to yesterday, each with
// kTickets examples, so the file holds kDays * kTickets examples, the count BM_ReadStore checks.
std::string store_text() {
  std::string out = R"({"version": 1, "bias": 0.1, "weights": {"project:1": 0.2, "tracker:2": -0.1}, "examples": [)";
  bool first = true;
  // d is unsigned and counts down; the loop ends once it reaches zero, so the day kToday itself is
  // never written.
  for (std::size_t d = kDays; d >= 1; --d) {
    const auto on = calendar::format_ymd(calendar::Date(sys_days(kToday) - days(d)));
    for (std::size_t t = 0; t < kTickets; ++t) {
      out += first ? "\n" : ",\n";
      first = false;
      // Ticket t has id 1000 + t, the same ids World gives its candidates. For t = 6, "unshown" is
      // true, "row" is null and "rank" is 6; for t = 3 on d = 1, "acted" is true because (3 + 1) %
      // 4 == 0.
      out += fmt::format(
          R"({{"on": "{}", "issueId": {}, "x": {{"age:0-2": 1.0, "dow_project:3:{}": 1.0, "project:{}": 1.0, )"
          R"("recent_hours": 0.5, "status:{}": 1.0, "tracker:{}": 1.0, "prio:default_or_below": 1.0}}, )"
          R"("unshown": {}, "row": {}, "rank": {}, "outcome": {{"acted": {}, "weight": 3.0}}}})",
          on, 1000 + t, t % 7, t % 7, t % 5, t % 3, t >= 5 ? "true" : "false", t < 5 ? fmt::format("{}", t) : "null",
          t, (t + d) % 4 == 0 ? "true" : "false");
    }
  }
  // One day record per example day, in the same order, each naming the first five ticket ids as
  // that day's order.
  out += "\n], \"days\": [";
  for (std::size_t d = kDays; d >= 1; --d) {
    const auto on = calendar::format_ymd(calendar::Date(sys_days(kToday) - days(d)));
    out += fmt::format(R"({}{{"on": "{}", "mode": "model", "order": [1000, 1001, 1002, 1003, 1004]}})",
                       d == kDays ? "\n" : ",\n", on);
  }
  out += "\n], \"names\": {\"project:1\": \"Portal\"}}";
  return out;
}

// Owns the temporary folder with the store file, the 200 candidate tickets with their cache facts,
// and the habit events; the folder is removed with it.
struct World {
  // Members are initialised before the constructor body runs, so the folder exists when the store
  // file is written there.
  fs::path folder = fresh_folder();
  std::vector<cache::Issue> tickets;
  cache::LoadedData cache;
  std::vector<habits::Entry> events;
  std::vector<std::uint64_t> candidates;

  World() {
    std::ofstream(folder / "plan_learn.team.json") << store_text();
    cache.lookups.priority_order = {1, 2, 3};
    cache.lookups.default_priority_id = 2;
    for (std::size_t t = 0; t < kTickets; ++t) {
      cache::Issue issue;
      issue.id = 1000 + t;
      issue.project = {t % 7, "Project"};
      issue.tracker = {t % 3, "Bug"};
      issue.status = {t % 5, "New"};
      issue.priority = {1 + t % 3, "Normal"};
      issue.created_on = "2025-05-02T09:00:00Z";
      tickets.push_back(issue);
      candidates.push_back(issue.id);
      // Each ticket gets 1.5 hours on one of the last four days: t = 5 logs on 1 + 5 % 4 = 2 days
      // before kToday.
      cache.myDays[issue.id][calendar::Date(sys_days(kToday) - days(1 + t % 4))] = 1.5;
    }
    // 60 days of five Picked events at 09:00 UTC, 300 in all; day 1, t = 1 picks ticket 1000 + (37
    // + 1) % 200 = 1038.
    for (std::size_t d = 1; d <= 60; ++d)
      for (std::size_t t = 0; t < 5; ++t) {
        const auto when = sys_days(kToday) - days(d) + hours(9);
        events.push_back(habits::Entry{habits::HabitKind::Picked, 1000 + (t * 37 + d) % kTickets,
                                       json::DateTime::from_utc(when), std::nullopt});
      }
  }
  ~World() { fs::remove_all(folder); }
  // The context holds addresses of World's tickets, so it is valid only while this World lives and
  // its tickets vector is not changed.
  plan::PlanContext context() const {
    plan::PlanContext c{{}, cache, events, {}};
    for (const cache::Issue& t : tickets) c.tickets.push_back(&t);
    return c;
  }
};

void BM_ReadStore(benchmark::State& state) {
  World world;
  // The store file's size becomes the bytes processed, so the read and the ordering report rates
  // over the same measure.
  const auto size = fs::file_size(world.folder / "plan_learn.team.json");
  for (auto _ : state) {
    auto store = learn::load_learn_store(world.folder, "team");
    if (store.examples.size() != kDays * kTickets) state.SkipWithError("the store did not read");
    benchmark::DoNotOptimize(store);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadStore)->Unit(benchmark::kMillisecond);

void BM_OrderTodaysTickets(benchmark::State& state) {
  platform::ScopedZone zone("Europe/Warsaw");
  calendar::ScopedCalendar calendar{calendar::Calendar{}};
  World world;
  const auto size = fs::file_size(world.folder / "plan_learn.team.json");
  const learn::Store loaded = learn::load_learn_store(world.folder, "team");
  const plan::PlanContext context = world.context();
  const platform::Instant now = sys_days(kToday) + hours(8);
  for (auto _ : state) {
    // The copy is taken outside the timing so that every call starts from the store as read rather
    // than from the previous call's settled and refitted one.
    state.PauseTiming();
    learn::Store store = loaded;
    state.ResumeTiming();
    auto picks = learn::order_candidates(world.candidates, 0, context, now, 5, store);
    if (picks.size() != 5) state.SkipWithError("the day was not filled");
    benchmark::DoNotOptimize(picks);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_OrderTodaysTickets)->Unit(benchmark::kMillisecond);

}  // namespace
