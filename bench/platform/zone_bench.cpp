// Local dates and instants under Europe/Warsaw, years the zone file lists
// changes for and years only its yearly rule covers, against the C library
// (localtime_r, mktime) on the same inputs in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/zone.h"

namespace {

using namespace std::chrono;

constexpr const char* kZone = "Europe/Warsaw";

// 4096 instants spread over [first, last), every one a different hour.
std::vector<platform::Instant> instants(year first, year last) {
  std::vector<platform::Instant> out;
  const sys_seconds from{sys_days{first / January / 1}};
  const seconds span = sys_seconds{sys_days{last / January / 1}} - from;
  // A fixed seed gives every benchmark the same 4096 instants for a given range, so the platform
  // and C library runs see identical inputs.
  std::uint64_t state = 42;
  for (int i = 0; i < 4096; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The high bits of the state, reduced modulo the span, give an offset in [0, span); flooring
    // to whole hours only moves it earlier, so each instant stays inside the range.
    out.push_back(platform::Instant{from + floor<hours>(seconds{static_cast<std::int64_t>(state >> 20) % span.count()})});
  }
  return out;
}

void use_c_library_zone() {
  // The third argument replaces any TZ already set; tzset then makes localtime_r and mktime use
  // this zone, since localtime_r need not reread TZ by itself.
  setenv("TZ", kZone, 1);
  tzset();
}

void local_dates(benchmark::State& state, year first, year last) {
  platform::ScopedZone zone(kZone);
  const auto input = instants(first, last);
  for (auto _ : state) {
    for (const auto& t : input) benchmark::DoNotOptimize(platform::local_date(t));
  }
  // Each iteration converts the whole input, so items are iterations times 4096.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}

void c_local_dates(benchmark::State& state, year first, year last) {
  use_c_library_zone();
  const auto input = instants(first, last);
  for (auto _ : state) {
    for (const auto& t : input) {
      // time_t counts whole seconds, so the instant is floored to seconds first.
      const std::time_t raw = floor<seconds>(t).time_since_epoch().count();
      std::tm tm{};
      benchmark::DoNotOptimize(localtime_r(&raw, &tm));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}

void to_instants(benchmark::State& state, year first, year last) {
  platform::ScopedZone zone(kZone);
  std::vector<platform::LocalDateTime> input;
  // The local times are built before the loop, so only to_instant is timed.
  for (const auto& t : instants(first, last)) input.push_back(platform::to_local(t));
  for (auto _ : state) {
    for (const auto& l : input) benchmark::DoNotOptimize(platform::to_instant(l.date, l.time));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}

void c_to_instants(benchmark::State& state, year first, year last) {
  use_c_library_zone();
  std::vector<std::tm> input;
  for (const auto& t : instants(first, last)) {
    const std::time_t raw = floor<seconds>(t).time_since_epoch().count();
    std::tm tm{};
    localtime_r(&raw, &tm);
    // -1 makes mktime work out daylight saving itself instead of trusting the flag localtime_r
    // set.
    tm.tm_isdst = -1;
    input.push_back(tm);
  }
  for (auto _ : state) {
    // Each tm is copied because mktime normalizes its argument in place; the stored inputs stay
    // unchanged across iterations.
    for (std::tm tm : input) benchmark::DoNotOptimize(std::mktime(&tm));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}

// Each platform benchmark is followed by its C library twin on the same year range.
BENCHMARK_CAPTURE(local_dates, listed_2025_2037, year{2025}, year{2037});
BENCHMARK_CAPTURE(c_local_dates, listed_2025_2037, year{2025}, year{2037});
BENCHMARK_CAPTURE(local_dates, rule_2038_2100, year{2038}, year{2100});
BENCHMARK_CAPTURE(c_local_dates, rule_2038_2100, year{2038}, year{2100});
BENCHMARK_CAPTURE(to_instants, listed_2025_2037, year{2025}, year{2037});
BENCHMARK_CAPTURE(c_to_instants, listed_2025_2037, year{2025}, year{2037});
BENCHMARK_CAPTURE(to_instants, rule_2038_2100, year{2038}, year{2100});
BENCHMARK_CAPTURE(c_to_instants, rule_2038_2100, year{2038}, year{2100});

}  // namespace
