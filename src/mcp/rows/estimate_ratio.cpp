/*
 * Pops signals off the front of the span until one is a proposal of the walk's kind, recent
 * enough, with a positive value and a cached ticket carrying an estimate.
 */
#include "mcp/rows/estimate_ratio.h"

namespace mcp {

std::optional<double> next_estimate_ratio(EstimateRatioWalk& walk) {
  while (!walk.remaining.empty()) {
    const signals::Signal& signal = walk.remaining.front();
    walk.remaining = walk.remaining.subspan(1);
    if (signal.feature != signals::Feature::Proposal || signal.kind != walk.kind) continue;
    const auto date = signals::written_date(signal.at);
    if (!date || *date < walk.earliest) continue;
    // The negated comparison also rejects NaN, so the divisor is positive; 8 estimated hours over
    // 4 proposed gives 2.
    if (!signal.value || !(*signal.value > 0)) continue;
    const auto ticket = walk.tickets.find(signal.issueId);
    if (ticket == walk.tickets.end() || !ticket->second.estimated_hours) continue;
    return *ticket->second.estimated_hours / *signal.value;
  }
  return std::nullopt;
}

}  // namespace mcp
