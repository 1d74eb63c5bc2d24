// Plan fill rows: the user's other open tickets that may fill the day's plan
// up to five entries, in the order the rules give them, without any learned
// model. The learned ordering of the day's tickets takes this list as its
// rule order.
//
// First the tickets with hours in the three-day window or opened or picked on
// the last working day (the most recent first), then those above the default
// priority, then the rest, longest in their status first. A ticket already
// in the plan, skipped today, standing or skipped twice lately fills nothing.
//
// Pure computation over the ranking, the plan context and now.
#pragma once

#include <vector>

#include "analytics/plan_entries.h"
#include "analytics/plan_windows.h"
#include "platform/clock.h"

namespace plan {

// One fill row (reason fill, tier 5) per eligible ticket of the context, sorted.
[[nodiscard]] std::vector<PlanEntry> workday_window(const PlanRanking& ranking, const PlanContext& context,
                                                    platform::Instant now);

// The same rows with the span of each row's ticket beside it, which the
// learned ordering reads again for its features.
struct FillWindow {
  std::vector<PlanEntry> rows;
  std::vector<WorkdaySpan> spans;  // by row
};
[[nodiscard]] FillWindow workday_window_spans(const PlanRanking& ranking, const PlanContext& context,
                                              platform::Instant now);

}  // namespace plan
