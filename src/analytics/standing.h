// Standing tickets: open tickets that are kept apart from ordinary work
// (the Stuck rows leave them out). A ticket is standing when the user marked
// it so in Velloran, or when it is detected: created at least 90 days ago, in
// its current status for at least 60 days, and with at least four of the
// user's `myWeeks` dates on or after the Monday seven weeks before the
// current week's Monday. The user's mark wins over detection both ways.
//
//   as of Wednesday 2025-06-18: the cut-off is Monday 2025-04-28
//
// Day differences are whole calendar days between UTC dates; no working-day
// calendar is involved. The marks come from `standing.json` in the shared
// folder, read without its lock; nothing here writes a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "calendar/calendar_types.h"
#include "velloran/cache_records.h"

namespace standing {

enum class StandingClass { Marked, Detected, NotStanding };

// The user's marks, ticket id to standing or not. A missing store is empty;
// a store that does not read is empty too, after a warning under
// "qm_team_lib::standing".
[[nodiscard]] std::map<std::uint64_t, bool> read_standing_overrides(const std::filesystem::path& shared);

// The class of one ticket with its `myWeeks` dates, as of `as_of`, under
// the user's mark (none: no mark).
[[nodiscard]] StandingClass classify_standing(const cache::Issue& ticket, const std::set<calendar::Date>& dates,
                                              calendar::Date as_of, std::optional<bool> mark);

// The ticket's id and class, with its dates looked up in `loaded` and its
// mark in `overrides`.
[[nodiscard]] std::pair<std::uint64_t, StandingClass> standing_of_ticket(
    const cache::LoadedData& loaded, const std::map<std::uint64_t, bool>& overrides, const cache::Issue& ticket,
    calendar::Date as_of);

// The standing open tickets: id to true when detected, false when marked.
[[nodiscard]] std::map<std::uint64_t, bool> standing_tickets(const cache::LoadedData& loaded,
                                                             const std::map<std::uint64_t, bool>& overrides,
                                                             calendar::Date as_of);

}  // namespace standing
