// The Stash screen: the ticket reminders the user set (the `reminders`
// store of the shared folder), then the tickets put aside in `stash.json`
// that have no reminder, each list fitted into the reply budget in that
// order. The view's query filters nothing; it is only said back, masked,
// when it is not blank. Never fails: an unreadable reminders file counts as
// no reminders.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "json/datetime.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/screens/budget.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/notes.h"
#include "velloran/ticket_reminders.h"

namespace screen {

// The time in RFC 3339 with its own offset: seconds always, a fraction of
// 3, 6 or 9 digits only when not zero, "Z" for a zero offset.
[[nodiscard]] std::string reminder_time_text(const json::DateTime& at);

// A reminder's row: the time with its own offset.
struct StashReminderRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::optional<mask::Shown> project;
  std::string at;
};
[[nodiscard]] StashReminderRow stash_reminder_row(const ticket_reminders::Reminder& reminder, mask::MaskState& mask);

// The stash entries that no reminder names, in file order.
[[nodiscard]] std::vector<const files::StashEntry*> stash_saved_entries(
    std::span<const files::StashEntry> stash, std::span<const ticket_reminders::Reminder> reminders);

// A saved ticket's row, as the stash keeps it.
struct StashSavedRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::optional<mask::Shown> project;
  std::optional<mask::Shown> status;
  std::optional<mask::Shown> assignee;
  std::string addedAt;
};
[[nodiscard]] StashSavedRow stash_saved_row(const files::StashEntry& entry, mask::MaskState& mask);

// The reply: the reminders kept, the saved tickets kept, and the query
// said back when it is not blank.
struct StashReply {
  Rows<StashReminderRow> reminders;
  std::uint64_t remindersMore = 0;
  Rows<StashSavedRow> saved;
  std::uint64_t savedMore = 0;
  std::optional<mask::Shown> query;
};

[[nodiscard]] StashReply show_stash(std::span<const files::StashEntry> stash,
                                    std::span<const ticket_reminders::Reminder> reminders, mask::MaskState& mask,
                                    std::size_t& budget, std::string_view query);

}  // namespace screen

template <>
struct json::Record<screen::StashReminderRow> {
  static constexpr std::string_view name = "StashReminderRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::StashReminderRow::id),
      json::optional("subject", &screen::StashReminderRow::subject),
      json::optional("project", &screen::StashReminderRow::project),
      json::required("at", &screen::StashReminderRow::at),
  };
};

template <>
struct json::Record<screen::StashSavedRow> {
  static constexpr std::string_view name = "StashSavedRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::StashSavedRow::id),
      json::optional("subject", &screen::StashSavedRow::subject),
      json::optional("project", &screen::StashSavedRow::project),
      json::optional("status", &screen::StashSavedRow::status),
      json::optional("assignee", &screen::StashSavedRow::assignee),
      json::required("addedAt", &screen::StashSavedRow::addedAt),
  };
};

template <>
struct json::Record<screen::StashReply> {
  static constexpr std::string_view name = "StashReply";
  static constexpr auto fields = std::tuple{
      json::required("reminders", &screen::StashReply::reminders),
      json::required("remindersMore", &screen::StashReply::remindersMore),
      json::required("saved", &screen::StashReply::saved),
      json::required("savedMore", &screen::StashReply::savedMore),
      json::omitted("query", &screen::StashReply::query),
  };
};
