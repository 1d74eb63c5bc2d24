// The two ticket filters of the week plan: which candidate ids may enter the
// plan at all, and which plan rows have stayed in their status longer than
// their project usually does.
//
// Both read the loaded cache of the call and keep nothing. An open ticket
// assigned to the signed-in user in a closed status (resolved, waiting for
// someone's confirmation) is done as far as the user's plan goes; the same
// ticket with a teammate or nobody still counts.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "cache/status_facts.h"
#include "calendar/calendar_types.h"
#include "velloran/cache_records.h"

namespace mcp {

// Cached, in an open status (no open statuses: nothing is), and not the
// user's own ticket in a closed status.
[[nodiscard]] bool is_cached_ticket(const cache::LoadedData& cache, const std::optional<cache::Me>& user,
                                    std::uint64_t ticket_id);

// (ticket id, a `Longer` note) when the cached ticket has stayed in its
// status past the usual slow value of its project, unless `leave_out` holds
// the id; none otherwise. A stay equal to the slow value gets no note.
[[nodiscard]] std::optional<std::pair<std::uint64_t, cache::StayNote>> long_stay_note(
    const cache::LoadedData& cache, calendar::Timestamp now, const std::set<std::uint64_t>& leave_out,
    std::uint64_t ticket_id);

}  // namespace mcp
