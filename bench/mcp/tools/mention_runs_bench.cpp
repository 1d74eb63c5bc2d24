// The `ticket`, `person` and `moved_this_week` tools when the user's own
// comment on a teammate's ticket (no `source`, so its Markdown is written
// from the HTML), the ticket's description and the teammate's latest
// comment hold a pasted run without blanks that is full of "@" (an address
// list, addresses between semicolons, "a@" or "@" repeated), of 20 KB and
// of 160 KB, beside the same calls on prose of that size in the same run.
// Each benchmark times the three calls in this process, and reports as
// `peak_MB` the peak memory of the built program (`w5-mcp`, beside the
// folder of the benchmarks) answering them as a new process under
// `faketime`, as a client meets it; the counter is left out when either is
// missing. A small team's folders (40 tickets), so the run's reading is
// most of the call.
//
//   cmake --build build --target mention_runs_bench w5-mcp && build/bench/mention_runs_bench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common.h"
#include "json/reader.h"
#include "json/writer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tool_call.h"

extern char** environ;

namespace {

const platform::Instant kFetchDay =
    platform::Instant{std::chrono::sys_days{std::chrono::year{2025} / 12 / 12}} + std::chrono::hours{10};

// The shapes, as the unit repeated to the size; prose first, the baseline.
const std::vector<std::pair<std::string_view, std::string_view>> kShapes = {
    {"prose",
     "Po wdrożeniu wersji 2.4 klient zgłasza, że raport nie generuje się poprawnie. "
     "The export job fails with a timeout when the list exceeds ten thousand rows. "},
    {"address_list", "jan.kowalski@firma.pl,"},
    {"semicolons", "jan@firma.pl;"},
    {"a_at", "a@"},
    {"at", "@"},
};

std::string html_of(std::string_view unit, std::size_t bytes) {
  std::string text = "<p>";
  while (text.size() + unit.size() + 4 <= bytes) text.append(unit);
  return text + "</p>";
}

// The folders, and the arguments of the `ticket` and `person` calls.
struct World {
  bench_data::Folders folders;
  std::string ticket;
  std::string person;
};

json::Object comment(std::uint64_t id, const json::Value& user, const std::string& html, std::string_view at) {
  json::Object journal;
  journal.push_back("id", id);
  journal.push_back("user", user);
  journal.push_back("notes", html);
  journal.push_back("private_notes", false);
  journal.push_back("created_on", std::string(at));
  journal.push_back("details", json::Array{});
  return journal;
}

World make_world(const std::string& html) {
  World world{bench_data::generate({.tickets = 40, .journals = 4, .people = 8, .named = 30}), "", ""};
  const std::filesystem::path file = world.folders.data() / "cache.json";
  json::Value cache = json::parse(platform::read_file(file).value()).value();
  const json::Value me = *cache.find("me");
  json::Object& issues = *cache.as_object()->find("issues")->as_object();
  // The first of the open tickets that a teammate other than the user holds.
  std::string id;
  for (int n = 10000; n < 10010 && id.empty(); ++n) {
    const json::Value* holder = issues.find(std::to_string(n))->find("assigned_to");
    if (json::write_compact(*holder->find("id")) != json::write_compact(*me.find("id"))) id = std::to_string(n);
  }
  json::Object& ticket = *issues.find(id)->as_object();
  ticket.set("description", json::Value(html));
  json::Object user;
  user.push_back("id", *me.find("id"));
  user.push_back("name", *me.find("name"));
  json::Array& journals = *ticket.find("journals")->as_array();
  journals.push_back(comment(999998, json::Value(std::move(user)), html, "2025-12-12T07:00:00Z"));
  journals.push_back(comment(999999, *ticket.find("assigned_to"), html, "2025-12-12T08:00:00Z"));
  ticket.set("updated_on", json::Value("2025-12-12T08:00:00Z"));
  platform::write_file_atomic(file, json::write_compact(cache)).value();
  platform::write_file_atomic(world.folders.data() / "agents.json", R"({"level":"noPeople"})").value();
  world.ticket = fmt::format(R"({{"id":{}}})", id);
  // The teammate's pseudonym, as the ticket shows its holder.
  platform::ScopedClock clock(kFetchDay);
  auto server = bench_tools::server_on(world.folders);
  const auto outcome = bench_tools::call(server, "ticket", world.ticket);
  std::string holder;
  if (const auto* value = std::get_if<json::Value>(&outcome)) {
    const json::Value* assignee = value->find("ticket")->find("assignee");
    if (assignee != nullptr && assignee->as_string() != nullptr) holder = *assignee->as_string();
  }
  world.person = fmt::format(R"({{"personId":"{}"}})", holder);
  // The messages of the measured process: the three calls after `initialize`.
  std::string messages =
      R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
      R"("capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})"
      "\n";
  const std::pair<std::string_view, std::string> calls[] = {
      {"ticket", world.ticket}, {"person", world.person}, {"moved_this_week", "{}"}};
  int n = 1;
  for (const auto& [tool, arguments] : calls) {
    messages += fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"tools/call","params":{{"name":"{}","arguments":{}}}}})",
                            n++, tool, arguments) +
                "\n";
  }
  platform::write_file_atomic(world.folders.data().parent_path() / "messages.jsonl", messages).value();
  return world;
}

const World& world_of(std::size_t shape, std::size_t kilobytes) {
  static std::map<std::pair<std::size_t, std::size_t>, std::unique_ptr<World>> built;
  auto& slot = built[{shape, kilobytes}];
  if (!slot) slot = std::make_unique<World>(make_world(html_of(kShapes.at(shape).second, kilobytes * 1024)));
  return *slot;
}

// The peak memory in MB of the program answering the messages as a new
// process, or none when it or `faketime` cannot be run or a call went
// unanswered.
std::optional<double> process_peak_mb(const World& world) {
  std::error_code error;
  const std::filesystem::path program =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path() / "w5-mcp";
  if (error || !std::filesystem::exists(program)) return std::nullopt;
  const std::filesystem::path root = world.folders.data().parent_path();
  const std::string input = (root / "messages.jsonl").string();
  const std::string output = (root / "replies.jsonl").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args = {"faketime", "2025-12-12 10:00:00", program.string(),
                                   "--data",   world.folders.data().string(), "--shared",
                                   world.folders.shared().string()};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "faketime", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  const auto replies = platform::read_file(output);
  if (!replies) return std::nullopt;
  std::size_t answered = 0;
  for (std::size_t at = replies->find("\"result\""); at != std::string::npos; at = replies->find("\"result\"", at + 1))
    ++answered;
  if (answered != 4 || replies->find(R"("isError":true)") != std::string::npos) return std::nullopt;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The three calls of a later call of the process, as one.
void BM_ThreeTools(benchmark::State& state) {
  const auto shape = static_cast<std::size_t>(state.range(0));
  const auto kilobytes = static_cast<std::size_t>(state.range(1));
  state.SetLabel(fmt::format("{} {} KB", kShapes.at(shape).first, kilobytes));
  const World& world = world_of(shape, kilobytes);
  platform::ScopedClock clock(kFetchDay);
  auto server = bench_tools::server_on(world.folders);
  bench_tools::repeat_calls(state, server,
                            {{"ticket", world.ticket}, {"person", world.person}, {"moved_this_week", "{}"}});
  if (state.error_occurred()) return;
  if (const auto peak = process_peak_mb(world)) state.counters["peak_MB"] = *peak;
}

void each_shape_and_size(benchmark::internal::Benchmark* b) {
  b->ArgNames({"shape", "KB"});
  for (const std::int64_t kilobytes : {20, 160})
    for (std::size_t i = 0; i < kShapes.size(); ++i) b->Args({static_cast<std::int64_t>(i), kilobytes});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ThreeTools)->Apply(each_shape_and_size);

}  // namespace
