#include "mcp/tools/withdraw_proposal.h"

#include <gtest/gtest.h>

#include <string>

#include "support/propose_cache_world.h"

namespace {

using testing_support::compact;
using testing_support::ProposeCacheWorld;
using testing_support::Ticket;

// Pending: an estimate (1), a hand-off (2) and an entry of a newer Velloran
// (6); 3 was answered, and the next id is 9.
constexpr std::string_view kWithdrawFile =
    R"({"next":9,"list":[)"
    R"({"id":1,"createdAt":"2025-03-09T08:00:00Z","source":"agent","issueId":7,"subject":"Seven","why":"w","kind":"estimate","hours":2.0,"current":null},)"
    R"({"id":2,"createdAt":"2025-03-09T08:00:00Z","source":"agent","issueId":7,"subject":"Seven","why":"w","kind":"handOff","assigneeId":5,"assignee":"Anna Nowak","statusId":null,"status":null,"note":null},)"
    R"({"id":6,"createdAt":"2025-03-09T08:00:00Z","source":"agent","issueId":7,"subject":"Seven","why":"w","kind":"poll","question":"?"}]})";

TEST(WithdrawProposal, RemovesAPendingProposalOnly) {
  ProposeCacheWorld world;
  world.tickets({Ticket(7)});
  world.shared.write("proposals.json", std::string(kWithdrawFile));
  // A refusal may write the file back, with the same proposals.
  const std::vector<std::string> before = world.pending();
  struct Case {
    std::uint64_t id;
    std::string error;
  };
  const Case cases[] = {
      {0, "Proposal 0 is not pending."},
      {3, "Proposal 3 is not pending."},
      {9, "Proposal 9 is not pending."},
      {6, "Proposal 6 comes from a newer Velloran. Ask the user to update Velloran before changing it."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(world.call("withdraw_proposal", R"({"id":)" + std::to_string(c.id) + "}"), "error: " + c.error);
    EXPECT_EQ(world.pending(), before);
  }
  EXPECT_EQ(world.call("withdraw_proposal", R"({"id":1})"),
            compact(R"({"fetchedAt":"2025-03-10T08:00:00Z","id":1,"message":"Withdrawn."})"));
  ASSERT_EQ(world.pending().size(), 1u);
  EXPECT_TRUE(world.pending()[0].starts_with(R"({"id":2,)"));
  EXPECT_NE(world.proposals_file().find(R"("kind": "poll")"), std::string::npos);
  EXPECT_EQ(world.call("withdraw_proposal", R"({"id":1})"), "error: Proposal 1 is not pending.");

  // Only the fetch time is read from the cache: a cache that never synced
  // answers null, and a broken proposals file is the store's message.
  world.cache.fetchedAt.reset();
  world.save_cache();
  EXPECT_EQ(world.call("withdraw_proposal", R"({"id":2})"),
            compact(R"({"fetchedAt":null,"id":2,"message":"Withdrawn."})"));
  world.shared.write("proposals.json", R"({"next":3,"list":[7]})");
  EXPECT_EQ(world.call("withdraw_proposal", R"({"id":2})"),
            "error: invalid type: integer `7`, expected struct Proposal");
}

}  // namespace
