/*
 * Checks how my_tickets chooses and orders the user's tickets and which ones wait on the user. It
 * does this first on cache::LoadedData values built in memory, then through the whole tool in a
 * ToolWorld over the read_tools fixture. The in-memory cases feed Ticket builders through world()
 * and compare the ids that filtering, sorting and the waiting rule return. The waiting rule
 * combines the viewer, taken from the team or the cache, with the accepted marks: a map from issue
 * id to an accepted journal id, read from accepted.json in the shared directory. The tool cases
 * check the full reply at each privacy level, the pseudonym table it writes, its refusals, and
 * that roles and marks are reread on every call.
 */
#include "mcp/tools/my_tickets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/cache_builder.h"
#include "support/process.h"
#include "support/tool_world.h"

namespace {

using testing_support::Journal;
using testing_support::Ticket;

constexpr std::uint64_t kMe = 1;
// world() puts only kOpenStatus in openStatusIds, so kClosedStatus is simply a status outside that
// set.
constexpr std::uint64_t kOpenStatus = 2, kClosedStatus = 5;

// A ticket of mine that a colleague commented on, waiting for my answer.
Ticket asked(std::uint64_t id, std::uint64_t journal, std::uint64_t assignee = 7) {
  // The journal's author 2 is someone other than kMe. A later journal by kMe, as on ticket 12,
  // takes the ticket off the waiting list.
  return Ticket(id).author(kMe).assigned(assignee).status(kOpenStatus).journal(
      Journal(journal).by(2).notes("<p>Could you look?</p>"));
}

// Takes the ticket by value and returns the changed copy, so it can wrap a builder chain inline.
cache::Issue updated(cache::Issue ticket, std::string at) {
  ticket.updated_on = std::move(at);
  return ticket;
}

// Keys each ticket by its id and marks only kOpenStatus as open. Passing with_me false leaves me
// unset, to exercise the paths that have no user.
cache::LoadedData world(std::vector<cache::Issue> tickets, bool with_me = true) {
  cache::LoadedData data;
  for (auto& t : tickets) data.issues.emplace(t.id, std::move(t));
  data.openStatusIds = {kOpenStatus};
  if (with_me) data.me = cache::Me{kMe, "anna", "Anna Nowak"};
  return data;
}

// Flattens the pointers to ids, so a whole order can be compared in one EXPECT_EQ.
std::vector<std::uint64_t> ids(const std::vector<const cache::Issue*>& tickets) {
  std::vector<std::uint64_t> out;
  for (const auto* t : tickets) out.push_back(t->id);
  return out;
}

TEST(MyTickets, OpenTicketsOfMineNewestChangeFirst) {
  auto data = world({
      updated(Ticket(3).assigned(kMe).status(kOpenStatus), "2025-03-05T10:00:00Z"),
      updated(Ticket(4).assigned(kMe).status(kOpenStatus), "2025-03-06T08:00:00Z"),
      updated(Ticket(5).assigned(kMe).status(kClosedStatus), "2025-03-09T08:00:00Z"),
      updated(Ticket(6).assigned(8).status(kOpenStatus), "2025-03-09T08:00:00Z"),
      updated(Ticket(7).status(kOpenStatus), "2025-03-09T08:00:00Z"),
      // Same text as ticket 3: the smaller id stays first.
      updated(Ticket(9).assigned(kMe).status(kOpenStatus), "2025-03-05T10:00:00Z"),
      // A prefix sorts as the smaller text; texts are not read as times.
      updated(Ticket(10).assigned(kMe).status(kOpenStatus), "2025-03-05T10:00:00"),
  });
  // Kept are the tickets assigned to kMe in an open status. Dropped: 5 is closed, 6 is assigned to
  // 8, and 7 has no assignee.
  auto mine = mcp::filter_my_open_tickets(data);
  EXPECT_EQ(ids(mine), (std::vector<std::uint64_t>{3, 4, 9, 10}));
  // Sorting is newest first by comparing text. 4 (6 March) leads; 3 and 9 hold the same text, and
  // the smaller id stays first. 10's text is a prefix of 3's, so it sorts as smaller and goes
  // last, though it names the same moment.
  mcp::sort_by_updated(mine);
  EXPECT_EQ(ids(mine), (std::vector<std::uint64_t>{4, 3, 9, 10}));

  // A cache without a user, or with no open statuses, yields an empty list rather than every
  // ticket.
  auto no_me = world({Ticket(3).assigned(kMe).status(kOpenStatus)}, false);
  EXPECT_TRUE(mcp::filter_my_open_tickets(no_me).empty());
  auto nothing_open = world({Ticket(3).assigned(kMe).status(kOpenStatus)});
  nothing_open.openStatusIds.clear();
  EXPECT_TRUE(mcp::filter_my_open_tickets(nothing_open).empty());
}

TEST(MyTickets, WaitingRuleWithAcceptedJournals) {
  // Here 11, 14 and 15 wait on the user. 12 was answered by kMe in a later journal, and 13 is
  // closed.
  auto data = world({
      asked(11, 57),
      asked(12, 58).journal(Journal(59).by(kMe).notes("<p>Done.</p>")),  // I answered
      Ticket(13).author(kMe).status(kClosedStatus).journal(Journal(60).by(2).notes("<p>?</p>")),
      asked(14, 61),
      asked(15, 62, kMe),
  });
  // An empty team makes viewer_of fall back to the cache's me, as the next test shows.
  const std::vector<files::Teammate> people;
  const auto viewer = mcp::viewer_of(data, people);
  struct Case {
    const char* what;
    mcp::AcceptedMap accepted;
    std::vector<std::uint64_t> waiting;
  };
  // A mark hides a ticket only when it reaches the ticket's latest journal: {11, 57} hides 11,
  // {11, 56} does not, and journal 0 hides nothing.
  const Case cases[] = {
      {"nothing accepted", {}, {11, 14, 15}},
      {"accepted up to the latest journal", {{11, 57}}, {14, 15}},
      {"accepted before a newer journal", {{11, 56}}, {11, 14, 15}},
      {"journal 0 hides nothing", {{11, 0}, {14, 0}}, {11, 14, 15}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mcp::collect_waiting_on_you(data, viewer, c.accepted), c.waiting) << c.what;
  // Without a viewer nothing waits, whatever the tickets hold.
  EXPECT_TRUE(mcp::collect_waiting_on_you(data, std::nullopt, {}).empty());
}

TEST(MyTickets, ViewerFromTheTeamOrFromTheCache) {
  auto data = world({});
  // The teammate whose id is kMe supplies the login, the name and the role rules; the other
  // teammate plays no part.
  const std::vector<files::Teammate> people{{4, "Ola", "ola", {}}, {kMe, "Anna N.", "anna.n", {{3, 4}}}};
  const auto viewer = mcp::viewer_of(data, people);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->me, (cache::Me{kMe, "anna.n", "Anna N."}));
  EXPECT_EQ(viewer->roles, (std::vector<files::RoleRule>{{3, 4}}));

  // With no team, the cache's me is used as it stands and there are no roles. With no me in the
  // cache there is no viewer, even when a team is given.
  const auto alone = mcp::viewer_of(data, {});
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->me, (cache::Me{kMe, "anna", "Anna Nowak"}));
  EXPECT_TRUE(alone->roles.empty());
  EXPECT_FALSE(mcp::viewer_of(world({}, false), people));
}

TEST(MyTickets, AcceptedFile) {
  testing_support::TempDir shared;
  // A missing file reads as an empty map, not as an error.
  auto missing = mcp::read_accepted(shared.path());
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->empty());

  shared.write("accepted.json",
               R"({"version":1,"accepted":[{"issueId":4,"journalId":9},{"issueId":5,"journalId":0},)"
               R"({"issueId":4,"journalId":12}]})");
  // Issue 4 appears twice and keeps journal 12, which is both the later entry and the larger id. A
  // journalId of 0 is still kept as an entry.
  EXPECT_EQ(mcp::read_accepted(shared.path()), (mcp::AcceptedMap{{4, 12}, {5, 0}}));

  shared.write("accepted.json", R"({"accepted":5})");
  // Read errors carry the parser's message and position behind a fixed prefix.
  EXPECT_EQ(mcp::read_accepted(shared.path()).error(),
            "The accepted file can't be read: invalid type: integer `5`, expected a sequence at line 1 column 13");

  // The file's version is not optional.
  shared.write("accepted.json", R"({"accepted":[]})");
  EXPECT_EQ(mcp::read_accepted(shared.path()).error(),
            "The accepted file can't be read: missing field `version` at line 1 column 15");
}

TEST(MyTickets, LatestJournalId) {
  EXPECT_EQ(cache::latest_journal_id(Ticket(1)), 0u);
  // The largest journal id wins, not the last one added: 9 was added before 4.
  EXPECT_EQ(cache::latest_journal_id(Ticket(1).journal(Journal(9)).journal(Journal(4))), 9u);
}

// The tool on tests/fixtures/read_tools: the user (Anna, id 1) holds 101,
// 102 and 103 open and 104 closed; Piotr (2) asked on 101 after the journal
// she accepted, Ewa (3) on 102 up to the journal she accepted; Piotr
// mentioned @anna on Ewa's 105.
// Its whole reply, written by hand beside the fixture.
std::string my_tickets_masked() { return testing_support::fixture("read_tools/my_tickets_reply.json"); }

TEST(MyTicketsTool, WholeReplyAtEachLevel) {
  using testing_support::compact;
  // The fixture holds the masked reply. The full reply differs only in the first Person-1, whose 8
  // characters are replaced here by the teammate's name.
  const std::string masked = my_tickets_masked();
  std::string full = masked;
  full.replace(full.find("Person-1"), 8, "Piotr Zieliński");
  struct Case {
    const char* agents;  // none: no agents.json
    std::string reply;
    bool numbered;  // pseudonyms.json written by the call
  };
  // With no agents.json, and at noPeople and metadata, the reply is masked and the pseudonym table
  // is written. Only full shows the real name, and it writes no table.
  const Case cases[] = {
      {nullptr, masked, true},
      {R"({"level":"noPeople"})", masked, true},
      {R"({"level":"metadata"})", masked, true},
      {R"({"level":"full"})", full, false},
  };
  for (const auto& c : cases) {
    testing_support::ToolWorld world("read_tools");
    if (c.agents) world.data.write("agents.json", c.agents);
    EXPECT_EQ(world.call("my_tickets"), compact(c.reply)) << (c.agents ? c.agents : "no agents.json");
    const auto table = world.data.path() / "pseudonyms.json";
    ASSERT_EQ(std::filesystem::exists(table), c.numbered) << (c.agents ? c.agents : "no agents.json");
    if (c.numbered) {  // the team in its order, then the other people by id; never the user
      // The team's ids 2 and 3 get 1 and 2, then person 9 gets 3. next is the number still to hand
      // out, and the user (1) has no entry.
      EXPECT_EQ(compact(world.data.read("pseudonyms.json")), compact(R"({"next":4,"ids":{"2":1,"3":2,"9":3}})"));
    }
  }
}

TEST(MyTicketsTool, RefusalsAndMissingFiles) {
  using testing_support::compact;
  struct Case {
    const char* what;
    std::function<void(testing_support::ToolWorld&)> change;
    std::string reply;
  };
  // An unreadable accepted file fails the call with read_accepted's message behind "error: ". Each
  // of the other cases changes one precondition of the tool.
  const Case cases[] = {
      {"an accepted file that does not read",
       [](auto& w) { w.shared.write("accepted.json", R"({"accepted":[{"issueId":1}]})"); },
       "error: The accepted file can't be read: missing field `journalId` at line 1 column 26"},
      {"no cache.json", [](auto& w) { std::filesystem::remove(w.data.path() / "cache.json"); },
       "error: Velloran has not synced yet. Open Velloran once and try again."},
      {"the server check wins over a missing cache",
       [](auto& w) {
         // With both the cache and instance.json missing, the reply is the connection refusal, so
         // the server check runs before the sync check.
         std::filesystem::remove(w.data.path() / "cache.json");
         std::filesystem::remove(w.shared.path() / "instance.json");
       },
       "error: Velloran is not connected to an Easy8 server. Open Velloran and connect it."},
      {"a cache of another server",
       [](auto& w) { w.shared.write("instance.json", R"({"url":"https://other.example.com","kind":"redmine"})"); },
       "error: Velloran is not connected to an Easy8 server. Open Velloran and connect it."},
      {"no me, no open statuses: empty lists",
       [](auto& w) {
         // A cache with no me and no open statuses still answers, with both lists empty.
         w.data.write("cache.json", R"({"fetchedAt":"2025-12-12T07:45:00Z","issues":{}, "openStatusIds":[]})");
       },
       compact(R"({"fetchedAt":"2025-12-12T07:45:00Z","tickets":[],"waitingOnYou":[]})")},
  };
  for (const auto& c : cases) {
    // A fresh world for each case, so one case's file changes never leak into the next.
    testing_support::ToolWorld world("read_tools");
    c.change(world);
    EXPECT_EQ(world.call("my_tickets"), c.reply) << c.what;
  }
}

TEST(MyTicketsTool, MissingNotesAndTeamChangeOnlyTheirKeys) {
  testing_support::ToolWorld world("read_tools");
  std::filesystem::remove(world.data.path() / "notes.json");
  std::filesystem::remove(world.data.path() / "team.json");
  std::string expected = my_tickets_masked();
  // Only the note flag changes; 15 is the length of the text being replaced.
  expected.replace(expected.find(R"("hasNote": true)"), 15, R"("hasNote": false)");
  // Without the team the people are numbered by id alone: Piotr stays first.
  EXPECT_EQ(world.call("my_tickets"), testing_support::compact(expected));
}

// The reaction rules are worked out once per cache and viewer; the viewer's
// roles and the accepted marks are read on every call.
TEST(MyTicketsTool, ARepeatCallOnTheSameCacheSeesNewRolesAndMarks) {
  testing_support::ToolWorld world("read_tools");
  // Returns waitingOnYou as compact JSON, or "no reply" when the reply does not parse, so that a
  // refusal shows in the failed expectation.
  auto waiting = [&] {
    auto reply = json::parse(world.call("my_tickets"));
    return reply ? json::write_compact(*reply->find("waitingOnYou")) : "no reply";
  };
  EXPECT_EQ(waiting(), "[101,105]");
  // Ewa moved 107 into a status that the user now watches in its project.
  world.data.write("team.json", R"({"people":[{"id":1,"name":"Anna Nowak","login":"anna",)"
                                R"("roles":[{"projectId":10,"statusId":2}]}]})");
  // A role rule for project 10 and status 2 brings 107 into the list.
  EXPECT_EQ(waiting(), "[101,105,107]");
  world.shared.write("accepted.json", R"({"version":1,"accepted":[{"issueId":101,"journalId":501},{"issueId":107,"journalId":900}]})");
  // This file replaces the fixture's marks. 101, now accepted up to 501, drops out; 102, absent
  // from this file, waits again; 107 still waits.
  EXPECT_EQ(waiting(), "[102,105,107]");
  world.data.write("team.json", R"({"people":[]})");
  // An empty team removes the role rule, and 107 leaves the list with it.
  EXPECT_EQ(waiting(), "[102,105]");
}

}  // namespace
