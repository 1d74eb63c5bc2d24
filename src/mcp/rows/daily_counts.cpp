/*
 * Builds the daily open-ticket counts by copying loads.json's record and letting team_history fill
 * its rebuilt table from history and the cache. The context overload memoizes the result in the
 * memo of the call's kept cache, keyed by day and both files.
 */
#include "mcp/rows/daily_counts.h"

#include "analytics/history_rows.h"
#include "mcp/call/state.h"

namespace mcp {

files::LoadFile load_history_and_loads(const files::LoadFile& loads, const files::HistoryFile& history,
                                       const cache::LoadedData& loaded, calendar::Date today) {
  files::LoadFile counts = loads;
  team_history::history_with_loads(counts, history, loaded, today);
  return counts;
}

files::LoadFile load_history_and_loads(CallContext& context, const cache::LoadedData& loaded, calendar::Date today) {
  const auto& kept = context.loaded_cache();
  // The memo belongs to the kept cache, so it is used only when `loaded` is that very object;
  // other data is rebuilt every time.
  if (!kept || kept->get() != &loaded) return load_history_and_loads(context.loads(), context.history(), loaded, today);
  // Rebuilding the counts walks every cached ticket.
  CacheMemo& memo = cache_memo(context.state(), *kept);
  auto& known = memo.daily_counts;
  // Rebuild when nothing is kept yet, the day changed, or either file differs from the stored
  // copy; the inputs are stored beside the counts for this comparison.
  if (!known || known->today != today || known->loads != context.loads() || known->history != context.history()) {
    known = CacheMemo::DailyCounts{context.loads(), context.history(), today,
                                   load_history_and_loads(context.loads(), context.history(), loaded, today)};
  }
  return known->counts;
}

}  // namespace mcp
