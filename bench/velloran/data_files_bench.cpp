// Reading Velloran's time files: timesheets.json into its records against a
// plain parse of the same bytes (the baseline), and the time queue replayed
// onto a week against a bare copy of that week.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/record.h"
#include "json/writer.h"
#include "velloran/offline.h"
#include "velloran/timesheets.h"

namespace {

// One working week: its Monday is `week` weeks after a fixed Monday, it has five weekday dates,
// and `entries` entries are spread over them. It also carries a ticket name for each issue drawn,
// ten copies of one recent ticket and two activities.
files::Timesheet make_week(std::mt19937& rng, int week, int entries) {
  files::Timesheet sheet;
  const auto monday = std::chrono::sys_days(std::chrono::year{2025} / 1 / 6) + std::chrono::days{7 * week};
  sheet.monday = calendar::format_ymd(std::chrono::year_month_day{monday});
  // Only Monday to Friday are listed; entry i falls on days[i % 5].
  for (int d = 0; d < 5; ++d) sheet.days.push_back(calendar::format_ymd(std::chrono::year_month_day{monday + std::chrono::days{d}}));
  for (int i = 0; i < entries; ++i) {
    // Issue ids fall in 1000…1299, so repeats are likely; try_emplace keeps the first name of
    // each.
    const std::uint64_t issue = 1000 + rng() % 300;
    // The id week·1000 + i stays unique while entries are fewer than 1000; hours are rng % 16 / 4,
    // from 0 to 3.75 in quarter steps.
    sheet.entries.push_back(files::Entry{static_cast<std::int64_t>(week * 1000 + i), issue, "Projekt Faktury",
                                         rng() % 12, "Programowanie", static_cast<double>(rng() % 16) / 4.0,
                                         sheet.days[static_cast<std::size_t>(i) % 5], "poprawka eksportu, łącznie z testami"});
    sheet.tickets.try_emplace(issue, files::TicketName{"Eksport faktur do KSeF #" + std::to_string(issue), "Faktury"});
  }
  files::Ticket recent;
  recent.id = 1000;
  recent.subject = "Eksport faktur";
  recent.url = "https://redmine.example.com/issues/1000";
  recent.comment = files::Comment{1, "Anna", "2025-01-01T10:00:00Z", "<p>Gotowe?</p>", false, false, std::nullopt};
  sheet.recent.assign(10, recent);
  sheet.defaultActivityId = 9;
  sheet.activities = {{9, {9, "Programowanie"}}, {11, {11, "Spotkanie"}}};
  return sheet;
}

const std::string& timesheets_text() {
  // Built once, on first use. The fixed seed gives the same 200 weeks of 60 entries on every run,
  // and the size goes to stderr.
  static const std::string text = [] {
    std::mt19937 rng(20260301);
    std::vector<offline::Saved> saved;
    for (int w = 0; w < 200; ++w) saved.push_back({make_week(rng, w, 60), "2025-06-01T10:00:00Z"});
    std::string t = json::write_pretty(json::to_value(saved));
    std::fprintf(stderr, "timesheets text: %zu bytes\n", t.size());
    return t;
  }();
  return text;
}

void BM_ReadTimesheets(benchmark::State& state) {
  const std::string& text = timesheets_text();
  for (auto _ : state) {
    auto saved = json::read<std::vector<offline::Saved>>(text);
    // A failed read marks the run skipped, with the reader's error message.
    if (!saved) state.SkipWithError(saved.error().message().c_str());
    benchmark::DoNotOptimize(saved);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadTimesheets)->Unit(benchmark::kMillisecond);

// Baseline: the same bytes parsed into untyped values.
void BM_ParseTimesheetsBaseline(benchmark::State& state) {
  const std::string& text = timesheets_text();
  for (auto _ : state) {
    auto value = json::parse(text);
    if (!value) state.SkipWithError(value.error().message().c_str());
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseTimesheetsBaseline)->Unit(benchmark::kMillisecond);

// The queue to replay and the week it is replayed onto.
struct ReplayWorld {
  offline::OfflineTime data;
  files::Timesheet week;
};

const ReplayWorld& replay_world() {
  static const ReplayWorld world = [] {
    std::mt19937 rng(7);
    ReplayWorld w;
    // Week 0 with 500 entries, so its entry ids are 0…499.
    w.week = make_week(rng, 0, 500);
    // id % 3 picks the kind: 666 Adds (ids 3, 6, …), 667 Sets (ids 1, 4, …) and 667 Deletes (ids
    // 2, 5, …). Sets target entry ids 0…499 of the week. Deletes carry −(id − 2): id 2 gives 0 and
    // id 5 gives −3.
    for (std::uint64_t id = 1; id <= 2000; ++id) {
      // The key is the issue id followed by ":k", with the issue taken from id % 300.
      offline::Queued q{.id = id, .monday = *calendar::parse_ymd(w.week.monday), .key = std::to_string(1000 + id % 300) + ":k"};
      switch (id % 3) {
        case 0: q.change = offline::Add{1000 + id % 300, *calendar::parse_ymd(w.week.monday), 1.5, id % 12, "nowy wpis"}; break;
        case 1: q.change = offline::Set{static_cast<std::int64_t>(rng() % 500), 2.0, "zmiana"}; break;
        default: q.change = offline::Delete{-static_cast<std::int64_t>(id - 2)}; break;
      }
      w.data.queue.changes.push_back(std::move(q));
    }
    return w;
  }();
  return world;
}

void BM_ApplyTimeQueue(benchmark::State& state) {
  const auto& world = replay_world();
  for (auto _ : state) benchmark::DoNotOptimize(offline::apply_time_queue(world.data, world.week, false, "s"));
  // Items are the 2000 queued changes per iteration.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * world.data.queue.changes.size()));
}
BENCHMARK(BM_ApplyTimeQueue)->Unit(benchmark::kMicrosecond);

// Baseline: the copy of the week that every replay starts from.
void BM_CopyWeekBaseline(benchmark::State& state) {
  const auto& world = replay_world();
  for (auto _ : state) {
    // Items are counted as in the replay, so the two rates compare per queued change.
    files::Timesheet copy = world.week;
    benchmark::DoNotOptimize(copy);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * world.data.queue.changes.size()));
}
BENCHMARK(BM_CopyWeekBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
