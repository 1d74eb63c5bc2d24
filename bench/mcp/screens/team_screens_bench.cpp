// One `on_screen` call of each team screen (Stuck, Daily, Moved, History,
// Roadmap, My plan) through the dispatcher, on a large team's folders
// (5,000 tickets with 20 journals each, a team of 50) with a history of 600
// closed tickets and a roadmap of 200 rows in four teams, against
// `cache::load_cache` of the same folders in the same run. The clock stands
// at Friday 2025-12-12 10:00 UTC, the day the cache was fetched. The calls
// repeat on the unchanged cache, as a session's later calls do; every one
// reads its own files afresh.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <stdexcept>
#include <string>

#include "calendar/calendar.h"
#include "common.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tool_call.h"
#include "velloran/readers.h"

namespace {

const bench_data::Folders& folders() {
  static const bench_data::Folders generated = [] {
    auto out = bench_data::generate({});
    auto write = [](const std::filesystem::path& path, const std::string& text) {
      if (!platform::write_file_atomic(path, text)) throw std::runtime_error("cannot write " + path.string());
    };
    const files::TeamSettings team = files::read_team(out.data() / "team.json");
    std::string people, closed;
    for (std::size_t i = 0; i < team.people.size(); ++i) people += fmt::format("{}{}", i ? "," : "", team.people[i].id);
    for (int i = 0; i < 600; ++i)
      closed += fmt::format(R"({}{{"id":{},"assignee":{},"project":{},"created":"2025-{:02}-03","closed":"2025-{:02}-{:02}"}})",
                            i ? "," : "", 20000 + i, team.people[i % team.people.size()].id, 12 + i % 3,
                            8 + i % 3, 10 + i % 3, 1 + i % 28);
    write(out.data() / "history.json",
          R"({"version":1,"fetched_on":"2025-12-12","people":[)" + people + R"(],"closed":[)" + closed + "]}");
    std::string rows;
    for (int i = 0; i < 200; ++i)
      rows += fmt::format(
          R"({}{{"id":"r{}","team":"Team {}","title":"Etap {} wdrożenia","info":"Opis etapu {}","pm":"{}",)"
          R"("from":"c{}","to":"c{}","issueId":{}}})",
          i ? "," : "", i, i % 4, i, i, team.people[i % team.people.size()].name, i % 3, 3 + i % 3, 1 + i * 7);
    write(out.data() / "roadmap.json",
          R"({"version":1,"columns":[{"key":"c0","label":"Październik","later":false},)"
          R"({"key":"c1","label":"Listopad","later":false},{"key":"c2","label":"Grudzień","later":false},)"
          R"({"key":"c3","label":"Styczeń","later":false},{"key":"c4","label":"Luty","later":false},)"
          R"({"key":"c5","label":"Później","later":true}],"current":"c2","anchor":"2025-12-01",)"
          R"("teams":["Team 0","Team 1","Team 2","Team 3"],"rows":[)" + rows + "]}");
    return out;
  }();
  return generated;
}

void BM_LoadCache(benchmark::State& state) { bench_data::load_cache_loop(state, folders()); }
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

void screen(benchmark::State& state, std::string_view view) {
  const platform::ScopedClock clock(
      std::chrono::time_point_cast<platform::Instant::duration>(*calendar::parse_date("2025-12-12T10:00:00Z")));
  auto server = bench_tools::server_on(folders());
  const std::string arguments = std::string(R"({"view":)") + std::string(view) + "}";
  bench_tools::repeat_call(state, server, "on_screen", arguments);
}

BENCHMARK_CAPTURE(screen, stuck, R"({"kind":"stuck"})")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(screen, stuck_cell, R"({"kind":"stuck","projects":[12],"cell":{"age":2}})")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(screen, standup, R"({"kind":"standup"})")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(screen, standup_person, R"({"kind":"standup","personId":103})")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(screen, moved, R"({"kind":"moved","range":"lastWeek"})")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(screen, history, R"({"kind":"history","week":7})")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(screen, roadmap, R"({"kind":"roadmap"})")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(screen, plan, R"({"kind":"plan"})")->Unit(benchmark::kMillisecond);

}  // namespace
