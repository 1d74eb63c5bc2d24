// A date and time with a UTC offset, read and written as RFC 3339 text
// ("2026-03-01T10:00:00+01:00", "2026-03-01T09:00:00.250Z").
//
// It keeps the instant and the way the offset was written, so a value read
// from a file is written back as it was read: the same offset ("Z" or
// "+00:00" kept apart) and the same number of fraction digits. The instant is
// kept as seconds and nanoseconds, so every four-digit year reads and writes
// back (a nanosecond count alone ends in 2262).
//
// A leap second ("2016-12-31T23:59:60Z") is the first second of the next
// minute (platform::clock_reading): it compares equal to
// "2017-01-01T00:00:00Z", and is written back with its 60.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace json {

// A calendar day, read and written "YYYY-MM-DD".
struct Date {
  std::chrono::year_month_day day;

  // The day, or the reason the text is not one, in the words of DateTime::parse.
  [[nodiscard]] static std::expected<Date, std::string> parse(std::string_view text);
  [[nodiscard]] std::string to_string() const;
  friend bool operator==(const Date&, const Date&) = default;
};

class DateTime {
 public:
  using Instant = std::chrono::sys_time<std::chrono::nanoseconds>;

  DateTime() = default;  // 1970-01-01T00:00:00Z

  // A UTC instant, written with Z and as many fraction digits as it needs
  // (none, 3, 6 or 9).
  [[nodiscard]] static DateTime from_utc(Instant instant);
  // RFC 3339 text, or the reason it is not one ("premature end of input",
  // "input contains invalid characters", "input is out of range",
  // "trailing input").
  [[nodiscard]] static std::expected<DateTime, std::string> parse(std::string_view text);

  // None where Instant cannot hold it (before 1677-09-21T00:12:43.145224192Z
  // or after 2262-04-11T23:47:16.854775807Z).
  [[nodiscard]] std::optional<Instant> instant() const;
  [[nodiscard]] int offset_minutes() const { return offset_minutes_; }  // east of UTC
  // The same instant written with another offset ("+01:00"), or with Z.
  [[nodiscard]] DateTime with_offset(int offset_minutes) const;
  [[nodiscard]] DateTime in_utc() const;
  [[nodiscard]] std::string to_string() const;

  // Compared as instants, whatever their offsets.
  friend bool operator==(const DateTime& a, const DateTime& b) {
    return a.seconds_ == b.seconds_ && a.nanos_ == b.nanos_;
  }
  friend auto operator<=>(const DateTime& a, const DateTime& b) {
    if (auto c = a.seconds_ <=> b.seconds_; c != 0) return c;
    return a.nanos_ <=> b.nanos_;
  }

 private:
  std::chrono::sys_seconds seconds_{};
  std::int32_t nanos_ = 0;  // 0 to 999999999
  int offset_minutes_ = 0;
  bool zulu_ = true;
  bool leap_ = false;  // read with a second of 60
  int fraction_digits_ = 0;
};

}  // namespace json
