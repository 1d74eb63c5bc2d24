// What the benchmark programs share beyond the generated folders: a fixed
// pseudo-random sequence and the ticket text made with it, the large team's
// folders made once per process,
// 49 pending proposals for the folders' team,
// and the two baselines that benchmarks run beside themselves in the same
// run (the cache text parsed into a value, and `cache::load_cache`).
//
//   void BM_LoadCache(benchmark::State& state) {
//     bench_data::load_cache_loop(state, bench_data::large_team());
//   }
#pragma once

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

#include "cache/cache.h"
#include "generate.h"
#include "json/reader.h"
#include "platform/files.h"
#include "velloran/settings.h"

namespace bench_data {

// A small deterministic generator, so every run builds the same input.
class Lcg {
 public:
  explicit Lcg(std::uint64_t seed) : state_(seed) {}
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  template <class Items>
  const auto& pick(const Items& items) {
    return items[next() % std::size(items)];
  }

 private:
  std::uint64_t state_;
};

// About `bytes` of ticket text: three pieces in four are sentences of
// `prose`, the fourth is what `mention` makes of the roll that chose it
// (0 to 24).
template <class Prose, class Mention>
std::string sprinkled_text(std::size_t bytes, Lcg& rng, const Prose& prose, Mention&& mention) {
  std::string text;
  text.reserve(bytes + 256);
  while (text.size() < bytes) {
    const std::uint32_t roll = rng.next() % 100;
    if (roll >= 25)
      text.append(rng.pick(prose));
    else
      text += mention(roll);
  }
  return text;
}

// A large team's folders: 5,000 tickets with 20 journals each, a team of 50
// and 700 people named, about 70 MB of cache.json (the generator's defaults).
inline const Folders& large_team() {
  static const Folders generated = generate({});
  return generated;
}

inline std::int64_t cache_bytes(const Folders& folders) {
  return static_cast<std::int64_t>(std::filesystem::file_size(folders.data() / "cache.json"));
}

// The text of the large team's cache.json, read once.
inline const std::string& large_team_cache_text() {
  static const std::string text = platform::read_file(large_team().data() / "cache.json").value();
  return text;
}

// The baseline of the cache and the tools: the large team's cache text
// parsed into a value, nothing else.
inline void bare_parse_loop(benchmark::State& state) {
  const std::string& text = large_team_cache_text();
  for (auto _ : state) {
    auto value = json::parse(text);
    if (!value) state.SkipWithError("the generated cache does not parse");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(fmt::format("{:.1f} MB", static_cast<double>(text.size()) / 1e6));
}

// The baseline of the analytics: loading the folders' cache, which a tool
// pays on its first call.
inline void load_cache_loop(benchmark::State& state, const Folders& folders) {
  for (auto _ : state) {
    auto loaded = cache::load_cache(folders.data(), folders.shared());
    if (!loaded) state.SkipWithError("the generated cache does not load");
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(state.iterations() * cache_bytes(folders));
}

// proposals.json with 49 pending proposals, one of each kind in turn (ids 1
// to 49, the estimates at ids 2, 9, ...), with texts that name teammates and
// carry a phone number, as the assistant writes them.
inline std::string pending_proposals_json(const files::TeamSettings& team) {
  std::string list;
  for (int i = 0; i < 49; ++i) {
    const files::Teammate& mate = team.people[static_cast<std::size_t>(i) % team.people.size()];
    const std::uint64_t ticket = 10000 + static_cast<std::uint64_t>(i) * 97;
    const std::string head = fmt::format(
        R"({{"id":{},"createdAt":"2026-03-02T09:00:00Z","source":"agent","issueId":{},"subject":"Ticket {}",)"
        R"("why":"{} asked about it, call 600700{:03}",)",
        i + 1, ticket, ticket, mate.name, i);
    std::string action;
    switch (i % 7) {
      case 0: action = fmt::format(R"("kind":"logTime","hours":1.5,"spentOn":"2026-03-0{}","comment":"Work")", 2 + i % 5); break;
      case 1: action = R"("kind":"estimate","hours":8,"current":4)"; break;
      case 2:
        action = fmt::format(R"("kind":"handOff","assigneeId":{},"assignee":"{}","note":"Over to {}")", mate.id,
                             mate.name, mate.name);
        break;
      case 3: action = fmt::format(R"("kind":"comment","text":"{} knows the details.")", mate.name); break;
      case 4:
        action = fmt::format(R"("kind":"nudge","personId":{},"person":"{}","text":"Any news?")", mate.id, mate.name);
        break;
      case 5: action = R"("kind":"note","text":"Check the invoice export")"; break;
      default:
        action = R"("kind":"set","field":"due","value":"2026-04-01","label":"1 April","current":null)";
        break;
    }
    const std::string revised = i % 10 == 0 ? R"(,"revisedAt":"2026-03-02T10:00:00.125Z","previous":{"why":"Old"})" : "";
    list += (i ? "," : "") + head + action + revised + "}";
  }
  return R"({"next":50,"list":[)" + list + "]}";
}

// The folders' cache loaded once for a benchmark's setup; on failure the
// benchmark is skipped.
inline auto load_for_setup(benchmark::State& state, const Folders& folders) {
  auto loaded = cache::load_cache(folders.data(), folders.shared());
  if (!loaded) state.SkipWithError("the generated cache does not load");
  return loaded;
}

}  // namespace bench_data
