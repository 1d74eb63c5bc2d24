/*
 * Turns tool arguments into checked values or into one-sentence refusals: hour counts within a
 * bound, trimmed texts within a character limit, masked texts restored first, and reminder times
 * written as "YYYY-MM-DDTHH:MM". The text checks chain: the unmasked_ functions restore through
 * mask::unmask_text, optional_text trims and counts, and required_text refuses what optional_text
 * leaves as none. Reminder times are compared and shown as whole local minutes through on_clock
 * and minute_of_clock.
 */
#include "proposals/checks.h"

#include <fmt/format.h>

#include <chrono>
#include <utility>

#include "privacy/labels.h"
#include "text/unicode.h"

namespace mcp {

namespace {

// These are run-time format strings passed through fmt::runtime, so each "{}" must match an
// argument at its call; a placeholder added here without one fails only when the message is built.
constexpr std::string_view kHours = "hours must be more than 0 and at most {}";
constexpr std::string_view kTooLong = "{} must be at most {} characters";
constexpr std::string_view kEmpty = "{} must not be empty";
constexpr std::string_view kAtForm = "at must be a local date and time YYYY-MM-DDTHH:MM, like {}. It is now {}.";
constexpr std::string_view kAtPast = "at {} is in the past; pick a time after now. It is now {}.";

// Whole minutes on the local clock: every four-digit year fits in 64 bits,
// where a count of nanoseconds ends in 1677 and 2262.
using LocalMinute = std::chrono::local_time<std::chrono::minutes>;

// Splits the minute into its day and the time within that day; floor<days> keeps a time before
// 1970 on its own day instead of rounding toward zero.
std::string minute_of_clock(LocalMinute t) {
  using namespace std::chrono;
  const auto day = floor<days>(t);
  const year_month_day date(day);
  const hh_mm_ss time(t - day);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()), time.hours().count(), time.minutes().count());
}

// The minute that `t` falls in.
LocalMinute on_clock(const platform::LocalDateTime& t) {
  // floor drops seconds and below, so 09:07:59 on the clock falls in the 09:07 minute.
  return std::chrono::local_days(t.date) + std::chrono::floor<std::chrono::minutes>(t.time);
}

// Exactly `count` ASCII digits at `pos`.
bool digits(std::string_view text, std::size_t pos, std::size_t count, int& out) {
  // out is reset first and built one digit at a time; on a bad digit it is left partial and the
  // false return tells the caller to discard it.
  out = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

std::optional<platform::LocalDateTime> read_minute(std::string_view text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  // The length of 16 and the separators at 4, 7, 10 and 13 fix the layout before any digit is
  // read, so an unpadded "9:05" fails here.
  if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':') return std::nullopt;
  if (!digits(text, 0, 4, y) || !digits(text, 5, 2, mo) || !digits(text, 8, 2, d) || !digits(text, 11, 2, h) ||
      !digits(text, 14, 2, mi))
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                         std::chrono::day{static_cast<unsigned>(d)}};
  // date.ok() refuses impossible days, such as the 31st of a 30-day month; hours and minutes are
  // plain ints, so they are bounded by hand.
  if (!date.ok() || h > 23 || mi > 59) return std::nullopt;
  return platform::LocalDateTime{date, std::chrono::hours{h} + std::chrono::minutes{mi}};
}

}  // namespace

std::string minute_text(const platform::LocalDateTime& t) { return minute_of_clock(on_clock(t)); }

std::expected<double, std::string> check_hours(double hours, double bound) {
  // A NaN fails both comparisons, so it is refused like 0, negatives and values above bound.
  if (hours > 0 && hours <= bound) return hours;
  return std::unexpected(fmt::format(fmt::runtime(kHours), bound));
}

std::expected<std::optional<std::string>, std::string> optional_text(std::string_view name,
                                                                     std::optional<std::string_view> text,
                                                                     std::uint64_t limit) {
  // Absent and blank both give none; only a trimmed text longer than limit characters, counted by
  // unicode::char_count rather than in bytes, is refused.
  if (!text) return std::nullopt;
  const std::string_view trimmed = unicode::trim_white_space(*text);
  if (trimmed.empty()) return std::nullopt;
  if (unicode::char_count(trimmed) > limit) return std::unexpected(fmt::format(fmt::runtime(kTooLong), name, limit));
  return std::string(trimmed);
}

std::expected<std::string, std::string> required_text(std::string_view name, std::optional<std::string_view> text,
                                                      std::uint64_t limit) {
  auto checked = optional_text(name, text, limit);
  if (!checked) return std::unexpected(std::move(checked.error()));
  // None from optional_text means absent or blank, and both are refused under the argument's name.
  if (!*checked) return std::unexpected(fmt::format(fmt::runtime(kEmpty), name));
  return std::move(**checked);
}

std::expected<std::string, std::string> unmasked_required_text(const mask::MaskState& mask, std::string_view name,
                                                               std::string_view sent, std::uint64_t limit) {
  auto restored = mask::unmask_text(mask, sent);
  // A restoring failure is returned as it is, before any trimming or length check.
  if (!restored) return restored;
  return required_text(name, *restored, limit);
}

std::expected<std::optional<std::string>, std::string> unmasked_optional_text(const mask::MaskState& mask,
                                                                              std::string_view name,
                                                                              std::string_view sent,
                                                                              std::uint64_t limit) {
  auto restored = mask::unmask_text(mask, sent);
  if (!restored) return std::unexpected(std::move(restored.error()));
  return optional_text(name, *restored, limit);
}

std::expected<platform::LocalDateTime, std::string> parse_reminder_at(std::string_view text,
                                                                      const platform::LocalDateTime& now) {
  const auto at = read_minute(unicode::trim_white_space(text));
  const auto now_on_clock = on_clock(now);
  if (!at) {
    // The example in the refusal is the day after now's date at 09:00.
    const auto example = std::chrono::local_days(now.date) + std::chrono::days{1} + std::chrono::hours{9};
    return std::unexpected(fmt::format(fmt::runtime(kAtForm), minute_of_clock(example), minute_of_clock(now_on_clock)));
  }
  // A time read falls on a whole minute, so it is not later than now exactly
  // when it is not later than the minute now falls in.
  if (on_clock(*at) <= now_on_clock) {
    return std::unexpected(fmt::format(fmt::runtime(kAtPast), minute_of_clock(on_clock(*at)), minute_of_clock(now_on_clock)));
  }
  return *at;
}

}  // namespace mcp

namespace proposals {

std::expected<double, std::string> check_log_hours(std::optional<double> hours,
                                                   std::expected<double, std::string> fallback) {
  // The fallback, error or not, is returned without any check against the bound.
  if (!hours) return fallback;
  return mcp::check_hours(*hours, 24);
}

std::expected<double, std::string> check_estimate_hours(std::optional<double> hours,
                                                        std::expected<double, std::string> fallback) {
  if (!hours) return fallback;
  return mcp::check_hours(*hours, 1000);
}

}  // namespace proposals
