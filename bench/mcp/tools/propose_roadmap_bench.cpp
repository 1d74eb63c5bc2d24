// `propose_roadmap` through the dispatcher on a large team's folders (5,000
// tickets with 20 journals each) with a roadmap of 200 rows over twelve
// columns and four teams, each row linked to a cached ticket; against
// `cache::load_cache` of the same cache.json in the same run. Each call is a
// later call of a process that keeps the loaded cache, at the level
// noPeople, and replaces the pending proposal of the row before.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "common.h"
#include "tool_call.h"
#include "velloran/readers.h"

namespace {

constexpr int kRows = 200;
constexpr int kColumns = 12;

// Rows planned over two columns each, linked to the first cached tickets;
// every fifth row's PM is a teammate, and the last row's PM backup is
// someone the roadmap alone knows.
std::string roadmap_json(const std::vector<std::uint64_t>& tickets, const files::TeamSettings& team) {
  std::string columns;
  for (int c = 0; c < kColumns; ++c)
    columns += fmt::format(R"({}{{"key":"c{}","label":"Sprint {}","later":{}}})", c ? "," : "", c, c,
                           c == kColumns - 1 ? "true" : "false");
  static constexpr const char* kTeams[] = {"Core", "Web", "Mobile", "Data"};
  std::string rows;
  for (int r = 0; r < kRows; ++r) {
    const int from = r % (kColumns - 2);
    const std::string pm = r % 5 == 0 ? team.people[static_cast<std::size_t>(r) % team.people.size()].name : "";
    rows += fmt::format(
        R"({}{{"id":"r{}","team":"{}","title":"Roadmap item {}","info":"What item {} delivers","ac":"It works",)"
        R"("pm":"{}","pmBackup":"{}","from":"c{}","to":"c{}","issueId":{},"detected":false}})",
        r ? "," : "", r, kTeams[r % 4], r, r, pm, r == kRows - 1 ? "Roadmap Owner" : "", from, from + 1,
        tickets[static_cast<std::size_t>(r) % tickets.size()]);
  }
  return fmt::format(R"({{"version":1,"columns":[{}],"current":"c3","anchor":"2026-03-02",)"
                     R"("teams":["Core","Web","Mobile","Data"],"rows":[{}]}})",
                     columns, rows);
}

const bench_data::Folders& folders() {
  static const bench_data::Folders& prepared = []() -> const bench_data::Folders& {
    const bench_data::Folders& large = bench_data::large_team();
    const files::TeamSettings team = files::read_team(large.data() / files::kTeamFile);
    auto loaded = cache::load_cache(large.data(), large.shared());
    std::vector<std::uint64_t> tickets;
    for (const auto& [id, ticket] : loaded.value().issues) {
      if (tickets.size() == kRows) break;
      tickets.push_back(id);
    }
    platform::write_file_atomic(large.data() / "roadmap.json", roadmap_json(tickets, team)).value();
    platform::write_file_atomic(large.data() / "agents.json", R"({"level":"noPeople"})").value();
    return large;
  }();
  return prepared;
}

void BM_LoadCache(benchmark::State& state) { bench_data::load_cache_loop(state, folders()); }
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

// A later call of a process on the unchanged folders.
void repeat_call(benchmark::State& state, std::string_view arguments) {
  auto kept = bench_tools::server_on(folders());
  bench_tools::repeat_call(state, kept, "propose_roadmap", arguments);
}

// The last row, so that every row is passed over before it is found.
void BM_ProposeRoadmapMove(benchmark::State& state) {
  repeat_call(state, R"({"rowId":"r199","change":{"kind":"move","from":"c0","to":"c2"},"why":"Moved in the review"})");
}
// A PM backup named by a name that only the last row carries: the PM rule
// looks at the team, the user, every member list and then every row.
void BM_ProposeRoadmapEditPm(benchmark::State& state) {
  repeat_call(state, R"({"rowId":"r198","change":{"kind":"edit","field":"pmBackup","value":"Roadmap Owner"},"why":"w"})");
}
BENCHMARK(BM_ProposeRoadmapMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProposeRoadmapEditPm)->Unit(benchmark::kMillisecond);

}  // namespace
