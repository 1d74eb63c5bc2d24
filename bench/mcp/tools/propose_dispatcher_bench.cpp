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

#include "common.h"
#include "json/reader.h"
#include "json/writer.h"
#include "platform/files.h"
#include "tool_call.h"
#include "velloran/readers.h"

namespace {

// The large team's folders once more, and the 49 pending proposals of the
// benchmarks, on tickets that the calls do not name. The team's level is
// full, so the texts name people as they are.
struct World {
  bench_data::Folders folders = bench_data::generate({});
  std::string ticket;
  std::string project;
  std::string pending;  // proposals.json with the 49 entries

  World() {
    json::Value cache = json::parse(platform::read_file(folders.data() / "cache.json").value()).value();
    const json::Object& issues = *cache.as_object()->find("issues")->as_object();
    const json::Value& first = issues.begin()->second;
    ticket = issues.begin()->first;
    project = json::write_compact(*first.find("project")->find("id"));
    pending = bench_data::pending_proposals_json(files::read_team(folders.data() / files::kTeamFile));
  }
};

const World& world() {
  static const World built;
  return built;
}

void BM_LoadCache(benchmark::State& state) { bench_data::load_cache_loop(state, world().folders); }
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

void repeat_call(benchmark::State& state, std::string_view tool, const std::string& arguments) {
  auto server = bench_tools::server_on(world().folders);
  // Each tool beside the same 49: its first run adds the 50th entry, and the
  // later runs replace it.
  if (!platform::write_file_atomic(world().folders.shared() / "proposals.json", world().pending)) std::abort();
  bench_tools::repeat_call(state, server, tool, arguments);
}

std::string on_ticket(std::string_view rest) { return R"({"issueId": )" + world().ticket + ", " + std::string(rest) + "}"; }

void BM_ProposeLogTime(benchmark::State& state) {
  repeat_call(state, "propose_log_time", on_ticket(R"("hours": 1.5, "comment": "Export fixed", "why": "Anna asked")"));
}
void BM_ProposeComment(benchmark::State& state) {
  repeat_call(state, "propose_comment", on_ticket(R"("text": "Jan, the fix is on the test server.", "why": "w")"));
}
void BM_ProposeNote(benchmark::State& state) {
  repeat_call(state, "propose_note", on_ticket(R"("text": "Ask Jan about the export.", "why": "w")"));
}
void BM_ProposeReminder(benchmark::State& state) {
  repeat_call(state, "propose_reminder", on_ticket(R"("at": "2099-12-31T09:00", "why": "w")"));
}
void BM_ProposeQuiet(benchmark::State& state) {
  repeat_call(state, "propose_quiet", on_ticket(R"("why": "Anna is away")"));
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
