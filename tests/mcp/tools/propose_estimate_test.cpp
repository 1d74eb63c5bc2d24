/*
 * Tests the estimate proposal tool in a simulated cache world. It covers the frame helpers that
 * find an open team ticket and build the masked text map, the order in which the tool refuses bad
 * arguments, the fields a stored estimate entry holds, and that a pseudonym table changed by
 * another process mid-call does not rerun the call. world.call returns either "error: " text or
 * the compact JSON reply. No refusal may write the proposals file. Stored entries are read back
 * through world.pending().
 */
#include "mcp/tools/propose_estimate.h"

#include <gtest/gtest.h>

#include <string>

#include "mcp/protocol/dispatch.h"
#include "mcp/call/tool_reply.h"
#include "mcp/call/propose_frame.h"
#include "privacy/labels.h"
#include "support/propose_cache_world.h"

namespace {

using testing_support::compact;
using testing_support::ProposeCacheWorld;
using testing_support::Ticket;

// Splices the three values into the JSON text unquoted, so callers pass JSON literals: a quoted
// string for why, and bare numbers for issue and hours. This lets a test send values such as -1 or
// 1000.5 exactly as written.
std::string estimate_args(std::string_view issue, std::string_view hours, std::string_view why) {
  return R"({"issueId":)" + std::string(issue) + R"(,"hours":)" + std::string(hours) + R"(,"why":)" +
         std::string(why) + "}";
}

// find_open_team_ticket succeeds only for an id present in the map, and its error is built from
// the id and the caller's wording. The masked helpers trim each text and leave out any key whose
// text is absent, empty or only blanks.
TEST(ProposeFrame, OpenTeamTicketsAndMaskedTexts) {
  std::map<std::uint64_t, cache::Issue> tickets{{7, Ticket(7)}};
  auto found = mcp::find_open_team_ticket(tickets, 7, "a hand-off");
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)->id, 7u);
  auto missing = mcp::find_open_team_ticket(tickets, 8, "a field change");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "#8 isn't one of your team's open tickets, so a field change isn't available for it.");

  EXPECT_EQ(mcp::masked_one("why", "  Person-1 asked \n"), (json::Object{{"why", "Person-1 asked"}}));
  EXPECT_EQ(mcp::masked_one("why", " \t"), json::Object{});
  EXPECT_EQ(mcp::masked_one("why", std::nullopt), json::Object{});
  // With two texts each key is judged on its own: a blank or absent text drops only its own key
  // and keeps the other.
  EXPECT_EQ(mcp::masked_two("why", "w", "note", " n "), (json::Object{{"why", "w"}, {"note", "n"}}));
  EXPECT_EQ(mcp::masked_two("why", "w", "note", ""), (json::Object{{"why", "w"}}));
  EXPECT_EQ(mcp::masked_two("why", std::nullopt, "text", "t"), (json::Object{{"text", "t"}}));
}

// Every refusal of the frame and of the tool, in the frame's order, and none
// of them leaves a file behind.
TEST(ProposeEstimate, RefusalsComeInTheFramesOrderAndWriteNothing) {
  ProposeCacheWorld world;
  // Ticket 40 exists only among the on-demand fetches, not the team's cached tickets, so it is
  // still refused as not open. Its blank why and zero hours would also fail, which shows the
  // ticket check comes first.
  world.cache.onDemand[40].issue = Ticket(40);
  // Person-3: the author, whose name is longer than the token.
  world.tickets({Ticket(7).estimate(4).author(100, "Bartłomiej Szczepankiewicz")});
  // The why is 1999 characters as sent, under the 2000 limit, but Person-3 stands for the author's
  // 26-character name. The length is checked on the unmasked text: 1999 - 8 + 26 = 2017, which is
  // refused.
  const std::string long_why = "\"Person-3 " + std::string(1990, 'x') + "\"";  // 1999 as written, 2017 with the name
  struct Case {
    const char* what;
    std::string arguments;
    std::string error;
  };
  // Cases follow the check order: ticket, unknown tokens in why, blank why, its unmasked length,
  // then hours, which must be above 0 and at most 1000 inclusive.
  const Case cases[] = {
      {"not cached", estimate_args("999", "2", "\"w\""),
       "#999 isn't one of your team's open tickets, so an estimate isn't available for it."},
      {"fetched on demand only, the ticket before anything else", estimate_args("40", "0", "\" \""),
       "#40 isn't one of your team's open tickets, so an estimate isn't available for it."},
      {"an unknown pseudonym", estimate_args("7", "2", "\"Person-9 asked\""), "Person-9 is not known to Velloran."},
      {"blanks only", estimate_args("7", "2", "\"  \\n \""), "why must not be empty"},
      {"names make it too long", estimate_args("7", "2", long_why), "why must be at most 2000 characters"},
      {"zero hours", estimate_args("7", "0", "\"w\""), "hours must be more than 0 and at most 1000"},
      {"negative hours", estimate_args("7", "-1", "\"w\""), "hours must be more than 0 and at most 1000"},
      {"above the bound", estimate_args("7", "1000.5", "\"w\""), "hours must be more than 0 and at most 1000"},
  };
  for (const Case& c : cases) {
    // An empty proposals_file() means nothing was written, so every refusal is also checked to
    // leave no file.
    EXPECT_EQ(world.call("propose_estimate", c.arguments), "error: " + c.error) << c.what;
    EXPECT_EQ(world.proposals_file(), "") << c.what;
  }

  // Clearing fetchedAt and saving makes the cache look never synced, which is refused even with
  // otherwise valid arguments.
  world.cache.fetchedAt.reset();
  world.save_cache();
  EXPECT_EQ(world.call("propose_estimate", estimate_args("7", "2", "\"w\"")),
            "error: Velloran has not synced yet. Open Velloran once and try again.");
  EXPECT_EQ(world.proposals_file(), "");
}

TEST(ProposeEstimate, StoresTheHoursAsPassedWithTheCurrentEstimate) {
  ProposeCacheWorld world;
  // Ticket 7 has an estimate of 4, so its stored current is 4.0; ticket 8 has none, so its current
  // is null.
  world.tickets({Ticket(7).estimate(4).subject("Login fails"), Ticket(8)});
  struct Case {
    const char* what;
    std::string arguments;
    std::string stored;
  };
  // The stored why holds the real name behind the token, while masked keeps the trimmed text as
  // sent. Hours is written as a float even when sent as an integer.
  const Case cases[] = {
      {"the bound itself, tokens kept in masked, blanks trimmed in both",
       estimate_args("7", "1000", "\"  Person-1 asked \""),
       R"({"id":1,"createdAt":"2025-03-10T09:00:00Z","source":"agent","issueId":7,"subject":"Login fails",)"
       R"("why":"Anna asked","kind":"estimate","hours":1000.0,"current":4.0,"masked":{"why":"Person-1 asked"}})"},
      {"a quarter of an hour on a ticket without an estimate", estimate_args("8", "0.25", "\"w\""),
       R"({"id":2,"createdAt":"2025-03-10T09:00:00Z","source":"agent","issueId":8,"subject":"Ticket 8",)"
       R"("why":"w","kind":"estimate","hours":0.25,"current":null,"masked":{"why":"w"}})"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> before = world.pending();
    const std::string reply = world.call("propose_estimate", c.arguments);
    // Ids grow by one per proposal, so the expected id is the pending count before the call plus
    // one: 1, then 2.
    const std::string id = std::to_string(before.size() + 1);
    EXPECT_EQ(reply, compact(R"({"fetchedAt":"2025-03-10T08:00:00Z","id":)" + id +
                             R"(,"replaced":false,"message":"Waiting for the user in Velloran."})"))
        << c.what;
    // The new entry is appended after the earlier pending ones, since each case targets a
    // different ticket.
    before.push_back(c.stored);
    EXPECT_EQ(world.pending(), before) << c.what;
  }

  // The same estimate as the ticket's own is proposed all the same, and
  // takes the place of the pending one.
  EXPECT_EQ(world.call("propose_estimate", estimate_args("7", "4", "\"again\"")),
            compact(R"({"fetchedAt":"2025-03-10T08:00:00Z","id":3,"replaced":true,"message":"Waiting for the user in Velloran."})"));
  // The third call on ticket 7 gets the fresh id 3 with replaced true. The list stays at two
  // because ticket 7's earlier entry is removed.
  EXPECT_EQ(world.pending().size(), 2u);
}

// The message loop runs a call again when it ends with changed pseudonyms.
// A propose call saves no pseudonyms at its end, so another process that
// numbers someone during the call never makes it write a second time.
TEST(ProposeEstimate, AnotherProcessNumberingSomeoneMidCallNeverWritesTwice) {
  ProposeCacheWorld world;
  world.tickets({Ticket(7)});
  int runs = 0;
  // run_until_pseudonyms_settle repeats the lambda while a call ends with changed pseudonyms; runs
  // counts how often it ran.
  const mcp::ToolOutcome outcome = mcp::run_until_pseudonyms_settle([&] {
    mcp::CallContext context(world.state);
    // Only the first run plays the other process, so any second run would be an ordinary call.
    if (runs++ == 0) {
      auto mask = context.mask_state();
      if (!mask) return mcp::ToolOutcome{mask.error()};
      // The call hands a number out in memory, and another process gives
      // that same number to someone else.
      const std::uint64_t number = mask::pseudonym_of(**mask, 41);
      // Writes the table as another process would: the number just handed to id 41 in memory
      // belongs to id 77 on disk, and next is one past it.
      world.data.write("pseudonyms.json", R"({"next":)" + std::to_string(number + 1) + R"(,"ids":{"77":)" +
                                              std::to_string(number) + "}}");
    }
    return mcp::dispatch_tool_call(context, "propose_estimate", *json::parse(estimate_args("7", "2", "\"w\"")));
  });
  // A single run and a single entry with id 1 show the call wrote once despite the conflicting
  // table.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(testing_support::show(outcome),
            compact(R"({"fetchedAt":"2025-03-10T08:00:00Z","id":1,"replaced":false,"message":"Waiting for the user in Velloran."})"));
  ASSERT_EQ(world.pending().size(), 1u);
  EXPECT_EQ(world.pending()[0].substr(0, 7), R"({"id":1)");
}

}  // namespace
