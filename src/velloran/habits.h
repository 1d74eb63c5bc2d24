// Habit events: what the user did with tickets in Velloran, as it records
// them in `habits.json` in the shared folder.
//
// Velloran writes the file; this program only reads it, afresh for every
// caller, without the store lock. The file as a whole is read strictly (a
// missing, repeated or malformed `version` makes it unreadable), but each
// event is read on its own: an event that does not read is dropped and the
// others keep their order. An event is an object with the keys `kind`,
// `issueId`, `at` and `extra`, or an array of three or four values in that
// order.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar_types.h"
#include "json/datetime.h"
#include "json/error.h"
#include "json/record.h"
#include "json/value.h"
#include "store/store_files.h"
#include "velloran/cache_records.h"

namespace habits {

enum class HabitKind { Skipped, Picked, Nudged, Snoozed, ReminderDone, ReminderAt, Opened, Hidden, Acted };

struct Entry {
  HabitKind kind = HabitKind::Skipped;
  std::uint64_t issueId = 0;
  json::DateTime at;
  // For `reminderAt`, the clock time the user chose ("8:30").
  std::optional<std::string> extra;
  friend bool operator==(const Entry&, const Entry&) = default;
};

struct HabitFile {
  std::uint32_t version = 1;
  std::vector<json::Value> entries;  // read one by one, see read_entries
  json::Object otherKeys;
};

inline constexpr std::string_view kHabitsStore = "habits";

// The events of `entries` that read, in file order.
[[nodiscard]] std::vector<Entry> read_entries(const std::vector<json::Value>& entries);

// The events of `habits.json` in `folder`; a missing file gives none.
[[nodiscard]] std::expected<std::vector<Entry>, store::Error> load_habits(const std::filesystem::path& folder);

// The `extra` texts of `reminderAt` events seen at least `n` times, most
// frequent first, equal counts in byte order ("16:00" before "8:30").
// Texts compare byte for byte: "9:00" and "09:00" count apart.
[[nodiscard]] std::vector<std::string> frequent_reminder_times(const std::vector<Entry>& events, std::size_t n);

// The latest event of that kind on that ticket; of equal instants the later
// one in the list.
[[nodiscard]] std::optional<Entry> find_latest_event(std::span<const Entry> events, HabitKind kind,
                                                     std::uint64_t issue_id);

// The latest `created_on` of the person's journals on the ticket; journals
// whose time does not read are passed over.
[[nodiscard]] std::optional<calendar::Timestamp> latest_journal_time_by(const cache::Issue& ticket,
                                                                        std::uint64_t person_id);

// The ten days before `day`, newest first.
[[nodiscard]] std::vector<calendar::Date> previous_day(calendar::Date day);

}  // namespace habits

namespace files {

// The whole text of `habits.json`.
[[nodiscard]] std::expected<habits::HabitFile, json::Error> parse_habits_json(std::string_view text);

}  // namespace files

namespace store {

// `habits.json` in `folder`: the default record when missing; a read error
// or a refused text is returned.
[[nodiscard]] std::expected<habits::HabitFile, Error> load_habits(const std::filesystem::path& folder,
                                                                  std::string_view name);

}  // namespace store

template <>
struct json::Words<habits::HabitKind> {
  static constexpr std::array<std::string_view, 9> words{"skipped",      "picked",     "nudged",
                                                         "snoozed",      "reminderDone", "reminderAt",
                                                         "opened",       "hidden",     "acted"};
};

template <>
struct json::Record<habits::Entry> {
  static constexpr std::string_view name = "Entry";
  static constexpr auto fields = std::tuple{
      json::required("kind", &habits::Entry::kind),
      json::required("issueId", &habits::Entry::issueId),
      json::required("at", &habits::Entry::at),
      json::omitted("extra", &habits::Entry::extra),
  };
};

template <>
struct json::Record<habits::HabitFile> {
  static constexpr std::string_view name = "HabitFile";
  static constexpr auto fields = std::tuple{
      json::required("version", &habits::HabitFile::version),
      json::defaulted("entries", &habits::HabitFile::entries),
      json::rest(&habits::HabitFile::otherKeys),
  };
};
