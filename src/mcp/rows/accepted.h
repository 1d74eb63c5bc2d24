// What the user accepted of the tickets that wait for them, shared by the
// tools and the screens that mark waiting rows: the accepted map read from
// the shared folder's `accepted.json`, and the rule by which a ticket still
// waits after the user accepted it. Reads only that file; writes nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>

#include "velloran/cache_records.h"

namespace mcp {

// Ticket id -> the journal id up to which the user accepted its waiting.
using AcceptedMap = std::map<std::uint64_t, std::uint64_t>;

// The accepted map of the shared folder's `accepted.json`, read as the
// accepted file (`store::load_accepted`): empty when the file is missing; a
// ticket listed twice keeps its later entry. The error is the tool's answer.
[[nodiscard]] std::expected<AcceptedMap, std::string> read_accepted(const std::filesystem::path& shared);

// Whether a ticket that the reaction rules hold for the viewer still waits:
// the user has not accepted it since its latest journal.
[[nodiscard]] bool still_waiting(const cache::Issue& ticket, const AcceptedMap& accepted);

}  // namespace mcp

namespace cache {

// The largest journal id of the ticket; 0 without journals.
[[nodiscard]] std::uint64_t latest_journal_id(const Issue& ticket);

}  // namespace cache
