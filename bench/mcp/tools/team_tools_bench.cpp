// The team tools (`team_stuck`, `team_history`, `moved_this_week`,
// `person`, `team_load`) through the dispatcher on a large team's folders
// (5,000 tickets with 20 journals each, a team of 50) with twenty recorded
// days of loads, a history.json naming the team and a few absences; against
// `cache::load_cache` of the same cache.json in the same run. Each is a
// later call of a process on the unchanged cache, at the level noPeople
// (people masked). They run on the cache's fetch day, Friday 2025-12-12, so
// the week and the reply window hold the latest generated journals.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <string>

#include "calendar/calendar_types.h"
#include "common.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tool_call.h"
#include "velloran/readers.h"

namespace {

const platform::Instant kTeamToolsNow =
    platform::Instant{std::chrono::sys_days{std::chrono::year{2025} / 12 / 12}} + std::chrono::hours{10};

// Loads recorded on the twenty working days before the fetch day for forty
// of the people, three days for the other ten (their days are rebuilt from
// the history); the history names every teammate; five people are away.
const bench_data::Folders& team_folders() {
  static const bench_data::Folders folders = [] {
    bench_data::Folders generated = bench_data::generate({});
    const files::TeamSettings team = files::read_team(generated.data() / files::kTeamFile);
    std::string days;
    std::chrono::sys_days day = std::chrono::sys_days{std::chrono::year{2025} / 12 / 11};
    for (int n = 0; n < 20; day -= std::chrono::days{1}) {
      const std::chrono::weekday weekday{day};
      if (weekday == std::chrono::Saturday || weekday == std::chrono::Sunday) continue;
      std::string counts;
      for (std::size_t i = 0; i < team.people.size(); ++i) {
        if (i >= 40 && n >= 3) continue;
        counts += fmt::format(R"({}"{}":{})", counts.empty() ? "" : ",", team.people[i].id, 3 + (i + n) % 6);
      }
      days += fmt::format(R"({}"{}":{{{}}})", days.empty() ? "" : ",", calendar::format_ymd(day), counts);
      ++n;
    }
    std::string people;
    std::string away;
    for (std::size_t i = 0; i < team.people.size(); ++i) {
      people += fmt::format("{}{}", i ? "," : "", team.people[i].id);
      if (i % 10 == 0) {
        away += fmt::format(R"({}"{}":["2025-12-16","2025-12-12","2025-12-15"])", away.empty() ? "" : ",",
                            team.people[i].id);
      }
    }
    const auto write = [&](std::string_view name, const std::string& text) {
      platform::write_file_atomic(generated.data() / name, text).value();
    };
    write(files::kLoadsFile, R"({"version":1,"days":{)" + days + R"(},"active":{}})");
    write(files::kHistoryFile, R"({"version":1,"fetched_on":"2025-12-12","people":[)" + people + R"(],"closed":[]})");
    write(files::kAbsenceFile, R"({"version":1,"people":{)" + away + "}}");
    write(files::kAgentsFile, R"({"level":"noPeople"})");
    return generated;
  }();
  return folders;
}

void BM_LoadCache(benchmark::State& state) { bench_data::load_cache_loop(state, team_folders()); }
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

// A later call of the same process on the unchanged cache.
void repeat_call(benchmark::State& state, std::string_view name, std::string_view arguments) {
  platform::ScopedClock clock(kTeamToolsNow);
  auto server = bench_tools::server_on(team_folders());
  bench_tools::repeat_call(state, server, name, arguments);
}

void BM_TeamStuck(benchmark::State& state) { repeat_call(state, "team_stuck", "{}"); }
void BM_TeamHistory(benchmark::State& state) { repeat_call(state, "team_history", "{}"); }
void BM_MovedThisWeek(benchmark::State& state) { repeat_call(state, "moved_this_week", "{}"); }
void BM_MovedLastWeek(benchmark::State& state) { repeat_call(state, "moved_this_week", R"({"range":"lastWeek"})"); }
void BM_Person(benchmark::State& state) { repeat_call(state, "person", R"({"personId":"Person-1"})"); }
void BM_TeamLoad(benchmark::State& state) { repeat_call(state, "team_load", "{}"); }
void BM_TeamLoadOne(benchmark::State& state) { repeat_call(state, "team_load", R"({"personId":"Person-1"})"); }
BENCHMARK(BM_TeamStuck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeamHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovedThisWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovedLastWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Person)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeamLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeamLoadOne)->Unit(benchmark::kMillisecond);

}  // namespace
