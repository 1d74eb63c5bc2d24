// Whether the Moved view may read a period: Velloran keeps the team's
// tickets on this computer only from the start of last week or of the
// previous sprint, whichever is earlier, so an older period is refused with
// a sentence telling the assistant where to read it instead.
//
// Every step moves a period at least one day back, so a step larger than
// the days between today and the oldest kept day is refused before any
// period is worked out: {"range":"lastWeek","step":4000000000} answers at
// once. Pure: the team settings and now come in, the local zone is the
// process's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "analytics/moved.h"
#include "calendar/calendar_types.h"
#include "velloran/settings.h"

namespace mcp {

// None when the period may be read, else the refusal.
[[nodiscard]] std::optional<std::string> moved_range_bounds(const files::TeamSettings& team, moved::Range range,
                                                            std::uint32_t step, calendar::Timestamp now);

}  // namespace mcp
