// The My time screen: one saved week of the user's hours, as Velloran keeps
// it in `timesheets.json`, with the changes still queued in
// `time-queue.json` for that week applied to a copy. Nothing is written back.
// A week Velloran keeps no copy of is refused; the entries are fitted into
// the reply budget. The selected `day` is only said back.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/outcome.h"
#include "json/datetime.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/screens/budget.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/offline.h"
#include "velloran/timesheets.h"

namespace screen {

// One entry: the subject from the week's ticket names, the comment only
// where the level shows texts and it is not empty.
struct TimeEntryRow {
  std::optional<std::uint64_t> issueId;
  std::optional<mask::Shown> subject;
  std::optional<mask::Shown> project;
  std::optional<mask::Shown> activity;
  std::string day;  // as stored
  double hours = 0;
  std::optional<mask::Shown> comment;
};

[[nodiscard]] TimeEntryRow time_entry_row(const files::Entry& entry, const files::Timesheet& week,
                                          mask::MaskState& mask);

// The reply: the week and the day said back, the entries kept, how many
// queued changes are pending and how many failed, and the saved copy's
// time and usual day as Velloran keeps them.
struct TimeReply {
  json::Date monday;
  std::optional<json::Date> day;
  Rows<TimeEntryRow> entries;
  std::uint64_t entriesMore = 0;
  std::uint64_t pending = 0;
  std::uint64_t failed = 0;
  std::optional<std::string> asOf;
  std::optional<double> usualDay;
};

// The reply, or the refusal for a week with no saved copy.
[[nodiscard]] std::expected<TimeReply, mcp::ToolError> show_time(const offline::OfflineTime& offline,
                                                                 mask::MaskState& mask, std::size_t& budget,
                                                                 const json::Date& monday,
                                                                 const std::optional<json::Date>& day);

}  // namespace screen

template <>
struct json::Record<screen::TimeEntryRow> {
  static constexpr std::string_view name = "TimeEntryRow";
  static constexpr auto fields = std::tuple{
      json::optional("issueId", &screen::TimeEntryRow::issueId),
      json::optional("subject", &screen::TimeEntryRow::subject),
      json::optional("project", &screen::TimeEntryRow::project),
      json::optional("activity", &screen::TimeEntryRow::activity),
      json::required("day", &screen::TimeEntryRow::day),
      json::required("hours", &screen::TimeEntryRow::hours),
      json::omitted("comment", &screen::TimeEntryRow::comment),
  };
};

template <>
struct json::Record<screen::TimeReply> {
  static constexpr std::string_view name = "TimeReply";
  static constexpr auto fields = std::tuple{
      json::required("monday", &screen::TimeReply::monday),
      json::optional("day", &screen::TimeReply::day),
      json::required("entries", &screen::TimeReply::entries),
      json::required("entriesMore", &screen::TimeReply::entriesMore),
      json::required("pending", &screen::TimeReply::pending),
      json::required("failed", &screen::TimeReply::failed),
      json::optional("asOf", &screen::TimeReply::asOf),
      json::optional("usualDay", &screen::TimeReply::usualDay),
  };
};
