// The six proposal tools of the dispatcher, each writing one proposal on a
// cached ticket of a large team's cache (5,000 tickets with 20 journals
// each) beside 49 pending proposals on other tickets, against
// `cache::load_cache` of the same cache.json in the same run. The calls
// repeat on the unchanged cache, as the calls of one conversation do; each
// replaces the proposal its previous run wrote, so the file stays at 50
// entries. What a call costs beyond the kept cache is the mask state, the
// texts, and one locked read and write of the proposals file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "common.h"
#include "json/reader.h"
#include "mcp/dispatch.h"
#include "mcp/state.h"
#include "platform/files.h"

namespace {

// The large team's folders once more, with 49 pending comments on tickets
// that the calls do not name.
struct World {
  bench_data::Folders folders = bench_data::generate({.tickets = 5000, .journals = 20, .people = 12, .seed = 7});
  std::string ticket;
  std::string project;

  World() {
    json::Value cache = json::parse(bench_data::large_team_cache_text()).value();
    const json::Object& issues = *cache.as_object()->find("issues")->as_object();
    const json::Value& first = issues.begin()->second;
    ticket = issues.begin()->first;
    project = json::write_compact(*first.find("project")->find("id"));
    std::string list;
    for (int i = 1; i <= 49; ++i) {
      list += fmt::format(
          R"({}{{"id": {}, "createdAt": "2026-03-02T09:15:00Z", "source": "agent", "issueId": {}, "subject": "s", "why": "w", "kind": "comment", "text": "Checked on the test server", "masked": {{"why": "w"}}}})",
          i == 1 ? "" : ", ", i, 900000 + i);
    }
    if (!platform::write_file_atomic(folders.shared() / "proposals.json",
                                     fmt::format(R"({{"next": 50, "list": [{}]}})", list)))
      std::abort();
  }
};

const World& world() {
  static const World built;
  return built;
}

void BM_LoadCache(benchmark::State& state) { bench_data::load_cache_loop(state, world().folders); }
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

void repeat_call(benchmark::State& state, std::string_view tool, const std::string& arguments) {
  mcp::ServerState server;
  server.data = world().folders.data();
  server.shared = world().folders.shared();
  server.placeholders = mcp::make_placeholder_table();
  const json::Value args = *json::parse(arguments);
  for (auto _ : state) {
    mcp::CallContext context(server);
    auto outcome = mcp::dispatch_tool_call(context, tool, args);
    if (!std::holds_alternative<json::Value>(outcome)) state.SkipWithError("the tool did not answer a value");
    benchmark::DoNotOptimize(outcome);
  }
}

std::string on_ticket(std::string_view rest) { return R"({"issueId": )" + world().ticket + ", " + std::string(rest) + "}"; }

void BM_ProposeLogTime(benchmark::State& state) {
  repeat_call(state, "propose_log_time", on_ticket(R"("hours": 1.5, "comment": "Export fixed", "why": "Person-1 asked")"));
}
void BM_ProposeComment(benchmark::State& state) {
  repeat_call(state, "propose_comment", on_ticket(R"("text": "Person-2, the fix is on the test server.", "why": "w")"));
}
void BM_ProposeNote(benchmark::State& state) {
  repeat_call(state, "propose_note", on_ticket(R"("text": "Ask Person-2 about the export.", "why": "w")"));
}
void BM_ProposeReminder(benchmark::State& state) {
  repeat_call(state, "propose_reminder", on_ticket(R"("at": "2099-12-31T09:00", "why": "w")"));
}
void BM_ProposeQuiet(benchmark::State& state) {
  repeat_call(state, "propose_quiet", on_ticket(R"("why": "Person-1 is away")"));
}
void BM_ProposeIssue(benchmark::State& state) {
  repeat_call(state, "propose_issue",
              R"({"projectId": )" + world().project + R"(, "title": "Split the export", "why": "w"})");
}
BENCHMARK(BM_ProposeLogTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProposeComment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProposeNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProposeReminder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProposeQuiet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProposeIssue)->Unit(benchmark::kMillisecond);

}  // namespace
