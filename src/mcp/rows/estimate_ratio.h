// How far the estimates the assistant proposed lie from the estimates the
// tickets carry now.
//
// A walk over Velloran's signals, in their stored order, that yields one
// ratio per recent estimate proposal whose ticket is cached with an
// estimate: the ticket's `estimated_hours` over the hours the proposal
// recorded. The proposals list collects them and reports their rounded
// median (signals::median_rounded). Whether the user accepted, dismissed or
// edited a proposal does not matter here.
//
//   EstimateRatioWalk walk{signals, "estimate", since, loaded.issues};
//   std::vector<double> ratios;
//   while (auto ratio = next_estimate_ratio(walk)) ratios.push_back(*ratio);
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>

#include "calendar/calendar_types.h"
#include "velloran/cache_records.h"
#include "velloran/signals.h"

namespace mcp {

struct EstimateRatioWalk {
  std::span<const signals::Signal> remaining;
  std::string_view kind;
  // Signals dated before this day, in the offset written with them, are
  // passed over.
  calendar::Date earliest;
  const std::map<std::uint64_t, cache::Issue>& tickets;
};

// The ratio of the next signal that qualifies, moving the walk past it; none
// at the end.
[[nodiscard]] std::optional<double> next_estimate_ratio(EstimateRatioWalk& walk);

}  // namespace mcp
