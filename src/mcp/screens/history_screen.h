// The History screen: how the team's work flowed over the last eight weeks,
// from the team history (analytics/team_history.h) as rows of one reply.
//
// The long lists share the reply budget in the order the screen fits them:
// the open tickets older than usual, the projects, the sprint's tickets that
// joined, left and stay open, then the idle tickets reason by reason. The
// eight week rows, the counts and the reason rows are always written whole.
//
//   {"usual":{"p50":3,"p85":8,"n":12},"older":[...],"olderMore":0,"open":14,
//    "closed":12,"week":[{"monday":"2025-01-20","created":2,"closed":1,
//    "openAtEnd":9}, ...],"projects":[...],"projectsMore":0,"sprint":null,
//    "idle":{"open":14,"moving":5,"reasons":[...]}}
//
// Subjects, project and sprint names are masked; status names are written
// as stored. Nothing here fails: history.json that does not read counts as
// an empty history, and the note says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analytics/sprint_report.h"
#include "analytics/team_history.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/screen_view.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"

namespace screen {

// The open tickets flagged older than usual, of project `only` when given,
// in the history's order.
[[nodiscard]] std::vector<const team_history::OpenRow*> older_than_usual(std::span<const team_history::OpenRow> open,
                                                                         std::optional<std::uint64_t> only);

struct HistoryRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::uint64_t projectId = 0;
  std::optional<mask::Shown> project;
  std::optional<mask::Shown> status;
  std::uint32_t days = 0;
};
[[nodiscard]] HistoryRow history_row(mask::MaskState& mask, const cache::LoadedData& loaded,
                                       const team_history::OpenRow& open);

// {"monday", "created", "closed", "openAtEnd"} per week, oldest first, with
// "closedIds" on the week at position `week` alone.
[[nodiscard]] json::Array count_closed_by_week(std::span<const team_history::WeekFlow> weeks,
                                               std::optional<std::uint64_t> week);

struct ProjectClosingRow {
  std::uint64_t projectId = 0;
  std::optional<mask::Shown> project;
  std::uint32_t closed = 0;
  json::Value minDays;
  json::Value maxDays;
  std::uint32_t open = 0;
  std::uint32_t older = 0;
  json::Value perWeek;
};
[[nodiscard]] ProjectClosingRow summarize_project_closing(mask::MaskState& mask, const team_history::ProjectFlow& project);

// A ticket that joined the sprint.
struct JoinedRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::string on;
  std::optional<mask::Shown> status;
  bool closed = false;
  bool outside = false;
};
[[nodiscard]] JoinedRow closed_outside_row(mask::MaskState& mask, const sprint_report::SprintAddedRow& added);
// A ticket that left it: `to` is {"sprint": name}, "none" or "other".
struct DroppedRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::string on;
  json::Value to;
};
[[nodiscard]] DroppedRow dropped_row(mask::MaskState& mask, const sprint_report::SprintRemovedRow& removed);
// A ticket still open in it.
struct SprintTicketRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::optional<mask::Shown> status;
  std::uint32_t ageDays = 0;
  std::uint32_t sprints = 0;
};
[[nodiscard]] SprintTicketRow sprint_ticket_row(mask::MaskState& mask, const sprint_report::SprintOpenRow& open);

// {"name", "from", "to", "ended", "start", "closed", "open", "added",
// "addedMore", "removed", "removedMore", "openRows", "openRowsMore"}; the
// three lists are fitted in that order.
[[nodiscard]] json::Object sprint_scope_rows(mask::MaskState& mask, std::size_t& budget,
                                             const sprint_report::SprintReport& report);

// An idle ticket.
struct IdleRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::uint64_t projectId = 0;
  std::uint32_t days = 0;
  json::Value detail;
};
[[nodiscard]] IdleRow detail_row(mask::MaskState& mask, const team_history::IdleItem& ticket);
// {"kind", "days", "tickets", "ticketsMore"}, the tickets fitted.
[[nodiscard]] json::Object reason_rows(mask::MaskState& mask, std::size_t& budget,
                                       const team_history::ReasonGroup& reason);
// {"open", "moving", "reasons"}: every reason, their tickets fitted in turn.
[[nodiscard]] json::Object open_reason_rows(mask::MaskState& mask, std::size_t& budget,
                                            const team_history::IdleSummary& idle);

// The reply object: the team history as of now, of the view's projects,
// with the sprint in force (mcp::team_with_sprint), the report of the sprint
// before it with `past`, and the note while Velloran has not read the team's
// closed tickets.
[[nodiscard]] json::Object show_history(mcp::CallContext& context, const cache::LoadedData& loaded,
                                        mask::MaskState& mask, std::size_t& budget, const views::History& view);

}  // namespace screen

template <>
struct json::Record<screen::HistoryRow> {
  static constexpr std::string_view name = "HistoryRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::HistoryRow::id),
      json::optional("subject", &screen::HistoryRow::subject),
      json::required("projectId", &screen::HistoryRow::projectId),
      json::optional("project", &screen::HistoryRow::project),
      json::optional("status", &screen::HistoryRow::status),
      json::required("days", &screen::HistoryRow::days),
  };
};

template <>
struct json::Record<screen::ProjectClosingRow> {
  static constexpr std::string_view name = "ProjectClosingRow";
  static constexpr auto fields = std::tuple{
      json::required("projectId", &screen::ProjectClosingRow::projectId),
      json::optional("project", &screen::ProjectClosingRow::project),
      json::required("closed", &screen::ProjectClosingRow::closed),
      json::required("minDays", &screen::ProjectClosingRow::minDays),
      json::required("maxDays", &screen::ProjectClosingRow::maxDays),
      json::required("open", &screen::ProjectClosingRow::open),
      json::required("older", &screen::ProjectClosingRow::older),
      json::required("perWeek", &screen::ProjectClosingRow::perWeek),
  };
};

template <>
struct json::Record<screen::JoinedRow> {
  static constexpr std::string_view name = "JoinedRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::JoinedRow::id),
      json::optional("subject", &screen::JoinedRow::subject),
      json::required("on", &screen::JoinedRow::on),
      json::optional("status", &screen::JoinedRow::status),
      json::required("closed", &screen::JoinedRow::closed),
      json::required("outside", &screen::JoinedRow::outside),
  };
};

template <>
struct json::Record<screen::DroppedRow> {
  static constexpr std::string_view name = "DroppedRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::DroppedRow::id),
      json::optional("subject", &screen::DroppedRow::subject),
      json::required("on", &screen::DroppedRow::on),
      json::required("to", &screen::DroppedRow::to),
  };
};

template <>
struct json::Record<screen::SprintTicketRow> {
  static constexpr std::string_view name = "SprintTicketRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::SprintTicketRow::id),
      json::optional("subject", &screen::SprintTicketRow::subject),
      json::optional("status", &screen::SprintTicketRow::status),
      json::required("ageDays", &screen::SprintTicketRow::ageDays),
      json::required("sprints", &screen::SprintTicketRow::sprints),
  };
};

template <>
struct json::Record<screen::IdleRow> {
  static constexpr std::string_view name = "IdleRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::IdleRow::id),
      json::optional("subject", &screen::IdleRow::subject),
      json::required("projectId", &screen::IdleRow::projectId),
      json::required("days", &screen::IdleRow::days),
      json::required("detail", &screen::IdleRow::detail),
  };
};
