/*
 * Creates the shared placeholder table and keeps one cache memo per loaded cache.
 */
#include "mcp/call/state.h"

namespace mcp {

std::shared_ptr<secrets::PlaceholderTable> make_placeholder_table() {
  return std::make_shared<secrets::PlaceholderTable>();
}

CacheMemo& cache_memo(ServerState& state, const std::shared_ptr<const cache::LoadedData>& loaded) {
  // Compared by pointer, so a cache loaded again into a new object starts an empty memo.
  if (!state.cache_memo || state.cache_memo->loaded != loaded) {
    state.cache_memo = std::make_shared<CacheMemo>();
    state.cache_memo->loaded = loaded;
  }
  return *state.cache_memo;
}

}  // namespace mcp
