// The `ticket`, `person` and `moved_this_week` tools through the dispatcher
// when one ticket holds a hostile text of 0.4 MB (a key:value log line, a
// long query string, a table with spans at the browser's limits, ...) as
// its description and as a comment of the fetch day, beside the same calls
// with prose of that size in the same run. Each shape must cost within five
// times the prose figure. A small team's folders (40 tickets), so the
// shape's masking is most of the call.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common.h"
#include "json/reader.h"
#include "json/writer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tool_call.h"

namespace {

const platform::Instant kFetchDay =
    platform::Instant{std::chrono::sys_days{std::chrono::year{2025} / 12 / 12}} + std::chrono::hours{10};

constexpr std::size_t kBytes = 400 * 1024;

std::string repeated(std::string_view head, std::string_view unit, std::string_view tail = "") {
  std::string text(head);
  while (text.size() + tail.size() < kBytes) text.append(unit);
  return text.append(tail);
}

std::string spanned_table(std::string_view first, std::string_view header_cell, std::string_view row) {
  const std::size_t rows = kBytes / (row.size() + header_cell.size() / 10);
  std::string text = fmt::format("<table><tr>{}", first);
  for (std::size_t i = 0; i < rows / 10; ++i) text.append(header_cell);
  text += "</tr>\n";
  for (std::size_t i = 0; i < rows && text.size() < kBytes; ++i) text.append(row);
  return text + "</table>";
}

// The shapes, as HTML a ticket holds.
const std::vector<std::pair<std::string_view, std::function<std::string()>>>& shapes() {
  static const std::vector<std::pair<std::string_view, std::function<std::string()>>> list = {
      {"prose",
       [] {
         return repeated("", "<p>Po wdrożeniu wersji 2.4 klient zgłasza, że raport nie generuje się poprawnie. "
                             "The export job fails with a timeout when the list exceeds ten thousand rows.</p>\n");
       }},
      {"query_string", [] { return repeated("<p>https://x.pl/a?", "token=ab12cd34&amp;secret=ef56gh78&amp;page=3&amp;", "</p>"); }},
      {"log_key_colon", [] { return repeated("<p>", "token:ab12cd34;", "</p>"); }},
      {"key_chain", [] { return repeated("<p>", "token=", "</p>"); }},
      {"glued_keys", [] { return repeated("<p>Password: ", "hasło:token=secret:", "</p>"); }},
      {"cell_keys", [] { return repeated("<p>", "| Hasło | hasło: X ", "</p>"); }},
      {"colspan_header",
       [] { return spanned_table("<th>Hasło</th>", "<th colspan=\"1000\">h</th>", "<tr><td>x</td></tr>\n"); }},
      {"colspan_cells", [] { return spanned_table("<td>a</td>", "<td colspan=\"1000\">h</td>", "<tr><td>x</td></tr>\n"); }},
      {"rowspan_stairs",
       [] {
         return repeated("<table><tr><th>Hasło</th></tr>\n", "<tr><td rowspan=\"65534\">x</td></tr>\n", "</table>");
       }},
      {"wide_header", [] { return spanned_table("<th>Hasło</th>", "<th>h</th>", "<tr><td>x</td></tr>\n"); }},
      {"nested_tables",
       [] {
         std::string text;
         while (text.size() < kBytes / 2) text += "<table><tr><th>Hasło</th><td>";
         const std::size_t depth = text.size() / 30;
         for (std::size_t i = 0; i < depth; ++i) text += "x</td></tr></table>";
         return text;
       }},
      {"many_links", [] { return repeated("<p>", "http://a.pl/x ", "</p>"); }},
      {"unclosed_bold", [] { return repeated("<p>", "<b id=\"a\">x <i id=\"b\">y ", "</p>"); }},
      {"markers", [] { return repeated("<p>", "[phone 1][secret][password] ", "</p>"); }},
      {"digit_run", [] { return repeated("<p>+48 ", "600 700 800 ", "</p>"); }},
  };
  return list;
}

// A small team's folders where ticket 10000 holds the shape as its
// description and as a comment its holder wrote on the fetch day; the
// holder's pseudonym for the `person` call.
struct World {
  bench_data::Folders folders;
  std::string holder;
};

World make_world(const std::string& html) {
  World world{bench_data::generate({.tickets = 40, .journals = 4, .people = 8, .named = 30}), "Person-1"};
  const std::filesystem::path file = world.folders.data() / "cache.json";
  json::Value cache = json::parse(platform::read_file(file).value()).value();
  json::Object& issues = *cache.as_object()->find("issues")->as_object();
  json::Object& ticket = *issues.find("10000")->as_object();
  ticket.set("description", json::Value(html));
  json::Array& journals = *ticket.find("journals")->as_array();
  json::Object journal;
  journal.push_back("id", 999999);
  journal.push_back("user", *ticket.find("assigned_to"));
  journal.push_back("notes", html);
  journal.push_back("private_notes", false);
  journal.push_back("created_on", "2025-12-12T08:00:00Z");
  journal.push_back("details", json::Array{});
  journals.push_back(std::move(journal));
  ticket.set("updated_on", json::Value("2025-12-12T08:00:00Z"));
  platform::write_file_atomic(file, json::write_compact(cache)).value();
  platform::write_file_atomic(world.folders.data() / "agents.json", R"({"level":"noPeople"})").value();
  platform::ScopedClock clock(kFetchDay);
  auto server = bench_tools::server_on(world.folders);
  const auto outcome = bench_tools::call(server, "ticket", R"({"id":10000})");
  if (const auto* value = std::get_if<json::Value>(&outcome)) {
    const std::string text = json::write_compact(*value);
    const std::size_t at = text.find("Person-");
    if (at != std::string::npos) world.holder = text.substr(at, text.find_first_not_of("0123456789", at + 7) - at);
  }
  return world;
}

const World& world_of(std::size_t shape) {
  static std::map<std::size_t, std::unique_ptr<World>> built;
  auto& slot = built[shape];
  if (!slot) slot = std::make_unique<World>(make_world(shapes().at(shape).second()));
  return *slot;
}

// The three calls of a later call of the process, as one.
void BM_ThreeTools(benchmark::State& state) {
  const auto shape = static_cast<std::size_t>(state.range(0));
  state.SetLabel(std::string(shapes().at(shape).first));
  const World& world = world_of(shape);
  platform::ScopedClock clock(kFetchDay);
  auto server = bench_tools::server_on(world.folders);
  const std::string person = fmt::format(R"({{"personId":"{}"}})", world.holder);
  bench_tools::repeat_calls(state, server,
                            {{"ticket", R"({"id":10000})"}, {"person", person}, {"moved_this_week", "{}"}});
}

// Each tool alone, where the three together miss their goal.
void one_tool(benchmark::State& state, std::string_view tool) {
  const auto shape = static_cast<std::size_t>(state.range(0));
  state.SetLabel(std::string(shapes().at(shape).first));
  const World& world = world_of(shape);
  platform::ScopedClock clock(kFetchDay);
  auto server = bench_tools::server_on(world.folders);
  const std::string arguments = tool == "ticket"   ? R"({"id":10000})"
                                : tool == "person" ? fmt::format(R"({{"personId":"{}"}})", world.holder)
                                                   : "{}";
  bench_tools::repeat_call(state, server, tool, arguments);
}
void BM_Ticket(benchmark::State& state) { one_tool(state, "ticket"); }
void BM_Person(benchmark::State& state) { one_tool(state, "person"); }
void BM_MovedThisWeek(benchmark::State& state) { one_tool(state, "moved_this_week"); }

void each_shape(benchmark::internal::Benchmark* b) {
  b->ArgName("shape");
  for (std::size_t i = 0; i < shapes().size(); ++i) b->Arg(static_cast<std::int64_t>(i));
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ThreeTools)->Apply(each_shape);
BENCHMARK(BM_Ticket)->Apply(each_shape);
BENCHMARK(BM_Person)->Apply(each_shape);
BENCHMARK(BM_MovedThisWeek)->Apply(each_shape);

}  // namespace
