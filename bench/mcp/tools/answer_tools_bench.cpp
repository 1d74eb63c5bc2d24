// The tools that answer without a synced cache (`my_day`, `my_notes`,
// `proposals`, `remember` and `forget`) through the dispatcher, on a large
// team's folders (5,000 tickets with 20 journals each) with 49 pending
// proposals of every kind, a year of Velloran's signals, a saved week and
// free notes; against `cache::load_cache` of the same cache.json in the
// same run. Each is a later call of a process that keeps the loaded cache,
// at the level noPeople (people masked).
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <string>

#include "common.h"
#include "tool_call.h"
#include "velloran/readers.h"

namespace {

// A year of answers to proposals, three a day, up to 2026-03-02.
std::string signals_json() {
  static constexpr const char* kKinds[] = {"logTime", "estimate", "handOff", "comment", "nudge", "note"};
  std::string entries;
  const std::chrono::sys_days last = std::chrono::sys_days{std::chrono::year{2026} / 3 / 2};
  for (int n = 0; n < 365 * 3; ++n) {
    const auto day = std::chrono::year_month_day{last - std::chrono::days{n / 3}};
    const std::string date = fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()),
                                         static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    const char* kind = kKinds[n % 6];
    const std::uint64_t ticket = 10000 + static_cast<std::uint64_t>(n) * 13 % 5000;
    std::string extra;
    if (std::string_view(kind) == "logTime") extra = fmt::format(R"(,"value":{},"on":"{}")", 1 + n % 4, date);
    if (std::string_view(kind) == "estimate") extra = fmt::format(R"(,"value":{})", 2 + n % 6);
    entries += fmt::format(R"({}{{"feature":"proposal","kind":"{}","outcome":"{}","issueId":{},"at":"{}T15:00:00+01:00"{}}})",
                           n ? "," : "", kind, n % 4 == 0 ? "accepted" : "dismissed", ticket, date, extra);
  }
  return R"({"version":1,"entries":[)" + entries + "]}";
}

std::string free_notes_json(const files::TeamSettings& team) {
  std::string notes;
  for (int i = 0; i < 40; ++i)
    notes += fmt::format(R"({}"n{:02}":{{"text":"Ask {} about the export, 600700{:03}","createdAt":"2026-02-01T10:00:00Z","updatedAt":"2026-02-{:02}T10:00:00Z"}})",
                         i ? "," : "", i, team.people[static_cast<std::size_t>(i) % team.people.size()].name, i, 1 + i % 28);
  return "{" + notes + "}";
}

const bench_data::Folders& folders() {
  static const bench_data::Folders& prepared = [] () -> const bench_data::Folders& {
    const bench_data::Folders& large = bench_data::large_team();
    const files::TeamSettings team = files::read_team(large.data() / files::kTeamFile);
    platform::write_file_atomic(large.shared() / "proposals.json", bench_data::pending_proposals_json(team)).value();
    platform::write_file_atomic(large.shared() / "signals.json", signals_json()).value();
    platform::write_file_atomic(large.data() / "free-notes.json", free_notes_json(team)).value();
    // Masking on, and memory allowed: the generated level full would hide
    // the memory tools.
    platform::write_file_atomic(large.data() / "agents.json", R"({"level":"noPeople"})").value();
    platform::write_file_atomic(large.data() / "my_week.json",
                         R"({"monday":"2026-03-02","updatedAt":"2026-03-02T17:00:00+01:00","usualDay":8,)"
                         R"("days":[{"day":"2026-03-02","logged":6.5},{"day":"2026-03-03","logged":2}]})")
        .value();
    return large;
  }();
  return prepared;
}

struct Tool {
  std::string_view name;
  std::string_view arguments;
};

bool run(mcp::ServerState& state, const Tool& tool) { return bench_tools::answers(state, tool.name, tool.arguments); }

mcp::ServerState server() {
  mcp::ServerState state = bench_tools::server_on(folders());
  state.memory_mark = true;
  return state;
}

void BM_LoadCache(benchmark::State& state) { bench_data::load_cache_loop(state, folders()); }
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

// A later call of a process on the unchanged folders.
void repeat_call(benchmark::State& state, const Tool& tool) {
  auto kept = server();
  bench_tools::repeat_call(state, kept, tool.name, tool.arguments);
}

void BM_MyDay(benchmark::State& state) { repeat_call(state, {"my_day", R"({"date":"2026-03-02"})"}); }
void BM_MyNotes(benchmark::State& state) { repeat_call(state, {"my_notes", "{}"}); }
void BM_Proposals(benchmark::State& state) { repeat_call(state, {"proposals", "{}"}); }
BENCHMARK(BM_MyDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MyNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proposals)->Unit(benchmark::kMillisecond);

// A memory replaced again and again, and one remembered and forgotten.
void BM_Remember(benchmark::State& state) {
  auto kept = server();
  if (!run(kept, {"remember", R"({"text":"Prefers short answers"})"})) state.SkipWithError("remember failed");
  for (auto _ : state) {
    if (!run(kept, {"remember", R"({"text":"Prefers short answers, asks Anna","replaces":1})"}))
      state.SkipWithError("remember failed");
  }
}
void BM_RememberAndForget(benchmark::State& state) {
  auto kept = server();
  std::uint32_t id = 1;
  for (auto _ : state) {
    if (!run(kept, {"remember", R"({"text":"Logs time at the end of the day"})"})) state.SkipWithError("remember failed");
    const std::string forget = R"({"id":)" + std::to_string(id++) + "}";
    if (!run(kept, {"forget", forget})) state.SkipWithError("forget failed");
  }
}
BENCHMARK(BM_Remember)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RememberAndForget)->Unit(benchmark::kMillisecond);

}  // namespace
