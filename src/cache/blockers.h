// Which tickets block a ticket, read from its relations.
//
// "blocks" means `issue_id` blocks `issue_to_id`; "blocked" means `issue_id`
// is blocked by `issue_to_id`. The relation type must match exactly (a
// capital "Blocks" is some other relation). Whether a blocker is still open
// is not decided here: the cache's `blockers` map says that.
#pragma once

#include <cstdint>
#include <vector>

#include "velloran/cache_records.h"

namespace cache {

// The ids of the tickets that block `ticket`, in the order of its relations,
// repeats kept; empty when it has no relations.
[[nodiscard]] std::vector<std::uint64_t> filter_blocking_relations(const Issue& ticket);

// The same ids, ascending, each once.
[[nodiscard]] std::vector<std::uint64_t> blocker_ids(const Issue& ticket);

}  // namespace cache
