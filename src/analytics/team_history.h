// How the team's work flows, for the History screen: the last eight weeks
// of closed tickets week by week and project by project, how many working
// days closing a ticket usually takes, which open tickets are older than
// that, the report of the current sprint and of the one before it, and the
// team's open tickets that sit idle, grouped by why they wait.
//
// The closed tickets are the history rows (history_rows.h) as of today; the
// open ones are the cached tickets of the history's people. The sprint shown
// comes from the sprints the team's tickets carry, not from team.json: the
// one due soonest from today (or the last one due), as long as it is no more
// than two of its lengths past; none with `noSprints`, or when the project
// filter leaves out the sprint's project.
//
//   today Wednesday 2025-03-26: the weeks start on Mondays 2025-02-03 ...
//   2025-03-24; a past week's counts are taken on its last working day.
//
// Dates are local dates of the process zone; day counts are working days of
// the shared calendar (a < d <= b). A pure computation over its arguments:
// it reads no file or clock, keeps nothing and reports no error; what cannot
// be read makes a value absent or a ticket not count.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "analytics/sprint_report.h"
#include "analytics/stuck.h"
#include "calendar/calendar_types.h"
#include "json/record.h"
#include "velloran/cache_records.h"
#include "velloran/history.h"
#include "velloran/settings.h"

namespace screen {

// The usual working days to close a ticket, from `n` closed tickets.
struct Usual {
  std::uint32_t p50 = 0;
  std::uint32_t p85 = 0;
  std::uint32_t n = 0;
  friend bool operator==(const Usual&, const Usual&) = default;
};

// The fact shown beside an idle ticket.
struct Asked {  // the earliest open question to a teammate
  calendar::Date on;
  friend bool operator==(const Asked&, const Asked&) = default;
};
struct BlockedBy {  // the lowest open ticket blocking it
  std::uint64_t id = 0;
  friend bool operator==(const BlockedBy&, const BlockedBy&) = default;
};
struct LastChange {  // since when it is with its person
  calendar::Date on;
  friend bool operator==(const LastChange&, const LastChange&) = default;
};
using Detail = std::variant<Asked, BlockedBy, LastChange>;

}  // namespace screen

namespace team_history {

struct ClosedItem {
  std::uint64_t id = 0;
  std::uint64_t project = 0;
  std::uint32_t days = 0;  // from creation to closing
  friend bool operator==(const ClosedItem&, const ClosedItem&) = default;
};

struct OpenRow {
  std::string subject;
  std::string status;
  std::uint64_t id = 0;
  std::uint64_t project = 0;
  std::uint32_t days = 0;  // from creation to today
  bool older = false;      // more days than the usual p85
  friend bool operator==(const OpenRow&, const OpenRow&) = default;
};

struct WeekFlow {
  std::vector<std::uint64_t> closedIds;  // in history-row order
  calendar::Date monday;
  std::uint32_t created = 0;
  std::uint32_t closed = 0;
  std::uint32_t openAtEnd = 0;  // open on the week's last working day (today for this week)
  friend bool operator==(const WeekFlow&, const WeekFlow&) = default;
};

struct ProjectFlow {
  std::vector<std::uint32_t> perWeek;  // closes per week, in the order of the weeks
  std::optional<std::string> project;  // the name; none when no cached ticket has the project
  std::optional<std::uint32_t> minDays;
  std::optional<std::uint32_t> maxDays;
  std::uint64_t projectId = 0;
  std::uint32_t closed = 0;
  std::uint32_t open = 0;
  std::uint32_t older = 0;
  friend bool operator==(const ProjectFlow&, const ProjectFlow&) = default;
};

// Why an idle ticket waits; the order is the order of the groups on a tie.
enum class ReasonKind : std::uint8_t { Blocked, Answer, Acceptance, Unowned, Quiet };

struct IdleItem {
  std::string subject;
  screen::Detail detail;
  std::uint64_t id = 0;
  std::uint64_t project = 0;
  std::uint32_t days = 0;  // working days with its person, days away not counted
  friend bool operator==(const IdleItem&, const IdleItem&) = default;
};

struct ReasonGroup {
  std::vector<IdleItem> tickets;  // days descending, then id
  std::uint32_t days = 0;         // the sum of the tickets' days
  ReasonKind kind = ReasonKind::Quiet;
  friend bool operator==(const ReasonGroup&, const ReasonGroup&) = default;
};

// The team's open tickets: how many move and which sit idle for two working
// days or more.
struct IdleSummary {
  std::vector<ReasonGroup> reasons;  // days descending, then kind
  std::uint32_t open = 0;
  std::uint32_t moving = 0;
  friend bool operator==(const IdleSummary&, const IdleSummary&) = default;
};

struct TeamHistory {
  std::vector<WeekFlow> weeks;  // eight, the current week last
  std::vector<ClosedItem> closed;
  std::vector<OpenRow> open;  // days descending, then id
  std::vector<ProjectFlow> projects;  // older, closed descending, then name
  std::optional<sprint_report::SprintReport> sprint;
  std::optional<sprint_report::SprintReport> previousSprint;  // of the same project; only beside `sprint`
  std::optional<IdleSummary> idle;
  std::optional<screen::Usual> usual;  // from at least 10 closed tickets
  bool hasHistory = false;             // Velloran has read the team's closed tickets
  friend bool operator==(const TeamHistory&, const TeamHistory&) = default;
};

// The idle summary of the open tickets in the team's projects (and the
// filter), standing ones left out. A ticket moves while it has been with its
// person (its assignee, or 0 when it has none; see cache::find_assignment)
// for at most one working day, not counting the person's absence days
// (`absences`, days by person);
// otherwise it is listed under the first reason that fits: an open blocker,
// a teammate's pending answer, acceptance of a resolved ticket, no owner, or
// else quiet. None when no ticket qualifies.
[[nodiscard]] std::optional<IdleSummary> idle_summary(const cache::LoadedData& loaded,
                                                      const std::map<std::uint64_t, std::vector<calendar::Date>>& absences,
                                                      std::span<const std::uint64_t> projects,
                                                      const files::TeamSettings& team,
                                                      const std::map<std::uint64_t, bool>& standing,
                                                      calendar::Timestamp now);

// Everything the History screen shows. `projects` filters by project id (an
// empty list: every project); `now` is the call's time, `today` its local
// date. Of `marks` the standing marks and the absence days count.
[[nodiscard]] TeamHistory build_history(const files::HistoryFile& history, const cache::LoadedData& loaded,
                                        const stuck::StuckInputs& marks, calendar::Date today, std::span<const std::uint64_t> projects,
                                        const files::TeamSettings& team, calendar::Timestamp now);

}  // namespace team_history

// How screens write these (see mcp/rows/records.h).
template <>
struct json::Record<screen::Usual> {
  static constexpr std::string_view name = "Usual";
  static constexpr auto fields = std::tuple{json::required("p50", &screen::Usual::p50),
                                            json::required("p85", &screen::Usual::p85),
                                            json::required("n", &screen::Usual::n)};
};
template <>
struct json::Record<screen::Asked> {
  static constexpr std::string_view name = "Asked";
  static constexpr auto fields = std::tuple{json::required("on", &screen::Asked::on)};
};
template <>
struct json::Record<screen::BlockedBy> {
  static constexpr std::string_view name = "BlockedBy";
  static constexpr auto fields = std::tuple{json::required("id", &screen::BlockedBy::id)};
};
template <>
struct json::Record<screen::LastChange> {
  static constexpr std::string_view name = "LastChange";
  static constexpr auto fields = std::tuple{json::required("on", &screen::LastChange::on)};
};
template <>
struct json::Tagged<screen::Detail> {
  static constexpr std::string_view name = "Detail";
  static constexpr std::array<std::string_view, 3> words{"asked", "blockedBy", "lastChange"};
};
template <>
struct json::Words<team_history::ReasonKind> {
  static constexpr std::array<std::string_view, 5> words{"blocked", "answer", "acceptance", "unowned", "quiet"};
};
