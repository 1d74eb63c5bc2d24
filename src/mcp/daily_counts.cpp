/*
 * Builds the daily counts by applying the team history and the loaded cache to a copy of the loads
 * file, so the inputs stay as read. The context overload takes both files from the call.
 */
#include "mcp/daily_counts.h"

#include "analytics/history_rows.h"

namespace mcp {

files::LoadFile load_history_and_loads(const files::LoadFile& loads, const files::HistoryFile& history,
                                       const cache::LoadedData& loaded, calendar::Date today) {
  files::LoadFile counts = loads;
  team_history::history_with_loads(counts, history, loaded, today);
  return counts;
}

files::LoadFile load_history_and_loads(CallContext& context, const cache::LoadedData& loaded, calendar::Date today) {
  return load_history_and_loads(context.loads(), context.history(), loaded, today);
}

}  // namespace mcp
