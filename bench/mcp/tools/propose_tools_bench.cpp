// The propose tools of their own handlers (`propose_estimate`,
// `propose_story_points`, `propose_field`, `propose_hand_off`,
// `propose_nudge`, `revise_proposal`, `withdraw_proposal`) through the
// dispatcher, on a large team's folders (5,000 tickets with 20 journals
// each) with 49 pending proposals; against `cache::load_cache` of the same
// cache.json in the same run. Each is a later call of a process that keeps
// the loaded cache, at the level noPeople (people masked). Every benchmark
// starts from the same 49 proposals; a proposal for a new ticket takes the
// 50th place and the later calls replace it.
#include <benchmark/benchmark.h>

#include <string>

#include "common.h"
#include "tool_call.h"
#include "velloran/readers.h"

namespace {

const std::string& pending_text() {
  static const std::string text =
      bench_data::pending_proposals_json(files::read_team(bench_data::large_team().data() / files::kTeamFile));
  return text;
}

const bench_data::Folders& folders() {
  static const bench_data::Folders& prepared = []() -> const bench_data::Folders& {
    const bench_data::Folders& large = bench_data::large_team();
    platform::write_file_atomic(large.data() / "agents.json", R"({"level":"noPeople"})").value();
    return large;
  }();
  return prepared;
}

void reset_proposals() { platform::write_file_atomic(folders().shared() / "proposals.json", pending_text()).value(); }

struct Tool {
  std::string_view name;
  std::string_view arguments;
};

bool run(mcp::ServerState& state, const Tool& tool) { return bench_tools::answers(state, tool.name, tool.arguments); }

mcp::ServerState server() { return bench_tools::server_on(folders()); }

void BM_LoadCache(benchmark::State& state) { bench_data::load_cache_loop(state, folders()); }
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

// A later call of a process on the unchanged folders.
void repeat_call(benchmark::State& state, const Tool& tool) {
  reset_proposals();
  auto kept = server();
  bench_tools::repeat_call(state, kept, tool.name, tool.arguments);
}

void BM_ProposeEstimate(benchmark::State& state) {
  repeat_call(state, {"propose_estimate", R"({"issueId":10001,"hours":3,"why":"Person-1 asked for it"})"});
}
void BM_ProposeStoryPoints(benchmark::State& state) {
  repeat_call(state, {"propose_story_points", R"({"issueId":10001,"points":5,"why":"w"})"});
}
void BM_ProposeField(benchmark::State& state) {
  repeat_call(state, {"propose_field", R"({"issueId":10001,"field":"parent","value":10002,"why":"w"})"});
}
void BM_ProposeHandOff(benchmark::State& state) {
  repeat_call(state, {"propose_hand_off",
                      R"({"issueId":10001,"assigneeId":"Person-1","statusId":2,"note":"Over to Person-2","why":"w"})"});
}
void BM_ProposeNudge(benchmark::State& state) {
  repeat_call(state, {"propose_nudge", R"({"issueId":10001,"personId":"Person-2","text":"Any news?","why":"w"})"});
}
void BM_ReviseProposal(benchmark::State& state) {
  repeat_call(state, {"revise_proposal", R"({"id":2,"why":"Person-1 asked for less","hours":6})"});
}
BENCHMARK(BM_ProposeEstimate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProposeStoryPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProposeField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProposeHandOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProposeNudge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviseProposal)->Unit(benchmark::kMillisecond);

// The file is put back between calls, outside the timing, so that each
// call withdraws a pending proposal.
void BM_WithdrawProposal(benchmark::State& state) {
  auto kept = server();
  for (auto _ : state) {
    state.PauseTiming();
    reset_proposals();
    state.ResumeTiming();
    if (!run(kept, {"withdraw_proposal", R"({"id":2})"})) state.SkipWithError("withdraw failed");
  }
}
BENCHMARK(BM_WithdrawProposal)->Unit(benchmark::kMillisecond);

}  // namespace
