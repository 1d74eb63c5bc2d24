/*
 * Maps the shared folder's accepted file to ticket id and accepted journal id, and decides from
 * that map whether a ticket still waits. It waits when no acceptance is recorded, or when a
 * journal newer than the accepted one exists.
 */
#include "mcp/rows/accepted.h"

#include <algorithm>

#include "velloran/signals.h"

namespace cache {

std::uint64_t latest_journal_id(const Issue& ticket) {
  std::uint64_t latest = 0;
  // Takes the maximum rather than the last entry, so the order of the journals doesn't matter.
  for (const auto& journal : ticket.journals) latest = std::max(latest, journal.id);
  return latest;
}

}  // namespace cache

namespace mcp {

bool still_waiting(const cache::Issue& ticket, const AcceptedMap& accepted) {
  const auto entry = accepted.find(ticket.id);
  // An accepted journal id of 0 counts as never accepted, so such a ticket waits even when it has
  // no journals at all.
  if (entry == accepted.end() || entry->second == 0) return true;
  // Something new happened after the user accepted it.
  return cache::latest_journal_id(ticket) > entry->second;
}

std::expected<AcceptedMap, std::string> read_accepted(const std::filesystem::path& shared) {
  auto file = store::load_accepted(shared, signals::kAcceptedStore);
  if (!file) return std::unexpected("The accepted file can't be read: " + file.error().message);
  AcceptedMap out;
  for (const auto& accept : file->accepted) out[accept.issueId] = accept.journalId;
  return out;
}

}  // namespace mcp
