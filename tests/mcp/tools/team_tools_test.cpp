// team_stuck, team_load and team_history on the team-tools folders: Ann (7,
// the user) and Bob (8) on project 1, seven tickets, five recorded days of
// loads, no history.json; now is Monday 2026-03-02 09:00 UTC.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/clock.h"
#include "platform/zone.h"
#include "proposals/proposals_file.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::ToolWorld;

const platform::Instant kTeamNow =
    platform::Instant{std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}} + std::chrono::hours{9};

class TeamTools : public ::testing::Test {
 protected:
  ToolWorld world{"team_tools"};
  platform::ScopedClock clock_{kTeamNow};
  platform::ScopedZone zone_{"UTC"};
};

TEST_F(TeamTools, StuckRepliesAndRefusals) {
  struct Case {
    const char* arguments;
    std::string reply;
  };
  const Case cases[] = {
      // Ann has no unowned rows: an unowned row never belongs to a person.
      {R"({"kind":"unowned","personId":7})",
       compact(R"({"fetchedAt":"2026-03-02T08:00:00+01:00","rows":[],"more":0,"total":0,"byReason":{}})")},
      // The kind is checked before the person.
      {R"({"kind":"Quiet","personId":"Person-99"})",
       "error: kind must be one of: overdue, dueSoon, quiet, blocked, waiting, unowned."},
      {R"({"kind":"due"})", "error: kind must be one of: overdue, dueSoon, quiet, blocked, waiting, unowned."},
      {R"({"personId":"Person-99"})", "error: Person-99 is not known to Velloran."},
  };
  for (const Case& c : cases) EXPECT_EQ(world.call("team_stuck", c.arguments), c.reply) << c.arguments;
}

TEST_F(TeamTools, StuckCountsLimitsAndNotedRows) {
  // Ann waits on #2 and #3 (assigned by Bob), Bob on #1, #4 and #7; #5 is unowned.
  const auto head = [](const std::string& reply) {
    const auto at = reply.find(R"("more")");
    return at == std::string::npos ? reply : reply.substr(at);
  };
  EXPECT_EQ(head(world.call("team_stuck")), R"("more":0,"total":6,"byReason":{"unowned":1,"waiting":5}})");
  EXPECT_EQ(world.call("team_stuck", R"({"limit":0})"),
            compact(R"({"fetchedAt":"2026-03-02T08:00:00+01:00","rows":[],"more":6,"total":6,
                        "byReason":{"unowned":1,"waiting":5}})"));
  const std::string two = world.call("team_stuck", R"({"limit":2})");
  EXPECT_EQ(head(two), R"("more":4,"total":6,"byReason":{"unowned":1,"waiting":5}})");
  EXPECT_NE(two.find(R"("ticket":{"id":3,)"), std::string::npos) << two;
  EXPECT_EQ(two.find(R"("ticket":{"id":4,)"), std::string::npos) << two;
  EXPECT_EQ(head(world.call("team_stuck", R"({"personId":8,"limit":40})")),
            R"("more":0,"total":3,"byReason":{"waiting":3}})");

  // The user accepted #2, which has no journals, and Bob's #4: only the
  // user's own row is noted, and left out of every count.
  world.shared.write("accepted.json", R"({"version":1,"accepted":[{"issueId":2,"journalId":1},{"issueId":4,"journalId":41}]})");
  EXPECT_EQ(head(world.call("team_stuck")), R"("more":0,"total":5,"byReason":{"unowned":1,"waiting":4},"noted":1})");
  EXPECT_EQ(head(world.call("team_stuck", R"({"personId":7,"kind":"waiting","limit":0})")),
            R"("more":1,"total":1,"byReason":{"waiting":1},"noted":1})");
  world.shared.write("accepted.json", "{");
  EXPECT_EQ(world.call("team_stuck").rfind("error: The accepted file can't be read: ", 0), 0U);
}

TEST_F(TeamTools, LoadOfTheWholeTeamAndOfOnePerson) {
  EXPECT_EQ(world.call("team_load"), compact(R"({"fetchedAt":"2026-03-02T08:00:00+01:00","people":[
    {"personId":5,"person":"user #5","room":true},
    {"personId":7,"person":"Ann Smith","room":true},
    {"personId":8,"person":"Bob Jones","note":"usual load needs 5 recorded working days; 3 so far","room":null}]})"));
  EXPECT_EQ(world.call("team_load", R"({"personId":7})"),
            compact(R"({"personId":7,"person":"Ann Smith","now":3,"usual":4,"overloaded":false,"room":true,
                        "fetchedAt":"2026-03-02T08:00:00+01:00"})"));
  EXPECT_EQ(world.call("team_load", R"({"personId":8})"),
            compact(R"({"personId":8,"person":"Bob Jones","now":2,"usual":null,"overloaded":null,"room":null,
                        "note":"usual load needs 5 recorded working days; 3 so far",
                        "fetchedAt":"2026-03-02T08:00:00+01:00"})"));
  EXPECT_EQ(world.call("team_load", R"({"personId":42})"),
            "error: team_load covers the people on the team; for someone else, call person.");

  // Velloran has read the closed tickets: the usual load waits for the next read.
  world.data.write("history.json", R"({"version":1,"fetched_on":"2026-03-02","people":[],"closed":[]})");
  EXPECT_EQ(world.call("team_load", R"({"personId":8})"),
            compact(R"({"personId":8,"person":"Bob Jones","now":2,"usual":null,"overloaded":null,"room":null,
                        "note":"usual comes with the next working day's read",
                        "fetchedAt":"2026-03-02T08:00:00+01:00"})"));
}

TEST_F(TeamTools, LoadCountsPendingHandOffsAndMasksPeople) {
  // One hand-off of Bob's open #7 to Ann is pending: 3 + 1 is not below 4.
  ASSERT_TRUE(proposals::add(world.shared.path(), proposals::NewProposal{"agent", "s", "w", {},
                                                                       proposals::HandOff{7, "Ann Smith", {}, {}, {}}, 7}));
  world.data.write("agents.json", R"({"level":"noPeople"})");
  const std::string masked = world.call("team_load", R"({"personId":"the user"})");
  EXPECT_EQ(masked, compact(R"({"personId":"Person-0","person":"the user","now":3,"usual":4,"overloaded":false,
                                "room":false,"fetchedAt":"2026-03-02T08:00:00+01:00"})"));
  EXPECT_EQ(world.call("team_load", R"({"personId":" Person-9 "})"), "error: Person-9 is not known to Velloran.");

  world.shared.write("proposals.json", "{");
  EXPECT_EQ(world.call("team_load").rfind("error: The proposals file can't be read: ", 0), 0U);
}

// What a call keeps with the cache (the daily counts, the Moved view) is
// not what a later call answers from once the files or the day changed.
TEST_F(TeamTools, RepeatCallsSeeChangedFilesAndANewDay) {
  const std::string before = world.call("team_load", R"({"personId":8})");
  EXPECT_NE(before.find(R"("usual":null)"), std::string::npos) << before;
  world.data.write("loads.json", R"({"version":1,"days":{"2026-02-23":{"8":1},"2026-02-24":{"8":2},
    "2026-02-25":{"8":2},"2026-02-26":{"8":2},"2026-02-27":{"8":2}},"active":{}})");
  EXPECT_EQ(world.call("team_load", R"({"personId":8})"),
            compact(R"({"personId":8,"person":"Bob Jones","now":2,"usual":2,"overloaded":false,"room":false,
                        "fetchedAt":"2026-03-02T08:00:00+01:00"})"));

  const std::string monday = world.call("moved_this_week");
  EXPECT_NE(monday.find(R"("from":"2026-03-02T00:00:00Z","to":"2026-03-09T00:00:00Z","count":1)"), std::string::npos)
      << monday;
  platform::ScopedClock next_week{kTeamNow + std::chrono::days{7}};
  const std::string later = world.call("moved_this_week");
  EXPECT_NE(later.find(R"("from":"2026-03-09T00:00:00Z","to":"2026-03-16T00:00:00Z","count":0)"), std::string::npos)
      << later;
}

// The Stuck rows a call keeps serve the calls after it: each reply is the
// one a new process gives, whichever person or tool asked before.
TEST_F(TeamTools, StuckRowsOfPersonAndTeamAfterAnyCallBefore) {
  const std::pair<const char*, const char*> calls[] = {
      {"person", R"({"personId":7})"},   {"person", R"({"personId":7})"}, {"person", R"({"personId":8})"},
      {"team_stuck", "{}"},              {"person", R"({"personId":7})"}, {"team_stuck", R"({"personId":8})"},
      {"person", R"({"personId":8})"},
  };
  for (const auto& [tool, arguments] : calls) {
    ToolWorld fresh{"team_tools"};
    const std::string reply = fresh.call(tool, arguments);
    EXPECT_NE(reply.find(R"("kind":"waiting")"), std::string::npos) << tool << arguments << reply;
    EXPECT_EQ(world.call(tool, arguments), reply) << tool << arguments;
  }
}

TEST_F(TeamTools, HistoryBeforeAndAfterVelloranReadIt) {
  EXPECT_EQ(world.call("team_history"),
            compact(R"({"fetchedAt":"2026-03-02T08:00:00+01:00","projects":[],"note":"Velloran has not read the )"
                    R"(team's closed tickets yet; it does on the first sync of a working day."})"));
  world.data.write("history.json", R"({"version":1,"fetched_on":"2026-03-02","people":[8],"closed":[
    {"id":6,"project":1,"created":"2026-02-02","closed":"2026-03-02","assignee":8},
    {"id":99,"project":4,"created":"2026-02-16","closed":"2026-02-27","assignee":8}]})");
  EXPECT_EQ(world.call("team_history"),
            compact(R"({"fetchedAt":"2026-03-02T08:00:00+01:00","projects":[
              {"projectId":1,"project":"Portal","medianDays":null,"p80Days":null,"closedThisWeek":1,"olderThanUsual":null},
              {"projectId":4,"project":null,"medianDays":null,"p80Days":null,"closedThisWeek":0,"olderThanUsual":null}]})"));
}

}  // namespace
