/*
 * Checks two readers of ticket 5's relations. filter_blocking_relations keeps, in stored order and
 * with repeats, each relation that blocks 5: a "blocks" whose target is 5, or a "blocked" that
 * starts from 5. blocker_ids reduces those to ascending ids without duplicates. The kind must
 * match exactly, so "Blocks" and "blocked " are left out.
 */
#include "cache/blockers.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/cache_builder.h"

namespace cache {
namespace {

using testing_support::Ticket;
using Ids = std::vector<std::uint64_t>;

TEST(Blockers, RelationsThatBlockTheTicket) {
  struct Case {
    const char* name;
    std::vector<Relation> relations;
    Ids in_order;
    Ids ids;
  };
  const Case cases[] = {
      {"blocks toward the ticket", {{7, 5, "blocks"}}, {7}, {7}},
      {"blocked from the ticket", {{5, 8, "blocked"}}, {8}, {8}},
      {"both ways to one ticket", {{7, 5, "blocks"}, {5, 7, "blocked"}}, {7, 7}, {7}},
      {"the ticket blocks another", {{5, 9, "blocks"}, {9, 5, "blocked"}}, {}, {}},
      {"other kinds and other cases", {{7, 5, "Blocks"}, {5, 7, "relates"}, {5, 7, "blocked "}}, {}, {}},
      {"sorted ascending", {{5, 30, "blocked"}, {12, 5, "blocks"}, {5, 12, "blocked"}}, {30, 12, 12}, {12, 30}},
  };
  for (const Case& c : cases) {
    Issue ticket = Ticket(5);
    ticket.relations = c.relations;
    EXPECT_EQ(filter_blocking_relations(ticket), c.in_order) << c.name;
    EXPECT_EQ(blocker_ids(ticket), c.ids) << c.name;
  }
  // A ticket with no relations at all gives an empty id list.
  EXPECT_EQ(blocker_ids(Ticket(5)), Ids{});
}

}  // namespace
}  // namespace cache
