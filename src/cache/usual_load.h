// A person's usual number of open tickets, from the daily counts that
// Velloran recorded in loads.json and those rebuilt from the team's history
// for days it did not record (team_history::history_with_loads).
//
// The person card, the team load and the Daily screen all take a person's
// usual load from here, so that they never disagree. Pure functions; nothing
// fails.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "velloran/history.h"

namespace mcp {

// The nearest-rank median (the lower middle value for an even count) of the
// values; none below 5 values, too few to call anything usual.
[[nodiscard]] std::optional<std::uint32_t> median_days(std::vector<std::uint32_t> values);

// The median of the person's counts on the newest 20 dates that hold one,
// a date's recorded count winning over its rebuilt one; none below 5 such
// dates.
[[nodiscard]] std::optional<std::uint32_t> usual_load(const files::LoadFile& loads, std::uint64_t person);

}  // namespace mcp
