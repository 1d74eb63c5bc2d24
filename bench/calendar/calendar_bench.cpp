// The working-day arithmetic that the analytics run per ticket.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>

#include "calendar/calendar.h"

namespace {

using namespace std::chrono;

// The count runs over the days after a up to b, so this span covers every day of 2025.
void BM_CountWorkingDaysYear(benchmark::State& state) {
  // Each benchmark installs its own calendar, since the one installed by an earlier benchmark
  // stays in place.
  calendar::install_calendar(calendar::Calendar{});
  const calendar::Date a = 2024y / December / 31;
  const calendar::Date b = 2025y / December / 31;
  for (auto _ : state) benchmark::DoNotOptimize(calendar::count_working_days(a, b));
}
BENCHMARK(BM_CountWorkingDaysYear);

// A team's calendar of public-holiday tables (calendar.json's "public"
// mode): the holidays of 2024 to 2026 listed, the rule for other years. The
// count over a month, and beside it the same month asked day by day, the
// plain way the count must agree with.
calendar::Calendar public_tables() {
  // Tables are listed for 2024 to 2026 only; other years fall to the rule.
  calendar::Country country{.code = "PL", .region = std::nullopt, .days = {}, .years = {2024, 2025, 2026}};
  for (int y = 2024; y <= 2026; ++y) {
    // Ten fixed month and day pairs per year, 30 dates in all across the three years.
    for (const auto& [m, d] : {std::pair{1u, 1u}, {1u, 6u}, {5u, 1u}, {5u, 3u}, {8u, 15u}, {11u, 1u}, {11u, 11u},
                               {12u, 24u}, {12u, 25u}, {12u, 26u}})
      country.days.insert(year{y} / month{m} / day{d});
  }
  return calendar::Calendar{.hours_per_day = std::nullopt, .holidays = country};
}

void BM_CountWorkingDaysMonthPublicTables(benchmark::State& state) {
  calendar::install_calendar(public_tables());
  // The span holds the listed dates of 1 and 11 November.
  const calendar::Date a = 2025y / October / 20;
  const calendar::Date b = 2025y / November / 20;
  for (auto _ : state) benchmark::DoNotOptimize(calendar::count_working_days(a, b));
}
BENCHMARK(BM_CountWorkingDaysMonthPublicTables);

void BM_DayByDayMonthPublicTables(benchmark::State& state) {
  calendar::install_calendar(public_tables());
  // sys_days allows the day-by-day stepping that the loop below needs.
  const sys_days a{2025y / October / 20};
  const sys_days b{2025y / November / 20};
  for (auto _ : state) {
    unsigned count = 0;
    // Starting at a plus one day and including b asks the same 31 days that count_working_days
    // covers, so the two counts must agree.
    for (sys_days d = a + days{1}; d <= b; d += days{1}) count += calendar::is_working_day(calendar::Date{d}) ? 1 : 0;
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_DayByDayMonthPublicTables);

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
  // A timestamp with fractional seconds and a UTC offset, the fullest form the parser is given
  // here.
  const std::string text = "2025-03-01T10:00:00.123+01:00";
  for (auto _ : state) benchmark::DoNotOptimize(calendar::parse_date(text));
}
BENCHMARK(BM_ParseDate);

void BM_ParseCalendarFile(benchmark::State& state) {
  // calendar.json text with ten years, 2020 to 2029, of twelve entries each, the first of every
  // month for region PL-MZ: 120 entries.
  std::string text = R"({"holidays": "pl", "region": "PL-MZ", "public": {"country": "PL", "fetchedOn": "2025-01-02", "years": {)";
  for (int year = 2020; year < 2030; ++year) {
    if (year > 2020) text += ",";
    text += "\"" + std::to_string(year) + "\": [";
    for (int month = 1; month <= 12; ++month) {
      // Months below ten get a leading zero: month 3 of 2020 gives "2020-03-01".
      if (month > 1) text += ",";
      text += "{\"date\": \"" + std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month) +
              "-01\", \"counties\": [\"PL-MZ\"]}";
    }
    text += "]";
  }
  text += "}}}";
  // The text is built once before the loop, so only the parse is timed.
  for (auto _ : state) benchmark::DoNotOptimize(files::parse_calendar_json(text));
}
BENCHMARK(BM_ParseCalendarFile);

}  // namespace
