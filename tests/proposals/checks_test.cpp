/*
 * Table-driven tests of the mcp input checks that proposals go through: hour bounds, trimmed texts
 * with a character limit, assistant texts whose Person tokens are restored before checking, and
 * reminder times read against a given local now. Each case runs one input through a check and
 * folds the result into one string, either the accepted value or the refusal, so the exact wording
 * of every refusal is pinned as well.
 */
#include "proposals/checks.h"

#include <chrono>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/mask_world.h"

namespace {

// An hour count passes only when it is above 0 and not above the bound, and the refusal names the
// bound. NaN, 0 and negatives all get the same message. The two cases at 1000 show the bound is a
// parameter, not a fixed 24.
TEST(ProposalChecks, Hours) {
  struct Case {
    double hours;
    double bound;
    std::string expected;  // "ok" or the refusal
  };
  const Case cases[] = {
      {24, 24, "ok"},
      {0.25, 24, "ok"},
      {24.01, 24, "hours must be more than 0 and at most 24"},
      {0, 24, "hours must be more than 0 and at most 24"},
      {-1, 24, "hours must be more than 0 and at most 24"},
      {std::nan(""), 24, "hours must be more than 0 and at most 24"},
      {1000, 1000, "ok"},
      {1000.5, 1000, "hours must be more than 0 and at most 1000"},
  };
  for (const auto& c : cases) {
    auto checked = mcp::check_hours(c.hours, c.bound);
    // A passing check prints as "ok", so one expected column covers both outcomes. The hours value
    // is streamed so a failing case names itself.
    EXPECT_EQ(checked ? "ok" : checked.error(), c.expected) << c.hours;
  }
  // With no hours sent, the log check returns the second argument, 30, unchanged. With 30 sent, it
  // applies its own bound of 24 whatever the second argument says.
  EXPECT_EQ(*proposals::check_log_hours(std::nullopt, 30.0), 30.0);
  EXPECT_EQ(proposals::check_log_hours(30.0, 1.0).error(), "hours must be more than 0 and at most 24");
  // The estimate check keeps sent hours and ignores the fallback. With none sent, it returns the
  // fallback as given, so a refusal passed in ("kept") comes back as the refusal.
  EXPECT_EQ(*proposals::check_estimate_hours(30.0, 1.0), 30.0);
  EXPECT_EQ(proposals::check_estimate_hours(std::nullopt, std::unexpected("kept")).error(), "kept");
}

TEST(ProposalChecks, TextsAreTrimmedAndCountedInCharacters) {
  std::string accented;
  // Each "ż" is two bytes in UTF-8 but one character, so 300 of them fill a limit of 300 only if
  // length is counted in characters, not bytes.
  for (int i = 0; i < 300; ++i) accented += "ż";
  struct Case {
    std::optional<std::string> text;
    std::uint64_t limit;
    std::string optional;  // the text, "none", or the refusal
    std::string required;
  };
  // A text of tabs, spaces and a no-break space counts as blank. The optional check turns a blank
  // into no text, and the required one refuses it. "  a b\n" trims to 3 characters and fits a
  // limit of 3.
  const Case cases[] = {
      {std::string(2000, 'a'), 2000, std::string(2000, 'a'), std::string(2000, 'a')},
      {std::string(2001, 'a'), 2000, "why must be at most 2000 characters", "why must be at most 2000 characters"},
      {" \t\u00a0 ", 2000, "none", "why must not be empty"},
      {std::nullopt, 2000, "none", "why must not be empty"},
      {"", 10, "none", "why must not be empty"},
      {"  a b\n", 3, "a b", "a b"},
      {accented, 300, accented, accented},
      {accented + "ż", 300, "why must be at most 300 characters", "why must be at most 300 characters"},
  };
  for (const auto& c : cases) {
    auto optional = mcp::optional_text("why", c.text, c.limit);
    // There are three outcomes: the refusal, "none" for an accepted empty value, or the text
    // itself.
    EXPECT_EQ(!optional ? optional.error() : *optional ? **optional : "none", c.optional);
    auto required = mcp::required_text("why", c.text, c.limit);
    EXPECT_EQ(required ? *required : required.error(), c.required);
  }
}

TEST(ProposalChecks, TheAssistantsTextIsRestoredBeforeItIsChecked) {
  // The cases below rely on Person-1 being bound in this masking state and Person-99 being
  // unbound.
  auto state = testing_support::mask_state({.team = {{"Jan Kowalski", "jkowalski", 7}}, .pseudonyms = {5, {{7, 1}}}});
  struct Case {
    std::string sent;
    std::uint64_t limit;
    std::string optional;  // the text, "none", or the refusal
    std::string required;
  };
  const Case cases[] = {
      // The limit holds the restored text, which the user reads: a lone Jan
      // of the team is written by the first name.
      {" Ask Person-1 ", 7, "Ask Jan", "Ask Jan"},
      {"Ask Person-1", 6, "why must be at most 6 characters", "why must be at most 6 characters"},
      // A token nobody bears is refused before the length is.
      {"Ask Person-99 at length", 3, "Person-99 is not known to Velloran.", "Person-99 is not known to Velloran."},
      {" \t ", 10, "none", "why must not be empty"},
  };
  // The sent text is trimmed and restored, and only then measured. " Ask Person-1 " is 14
  // characters as sent but 7 once restored, so a limit of 7 passes and 6 refuses.
  for (const Case& c : cases) {
    auto optional = mcp::unmasked_optional_text(state, "why", c.sent, c.limit);
    EXPECT_EQ(!optional ? optional.error() : *optional ? **optional : "none", c.optional) << c.sent;
    auto required = mcp::unmasked_required_text(state, "why", c.sent, c.limit);
    EXPECT_EQ(required ? *required : required.error(), c.required) << c.sent;
  }
}

TEST(ProposalChecks, ReminderTimes) {
  using namespace std::chrono;
  // Now carries 10 seconds past the minute, which decides the cases at 14:32 and 14:33.
  const platform::LocalDateTime now{2026y / December / 10, hours{14} + minutes{32} + seconds{10}};
  // The format refusal repeats the current time cut to the minute, with the seconds dropped.
  const std::string form = "at must be a local date and time YYYY-MM-DDTHH:MM, like 2026-12-11T09:00. It is now "
                           "2026-12-10T14:32.";
  struct Case {
    std::string text;
    std::string expected;  // the time read, or the refusal
  };
  // A reminder must fall strictly after now at minute precision, so 14:33 passes while 14:32 is in
  // the past. Seconds, a space instead of T, a February 30th and hour 24 all get the same format
  // refusal.
  const Case cases[] = {
      {"2026-12-11T09:30", "2026-12-11 09:30"},
      {"  2026-12-10T14:33\n", "2026-12-10 14:33"},
      {"2026-12-10T14:32", "at 2026-12-10T14:32 is in the past; pick a time after now. It is now 2026-12-10T14:32."},
      {"2025-01-01T00:00", "at 2025-01-01T00:00 is in the past; pick a time after now. It is now 2026-12-10T14:32."},
      {"2026-12-11T09:30:00", form},
      {"2026-12-11 09:30", form},
      {"2026-02-30T09:30", form},
      {"2026-12-11T24:00", form},
      {"tomorrow", form},
  };
  for (const auto& c : cases) {
    auto at = mcp::parse_reminder_at(c.text, now);
    std::string got = at.has_value() ? "" : at.error();
    if (at) {
      // The accepted time is printed from whole minutes since midnight. For example, 570 minutes
      // gives 570 / 60 = 9 and 570 % 60 = 30, printed as 09:30.
      const auto m = duration_cast<minutes>(at->time).count();
      got = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", static_cast<int>(at->date.year()),
                        static_cast<unsigned>(at->date.month()), static_cast<unsigned>(at->date.day()), m / 60, m % 60);
      // An accepted time holds no seconds or smaller units.
      EXPECT_EQ(at->time % minutes{1}, nanoseconds{0});
    }
    EXPECT_EQ(got, c.expected) << c.text;
  }
  // At the minute itself, to the second, it is already too late.
  const platform::LocalDateTime on_the_minute{2026y / December / 11, hours{9} + minutes{30}};
  EXPECT_EQ(mcp::parse_reminder_at("2026-12-11T09:30", on_the_minute).error(),
            "at 2026-12-11T09:30 is in the past; pick a time after now. It is now 2026-12-11T09:30.");
}

}  // namespace
