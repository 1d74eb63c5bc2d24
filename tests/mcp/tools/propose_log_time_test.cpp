#include "mcp/tools/propose_log_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "json/reader.h"
#include "json/writer.h"
#include "mcp/call/tool_reply.h"
#include "proposals/proposals_file.h"
#include "support/propose_fixture_world.h"

namespace {

using testing_support::compact;
using testing_support::ProposeFixtureWorld;

const std::string kLogTimeNoRoom =
    "error: No workday in the next 5 has room for 9 h; days checked: 2026-03-02 2 h, 2026-03-03 0 h, "
    "2026-03-04 0.5 h, 2026-03-05 8 h, 2026-03-06 8 h, 2026-03-09 8 h";

// Fifty pending comments on other tickets.
std::string full_file_for_log_time() {
  std::string list;
  for (int id = 1; id <= 50; ++id) {
    if (!list.empty()) list += ",";
    list += R"({"id":)" + std::to_string(id) + R"(,"createdAt":"2026-03-01T08:00:00Z","source":"agent","issueId":)" +
            std::to_string(id) + R"(,"subject":"s","why":"w","kind":"comment","text":"x"})";
  }
  return R"({"next":51,"list":[)" + list + "]}";
}

// Each argument refused in the order of the checks, and nothing written.
TEST(ProposeLogTime, RefusalsInTheOrderOfTheChecks) {
  const std::string sixth = "spentOn 2026-03-10 is not one of the next 5 workdays; a coming day must be a workday, "
                            "from 2026-03-03 to 2026-03-09";
  struct Case {
    std::string arguments;  // besides issueId 4242
    std::string answer;
  };
  const Case cases[] = {
      {R"("why": " ", "hours": 0)", "error: why must not be empty"},
      {R"("why": "Person-99 asked", "hours": 0)", "error: Person-99 is not known to Velloran."},
      {R"("why": ")" + std::string(2001, 'w') + R"(", "hours": 1)", "error: why must be at most 2000 characters"},
      {R"("why": "w", "hours": 0, "spentOn": "someday")", "error: hours must be more than 0 and at most 24"},
      {R"("why": "w", "hours": 24.01)", "error: hours must be more than 0 and at most 24"},
      {R"("why": "w", "hours": -1)", "error: hours must be more than 0 and at most 24"},
      {R"("why": "w", "hours": 1, "comment": ")" + std::string(246, 'c') + R"( Person-3", "spentOn": "x")",
       "error: comment must be at most 255 characters"},
      {R"("why": "w", "hours": 1, "comment": "Person-99 knows", "spentOn": "x")",
       "error: Person-99 is not known to Velloran."},
      {R"("why": "w", "hours": 1, "spentOn": "Next-Free")",
       "error: spentOn must be a date like 2026-03-02 or next-free"},
      {R"("why": "w", "hours": 1, "spentOn": "2026-13-01")",
       "error: spentOn must be a date like 2026-03-02 or next-free"},
      {R"("why": "w", "hours": 1, "spentOn": "")", "error: spentOn must be a date like 2026-03-02 or next-free"},
      {R"("why": "w", "hours": 1, "spentOn": "2026-01-04")",
       "error: spentOn 2026-01-04 is older than 56 days; the oldest day is 2026-01-05"},
      {R"("why": "w", "hours": 1, "spentOn": "2026-03-07")",
       "error: spentOn 2026-03-07 is not one of the next 5 workdays; a coming day must be a workday, from 2026-03-03 "
       "to 2026-03-09"},
      {R"("why": "w", "hours": 1, "spentOn": "2026-03-10")", "error: " + sixth},
      {R"("why": "w", "hours": 9, "spentOn": " next-free ")", kLogTimeNoRoom},
  };
  for (const Case& c : cases) {
    ProposeFixtureWorld w;
    EXPECT_EQ(w.call("propose_log_time", R"({"issueId": 4242, )" + c.arguments + "}"), c.answer) << c.arguments;
    EXPECT_EQ(w.proposals(), "") << c.arguments;
  }

  // The writer's own refusal, with the file as it was.
  ProposeFixtureWorld full;
  full.world.shared.write("proposals.json", full_file_for_log_time());
  EXPECT_EQ(full.call("propose_log_time", R"({"issueId": 4242, "hours": 1, "why": "w"})"),
            "error: too many pending proposals (50); ask the user to review them in Velloran");
  EXPECT_EQ(full.proposals(), compact(full_file_for_log_time()));
}

// The bounds themselves pass, and the hours are stored as sent.
TEST(ProposeLogTime, TheBoundsPass) {
  struct Case {
    std::string arguments;
    std::string stored;  // hours and spentOn of the stored entry
  };
  const Case cases[] = {
      {R"("hours": 24)", R"("hours":24.0,"spentOn":"2026-03-02")"},
      {R"("hours": 0.25, "spentOn": "2026-01-05")", R"("hours":0.25,"spentOn":"2026-01-05")"},
      {R"("hours": 1.333, "spentOn": " 2026-03-09 ")", R"("hours":1.333,"spentOn":"2026-03-09")"},
      {R"("hours": 2, "spentOn": "next-free")", R"("hours":2.0,"spentOn":"2026-03-02")"},
      {R"("hours": 3, "spentOn": "next-free")", R"("hours":3.0,"spentOn":"2026-03-05")"},
  };
  for (const Case& c : cases) {
    ProposeFixtureWorld w;
    const std::string reply = w.call("propose_log_time", R"({"issueId": 4242, "why": "w", )" + c.arguments + "}");
    EXPECT_TRUE(reply.starts_with(R"({"fetchedAt":"2026-03-02T07:45:00+01:00","id":1,"replaced":false,)")) << reply;
    EXPECT_NE(w.proposals().find(c.stored), std::string::npos) << w.proposals();
  }
}

TEST(ProposeLogTime, WholeRepliesAndTheStoredEntry) {
  ProposeFixtureWorld w;
  const std::string my_day_monday =
      R"({"day":"2026-03-02","workday":true,"logged":6.0,"usualDay":8.0,"proposed":3.0,"left":0.0,)"
      R"("updatedAt":"2026-03-02T08:30:00+01:00","note":null})";
  EXPECT_EQ(w.call("propose_log_time", R"({"issueId": 4242, "hours": 3, "why": " Person-1 asked ",
                                           "comment": "Talked to Person-2"})"),
            compact(R"({"fetchedAt": "2026-03-02T07:45:00+01:00", "id": 1, "replaced": false,
                        "message": "Waiting for the user in Velloran.", "myDay": )" +
                    my_day_monday + R"(, "over": {"left": 2.0, "nextFree": "2026-03-05"}})"));
  EXPECT_EQ(w.proposals(), compact(R"({"next": 2, "list": [
    {"id": 1, "createdAt": "2026-03-02T09:00:30Z", "source": "agent", "issueId": 4242,
     "subject": "Logowanie nie działa, tel. 600700800", "why": "Piotr asked",
     "kind": "logTime", "hours": 3.0, "spentOn": "2026-03-02", "comment": "Talked to Ewa",
     "masked": {"why": "Person-1 asked", "comment": "Talked to Person-2"}}]})"));

  // The same ticket again: the pending one goes, under a new id, and its
  // hours no longer count.
  EXPECT_EQ(w.call("propose_log_time", R"({"issueId": 4242, "hours": 1.5, "why": "w"})"),
            compact(R"({"fetchedAt": "2026-03-02T07:45:00+01:00", "id": 2, "replaced": true,
                        "message": "Waiting for the user in Velloran.",
                        "myDay": {"day": "2026-03-02", "workday": true, "logged": 6.0, "usualDay": 8.0,
                                  "proposed": 1.5, "left": 0.5, "updatedAt": "2026-03-02T08:30:00+01:00",
                                  "note": null}})"));
  // More than any day of the window holds: still written, with no day to go to.
  EXPECT_EQ(w.call("propose_log_time", R"({"issueId": 4243, "hours": 9, "why": "w", "spentOn": "2026-03-03"})"),
            compact(R"({"fetchedAt": "2026-03-02T07:45:00+01:00", "id": 3, "replaced": false,
                        "message": "Waiting for the user in Velloran.",
                        "myDay": {"day": "2026-03-03", "workday": true, "logged": 8.0, "usualDay": 8.0,
                                  "proposed": 9.0, "left": 0.0, "updatedAt": "2026-03-02T08:30:00+01:00",
                                  "note": null},
                        "over": {"left": 0.0, "nextFree": null}})"));
}

// With logComment off a comment is dropped unread, whatever it holds; on,
// a blank one is no comment.
TEST(ProposeLogTime, CommentsFollowTheSetting) {
  struct Case {
    std::string agents;
    std::string comment;
    std::string stored;
  };
  const Case cases[] = {
      {R"({"logComment": false})", std::string(300, 'c') + " Person-99", R"("comment":"","masked":{"why":"w"}})"},
      {R"({"logComment": true})", "   ", R"("comment":"","masked":{"why":"w"}})"},
      {R"({"logComment": "yes"})", " done ", R"("comment":"done","masked":{"why":"w","comment":"done"}})"},
  };
  for (const Case& c : cases) {
    ProposeFixtureWorld w;
    w.world.data.write("agents.json", c.agents);
    const std::string reply =
        w.call("propose_log_time", R"({"issueId": 4242, "hours": 1, "why": "w", "comment": ")" + c.comment + R"("})");
    EXPECT_TRUE(reply.starts_with(R"({"fetchedAt")")) << reply;
    EXPECT_TRUE(w.proposals().ends_with(c.stored + "]}")) << w.proposals();
  }
}

// A proposals file that fails to read at some point of the call either
// refuses with nothing written or answers the proposal as written: the
// hours context needs no read after the write.
TEST(ProposeLogTime, AWrittenProposalIsNeverAnsweredWithAnError) {
  struct Case {
    const char* spent_on;
    int failing_read;
    std::string answer;  // the start of it
    bool written;
  };
  const Case cases[] = {
      {"2026-03-02", 1, "error: disk gone", false},
      {"2026-03-02", 2, R"({"fetchedAt")", true},
      {"next-free", 1, "error: The proposals file can't be read: disk gone", false},
      {"next-free", 2, "error: disk gone", false},
      {"next-free", 3, R"({"fetchedAt")", true},
  };
  for (const Case& c : cases) {
    ProposeFixtureWorld w;
    w.world.shared.write("proposals.json", R"({"next": 1, "list": []})");
    proposals::ScopedReadFault fault([&](int read) -> std::optional<std::string> {
      if (read == c.failing_read) return "disk gone";
      return std::nullopt;
    });
    const std::string reply = w.call("propose_log_time", R"({"issueId": 4242, "hours": 3, "why": "w", "spentOn": ")" +
                                                             std::string(c.spent_on) + R"("})");
    EXPECT_TRUE(reply.starts_with(c.answer)) << c.spent_on << " " << c.failing_read << ": " << reply;
    EXPECT_EQ(w.proposals() != compact(R"({"next": 1, "list": []})"), c.written) << c.spent_on << " " << c.failing_read;
    if (c.written) {
      EXPECT_NE(reply.find(R"("myDay")"), std::string::npos) << reply;
    }
  }
}

// Every person is numbered and saved before the body reads a text; a table
// changed by another process once that is done cannot turn the written
// proposal into a second run.
TEST(ProposeLogTime, APseudonymTableChangedDuringTheCallRunsItOnce) {
  ProposeFixtureWorld w;
  int runs = 0;
  proposals::ScopedReadFault rewrite([&](int) -> std::optional<std::string> {
    w.world.data.write("pseudonyms.json", R"({"next": 9, "ids": {"2": 5, "3": 6, "4": 7, "77": 8}})");
    return std::nullopt;
  });
  const mcp::ToolOutcome outcome = mcp::run_until_pseudonyms_settle([&] {
    ++runs;
    mcp::CallContext context(w.world.state);
    return mcp::dispatch_tool_call(context, "propose_log_time",
                                   *json::parse(R"({"issueId": 4242, "hours": 1, "why": "Person-1 asked"})"));
  });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(testing_support::show(outcome).starts_with(
      R"({"fetchedAt":"2026-03-02T07:45:00+01:00","id":1,"replaced":false,)"))
      << testing_support::show(outcome);
  EXPECT_NE(w.proposals().find(R"("why":"Piotr asked")"), std::string::npos);
}

// A ticket that is neither cached nor fetched is asked of Velloran and
// waited for; the wait's text ends the call with nothing written.
TEST(ProposeLogTime, ATicketNotCachedWaitsForVelloran) {
  ProposeFixtureWorld w;
  EXPECT_EQ(w.call("propose_log_time", R"({"issueId": 999, "hours": 1, "why": "w"})"),
            "error: Velloran isn't running, so #999 can't be loaded. Ask the user to open Velloran.");
  EXPECT_EQ(w.sleeper.elapsed(), std::chrono::seconds{8});
  EXPECT_EQ(w.proposals(), "");
  // These calls skip the message loop that reads the server kind: the
  // process's own, Easy8, names the server.
  w.world.shared.write("fetch-results.json",
                       R"({"answers": [{"id": 998, "at": "2026-03-02T09:00:30Z", "kind": "ticket", "answer": "refused"}]})");
  EXPECT_EQ(w.call("propose_log_time", R"({"issueId": 998, "hours": 1, "why": "w"})"),
            "error: Ticket #998 doesn't exist in Easy8 or you have no access to it.");
}

}  // namespace
