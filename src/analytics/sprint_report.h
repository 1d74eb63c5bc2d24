// How one sprint's scope changed and where it stands: the tickets in it at
// the end of its first day, those that joined and left while it ran (with
// the day), and of those in it at the cut-off how many are closed and which
// are still open, with their age in working days.
//
// A ticket's sprint and status at any moment are rebuilt from its journal
// changes: the value at T is the old value of the earliest change after T,
// or the current value when nothing changed after T. The sprint runs for
// 7 × weeks days ending with its last day D; its first day ends at 23:59:59
// local time, so what happened that day is the starting scope, and the
// cut-off is now or 23:59:59 local time on D, whichever is earlier:
//
//   2 weeks, D = Sunday 2025-03-16: from 2025-03-03, start moment
//   2025-03-03 23:59:59 local, end moment 2025-03-16 23:59:59 local.
//
// A journal whose time does not read is ignored, a value that does not read
// as an id is no value, and a ticket whose creation time does not read is
// taken as it is now (its journals still tell when it joined or left). The
// report is absent only when a boundary moment does not exist in the local
// zone. Pure: reads the loaded cache, the team and the shared calendar.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar_types.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace sprint_report {

struct SprintAddedRow {
  std::uint64_t id = 0;
  std::string subject;
  calendar::Date on;   // the local date it joined
  std::string status;  // at the cut-off
  bool closed = false;
  bool outside = false;  // its author is neither a teammate nor the user
  friend bool operator==(const SprintAddedRow&, const SprintAddedRow&) = default;
};

// Where a ticket that left the sprint is at the cut-off.
struct Dropped {
  enum class Kind { Sprint, None, Other };  // Other: a sprint no cached ticket carries
  Kind kind = Kind::None;
  std::string name;  // of the sprint, for Sprint
  friend bool operator==(const Dropped&, const Dropped&) = default;
};

struct SprintRemovedRow {
  std::uint64_t id = 0;
  std::string subject;
  calendar::Date on;  // the local date it last left
  Dropped to;
  friend bool operator==(const SprintRemovedRow&, const SprintRemovedRow&) = default;
};

struct SprintOpenRow {
  std::uint64_t id = 0;
  std::string subject;
  std::string status;
  std::uint32_t ageDays = 0;  // working days from its creation to the cut-off
  std::uint32_t sprints = 0;  // different sprints it has been in
  friend bool operator==(const SprintOpenRow&, const SprintOpenRow&) = default;
};

struct SprintReport {
  std::string name;
  std::vector<SprintAddedRow> added;      // by day, then id
  std::vector<SprintRemovedRow> removed;  // by day, then id
  std::vector<SprintOpenRow> openRows;    // oldest first, then id
  std::uint64_t projectId = 0;
  calendar::Date from;
  calendar::Date to;
  std::uint32_t start = 0;   // in the sprint at the start moment
  std::uint32_t closed = 0;  // in it at the cut-off, not in an open status
  std::uint32_t open = 0;    // in it at the cut-off, in an open status
  bool ended = false;        // now is after the end moment
  friend bool operator==(const SprintReport&, const SprintReport&) = default;
};

// The sprint a report is about: the record a ticket carries, its last day
// and the project it was found in.
struct ReportedSprint {
  cache::Sprint sprint;
  calendar::Date last_day;
  std::uint64_t project = 0;
};

// Only `candidates` can enter the report; `weeks` is at least 1.
[[nodiscard]] std::optional<SprintReport> build_sprint_report(const cache::LoadedData& loaded,
                                                              const std::vector<files::Teammate>& people,
                                                              std::span<const cache::Issue* const> candidates,
                                                              const ReportedSprint& reported, std::uint32_t weeks,
                                                              calendar::Timestamp now);

// The ticket's sprint id at `t`: none before its creation.
[[nodiscard]] std::optional<std::uint64_t> sprint_at(const cache::Issue& ticket, calendar::Timestamp t);

// The value of attribute `name` at `t`, from `journals` in journal order and
// the value it has now.
[[nodiscard]] std::optional<std::uint64_t> attr_value_at(std::span<const cache::Journal* const> journals,
                                                         std::string_view name, std::optional<std::uint64_t> current,
                                                         calendar::Timestamp t);

// The different sprint ids the ticket has carried, now and in its journals.
[[nodiscard]] std::uint32_t sprint_count(const cache::Issue& ticket);

}  // namespace sprint_report
