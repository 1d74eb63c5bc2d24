// The tool `team_history`: how the team's work usually flows, per project,
// from the closed tickets Velloran keeps in history.json: the usual working
// days to close a ticket (median and 80th percentile), the tickets closed
// this week and the open tickets older than usual. Nothing per person.
//
//   {"fetchedAt": ..., "projects": [{"projectId": 3, "project": "Portal",
//    "medianDays": 4, "p80Days": 9, "closedThisWeek": 2, "olderThanUsual": 1}]}
//
// Until Velloran has read the closed tickets (no `fetched_on`), a `note`
// says so last. The tool writes no ticket links and takes no server check
// of its own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analytics/history_rows.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"

namespace mcp {

struct HistoryProjectRow {
  std::uint64_t projectId = 0;
  std::optional<mask::Shown> project;
  std::optional<std::uint32_t> medianDays;
  std::optional<std::uint32_t> p80Days;
  std::uint32_t closedThisWeek = 0;
  std::optional<std::uint32_t> olderThanUsual;
};

struct TeamHistoryReply {
  json::Value fetchedAt;
  std::vector<HistoryProjectRow> projects;
  std::optional<std::string> note;
};

// One project: its name (masked) from the lowest cached ticket of the
// project, null when none is cached, then its four values.
[[nodiscard]] HistoryProjectRow history_project_row(mask::MaskState& mask, const cache::LoadedData& loaded,
                                               std::uint64_t project, const team_history::ProjectCloseTimes& values);

[[nodiscard]] ToolOutcome team_history(CallContext& context);

}  // namespace mcp

template <>
struct json::Record<mcp::HistoryProjectRow> {
  static constexpr std::string_view name = "HistoryProjectRow";
  static constexpr auto fields = std::tuple{
      json::required("projectId", &mcp::HistoryProjectRow::projectId),
      json::optional("project", &mcp::HistoryProjectRow::project),
      json::optional("medianDays", &mcp::HistoryProjectRow::medianDays),
      json::optional("p80Days", &mcp::HistoryProjectRow::p80Days),
      json::required("closedThisWeek", &mcp::HistoryProjectRow::closedThisWeek),
      json::optional("olderThanUsual", &mcp::HistoryProjectRow::olderThanUsual),
  };
};

template <>
struct json::Record<mcp::TeamHistoryReply> {
  static constexpr std::string_view name = "TeamHistoryReply";
  static constexpr auto fields = std::tuple{
      json::required("fetchedAt", &mcp::TeamHistoryReply::fetchedAt),
      json::required("projects", &mcp::TeamHistoryReply::projects),
      json::omitted("note", &mcp::TeamHistoryReply::note),
  };
};
