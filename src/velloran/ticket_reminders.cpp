/*
 * Builds the menu of reminder times offered for a ticket. standard_reminder_times lists the fixed
 * choices from the current local time. suggest_reminder_times puts first the user's frequent past
 * reminder time from the habits store, when that time is not already a standard clock text.
 * reminder_menu_text and describe_reminder_choices render the choices as one comma-separated line.
 * A local day and time that platform::to_instant cannot form drops that choice, and the reminders
 * store is read strictly through files::parse_reminders_json.
 */
#include "velloran/ticket_reminders.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "store/store.h"
#include "velloran/habits.h"

namespace ticket_reminders {
namespace {

using namespace std::chrono_literals;
using calendar::Date;

// Passed to habits::frequent_reminder_times as its threshold.
constexpr std::size_t kUsualAtLeast = 3;
// The afternoon choice is offered only up to this local second.
constexpr auto kLastAfternoonSecond = 13h + 59min + 59s;
// A usual time today must lie at least 30 minutes after now.
constexpr auto kUsualAhead = 1800s;

std::optional<ReminderChoice> at_local(Date day, std::chrono::nanoseconds time, ReminderChoiceKind kind) {
  auto instant = platform::to_instant(day, time);
  // When the local day and time give no instant, the choice is left out.
  if (!instant) return std::nullopt;
  return ReminderChoice{*instant, kind};
}

// "8:30" or "08:30": an hour of one or two digits, a minute of two.
std::optional<std::chrono::minutes> read_clock(std::string_view text) {
  const auto colon = text.find(':');
  // The colon must sit at index 1 or 2 with exactly two characters after it, so "8:30" and "08:30"
  // pass and "830" or "8:3" fail.
  if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3) return std::nullopt;
  auto digits = [](std::string_view part) {
    int value = 0;
    for (char c : part) {
      // A non-digit yields -1, which the range check below rejects.
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const int hour = digits(text.substr(0, colon));
  const int minute = digits(text.substr(colon + 1));
  // Rejects hours past 23 and minutes past 59, so 24:00 is refused.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  return std::chrono::hours{hour} + std::chrono::minutes{minute};
}

std::chrono::minutes local_clock(platform::Instant at) {
  // Truncates the local time of day to whole minutes.
  return std::chrono::duration_cast<std::chrono::minutes>(platform::to_local(at).time);
}

}  // namespace

std::expected<ReminderFile, store::Error> load_reminders(const std::filesystem::path& folder) {
  return store::load_reminders(folder, kRemindersStore);
}

std::vector<ReminderChoice> standard_reminder_times(platform::Instant now) {
  const platform::LocalDateTime local = platform::to_local(now);
  const Date today = local.date;
  std::vector<ReminderChoice> out;

  const platform::Instant hour_later = now + 1h;
  const auto later_time = platform::to_local(hour_later).time;
  // The local seconds and fractions are taken off the hour-later instant, so now at 10:17:42 gives
  // 11:17:00.
  out.push_back({hour_later - (later_time - std::chrono::floor<std::chrono::minutes>(later_time)),
                 ReminderChoiceKind::InAnHour});

  // At 13:59:59 local or earlier, so at least an hour before 15:00.
  if (std::chrono::floor<std::chrono::seconds>(local.time) <= kLastAfternoonSecond) {
    if (auto c = at_local(today, 15h, ReminderChoiceKind::Afternoon)) out.push_back(*c);
  }
  // The morning choice is always tried, on the next working day.
  if (auto c = at_local(calendar::next_working_day(today), 9h, ReminderChoiceKind::Morning)) out.push_back(*c);
  const unsigned weekday = calendar::weekday_index(today);
  // Next week is left out on non-working days and when the weekday index is 4.
  if (calendar::is_working_day(today) && weekday != 4) {
    if (auto c = at_local(calendar::add_days(today, 7 - static_cast<int>(weekday)), 9h, ReminderChoiceKind::NextWeek)) {
      out.push_back(*c);
    }
  }
  return out;
}

std::vector<std::string> standard_time_texts(const std::vector<ReminderChoice>& choices) {
  std::vector<std::string> out;
  for (const ReminderChoice& c : choices) {
    // InAnHour has no fixed clock, so it never blocks a usual time.
    if (c.kind == ReminderChoiceKind::InAnHour) continue;
    const auto clock = local_clock(c.at);
    // Hour unpadded and minute two digits, for example "9:00" or "15:00".
    out.push_back(fmt::format("{}:{:02}", clock.count() / 60, clock.count() % 60));
  }
  return out;
}

std::vector<ReminderChoice> suggest_reminder_times(const std::filesystem::path& folder, platform::Instant now) {
  std::vector<ReminderChoice> standard = standard_reminder_times(now);
  // A failed habits load counts as no events.
  auto events = habits::load_habits(folder);
  const auto usual = habits::frequent_reminder_times(events ? *events : std::vector<habits::Entry>{}, kUsualAtLeast);
  const auto taken = standard_time_texts(standard);
  auto candidate = std::ranges::find_if(usual, [&](const std::string& text) {
    return std::ranges::find(taken, text) == taken.end();
  });

  std::vector<ReminderChoice> out;
  if (candidate != usual.end()) {
    // If the first untaken usual text does not read as a clock, no usual choice is offered, and
    // later usual texts are not tried.
    if (auto clock = read_clock(*candidate)) {
      const Date today = platform::local_date(now);
      std::optional<ReminderChoice> choice;
      // Today is used only on a working day with the time still at least 30 minutes ahead;
      // otherwise the next working day is used.
      if (calendar::is_working_day(today)) {
        auto instant = platform::to_instant(today, *clock);
        if (instant && *instant >= now + kUsualAhead) choice = ReminderChoice{*instant, ReminderChoiceKind::UsualTime};
      }
      if (!choice) choice = at_local(calendar::next_working_day(today), *clock, ReminderChoiceKind::UsualTime);
      if (choice) out.push_back(*choice);
    }
  }
  // The usual time, when found, comes before the standard choices.
  out.insert(out.end(), standard.begin(), standard.end());
  return out;
}

std::string reminder_menu_text(const ReminderChoice& choice) {
  const auto clock = local_clock(choice.at);
  // Unlike the texts used for matching, the menu pads the hour to two digits.
  const std::string t = fmt::format("{:02}:{:02}", clock.count() / 60, clock.count() % 60);
  switch (choice.kind) {
    case ReminderChoiceKind::InAnHour: return "in an hour = now plus one hour";
    case ReminderChoiceKind::Afternoon: return "afternoon = today at " + t;
    case ReminderChoiceKind::Morning: return "morning = the next workday at " + t;
    case ReminderChoiceKind::NextWeek: return "next week = next Monday at " + t;
    case ReminderChoiceKind::UsualTime:
      return "their usual time = " + t + " on the next workday, or today if it is still ahead";
  }
  // Reached only for a value outside the enumerators.
  return {};
}

std::string describe_reminder_choices(const std::filesystem::path& shared) {
  std::string out;
  for (const ReminderChoice& choice : suggest_reminder_times(shared, platform::now())) {
    // A comma goes before each item after the first.
    if (!out.empty()) out += ", ";
    out += reminder_menu_text(choice);
  }
  return out;
}

}  // namespace ticket_reminders

namespace files {

std::expected<ticket_reminders::ReminderFile, json::Error> parse_reminders_json(std::string_view text) {
  // The text is read as a whole by json::read, and any error is returned.
  return json::read<ticket_reminders::ReminderFile>(text);
}

}  // namespace files

namespace store {

std::expected<ticket_reminders::ReminderFile, Error> load_reminders(const std::filesystem::path& folder,
                                                                    std::string_view name) {
  // Reads the file at data_path(folder, name) with the strict parser; malformed text is an error.
  return read_file_with<ticket_reminders::ReminderFile>(data_path(folder, name), OnMalformed::Error,
                                                        files::parse_reminders_json);
}

}  // namespace store
