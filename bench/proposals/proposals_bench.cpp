// Reading and writing `proposals.json` at its limit of 50 entries, each
// against the plain JSON reader and writer on the same text in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "json/reader.h"
#include "json/writer.h"
#include "proposals/proposals_file.h"

namespace {

// 50 entries of the kinds the tools write most, with their masked texts.
std::string full_file() {
  // The entries are joined as JSON text. Each one after the first is prefixed with a comma, so the
  // array stays valid.
  std::string list;
  for (int i = 1; i <= 50; ++i) {
    std::string action;
    // i % 4 picks the action kind, giving 12 logTime entries (i = 4…48), 13 comment entries, 13
    // handOff entries and 12 roadmap entries.
    switch (i % 4) {
      case 0: action = R"("kind": "logTime", "hours": 1.5, "spentOn": "2026-03-02", "comment": "Fixed the export of the monthly report")"; break;
      case 1: action = R"("kind": "comment", "text": "Zażółć gęślą jaźń — the fix is on the test server, please check the login page again.")"; break;
      case 2: action = R"("kind": "handOff", "assigneeId": 17, "assignee": "Anna Nowak", "statusId": 3, "status": "In progress", "note": "Over to you")"; break;
      default: action = R"("kind": "roadmap", "rowId": "r7", "row": "Payments", "change": {"kind": "move", "from": "s1", "to": "s3", "wasFrom": null, "wasTo": null})"; break;
    }
    // Doubled braces are literal braces for fmt. The action is spliced in without braces of its
    // own, so its fields sit directly in the entry object. Ids run from 1 to 50 and issue ids from
    // 1001 to 1050.
    list += fmt::format(
        R"({}{{"id": {}, "createdAt": "2026-03-02T09:15:00Z", "source": "agent", "issueId": {}, "subject": "Login fails on the second attempt", "why": "Anna Nowak asked for it in the last comment", {}, "masked": {{"why": "Person-3 asked for it in the last comment"}}}})",
        i == 1 ? "" : ", ", i, 1000 + i, action);
  }
  // "next" is one past the last id used.
  return fmt::format(R"({{"next": 51, "list": [{}]}})", list);
}

void BM_ParseProposalsFile(benchmark::State& state) {
  const std::string text = full_file();
  for (auto _ : state) {
    auto wire = files::parse_proposals_json(text);
    // A failed read marks the run skipped, with the text "unreadable".
    if (!wire) state.SkipWithError("unreadable");
    // Keeps the result alive, so the read cannot be optimised away.
    benchmark::DoNotOptimize(wire);
  }
  // Throughput is the length of the input text times the iterations.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseProposalsFile);

// Baseline: the same text read only into untyped JSON values.
void BM_ParseProposalsFileBaseline(benchmark::State& state) {
  const std::string text = full_file();
  for (auto _ : state) {
    auto value = json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseProposalsFileBaseline);

void BM_WriteProposalsFile(benchmark::State& state) {
  // The wire is read once, before the timing, and only the writing is timed.
  const auto wire = files::parse_proposals_json(full_file());
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = proposals::write_wire_for_update(*wire);
    // Every iteration writes the same wire, so the size of the last text stands for each one.
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteProposalsFile);

void BM_WriteProposalsFileBaseline(benchmark::State& state) {
  // The baseline pretty-prints the very text the typed writer produces (read, written, then read
  // back), so both sides serialise the same content.
  const auto value = json::parse(*proposals::write_wire_for_update(*files::parse_proposals_json(full_file())));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = json::write_pretty(*value);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteProposalsFileBaseline);

}  // namespace
