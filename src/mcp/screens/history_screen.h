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

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "analytics/sprint_report.h"
#include "analytics/team_history.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/screen_view.h"
#include "mcp/screens/budget.h"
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

// A week's flow, with the ids of the tickets closed in it on the week the
// view selects alone.
struct HistoryWeek {
  std::string monday;
  std::uint32_t created = 0;
  std::uint32_t closed = 0;
  std::uint32_t openAtEnd = 0;
  std::optional<std::vector<std::uint64_t>> closedIds;
};

// Every week, oldest first; `week` is the position of the one selected.
[[nodiscard]] std::vector<HistoryWeek> count_closed_by_week(std::span<const team_history::WeekFlow> weeks,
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
// Where a ticket that left it went: another sprint, by its name, or none,
// or a sprint no cached ticket carries ("other").
struct DroppedToSprint {
  std::optional<mask::Shown> sprint;
};
enum class DroppedElsewhere { None, Other };
using DroppedTo = std::variant<DroppedToSprint, DroppedElsewhere>;

// A ticket that left it: `to` is {"sprint": name}, "none" or "other".
struct DroppedRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::string on;
  DroppedTo to;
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

// A sprint's report; its three lists are fitted in the order declared.
struct HistorySprint {
  std::optional<mask::Shown> name;
  std::string from;
  std::string to;
  bool ended = false;
  std::uint32_t start = 0;
  std::uint32_t closed = 0;
  std::uint32_t open = 0;
  Rows<JoinedRow> added;
  std::uint64_t addedMore = 0;
  Rows<DroppedRow> removed;
  std::uint64_t removedMore = 0;
  Rows<SprintTicketRow> openRows;
  std::uint64_t openRowsMore = 0;
};

[[nodiscard]] HistorySprint sprint_scope_rows(mask::MaskState& mask, std::size_t& budget,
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
// The idle tickets of one reason, fitted.
struct HistoryReason {
  team_history::ReasonKind kind = team_history::ReasonKind::Quiet;
  std::uint32_t days = 0;
  Rows<IdleRow> tickets;
  std::uint64_t ticketsMore = 0;
};
[[nodiscard]] HistoryReason reason_rows(mask::MaskState& mask, std::size_t& budget,
                                        const team_history::ReasonGroup& reason);

// How many open tickets move, and every reason, their tickets fitted in turn.
struct HistoryIdle {
  std::uint32_t open = 0;
  std::uint32_t moving = 0;
  std::vector<HistoryReason> reasons;
};
[[nodiscard]] HistoryIdle open_reason_rows(mask::MaskState& mask, std::size_t& budget,
                                            const team_history::IdleSummary& idle);

// The reply: the team history as of now, of the view's projects, with the
// sprint in force (mcp::team_with_sprint), the report of the sprint before
// it with `past`, and the note while Velloran has not read the team's
// closed tickets.
struct HistoryReply {
  std::optional<Usual> usual;
  Rows<HistoryRow> older;
  std::uint64_t olderMore = 0;
  std::uint64_t open = 0;
  std::uint64_t closed = 0;
  std::vector<HistoryWeek> week;
  Rows<ProjectClosingRow> projects;
  std::uint64_t projectsMore = 0;
  std::optional<HistorySprint> sprint;
  std::optional<HistoryIdle> idle;
  std::optional<std::string> note;
};

[[nodiscard]] HistoryReply show_history(mcp::CallContext& context, const cache::LoadedData& loaded,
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
struct json::Record<screen::DroppedToSprint> {
  static constexpr std::string_view name = "DroppedToSprint";
  static constexpr auto fields = std::tuple{
      json::optional("sprint", &screen::DroppedToSprint::sprint),
  };
};

template <>
struct json::Words<screen::DroppedElsewhere> {
  static constexpr std::array<std::string_view, 2> words{"none", "other"};
};

template <>
struct json::Untagged<screen::DroppedTo> {
  static constexpr std::string_view name = "DroppedTo";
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

template <>
struct json::Record<screen::HistoryWeek> {
  static constexpr std::string_view name = "HistoryWeek";
  static constexpr auto fields = std::tuple{
      json::required("monday", &screen::HistoryWeek::monday),
      json::required("created", &screen::HistoryWeek::created),
      json::required("closed", &screen::HistoryWeek::closed),
      json::required("openAtEnd", &screen::HistoryWeek::openAtEnd),
      json::omitted("closedIds", &screen::HistoryWeek::closedIds),
  };
};

template <>
struct json::Record<screen::HistorySprint> {
  static constexpr std::string_view name = "HistorySprint";
  static constexpr auto fields = std::tuple{
      json::optional("name", &screen::HistorySprint::name),
      json::required("from", &screen::HistorySprint::from),
      json::required("to", &screen::HistorySprint::to),
      json::required("ended", &screen::HistorySprint::ended),
      json::required("start", &screen::HistorySprint::start),
      json::required("closed", &screen::HistorySprint::closed),
      json::required("open", &screen::HistorySprint::open),
      json::required("added", &screen::HistorySprint::added),
      json::required("addedMore", &screen::HistorySprint::addedMore),
      json::required("removed", &screen::HistorySprint::removed),
      json::required("removedMore", &screen::HistorySprint::removedMore),
      json::required("openRows", &screen::HistorySprint::openRows),
      json::required("openRowsMore", &screen::HistorySprint::openRowsMore),
  };
};

template <>
struct json::Record<screen::HistoryReason> {
  static constexpr std::string_view name = "HistoryReason";
  static constexpr auto fields = std::tuple{
      json::required("kind", &screen::HistoryReason::kind),
      json::required("days", &screen::HistoryReason::days),
      json::required("tickets", &screen::HistoryReason::tickets),
      json::required("ticketsMore", &screen::HistoryReason::ticketsMore),
  };
};

template <>
struct json::Record<screen::HistoryIdle> {
  static constexpr std::string_view name = "HistoryIdle";
  static constexpr auto fields = std::tuple{
      json::required("open", &screen::HistoryIdle::open),
      json::required("moving", &screen::HistoryIdle::moving),
      json::required("reasons", &screen::HistoryIdle::reasons),
  };
};

template <>
struct json::Record<screen::HistoryReply> {
  static constexpr std::string_view name = "HistoryReply";
  static constexpr auto fields = std::tuple{
      json::optional("usual", &screen::HistoryReply::usual),
      json::required("older", &screen::HistoryReply::older),
      json::required("olderMore", &screen::HistoryReply::olderMore),
      json::required("open", &screen::HistoryReply::open),
      json::required("closed", &screen::HistoryReply::closed),
      json::required("week", &screen::HistoryReply::week),
      json::required("projects", &screen::HistoryReply::projects),
      json::required("projectsMore", &screen::HistoryReply::projectsMore),
      json::optional("sprint", &screen::HistoryReply::sprint),
      json::optional("idle", &screen::HistoryReply::idle),
      json::omitted("note", &screen::HistoryReply::note),
  };
};
