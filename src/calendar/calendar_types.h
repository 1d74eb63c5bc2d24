// Dates and timestamps as the calendar and its callers hold them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/codec.h"

namespace calendar {

// A calendar day without a time zone, proleptic Gregorian.
using Date = std::chrono::year_month_day;

// An instant in UTC with nanoseconds.
using Timestamp = std::chrono::sys_time<std::chrono::nanoseconds>;

// "2025-11-11" as a date: four-digit year, two-digit month and day, a real
// calendar day, nothing before or after. None otherwise.
[[nodiscard]] std::optional<Date> parse_ymd(std::string_view text);

// The date written "%Y-%m-%d".
[[nodiscard]] std::string format_ymd(Date d);

// The day `days` after `d` (before it when negative).
[[nodiscard]] inline Date add_days(Date d, std::int64_t days) {
  return Date{std::chrono::sys_days{d} + std::chrono::days{days}};
}

// The day of the week, Monday 0 to Sunday 6.
[[nodiscard]] inline unsigned weekday_index(Date d) {
  return std::chrono::weekday{std::chrono::sys_days{d}}.iso_encoding() - 1;
}

// The Monday of the week that holds `d`.
[[nodiscard]] inline Date monday_of(Date d) { return add_days(d, -static_cast<std::int64_t>(weekday_index(d))); }

}  // namespace calendar

// Dates in records: a JSON string read by parse_ymd, written by format_ymd.
template <>
struct json::Codec<calendar::Date> {
  static bool read(json::PullReader& in, calendar::Date& out);
  static bool read(json::ValueReader& in, const json::Value& v, calendar::Date& out);
  static json::Value write(calendar::Date d) { return calendar::format_ymd(d); }
};
