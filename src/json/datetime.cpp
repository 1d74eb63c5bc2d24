/*
 * Parses and formats RFC 3339-style dates (YYYY-MM-DD) and timestamps (YYYY-MM-DD T HH:MM:SS,
 * optional fraction, then Z or ±HH:MM). A small Cursor walks the text and both parsers report
 * fixed error strings through std::expected. A DateTime stores its instant as UTC seconds plus
 * nanoseconds. Alongside it sits the display state: offset, Z flag, fraction width and leap flag.
 * with_offset and in_utc change only that display state, and to_string turns it back into text.
 */
#include "json/datetime.h"

#include <fmt/format.h>

#include "platform/clock.h"

namespace json {

namespace {

constexpr std::string_view kTooShort = "premature end of input";
constexpr std::string_view kInvalid = "input contains invalid characters";
constexpr std::string_view kOutOfRange = "input is out of range";
constexpr std::string_view kTooLong = "trailing input";

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  [[nodiscard]] bool at_end() const { return i_ == text_.size(); }
  // Precondition: not at_end(); callers check first.
  [[nodiscard]] char peek() const { return text_[i_]; }
  void bump() { ++i_; }

  // Exactly n digits.
  std::expected<int, std::string_view> digits(int n) {
    int v = 0;
    for (int k = 0; k < n; ++k) {
      if (at_end()) return std::unexpected(kTooShort);
      const char c = text_[i_++];
      if (c < '0' || c > '9') return std::unexpected(kInvalid);
      v = v * 10 + (c - '0');
    }
    return v;
  }
  // Consumes one character that must be one of any_of, so "Tt " accepts 'T', 't' or a space.
  std::expected<void, std::string_view> expect(std::string_view any_of) {
    if (at_end()) return std::unexpected(kTooShort);
    if (any_of.find(text_[i_++]) == std::string_view::npos) return std::unexpected(kInvalid);
    return {};
  }

 private:
  std::string_view text_;
  std::size_t i_ = 0;
};

std::expected<void, std::string_view> parse_parts(std::string_view text, std::chrono::sys_seconds& seconds,
                                                  std::int32_t& nanos_out, int& offset, bool& zulu, int& fraction_digits,
                                                  bool& leap) {
  Cursor c(text);
  int field[6];
  // The empty last entry means no separator is required after the seconds field.
  constexpr std::string_view kSeparators[6] = {"-", "-", "Tt ", ":", ":", ""};
  constexpr int kWidths[6] = {4, 2, 2, 2, 2, 2};
  for (int k = 0; k < 6; ++k) {
    auto v = c.digits(kWidths[k]);
    if (!v) return std::unexpected(v.error());
    field[k] = *v;
    if (!kSeparators[k].empty())
      if (auto sep = c.expect(kSeparators[k]); !sep) return std::unexpected(sep.error());
  }
  std::int32_t nanos = 0;
  fraction_digits = 0;
  if (!c.at_end() && c.peek() == '.') {
    c.bump();
    while (!c.at_end() && c.peek() >= '0' && c.peek() <= '9') {
      // Digits past the ninth are still consumed but dropped, truncating to nanosecond precision.
      if (fraction_digits < 9) {
        nanos = nanos * 10 + (c.peek() - '0');
        ++fraction_digits;
      }
      c.bump();
    }
    // A '.' with no digits is kTooShort at end of input, otherwise kInvalid.
    if (fraction_digits == 0) return std::unexpected(c.at_end() ? kTooShort : kInvalid);
    // Scales to nanoseconds: ".5" gives nanos 5 with one digit, then times 10 eight times, giving
    // 500000000.
    for (int k = fraction_digits; k < 9; ++k) nanos *= 10;
  }
  // A zone designator is mandatory; a bare local time is rejected.
  if (c.at_end()) return std::unexpected(kTooShort);
  const char sign = c.peek();
  c.bump();
  zulu = sign == 'Z' || sign == 'z';
  offset = 0;
  if (!zulu) {
    if (sign != '+' && sign != '-') return std::unexpected(kInvalid);
    auto hours = c.digits(2);
    if (!hours) return std::unexpected(hours.error());
    if (auto sep = c.expect(":"); !sep) return std::unexpected(sep.error());
    auto minutes = c.digits(2);
    if (!minutes) return std::unexpected(minutes.error());
    if (*hours > 23 || *minutes > 59) return std::unexpected(kOutOfRange);
    // Offset in signed minutes: "+05:30" gives 330 and "-05:30" gives -330.
    offset = (*hours * 60 + *minutes) * (sign == '-' ? -1 : 1);
  }
  if (!c.at_end()) return std::unexpected(kTooLong);
  using namespace std::chrono;
  const year_month_day date{year{field[0]}, month{static_cast<unsigned>(field[1])},
                            day{static_cast<unsigned>(field[2])}};
  const auto time = platform::clock_reading(field[3], field[4], field[5]);
  // date.ok() rejects calendar-invalid days such as 02-30.
  if (!date.ok() || !time) return std::unexpected(kOutOfRange);
  // Stores UTC by subtracting the offset: 12:00+05:30 becomes 06:30 UTC.
  seconds = sys_days(date) + *time - minutes(offset);
  nanos_out = nanos;
  leap = field[5] == platform::kLeapSecond;
  return {};
}

}  // namespace

std::expected<Date, std::string> Date::parse(std::string_view text) {
  Cursor c(text);
  int field[3];
  constexpr int kWidths[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k) {
    auto v = c.digits(kWidths[k]);
    if (!v) return std::unexpected(std::string(v.error()));
    field[k] = *v;
    if (k < 2)
      if (auto sep = c.expect("-"); !sep) return std::unexpected(std::string(sep.error()));
  }
  // Anything after the day, including a time part, is rejected as kTooLong.
  if (!c.at_end()) return std::unexpected(std::string(kTooLong));
  using namespace std::chrono;
  const year_month_day date{year{field[0]}, month{static_cast<unsigned>(field[1])},
                            std::chrono::day{static_cast<unsigned>(field[2])}};
  if (!date.ok()) return std::unexpected(std::string(kOutOfRange));
  return Date{date};
}

std::string Date::to_string() const {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                     static_cast<unsigned>(day.day()));
}

DateTime DateTime::from_utc(Instant instant) {
  DateTime dt;
  // floor rather than truncation keeps nanos in [0, 1e9) for instants before the epoch.
  dt.seconds_ = std::chrono::floor<std::chrono::seconds>(instant);
  const auto nanos = (instant - dt.seconds_).count();
  dt.nanos_ = static_cast<std::int32_t>(nanos);
  // Picks the shortest of 0, 3, 6 or 9 digits that loses nothing. For example, 250000000 gives 3
  // ("250") and 1500000 gives 6 ("001500").
  dt.fraction_digits_ = nanos == 0 ? 0 : nanos % 1'000'000 == 0 ? 3 : nanos % 1000 == 0 ? 6 : 9;
  return dt;
}

// The instant is unchanged; only how to_string renders it moves to the new offset.
DateTime DateTime::with_offset(int offset_minutes) const {
  DateTime dt = *this;
  dt.offset_minutes_ = offset_minutes;
  dt.zulu_ = false;
  return dt;
}

DateTime DateTime::in_utc() const {
  DateTime dt = *this;
  // Clearing the offset and setting zulu_ makes to_string end in 'Z' rather than "+00:00".
  dt.offset_minutes_ = 0;
  dt.zulu_ = true;
  return dt;
}

std::optional<DateTime::Instant> DateTime::instant() const {
  constexpr std::int64_t kPerSecond = 1'000'000'000;
  std::int64_t s = seconds_.time_since_epoch().count();
  std::int64_t sub = nanos_;
  // Borrow a second below zero so that the product cannot overflow where the
  // sum would not.
  if (s < 0) {
    s += 1;
    // For example, s=-1 and nanos 500000000 become s=0 and sub -500000000, giving ns -500000000.
    sub -= kPerSecond;
  }
  std::int64_t ns = 0;
  if (__builtin_mul_overflow(s, kPerSecond, &ns) || __builtin_add_overflow(ns, sub, &ns)) return std::nullopt;
  return Instant{std::chrono::nanoseconds{ns}};
}

std::expected<DateTime, std::string> DateTime::parse(std::string_view text) {
  DateTime dt;
  // Each output is written straight into dt's members; on error dt is discarded.
  auto ok = parse_parts(text, dt.seconds_, dt.nanos_, dt.offset_minutes_, dt.zulu_, dt.fraction_digits_, dt.leap_);
  if (!ok) return std::unexpected(std::string(ok.error()));
  return dt;
}

std::string DateTime::to_string() const {
  using namespace std::chrono;
  // A leap second is written as it was read: the last second of the minute
  // before it, numbered 60.
  const auto local = seconds_ + minutes(offset_minutes_) - std::chrono::seconds(leap_ ? 1 : 0);
  const auto day_start = floor<days>(local);
  const year_month_day date{day_start};
  const hh_mm_ss<std::chrono::seconds> time{local - day_start};
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()),
                                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                time.hours().count(), time.minutes().count(),
                                leap_ ? platform::kLeapSecond : time.seconds().count());
  if (fraction_digits_ > 0) {
    // Zero-padded to nine digits and cut to fraction_digits_, so nanos 500000000 with one digit
    // writes ".5".
    std::string nanos = fmt::format("{:09}", nanos_);
    out += '.';
    out.append(nanos, 0, static_cast<std::size_t>(fraction_digits_));
  }
  if (zulu_) {
    out += 'Z';
  } else {
    // Formats the magnitude separately so -330 prints as "-05:30"; a zero offset without zulu_
    // prints "+00:00".
    const int m = offset_minutes_ < 0 ? -offset_minutes_ : offset_minutes_;
    out += fmt::format("{}{:02}:{:02}", offset_minutes_ < 0 ? '-' : '+', m / 60, m % 60);
  }
  return out;
}

}  // namespace json
