/*
 * Both functions look up a ticket id in the loaded cache and answer false or none when it is not
 * cached. is_cached_ticket admits tickets in an open status, dropping only the user's own ticket
 * in a closed status. long_stay_note gives a Longer note for a stay above the slow value.
 */
#include "cache/plan_filters.h"

namespace mcp {

bool is_cached_ticket(const cache::LoadedData& cache, const std::optional<cache::Me>& user, std::uint64_t ticket_id) {
  const auto found = cache.issues.find(ticket_id);
  if (found == cache.issues.end()) return false;
  const cache::Issue& ticket = found->second;
  if (!cache.openStatusIds.contains(ticket.status.id)) return false;
  // Without a signed-in user, or on a ticket not assigned to them, the open status alone admits
  // it.
  if (!user || !ticket.assigned_to || ticket.assigned_to->id != user->id) return true;
  return !cache::is_closed_status(cache.lookups, ticket.status.id);
}

std::optional<std::pair<std::uint64_t, cache::StayNote>> long_stay_note(const cache::LoadedData& cache,
                                                                        calendar::Timestamp now,
                                                                        const std::set<std::uint64_t>& leave_out,
                                                                        std::uint64_t ticket_id) {
  const auto found = cache.issues.find(ticket_id);
  if (found == cache.issues.end()) return std::nullopt;
  const auto usual = cache::usual_time_in_status(cache.status_norms, found->second, now);
  // The test is strict: a stay equal to slow gets no note, and no usual time gets none.
  if (!usual || usual->now <= usual->slow) return std::nullopt;
  if (leave_out.contains(ticket_id)) return std::nullopt;
  return std::pair{ticket_id, cache::StayNote{cache::StayKind::Longer, *usual}};
}

}  // namespace mcp
