// The working-day arithmetic that the analytics run per ticket.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "calendar/calendar.h"

namespace {

using namespace std::chrono;

void BM_CountWorkingDaysYear(benchmark::State& state) {
  calendar::install_calendar(calendar::Calendar{});
  const calendar::Date a = 2024y / December / 31;
  const calendar::Date b = 2025y / December / 31;
  for (auto _ : state) benchmark::DoNotOptimize(calendar::count_working_days(a, b));
}
BENCHMARK(BM_CountWorkingDaysYear);

void BM_NextWorkingDay(benchmark::State& state) {
  calendar::install_calendar(calendar::Calendar{});
  const calendar::Date d = 2025y / December / 23;
  for (auto _ : state) benchmark::DoNotOptimize(calendar::next_working_day(d));
}
BENCHMARK(BM_NextWorkingDay);

void BM_HolidaysAround(benchmark::State& state) {
  calendar::install_calendar(calendar::Calendar{});
  const calendar::Date d = 2025y / June / 15;
  for (auto _ : state) benchmark::DoNotOptimize(calendar::holidays_around(d));
}
BENCHMARK(BM_HolidaysAround);

void BM_ParseDate(benchmark::State& state) {
  const std::string text = "2025-03-01T10:00:00.123+01:00";
  for (auto _ : state) benchmark::DoNotOptimize(calendar::parse_date(text));
}
BENCHMARK(BM_ParseDate);

void BM_ParseCalendarFile(benchmark::State& state) {
  std::string text = R"({"holidays": "pl", "region": "PL-MZ", "public": {"country": "PL", "fetchedOn": "2025-01-02", "years": {)";
  for (int year = 2020; year < 2030; ++year) {
    if (year > 2020) text += ",";
    text += "\"" + std::to_string(year) + "\": [";
    for (int month = 1; month <= 12; ++month) {
      if (month > 1) text += ",";
      text += "{\"date\": \"" + std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month) +
              "-01\", \"counties\": [\"PL-MZ\"]}";
    }
    text += "]";
  }
  text += "}}}";
  for (auto _ : state) benchmark::DoNotOptimize(files::parse_calendar_json(text));
}
BENCHMARK(BM_ParseCalendarFile);

}  // namespace
