// The daily counts of open tickets per person that a usual load is taken
// from (mcp::usual_load): the counts Velloran recorded in loads.json, and
// for the people it recorded on too few days the last twenty working days
// rebuilt from history.json and the cache.
//
// Never fails: a missing or broken file counts as empty.
#pragma once

#include "calendar/calendar_types.h"
#include "mcp/call/context.h"
#include "velloran/cache_records.h"
#include "velloran/history.h"

namespace mcp {

// `loads` with its rebuilt table filled as of `today`.
[[nodiscard]] files::LoadFile load_history_and_loads(const files::LoadFile& loads, const files::HistoryFile& history,
                                                     const cache::LoadedData& loaded, calendar::Date today);
// The same from the call's loads.json and history.json, kept with the call's
// cache for the next call on it with the same files on the same day.
[[nodiscard]] files::LoadFile load_history_and_loads(CallContext& context, const cache::LoadedData& loaded,
                                                     calendar::Date today);

}  // namespace mcp
