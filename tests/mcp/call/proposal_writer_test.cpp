/*
 * Tests writing a proposal into the shared folder and the checks made around it. write_proposal
 * stores a proposal and answers with the cache's fetch time (null when there is none), the new id,
 * whether a pending proposal was replaced, and a fixed waiting message; a store failure comes back
 * as its error text. propose_for_ticket stores the call's masked arguments with known placeholders
 * sealed back, plus the ticket's id and subject. find_person resolves an id from the team first
 * and then from names seen in the cache, and load_pending_handoffs counts still-pending hand-offs
 * per new assignee.
 */
#include "mcp/call/proposal_writer.h"

#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "json/writer.h"
#include "proposals/proposals_file.h"
#include "support/process.h"

namespace {

using testing_support::TempDir;

TEST(WriteProposal, StoresTheProposalAndAnswersTheAssistant) {
  TempDir dir;
  mcp::ServerState state;
  state.shared = dir.path();
  state.client_name = "W5 Team";
  state.placeholders = mcp::make_placeholder_table();
  // Registering the number first makes it "[phone 1]" in this process's table, so the masked text
  // holds one known placeholder and one, "[phone 2]", the table never gave out.
  ASSERT_EQ(secrets::placeholder_for(*state.placeholders, secrets::MarkerKind::Phone, "600 700 800"), "[phone 1]");

  const json::Object masked{{"text", "Call [phone 1] or [phone 2], Person-3"}, {"why", "Person-3 asked"}};
  cache::LoadedData loaded;
  loaded.fetchedAt = "2026-03-02T08:00:00Z";
  auto first = mcp::write_proposal(state, loaded, 12, "Login", "Anna asked", masked,
                                   proposals::Comment{"Call 600 700 800, Anna"});
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(json::write_compact(*first),
            R"({"fetchedAt":"2026-03-02T08:00:00Z","id":1,"replaced":false,"message":"Waiting for the user in Velloran."})");

  // A second proposal for the same ticket 12 gets id 2 and replaces the first, so only one stays
  // pending; an empty LoadedData has no fetch time, so fetchedAt is null.
  auto second = mcp::write_proposal(state, cache::LoadedData{}, 12, "Login", "Again", {}, proposals::Comment{"Later"});
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(json::write_compact(*second),
            R"({"fetchedAt":null,"id":2,"replaced":true,"message":"Waiting for the user in Velloran."})");

  auto pending = proposals::load_pending(dir.path());
  ASSERT_TRUE(pending);
  ASSERT_EQ(pending->size(), 1u);
  // The pending proposal is the second one: its source is the state's client name and its masked
  // arguments are the empty object it was given.
  EXPECT_EQ((*pending)[0].source, "W5 Team");
  EXPECT_TRUE((*pending)[0].masked.empty());
}

TEST(WriteProposal, MarkersOfTheCallAreStoredSealedAndTokensStay) {
  TempDir dir;
  mcp::ServerState state;
  state.shared = dir.path();
  state.placeholders = mcp::make_placeholder_table();
  (void)secrets::placeholder_for(*state.placeholders, secrets::MarkerKind::Phone, "600 700 800");
  const json::Object masked{{"text", "Call [phone 1] or [phone 2], Person-3"}, {"count", 2}};
  cache::Issue ticket;
  ticket.id = 12;
  ticket.subject = "Login fails";
  ASSERT_TRUE(mcp::propose_for_ticket(state, cache::LoadedData{}, ticket, "w", masked, proposals::Note{"n"}));
  auto pending = proposals::load_pending(dir.path());
  ASSERT_TRUE(pending);
  // Only "[phone 1]", known to the table, is turned into its sealed value; "[phone 2]", the
  // Person-3 token and the non-string count are stored unchanged.
  EXPECT_EQ((*pending)[0].masked,
            (json::Object{{"text", "Call \x1fphone\x1f" "600 700 800\x1f or [phone 2], Person-3"}, {"count", 2}}));
  // With no client name in the state, the source is "agent".
  EXPECT_EQ((*pending)[0].source, "agent");
  EXPECT_EQ((*pending)[0].issue_id, 12u);
  EXPECT_EQ((*pending)[0].subject, "Login fails");
}

TEST(WriteProposal, AStoreFailureIsTheAnswer) {
  TempDir dir;
  // A list entry that is a bare number can't be read as a proposal, so loading the file fails
  // before anything is added.
  dir.write("proposals.json", "{\"next\": 1, \"list\": [3]}");
  mcp::ServerState state;
  state.shared = dir.path();
  auto refused = mcp::write_proposal(state, cache::LoadedData{}, 1, "s", "w", {}, proposals::Quiet{});
  ASSERT_FALSE(refused);
  // The reader's message is the answer as it stands, with no prefix, unlike load_pending_handoffs
  // below.
  EXPECT_EQ(refused.error(), "invalid type: integer `3`, expected struct Proposal");
}

TEST(ProposalChecks, PeopleComeFromTheTeamFirstThenFromTheCache) {
  files::TeamSettings team;
  team.people = {files::Teammate{5, "Anna Nowak", "anowak", {}}};
  cache::LoadedData loaded;
  // Id 5 is in the lookups too, but the team's spelling wins; id 7 is found only in the lookups.
  loaded.lookups.users = {{5, "A. Nowak"}, {7, "Jan Kowalski"}};
  // Seen only on tickets: the assignee of a cached one, the author of a
  // comment on a fetched one, the author of a subtask; the first name met
  // wins over a later spelling.
  cache::Issue cached;
  cached.id = 1;
  cached.assigned_to = cache::Named{8, "Ewa Lis"};
  loaded.issues = {{1, cached}};
  cache::Issue fetched;
  fetched.id = 2;
  fetched.author = cache::Named{8, "E. Lis"};
  cache::Journal comment;
  comment.id = 40;
  comment.user = cache::Named{11, "Tomasz Wójcik"};
  fetched.journals = {comment};
  loaded.onDemand[2].issue = fetched;
  cache::Issue subtask;
  subtask.id = 3;
  subtask.author = cache::Named{12, "Olga Nowicka"};
  loaded.subtasks[1].issues = {subtask};
  struct Case {
    std::uint64_t id;
    std::string expected;
  };
  const Case cases[] = {
      {5, "Anna Nowak"},
      {7, "Jan Kowalski"},
      {8, "Ewa Lis"},
      {11, "Tomasz Wójcik"},
      {12, "Olga Nowicka"},
      {9, "Person #9 is not known to Velloran. Pick a teammate or someone seen on the team's tickets."},
  };
  // Each id is checked two ways, against a prebuilt CachePeople and straight from LoadedData, and
  // both must give the same name or refusal.
  const mask::CachePeople people = mask::cache_people(loaded);
  for (const auto& c : cases) {
    auto name = mcp::find_person(team, people, c.id);
    EXPECT_EQ(name ? *name : name.error(), c.expected) << c.id;
    auto afresh = mcp::find_person(team, loaded, c.id);
    EXPECT_EQ(afresh ? *afresh : afresh.error(), c.expected) << c.id;
  }
}

// A hand-off counts for its new assignee while its ticket is cached, open
// and not yet that person's.
TEST(PendingHandoffs, CountOnlyWhatIsStillToHappen) {
  TempDir dir;
  auto ticket = [](std::uint64_t id, std::uint64_t status, std::optional<std::uint64_t> assignee) {
    cache::Issue t;
    t.id = id;
    t.status = cache::Named{status, "s"};
    if (assignee) t.assigned_to = cache::Named{*assignee, "p"};
    return t;
  };
  cache::LoadedData loaded;
  // Only status 1 counts as open, so ticket 12, in status 5, is not.
  loaded.openStatusIds = {1};
  loaded.issues = {{10, ticket(10, 1, 7)}, {11, ticket(11, 1, std::nullopt)}, {12, ticket(12, 5, 7)},
                   {13, ticket(13, 1, 5)}, {14, ticket(14, 1, 7)}};
  auto hand_off = [](std::uint64_t issue, std::uint64_t to) {
    return proposals::NewProposal{"agent", "s", "w", {}, proposals::HandOff{to, "p", {}, {}, {}}, issue};
  };
  // Traced: 10 (open, held by 7) counts for 5; 11 (open, unheld) counts for 5; 12 is not open; 13
  // is already 5's; 99 is not cached; 14 counts for 6, giving {5: 2, 6: 1}.
  for (auto [issue, to] : {std::pair{10, 5}, {11, 5}, {12, 5}, {13, 5}, {99, 5}, {14, 6}}) {
    ASSERT_TRUE(proposals::add(dir.path(), hand_off(issue, to)));
  }
  // A comment proposal is not a hand-off, so it adds nothing to the counts.
  ASSERT_TRUE(proposals::add(dir.path(), proposals::NewProposal{"agent", "s", "w", {}, proposals::Comment{"c"}, 10}));
  auto counts = mcp::load_pending_handoffs(dir.path(), loaded);
  ASSERT_TRUE(counts) << counts.error();
  EXPECT_EQ(*counts, (std::map<std::uint64_t, std::uint32_t>{{5, 2}, {6, 1}}));

  dir.write("proposals.json", "{\"list\": [1]}");
  auto unreadable = mcp::load_pending_handoffs(dir.path(), loaded);
  ASSERT_FALSE(unreadable);
  // Here the reader's message is prefixed with a sentence naming the proposals file.
  EXPECT_EQ(unreadable.error(), "The proposals file can't be read: invalid type: integer `1`, expected struct Proposal");
}

}  // namespace
