/*
 * Builds the team's history screen. Closed rows from the history file, within an eight-week window
 * and passing the project filter, become closed items. From them come the usual closing time, as
 * the median and 85th percentile of working days, and the weekly and per-project flows. The open
 * tickets of the history's people are aged against that usual time. A separate pass over the cache
 * sorts the team's idle open tickets into reason groups, and the current and previous sprint
 * reports are attached when the team uses sprints. Every date is taken as a local date before
 * counting working days.
 */
#include "analytics/team_history.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "analytics/history_rows.h"
#include "analytics/standing.h"
#include "analytics/stuck.h"
#include "cache/blockers.h"
#include "cache/cache.h"
#include "cache/reaction.h"
#include "cache/status_facts.h"
#include "calendar/calendar.h"
#include "calendar/norms.h"
#include "html/login_mentions.h"
#include "platform/zone.h"
#include "velloran/sprint.h"

namespace team_history {
namespace {

using calendar::Date;

// This counts the current week, so the window reaches seven Mondays back.
constexpr int kWeeks = 8;
// With fewer closed items than this, out.usual stays empty, and no open row is marked as older.
constexpr std::size_t kFewestForUsual = 10;

Date local_date_at(calendar::Timestamp at) {
  return platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(at));
}

// An unparsable text gives nullopt, and callers skip the ticket or treat it as moving.
std::optional<Date> local_date_of(std::string_view text) {
  const auto at = calendar::parse_date(text);
  if (!at) return std::nullopt;
  return local_date_at(*at);
}

// An empty filter admits every project.
bool admitted(std::span<const std::uint64_t> filter, std::uint64_t project) {
  return filter.empty() || std::ranges::find(filter, project) != filter.end();
}

// Both ends are inclusive, matching a Monday-to-Sunday week with end = start + 6.
bool in_range(Date d, Date from, Date to) { return from <= d && d <= to; }

// The pointer refers into loaded.issues and is valid only while `loaded` lives.
struct OpenTicket {
  const cache::Issue* ticket;
  Date created;
};

// The open tickets of the history's people, ascending by id.
std::vector<OpenTicket> open_tickets(const files::HistoryFile& history, const cache::LoadedData& loaded,
                                     std::span<const std::uint64_t> filter) {
  std::vector<OpenTicket> out;
  for (const auto& [id, ticket] : loaded.issues) {
    if (!admitted(filter, ticket.project.id)) continue;
    // Only tickets whose status is in the cache's open set are kept; closed ones come from the
    // history rows instead.
    if (!loaded.openStatusIds.contains(ticket.status.id)) continue;
    if (!ticket.assigned_to || !history.people.contains(ticket.assigned_to->id)) continue;
    const auto created = local_date_of(ticket.created_on);
    // A ticket whose creation date cannot be parsed is dropped from both the open rows and the
    // weekly counts.
    if (!created) continue;
    out.push_back({&ticket, *created});
  }
  return out;
}

// A past week's counts are taken on its last working day; a week without one
// falls back to its Monday, then its Sunday.
Date reference_day(Date start) {
  // The search runs from Sunday back to Tuesday; for a week with working days Monday to Friday it
  // stops at start + 4, the Friday.
  for (int back = 6; back >= 1; --back) {
    const Date d = calendar::add_days(start, back);
    if (calendar::is_working_day(d)) return d;
  }
  // Only when no day from Tuesday to Sunday is a working day is Monday tried, then Sunday.
  return calendar::is_working_day(start) ? start : calendar::add_days(start, 6);
}

std::vector<WeekFlow> weekly_flow(const std::vector<files::Closed>& rows, const std::vector<OpenTicket>& open,
                                  Date monday, Date today) {
  std::vector<WeekFlow> weeks;
  // k runs from 7 down to 0, so weeks come out oldest first and the current week last.
  for (int k = kWeeks - 1; k >= 0; --k) {
    WeekFlow week;
    const Date start = calendar::add_days(monday, -7 * k);
    const Date end = calendar::add_days(start, 6);
    // The current week is measured at today, not at a day that has not come yet.
    const Date reference = k == 0 ? today : reference_day(start);
    week.monday = start;
    for (const files::Closed& row : rows) {
      if (in_range(row.created, start, end)) ++week.created;
      if (in_range(row.closed, start, end)) week.closedIds.push_back(row.id);
      // A ticket counts as open on the reference day when it was created on or before it and
      // closed after it; one closed on the reference day itself is not counted.
      if (row.created <= reference && reference < row.closed) ++week.openAtEnd;
    }
    for (const OpenTicket& t : open) {
      if (in_range(t.created, start, end)) ++week.created;
      // A still-open ticket counts at every reference day from its creation on.
      if (t.created <= reference) ++week.openAtEnd;
    }
    week.closed = static_cast<std::uint32_t>(week.closedIds.size());
    weeks.push_back(std::move(week));
  }
  return weeks;
}

// Aggregates the closed and open items per project. The week-by-week closed counts are derived
// from each week's closedIds.
std::vector<ProjectFlow> project_flows(const std::vector<ClosedItem>& closed, const std::vector<OpenRow>& open,
                                       const std::vector<WeekFlow>& weeks, const cache::LoadedData& loaded) {
  std::map<std::uint64_t, ProjectFlow> by_id;
  for (const ClosedItem& item : closed) {
    ProjectFlow& flow = by_id[item.project];
    ++flow.closed;
    // value_or lets the first item seed both bounds: for days 4, then 9, min goes 4 → 4 and max
    // goes 4 → 9.
    flow.minDays = std::min(flow.minDays.value_or(item.days), item.days);
    flow.maxDays = std::max(flow.maxDays.value_or(item.days), item.days);
  }
  for (const OpenRow& row : open) {
    ProjectFlow& flow = by_id[row.project];
    ++flow.open;
    if (row.older) ++flow.older;
  }
  // The name of the project on its lowest-numbered cached ticket.
  std::map<std::uint64_t, const std::string*> names;
  // try_emplace keeps the first name met for each project in the iteration order of loaded.issues.
  for (const auto& [id, ticket] : loaded.issues) names.try_emplace(ticket.project.id, &ticket.project.name);

  std::map<std::uint64_t, std::uint64_t> project_of_closed;
  // If an id repeats, the later item's project wins.
  for (const ClosedItem& item : closed) project_of_closed.insert_or_assign(item.id, item.project);

  std::vector<ProjectFlow> flows;
  for (auto& [project, flow] : by_id) {
    flow.projectId = project;
    if (const auto name = names.find(project); name != names.end()) flow.project = *name->second;
    for (const WeekFlow& week : weeks) {
      // Counts each week's closed ids whose closed item belongs to this project; an id without an
      // item counts nowhere.
      flow.perWeek.push_back(static_cast<std::uint32_t>(std::ranges::count_if(week.closedIds, [&](std::uint64_t id) {
        const auto found = project_of_closed.find(id);
        return found != project_of_closed.end() && found->second == project;
      })));
    }
    flows.push_back(std::move(flow));
  }
  // Projects with the most older open tickets come first, then those with the most closed, then by
  // name; stable_sort keeps the ascending-id order of by_id for equal names.
  std::ranges::stable_sort(flows, [](const ProjectFlow& a, const ProjectFlow& b) {
    if (a.older != b.older) return a.older > b.older;
    if (a.closed != b.closed) return a.closed > b.closed;
    return a.project < b.project;  // an absent name first
  });
  return flows;
}

// The current sprint's report and the one before it, of the same project.
void add_sprint_reports(TeamHistory& out, const cache::LoadedData& loaded, std::span<const std::uint64_t> filter,
                        const files::TeamSettings& team, calendar::Timestamp now) {
  // When the team has no sprints, both reports stay unset.
  if (team.noSprints) return;
  const Date today = platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(now));
  std::vector<const cache::Issue*> team_tickets;
  for (const auto& [id, ticket] : loaded.issues) {
    if (std::ranges::find(team.projects, ticket.project.id) != team.projects.end()) team_tickets.push_back(&ticket);
  }
  const std::vector<sprint::Candidate> candidates = sprint::team_sprints(loaded.issues, team);
  const sprint::Candidate* chosen = sprint::current_sprint(candidates, today);
  if (chosen == nullptr) return;
  const auto weeks = sprint::sprint_weeks(*chosen, candidates);
  // No report is attached when the sprint's weeks cannot be derived or the sprint is stale.
  if (!weeks || sprint::is_stale(*chosen, *weeks, today)) return;
  auto report_of = [&](const sprint::Candidate& c) {
    return sprint_report::build_sprint_report(loaded, team.people, team_tickets, {c.sprint, c.due, c.project}, *weeks,
                                              now);
  };
  auto current = report_of(*chosen);
  if (!current) return;
  const sprint::Candidate* previous = nullptr;
  for (const sprint::Candidate& c : candidates) {
    // The previous sprint must be of the same project and due before the current report's start;
    // among those the latest due wins, and on equal due the smaller sprint id wins.
    if (c.project != current->projectId || c.due >= current->from) continue;
    if (!previous || c.due > previous->due || (c.due == previous->due && c.sprint.id < previous->sprint.id)) {
      previous = &c;
    }
  }
  // The project filter is checked only after the current report is built; a project outside the
  // filter leaves both reports unset.
  if (!admitted(filter, current->projectId)) return;
  if (previous != nullptr) out.previousSprint = report_of(*previous);
  out.sprint = std::move(current);
}

// This must equal the number of ReasonKind values, since a kind's value indexes the `listed`
// array.
constexpr std::size_t kReasonKinds = 5;

// Why an idle ticket waits, with the fact shown beside it.
std::pair<ReasonKind, screen::Detail> idle_reason(const cache::Issue& ticket, const cache::LoadedData& loaded,
                                                  const files::TeamSettings& team, const reaction::LoginList& logins,
                                                  Date since) {
  // The first blocker not known to be closed decides the reason, and a blocker missing from the
  // cache counts as open.
  for (const std::uint64_t blocker : cache::blocker_ids(ticket)) {
    const auto known = loaded.blockers.find(blocker);
    if (known == loaded.blockers.end() || known->second.open) return {ReasonKind::Blocked, screen::BlockedBy{blocker}};
  }
  // Only a mention, a comment or the helpdesk flag asks for an answer. A
  // mention needs the person's "@login" in a comment; the other two happen
  // only on the person's own ticket. The notes are read once for all
  // teammates (a note's markup is looked up in the team's logins once), and
  // only those whose markup may mention one of them are parsed.
  reaction::TicketNotes notes(ticket);
  // Indexed by position in team.people, the same order as the logins handed to text_mentioned.
  std::vector<bool> mentioned(team.people.size());
  for (const cache::Journal& journal : ticket.journals)
    for (const std::uint32_t which : notes.text_mentioned(journal, logins)) mentioned[which] = true;
  std::optional<Date> asked;
  for (std::size_t which = 0; which < team.people.size(); ++which) {
    const files::Teammate& mate = team.people[which];
    const bool own = ticket.author.id == mate.id || (ticket.assigned_to && ticket.assigned_to->id == mate.id);
    // A teammate is asked only when the ticket is their own or a comment mentions them.
    if (!own && !mentioned[which]) continue;
    const auto waits = stuck::teammate_reaction(ticket, mate, loaded, notes);
    if (!waits) continue;
    using reaction::ReactionKind;
    const ReactionKind kind = waits->reaction.kind;
    // Other reaction kinds, such as an assignment or a resolution, do not count as a question
    // waiting for an answer.
    if (kind != ReactionKind::Mentioned && kind != ReactionKind::Commented && kind != ReactionKind::NeedsReaction) {
      continue;
    }
    // The earliest parsable reaction date across all teammates is kept.
    if (const auto on = local_date_of(waits->reaction.at); on && (!asked || *on < *asked)) asked = on;
  }
  if (asked) return {ReasonKind::Answer, screen::Asked{*asked}};
  // A ticket sitting in the resolved status waits for acceptance, but only when it is neither
  // blocked nor asked.
  if (const auto resolved = cache::resolved_status(loaded.lookups); resolved && *resolved == ticket.status.id) {
    return {ReasonKind::Acceptance, screen::LastChange{since}};
  }
  // An assigned ticket that falls through all the checks is Quiet; an unassigned one is Unowned.
  return {ticket.assigned_to ? ReasonKind::Quiet : ReasonKind::Unowned, screen::LastChange{since}};
}

}  // namespace

std::optional<IdleSummary> idle_summary(const cache::LoadedData& loaded,
                                        const std::map<std::uint64_t, std::vector<calendar::Date>>& absences,
                                        std::span<const std::uint64_t> projects,
                                        const files::TeamSettings& team, const std::map<std::uint64_t, bool>& standing,
                                        calendar::Timestamp now) {
  IdleSummary out;
  std::array<std::vector<IdleItem>, kReasonKinds> listed;
  const Date today = local_date_at(now);
  std::vector<std::string> team_logins;
  for (const files::Teammate& mate : team.people) team_logins.push_back(mate.login);
  const sanitize::LoginIndex login_index(team_logins);
  // The single LoginList and index are built once and reused for every ticket's mention lookup.
  const reaction::LoginList logins{0, team_logins, {}, &login_index};
  for (const auto& [id, ticket] : loaded.issues) {
    // Standing tickets are skipped entirely and count in neither open nor moving.
    if (!admitted(projects, ticket.project.id) || standing.contains(id)) continue;
    if (!loaded.openStatusIds.contains(ticket.status.id)) continue;
    if (std::ranges::find(team.projects, ticket.project.id) == team.projects.end()) continue;
    ++out.open;
    // An unassigned ticket uses person 0, which then also selects the absences of key 0.
    const std::uint64_t person = ticket.assigned_to ? ticket.assigned_to->id : 0;
    // Idle time is counted from the ticket's assignment to its current person, not from its last
    // change.
    const auto since = local_date_of(cache::find_assignment(ticket, person).first);
    std::uint32_t waiting = 0;
    if (since) {
      const auto away = absences.find(person);
      // The person's absence days are left out of the working-day count.
      waiting = away == absences.end() ? calendar::count_working_days(*since, today)
                                              : calendar::count_working_days_except(*since, today, away->second);
    }
    // An unparsable assignment date leaves waiting at 0, so the ticket is counted as moving; this
    // is why *since is only used below once it has been parsed.
    if (waiting <= 1) {
      ++out.moving;
      continue;
    }
    auto [kind, detail] = idle_reason(ticket, loaded, team, logins, *since);
    listed[static_cast<std::size_t>(kind)].push_back({ticket.subject, detail, id, ticket.project.id, waiting});
  }
  // A team with no open tickets in scope yields no idle summary at all.
  if (out.open == 0) return std::nullopt;
  for (std::size_t k = 0; k < kReasonKinds; ++k) {
    if (listed[k].empty()) continue;
    ReasonGroup group{std::move(listed[k]), 0, static_cast<ReasonKind>(k)};
    // Within a group, the tickets waiting longest come first, and ties keep their ascending-id
    // order.
    std::ranges::stable_sort(group.tickets, [](const IdleItem& a, const IdleItem& b) { return a.days > b.days; });
    for (const IdleItem& item : group.tickets) group.days += item.days;
    out.reasons.push_back(std::move(group));
  }
  // Groups are ordered by their total waiting days, largest first.
  std::ranges::stable_sort(out.reasons, [](const ReasonGroup& a, const ReasonGroup& b) { return a.days > b.days; });
  return out;
}

TeamHistory build_history(const files::HistoryFile& history, const cache::LoadedData& loaded,
                          const stuck::StuckInputs& marks, Date today,
                          std::span<const std::uint64_t> projects, const files::TeamSettings& team,
                          calendar::Timestamp now) {
  TeamHistory out;
  const Date monday = calendar::monday_of(today);
  // Example: with kWeeks of 8 this is the Monday 49 days before this week's Monday.
  const Date window_start = calendar::add_days(monday, -7 * (kWeeks - 1));

  std::vector<files::Closed> rows = history_rows(history, loaded, today);
  // Rows closed before the window can't be open at any reference day inside it, so dropping them
  // leaves every weekly count unchanged.
  std::erase_if(rows, [&](const files::Closed& row) {
    return row.closed < window_start || !admitted(projects, row.project);
  });

  for (const files::Closed& row : rows) {
    // Each closed item's days are the working days from creation to closing, without absences.
    out.closed.push_back({row.id, row.project, calendar::count_working_days(row.created, row.closed)});
  }
  std::vector<std::uint32_t> days;
  for (const ClosedItem& item : out.closed) days.push_back(item.days);
  std::ranges::sort(days);
  if (days.size() >= kFewestForUsual) {
    // The percentiles are taken over the sorted list of working days, and the count of samples is
    // kept beside them.
    out.usual = screen::Usual{*norms::percentile(days, 50), *norms::percentile(days, 85),
                              static_cast<std::uint32_t>(days.size())};
  }

  const std::vector<OpenTicket> open = open_tickets(history, loaded, projects);
  for (const OpenTicket& t : open) {
    const std::uint32_t age = calendar::count_working_days(t.created, today);
    // A row is marked older only when a usual time exists and the ticket's age is strictly above
    // its 85th percentile.
    out.open.push_back({t.ticket->subject, t.ticket->status.name, t.ticket->id, t.ticket->project.id, age,
                        out.usual && age > out.usual->p85});
  }
  std::ranges::stable_sort(out.open, [](const OpenRow& a, const OpenRow& b) { return a.days > b.days; });

  out.weeks = weekly_flow(rows, open, monday, today);
  out.projects = project_flows(out.closed, out.open, out.weeks, loaded);
  out.idle = idle_summary(loaded, marks.absences, projects, team,
                          standing::standing_tickets(loaded, marks.standing_overrides, today), now);
  add_sprint_reports(out, loaded, projects, team, now);
  // This reflects whether the history was ever fetched, independent of whether any rows survived
  // the filters.
  out.hasHistory = history.fetched_on.has_value();
  return out;
}

}  // namespace team_history
