// Ticket reminders and the reminder menu.
//
// `reminders.json` in the shared folder holds the user's reminders on
// tickets; Velloran writes it and this program only reads it, strictly: one
// bad reminder makes the whole file unreadable, and each caller decides what
// that means for it.
//
// The reminder menu is what Velloran offers when the user sets a reminder:
// in an hour, this afternoon, the next working day's morning, next Monday,
// and the user's usual time (a clock time chosen at least three times, see
// habits). The menu is worked out for one moment and written as one line for
// the `propose_reminder` description, so that the assistant can turn
// "tomorrow morning" into a local time. Times are local; a wall-clock time
// the zone skips drops its choice, one it shows twice takes the earlier
// instant. The texts are English only.
//
//   Tuesday 2025-03-11 10:20 local, no habits:
//   "in an hour = now plus one hour, afternoon = today at 15:00,
//    morning = the next workday at 09:00, next week = next Monday at 09:00"
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/datetime.h"
#include "json/error.h"
#include "json/record.h"
#include "json/value.h"
#include "platform/clock.h"
#include "store/store_files.h"

namespace ticket_reminders {

struct Reminder {
  std::uint64_t issueId = 0;
  json::DateTime at;
  json::DateTime setAt;
  std::string setIn;
  std::string subject;
  std::string project;
  std::optional<json::DateTime> notifiedAt;
  std::optional<json::DateTime> seenAt;
  json::Object otherKeys;
};

struct ReminderFile {
  std::uint32_t version = 1;
  std::vector<Reminder> reminders;
  json::Object otherKeys;
};

enum class ReminderChoiceKind { InAnHour, Afternoon, Morning, NextWeek, UsualTime };

struct ReminderChoice {
  platform::Instant at;
  ReminderChoiceKind kind = ReminderChoiceKind::InAnHour;
  friend bool operator==(const ReminderChoice&, const ReminderChoice&) = default;
};

inline constexpr std::string_view kRemindersStore = "reminders";

// `reminders.json` in `folder`; a missing file gives no reminders.
[[nodiscard]] std::expected<ReminderFile, store::Error> load_reminders(const std::filesystem::path& folder);

// The menu of the moment, one line, for `tools/list`, from the usual time
// kept in the shared folder `shared`. Never fails.
[[nodiscard]] std::string describe_reminder_choices(const std::filesystem::path& shared);

// The usual time, when there is one, then the standard choices.
[[nodiscard]] std::vector<ReminderChoice> suggest_reminder_times(const std::filesystem::path& folder,
                                                                 platform::Instant now);

// InAnHour, Afternoon (until 13:59:59), Morning, NextWeek (working days
// other than Friday), each only when present.
[[nodiscard]] std::vector<ReminderChoice> standard_reminder_times(platform::Instant now);

// The local times of the choices other than InAnHour, "9:00", "15:00".
[[nodiscard]] std::vector<std::string> standard_time_texts(const std::vector<ReminderChoice>& choices);

[[nodiscard]] std::string reminder_menu_text(const ReminderChoice& choice);

}  // namespace ticket_reminders

namespace files {

// The whole text of `reminders.json`.
[[nodiscard]] std::expected<ticket_reminders::ReminderFile, json::Error> parse_reminders_json(std::string_view text);

}  // namespace files

namespace store {

[[nodiscard]] std::expected<ticket_reminders::ReminderFile, Error> load_reminders(const std::filesystem::path& folder,
                                                                                  std::string_view name);

}  // namespace store

template <>
struct json::Record<ticket_reminders::Reminder> {
  static constexpr std::string_view name = "Reminder";
  static constexpr auto fields = std::tuple{
      json::required("issueId", &ticket_reminders::Reminder::issueId),
      json::required("at", &ticket_reminders::Reminder::at),
      json::required("setAt", &ticket_reminders::Reminder::setAt),
      json::required("setIn", &ticket_reminders::Reminder::setIn),
      json::required("subject", &ticket_reminders::Reminder::subject),
      json::required("project", &ticket_reminders::Reminder::project),
      json::optional("notifiedAt", &ticket_reminders::Reminder::notifiedAt),
      json::optional("seenAt", &ticket_reminders::Reminder::seenAt),
      json::rest(&ticket_reminders::Reminder::otherKeys),
  };
};

template <>
struct json::Record<ticket_reminders::ReminderFile> {
  static constexpr std::string_view name = "ReminderFile";
  static constexpr auto fields = std::tuple{
      json::required("version", &ticket_reminders::ReminderFile::version),
      json::defaulted("reminders", &ticket_reminders::ReminderFile::reminders),
      json::rest(&ticket_reminders::ReminderFile::otherKeys),
  };
};
