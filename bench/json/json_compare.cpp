// Reading and writing the generated 22 MB cache.json against the best C++
// readers on the same bytes in the same run: simdjson's DOM parse and
// RapidJSON's Document::Parse are the baselines for `json::parse` (freeing
// the tree included) and for the pull reader into the cache's records.
// Built only where both libraries are installed; the program never links them.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <string>

#include "cache/cache.h"
#include "generate.h"
#include "json/reader.h"
#include "json/writer.h"

namespace {

const std::string& text() {
  static const std::string bytes = bench_data::cache_json({.tickets = 1500});
  return bytes;
}

void count_bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
  state.SetLabel(fmt::format("{:.1f} MB", static_cast<double>(text().size()) / 1e6));
}

void BM_SimdjsonDom(benchmark::State& state) {
  const simdjson::padded_string padded(text());
  simdjson::dom::parser parser;
  for (auto _ : state) {
    auto doc = parser.parse(padded);
    if (doc.error()) state.SkipWithError("simdjson does not read the cache");
    benchmark::DoNotOptimize(doc);
  }
  count_bytes(state);
}
BENCHMARK(BM_SimdjsonDom)->Unit(benchmark::kMillisecond);

void BM_RapidJson(benchmark::State& state) {
  const std::string& bytes = text();
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError()) state.SkipWithError("RapidJSON does not read the cache");
    benchmark::DoNotOptimize(doc);
  }
  count_bytes(state);
}
BENCHMARK(BM_RapidJson)->Unit(benchmark::kMillisecond);

// Context for the row above: with the checks our reader always makes, UTF-8
// validated and doubles read exactly.
void BM_RapidJsonChecked(benchmark::State& state) {
  const std::string& bytes = text();
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError()) state.SkipWithError("RapidJSON does not read the cache");
    benchmark::DoNotOptimize(doc);
  }
  count_bytes(state);
}
BENCHMARK(BM_RapidJsonChecked)->Unit(benchmark::kMillisecond);

// Freeing the tree is part of every iteration.
void BM_ParseValue(benchmark::State& state) {
  const std::string& bytes = text();
  for (auto _ : state) {
    auto value = json::parse(bytes);
    if (!value) state.SkipWithError("json::parse does not read the cache");
    benchmark::DoNotOptimize(value);
  }
  count_bytes(state);
}
BENCHMARK(BM_ParseValue)->Unit(benchmark::kMillisecond);

void BM_ParseCache(benchmark::State& state) {
  const std::string& bytes = text();
  for (auto _ : state) {
    auto loaded = cache::parse_cache(bytes);
    if (!loaded) state.SkipWithError("parse_cache does not read the cache");
    benchmark::DoNotOptimize(loaded);
  }
  count_bytes(state);
}
BENCHMARK(BM_ParseCache)->Unit(benchmark::kMillisecond);

void BM_SkipValue(benchmark::State& state) {
  const std::string& bytes = text();
  for (auto _ : state) {
    json::PullReader reader(bytes);
    if (!reader.skip_value() || !reader.end()) state.SkipWithError("the pull reader does not skip the cache");
  }
  count_bytes(state);
}
BENCHMARK(BM_SkipValue)->Unit(benchmark::kMillisecond);

void BM_WriteCompact(benchmark::State& state) {
  const json::Value value = *json::parse(text());
  for (auto _ : state) benchmark::DoNotOptimize(json::write_compact(value));
  count_bytes(state);
}
BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMillisecond);

void BM_WritePretty(benchmark::State& state) {
  const json::Value value = *json::parse(text());
  for (auto _ : state) benchmark::DoNotOptimize(json::write_pretty(value));
  count_bytes(state);
}
BENCHMARK(BM_WritePretty)->Unit(benchmark::kMillisecond);

}  // namespace
