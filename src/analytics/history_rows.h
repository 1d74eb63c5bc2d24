// The team's closed tickets of the last eight weeks, how long each project
// usually takes to close a ticket, and the open-ticket counts of the days
// that Velloran did not record for a person.
//
// history.json holds what Velloran last read of the team's closed tickets;
// the cache of the call is newer, so the rows are brought up to date with
// it: a ticket the cache shows open again leaves the rows, and a ticket the
// cache shows closed by one of the team's people joins them (or replaces
// its older record). loads.json records, per working day, how many open
// tickets each person held; for a person with at most four recorded days
// the last twenty working days are rebuilt from the cache's assignment
// changes and the closed rows, so that a usual load can be told early.
//
// Dates are local dates of the process zone; day counts are working days of
// the shared calendar (a < d <= b). Everything is a pure function of its
// arguments; nothing fails, nothing is written: an unreadable date makes a
// ticket or journal not count.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "calendar/calendar_types.h"
#include "velloran/cache_records.h"
#include "velloran/history.h"

namespace team_history {

// How one project's tickets usually close. The three optional figures are
// there together, from at least 8 closed rows, or not at all.
struct ProjectCloseTimes {
  std::optional<std::uint32_t> medianDays;
  std::optional<std::uint32_t> p80Days;
  std::optional<std::uint32_t> olderThanUsual;  // open tickets older than p80Days
  std::uint32_t closedThisWeek = 0;             // from this week's Monday to the as-of date
  friend bool operator==(const ProjectCloseTimes&, const ProjectCloseTimes&) = default;
};

// The closed rows as of `as_of`, ascending by ticket id: those closed on or
// after 56 days before it (none later is cut off).
[[nodiscard]] std::vector<files::Closed> history_rows(const files::HistoryFile& history,
                                                      const cache::LoadedData& loaded, calendar::Date as_of);

// Per project of the rows, ascending by project id.
[[nodiscard]] std::map<std::uint64_t, ProjectCloseTimes> history_by_date(std::span<const files::Closed> rows,
                                                                         const cache::LoadedData& loaded,
                                                                         calendar::Date as_of);

// Fills `loads.estimated` for each person of the history with at most four
// recorded days: every one of the 20 working days before `as_of` that has
// no recorded count for them. Nothing else of `loads` changes.
void history_with_loads(files::LoadFile& loads, const files::HistoryFile& history, const cache::LoadedData& loaded,
                        calendar::Date as_of);

}  // namespace team_history
