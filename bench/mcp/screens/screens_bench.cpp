// One `on_screen` call per screen through the dispatcher, masking included,
// on a large team's folders (5,000 tickets with 20 journals each) with 500
// ticket notes, 500 free notes, 500 stashed tickets, 100 reminders, a saved
// week and 40 pending proposals, against `cache::load_cache` of the same
// folders in the same run. The calls repeat on the unchanged cache, as a session's later calls
// do; every one reads its own files afresh.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <stdexcept>
#include <string>

#include "common.h"
#include "platform/files.h"
#include "tool_call.h"

namespace {

// The large team's folders with the user's notes, stash, reminders and week.
const bench_data::Folders& folders() {
  static const bench_data::Folders generated = [] {
    auto out = bench_data::generate({});
    std::string notes = "{", free = "{", stash = "[", reminders = R"({"version":1,"reminders":[)";
    for (int i = 0; i < 500; ++i) {
      // Tickets of the generated cache and some it does not hold.
      const int id = 1 + i * 11;
      const std::string sep = i > 0 ? "," : "";
      notes += fmt::format(
          R"({}"{}":{{"text":"Notatka {} o kliencie, tel. 600 700 {:03}","updatedAt":"2025-12-{:02}T10:{:02}:00Z"}})",
          sep, id, i, i, 1 + i % 28, i % 60);
      free += fmt::format(
          R"({}"f{}":{{"text":"Wolna notatka {}","createdAt":"2025-12-01T08:00:00Z","updatedAt":"2025-12-{:02}T09:00:00Z"}})",
          sep, i, i, 1 + i % 28);
      stash += fmt::format(
          R"({}{{"issueId":{},"addedAt":"2025-12-10T12:00:00Z","subject":"Odłożone zgłoszenie {}","project":"Sklep","status":"Nowy","assignee":"Anna Nowak","unavailable":false}})",
          sep, id + 3, i);
      if (i < 100)
        reminders += fmt::format(
            R"({}{{"issueId":{},"at":"2026-03-02T09:00:00+01:00","setAt":"2026-03-01T08:00:00Z","setIn":"ticket","subject":"Przypomnienie {}","project":"Sklep"}})",
            sep, id + 5, i);
    }
    std::string entries;
    for (int i = 0; i < 40; ++i)
      entries += fmt::format(
          R"({}{{"id":{},"issueId":{},"projectName":"Sklep","activityId":9,"activityName":"Programowanie","hours":1.5,"spentOn":"2026-03-0{}","comments":"Praca nad zgłoszeniem {}"}})",
          i > 0 ? "," : "", 9000 + i, 1 + i, 2 + i % 5, i);
    const std::string week = R"([{"sheet":{"monday":"2026-03-02","days":[],"entries":[)" + entries +
                             R"(],"tickets":{},"recent":[],"defaultActivityId":9},"savedAt":"2026-03-06T17:00:00Z"}])";
    auto write = [](const std::filesystem::path& path, const std::string& text) {
      if (!platform::write_file_atomic(path, text)) throw std::runtime_error("cannot write " + path.string());
    };
    write(out.data() / "notes.json", notes + "}");
    write(out.data() / "free-notes.json", free + "}");
    write(out.data() / "stash.json", stash + "]");
    write(out.shared() / "reminders.json", reminders + "]}");
    write(out.data() / "timesheets.json", week);
    std::string proposals = R"({"next":41,"list":[)";
    for (int i = 1; i <= 40; ++i)
      proposals += fmt::format(
          R"({}{{"id":{},"createdAt":"2025-12-09T09:00:00Z","source":"agent","issueId":{},"subject":"Zgłoszenie {}",)"
          R"("why":"Klient czeka od tygodnia","kind":"comment","text":"Dzień dobry, sprawdzamy to."}})",
          i > 1 ? "," : "", i, i, i);
    write(out.shared() / "proposals.json", proposals + "]}");
    return out;
  }();
  return generated;
}

void BM_LoadCache(benchmark::State& state) { bench_data::load_cache_loop(state, folders()); }
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

void screen(benchmark::State& state, std::string_view view) {
  auto server = bench_tools::server_on(folders());
  const std::string arguments = std::string(R"({"view":)") + std::string(view) + "}";
  bench_tools::repeat_call(state, server, "on_screen", arguments);
}

BENCHMARK_CAPTURE(screen, team, R"({"kind":"team","section":"people"})")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    screen, search,
    R"({"kind":"search","query":"faktury","ids":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21]})")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(screen, notes, R"({"kind":"notes","who":"all","query":"klient"})")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(screen, stash, R"({"kind":"stash","query":"x"})")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(screen, proposals, R"({"kind":"proposals","viewing":3})")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(screen, time, R"({"kind":"time","monday":"2026-03-02"})")->Unit(benchmark::kMillisecond);

}  // namespace
