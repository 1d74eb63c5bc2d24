#include "team/mcp/my_tickets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cache_builder.h"
#include "support/process.h"

namespace {

using testing_support::Journal;
using testing_support::Ticket;

constexpr std::uint64_t kMe = 1;
constexpr std::uint64_t kOpen = 2, kClosed = 5;

// A ticket of mine that a colleague commented on, waiting for my answer.
Ticket asked(std::uint64_t id, std::uint64_t journal, std::uint64_t assignee = 7) {
  return Ticket(id).author(kMe).assigned(assignee).status(kOpen).journal(
      Journal(journal).by(2).notes("<p>Could you look?</p>"));
}

cache::Issue updated(cache::Issue ticket, std::string at) {
  ticket.updated_on = std::move(at);
  return ticket;
}

cache::LoadedData world(std::vector<cache::Issue> tickets, bool with_me = true) {
  cache::LoadedData data;
  for (auto& t : tickets) data.issues.emplace(t.id, std::move(t));
  data.openStatusIds = {kOpen};
  if (with_me) data.me = cache::Me{kMe, "anna", "Anna Nowak"};
  return data;
}

std::vector<std::uint64_t> ids(const std::vector<const cache::Issue*>& tickets) {
  std::vector<std::uint64_t> out;
  for (const auto* t : tickets) out.push_back(t->id);
  return out;
}

TEST(MyTickets, OpenTicketsOfMineNewestChangeFirst) {
  auto data = world({
      updated(Ticket(3).assigned(kMe).status(kOpen), "2025-03-05T10:00:00Z"),
      updated(Ticket(4).assigned(kMe).status(kOpen), "2025-03-06T08:00:00Z"),
      updated(Ticket(5).assigned(kMe).status(kClosed), "2025-03-09T08:00:00Z"),
      updated(Ticket(6).assigned(8).status(kOpen), "2025-03-09T08:00:00Z"),
      updated(Ticket(7).status(kOpen), "2025-03-09T08:00:00Z"),
      // Same text as ticket 3: the smaller id stays first.
      updated(Ticket(9).assigned(kMe).status(kOpen), "2025-03-05T10:00:00Z"),
      // A prefix sorts as the smaller text; texts are not read as times.
      updated(Ticket(10).assigned(kMe).status(kOpen), "2025-03-05T10:00:00"),
  });
  auto mine = mcp::filter_my_open_tickets(data);
  EXPECT_EQ(ids(mine), (std::vector<std::uint64_t>{3, 4, 9, 10}));
  mcp::sort_by_updated(mine);
  EXPECT_EQ(ids(mine), (std::vector<std::uint64_t>{4, 3, 9, 10}));

  auto no_me = world({Ticket(3).assigned(kMe).status(kOpen)}, false);
  EXPECT_TRUE(mcp::filter_my_open_tickets(no_me).empty());
  auto nothing_open = world({Ticket(3).assigned(kMe).status(kOpen)});
  nothing_open.openStatusIds.clear();
  EXPECT_TRUE(mcp::filter_my_open_tickets(nothing_open).empty());
}

TEST(MyTickets, WaitingRuleWithAcceptedJournals) {
  auto data = world({
      asked(11, 57),
      asked(12, 58).journal(Journal(59).by(kMe).notes("<p>Done.</p>")),  // I answered
      Ticket(13).author(kMe).status(kClosed).journal(Journal(60).by(2).notes("<p>?</p>")),
      asked(14, 61),
      asked(15, 62, kMe),
  });
  const std::vector<files::Teammate> people;
  const auto viewer = mcp::viewer_of(data, people);
  struct Case {
    const char* what;
    mcp::AcceptedMap accepted;
    std::vector<std::uint64_t> waiting;
  };
  const Case cases[] = {
      {"nothing accepted", {}, {11, 14, 15}},
      {"accepted up to the latest journal", {{11, 57}}, {14, 15}},
      {"accepted before a newer journal", {{11, 56}}, {11, 14, 15}},
      {"journal 0 hides nothing", {{11, 0}, {14, 0}}, {11, 14, 15}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mcp::collect_waiting_on_you(data, viewer, c.accepted), c.waiting) << c.what;
  EXPECT_TRUE(mcp::collect_waiting_on_you(data, std::nullopt, {}).empty());
}

TEST(MyTickets, ViewerFromTheTeamOrFromTheCache) {
  auto data = world({});
  const std::vector<files::Teammate> people{{4, "Ola", "ola", {}}, {kMe, "Anna N.", "anna.n", {{3, 4}}}};
  const auto viewer = mcp::viewer_of(data, people);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->me, (cache::Me{kMe, "anna.n", "Anna N."}));
  EXPECT_EQ(viewer->roles, (std::vector<files::RoleRule>{{3, 4}}));

  const auto alone = mcp::viewer_of(data, {});
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->me, (cache::Me{kMe, "anna", "Anna Nowak"}));
  EXPECT_TRUE(alone->roles.empty());
  EXPECT_FALSE(mcp::viewer_of(world({}, false), people));
}

TEST(MyTickets, AcceptedFile) {
  testing_support::TempDir shared;
  auto missing = mcp::read_accepted(shared.path());
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->empty());

  shared.write("accepted.json",
               R"({"version":1,"accepted":[{"issueId":4,"journalId":9},{"issueId":5,"journalId":0},)"
               R"({"issueId":4,"journalId":12}]})");
  EXPECT_EQ(mcp::read_accepted(shared.path()), (mcp::AcceptedMap{{4, 12}, {5, 0}}));

  shared.write("accepted.json", R"({"accepted":5})");
  EXPECT_EQ(mcp::read_accepted(shared.path()).error(),
            "The accepted file can't be read: invalid type: integer `5`, expected a sequence at line 1 column 13");
}

TEST(MyTickets, LatestJournalId) {
  EXPECT_EQ(cache::latest_journal_id(Ticket(1)), 0u);
  EXPECT_EQ(cache::latest_journal_id(Ticket(1).journal(Journal(9)).journal(Journal(4))), 9u);
}

}  // namespace
