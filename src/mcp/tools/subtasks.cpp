/*
 * Answers `subtasks`. It waits for a fresh on-demand list, rechecks an empty list of an uncached
 * ticket, then builds rows from the newer copies in ascending id.
 */
#include "mcp/tools/subtasks.h"

#include <algorithm>
#include <vector>

#include "cache/cache.h"
#include "mcp/call/fresh_cache.h"
#include "mcp/call/read_frame.h"
#include "mcp/rows/result_rows.h"

namespace mcp {

ToolOutcome subtasks(CallContext& context, std::uint64_t id) {
  W5_TRY(base_url, check_server(context));
  W5_TRY(loaded, await_fresh_ticket(context, id, on_demand::Kind::Subtasks));
  // The list of the cache that `await_fresh_ticket` returned.
  const cache::Subtasks& list = loaded->subtasks.at(id);
  if (list.issues.empty() && !cache::contains_ticket(*loaded, id, false)) {
    // Only its failure counts: the reply stays with the list as it was found.
    if (auto checked = with_fresh_cache(context, id); !checked) return std::move(checked.error());
    // Puts that earlier cache back, so the frame reads the same cache the list came from.
    context.use_cache(loaded);
  }
  W5_TRY(frame, load_read_frame(context, std::move(base_url)));
  std::vector<const cache::Issue*> tickets = pick_newer_tickets(list.issues, frame.loaded->issues);
  std::ranges::stable_sort(tickets, {}, &cache::Issue::id);

  // The reply's time is the list's fetch time, not the cache's.
  const SubtasksReply reply{fetch_time_text(list.fetchedAt), id, ticket_rows(tickets, frame)};
  return finish_reply(frame, std::move(reply));
}

}  // namespace mcp
