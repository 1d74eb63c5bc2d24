// The small rows that the dispatcher's own tool bodies build their replies
// from: the subtasks' ticket rows (each from the newer of its fetched and
// cached copies) and the user's reminders on a ticket.
//
// Pure functions of their arguments; only the masking of subjects and the
// labels of assignees record what they hand out in the call's mask state.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/datetime.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/read_frame.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"
#include "velloran/ticket_reminders.h"

namespace mcp {

// Per listed ticket, in order: the cache's copy when the cache holds the id
// with an `updated_on` text not smaller (byte by byte) than the listed
// one's, else the listed ticket itself.
[[nodiscard]] std::vector<const cache::Issue*> pick_newer_tickets(std::span<const cache::Issue> listed,
                                                                  const std::map<std::uint64_t, cache::Issue>& issues);

// A subtask's row: subject masked, status as the server names it, the
// assignee's label, null where the ticket has none.
struct TicketRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::string url;
  std::optional<mask::Shown> status;
  std::optional<mask::Shown> assignee;
  std::optional<std::string> dueDate;  // as cached
  std::optional<double> estimatedHours;
};

// One row per ticket, in order.
[[nodiscard]] std::vector<TicketRow> ticket_rows(std::span<const cache::Issue* const> tickets, ReadFrame& frame);

// A fetch time as the replies write it: UTC, whole seconds, "Z"
// ("2026-03-02T09:15:04Z"), whatever form Velloran stored.
[[nodiscard]] std::string fetch_time_text(const json::DateTime& at);

// One {"at"} per reminder of the ticket, in the file's order: the time on
// the local clock, to the minute ("2026-03-02T10:30").
[[nodiscard]] json::Array collect_dated_entries(std::span<const ticket_reminders::Reminder> reminders,
                                                std::uint64_t ticket_id);

}  // namespace mcp

template <>
struct json::Record<mcp::TicketRow> {
  static constexpr std::string_view name = "TicketRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::TicketRow::id),
      json::optional("subject", &mcp::TicketRow::subject),
      json::required("url", &mcp::TicketRow::url),
      json::optional("status", &mcp::TicketRow::status),
      json::optional("assignee", &mcp::TicketRow::assignee),
      json::optional("dueDate", &mcp::TicketRow::dueDate),
      json::optional("estimatedHours", &mcp::TicketRow::estimatedHours),
  };
};
