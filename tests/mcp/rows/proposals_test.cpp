/*
 * Drives the proposals tool through a ToolWorld whose shared and data stores hold the connection,
 * team, cache, proposals and signals files, and compares the reply text. The fixture pins the
 * clock and zone, so the eight-week signal window and the dates in the reply are fixed. Each test
 * then rewrites only the files it varies. The helpers build JSON by joining strings, so their text
 * arguments must already be valid JSON fragments. The reply carries fetchedAt and language from
 * the cache and language files, pending proposals in file order with people masked, per-kind
 * history counts, and any ratio keys after them.
 */
#include "mcp/rows/pending_proposals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/zone.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::ToolWorld;

// Today is Monday 2025-03-10; the history's window opens on 2025-01-13.
constexpr std::string_view kListedAt = "2025-03-10T12:00:00Z";

// Both the parsed value and its instant are dereferenced without a check, so the text must parse;
// a bad literal is undefined behaviour rather than a failed expectation.
platform::Instant at(std::string_view text) { return *json::DateTime::parse(text)->instant(); }

// A cached ticket with the keys a ticket must have, and an estimate.
std::string ticket(std::uint64_t id, std::string_view estimate) {
  // Yields one member of the cache's issues object, keyed by the id as a string. The estimate is
  // pasted in raw, so it must be JSON number text such as "8".
  const std::string n = std::to_string(id);
  return "\"" + n + R"(":{"id":)" + n +
         R"(,"project":{"id":1,"name":"Web"},"tracker":{"id":1,"name":"Bug"},"status":{"id":1,"name":"New"},)"
         R"("priority":{"id":1,"name":"Normal"},"author":{"id":2,"name":"Jan Kowalski"},"subject":"Ticket )" +
         n + R"(","created_on":"2025-01-01T08:00:00Z","updated_on":"2025-01-02T08:00:00Z","estimated_hours":)" +
         std::string(estimate) + "}";
}

// A proposal signal; `extra` adds "value", "on" and the like.
std::string signal(std::string_view kind, bool accepted, std::string_view when, std::uint64_t issue = 1,
                   std::string_view extra = "") {
  // extra is spliced in just before the closing brace, so it must begin with a comma, as the ratio
  // cases' ,"value":2 does.
  return std::string(R"({"feature":"proposal","kind":")") + std::string(kind) + R"(","outcome":")" +
         (accepted ? "accepted" : "dismissed") + R"(","issueId":)" + std::to_string(issue) + R"(,"at":")" +
         std::string(when) + "\"" + std::string(extra) + "}";
}

std::string signals_file(const std::vector<std::string>& entries) {
  std::string out = R"({"version":1,"entries":[)";
  // A comma goes only before the entries after the first; an empty vector gives an empty entries
  // array.
  for (std::size_t i = 0; i < entries.size(); ++i) out += (i ? "," : "") + entries[i];
  return out + "]}";
}

class ProposalsTool : public ::testing::Test {
 protected:
  // clock_ and zone_ are declared before world, so the fixed instant and UTC are in place before
  // world is built, and they outlive it.
  ProposalsTool() : clock_(at(kListedAt)), zone_("UTC") {
    world.shared.write("instance.json", R"({"url":"https://tracker.example.com","kind":"redmine"})");
    // Id 3 is the hand-off assignee in the pending-proposals test, and the reply masks that name.
    world.data.write("team.json",
                     R"({"people":[{"id":5,"name":"Piotr Zieliński","login":"pz","roles":[]},{"id":3,"name":"Anna Nowak","login":"an","roles":[]}]})");
    // Every test starts with a readable cache that has no tickets, so fetchedAt is known.
    cache("");
  }

  // Rewrites cache.json whole. rest lands after baseUrl, so it must begin with a comma; tickets
  // goes between the issues braces as comma-joined ticket() members.
  void cache(std::string_view rest, std::string_view tickets = "") {
    world.data.write("cache.json", R"({"issues":{)" + std::string(tickets) +
                                       R"(},"fetchedAt":"2025-03-10T08:00:00Z",)" +
                                       R"("me":{"id":5,"login":"pz","name":"Piotr Zieliński"},)" +
                                       R"("baseUrl":"https://tracker.example.com")" + std::string(rest) + "}");
  }

  platform::ScopedClock clock_;
  platform::ScopedZone zone_;
  ToolWorld world;
};

TEST_F(ProposalsTool, NothingPendingAndNoSignals) {
  // With no proposals or signals file, both lists come back empty rather than as errors. Without
  // lang.json, language falls back to en.
  EXPECT_EQ(world.call("proposals"),
            R"({"fetchedAt":"2025-03-10T08:00:00Z","language":"en","proposals":[],"history":{}})");
}

TEST_F(ProposalsTool, AnswersWithoutASyncedCache) {
  // A cache that does not parse makes fetchedAt null but the tool still answers; language comes
  // from lang.json alone.
  world.data.write("cache.json", "{broken");
  world.data.write("lang.json", R"({"lang":"pl"})");
  EXPECT_EQ(world.call("proposals"), R"({"fetchedAt":null,"language":"pl","proposals":[],"history":{}})");
}

TEST_F(ProposalsTool, PendingProposalsAsTheAssistantSeesThemInFileOrder) {
  world.shared.write("proposals.json", R"({"next":3,"list":[
    {"id":2,"createdAt":"2025-03-09T10:00:00Z","source":"agent","issueId":12,"subject":"Export","why":"Anna Nowak knows it",
     "kind":"handOff","assigneeId":3,"assignee":"Anna Nowak","statusId":null,"status":null,"note":null},
    {"id":1,"createdAt":"2025-03-09T09:00:00Z","source":"agent","issueId":0,"subject":"Web","why":"Too big",
     "kind":"newIssue","projectId":1,"project":"Web","title":"Split","description":"","parent":false}]})");
  // Order stays as filed, with id 2 first. For the hand-off, every teammate name becomes the
  // pseudonym: in why, in assignee and in assigneeId. It also gains a url built from the instance
  // url and issueId. The new issue, with issueId 0, gets no url, but null assignee keys appear
  // before parent.
  EXPECT_EQ(world.call("proposals"), compact(R"({"fetchedAt":"2025-03-10T08:00:00Z","language":"en","proposals":[
    {"id":2,"createdAt":"2025-03-09T10:00:00Z","source":"agent","issueId":12,"subject":"Export","why":"Person-1 knows it",
     "kind":"handOff","assigneeId":"Person-1","assignee":"Person-1","statusId":null,"status":null,"note":null,
     "url":"https://tracker.example.com/issues/12"},
    {"id":1,"createdAt":"2025-03-09T09:00:00Z","source":"agent","issueId":0,"subject":"Web","why":"Too big",
     "kind":"newIssue","projectId":1,"project":"Web","title":"Split","description":"","assigneeId":null,"assignee":null,
     "parent":false}],"history":{}})"));
}

TEST_F(ProposalsTool, AnUnreadableProposalsFileIsTheAnswer) {
  world.shared.write("proposals.json", R"({"next":1,"list":[{"id":"x"}]})");
  const std::string reply = world.call("proposals");
  // rfind from position 0 tests only the prefix; the rest of the message is left unchecked.
  EXPECT_EQ(reply.rfind("error: The proposals file can't be read: ", 0), 0u) << reply;
}

TEST_F(ProposalsTool, RefusedWhileVelloranIsNotConnected) {
  // Without instance.json the tool refuses. The expected text comes from no_connection_text on the
  // same state, so its wording is not fixed here.
  std::filesystem::remove(world.shared.path() / "instance.json");
  mcp::CallContext context(world.state);
  const std::string expected = "error: " + mcp::no_connection_text(context);
  EXPECT_EQ(world.call("proposals"), expected);
}

TEST_F(ProposalsTool, HistoryCountsTheLastEightWeeksMostAnsweredFirst) {
  std::vector<std::string> entries;
  // Adds answered signals of one kind, of which the first accepted are accepted; all share one
  // timestamp inside the window.
  auto add = [&](std::string_view kind, int answered, int accepted) {
    for (int i = 0; i < answered; ++i) entries.push_back(signal(kind, i < accepted, "2025-03-01T10:00:00+01:00"));
  };
  add("logTime", 10, 2);   // 3 / 12 is not below a quarter
  add("handOff", 4, 0);    // 1 / 6
  add("estimate", 4, 0);   // as many as handOff: by name
  add("note", 3, 0);       // fewer than four are never quiet
  // 56 days back counts, by the date written in its own offset; 57 does not.
  entries.push_back(signal("note", false, "2025-01-13T00:30:00+01:00"));
  entries.push_back(signal("comment", false, "2025-01-12T23:30:00Z"));
  // A signal of another feature is ignored even though its kind is note.
  entries.push_back(R"({"feature":"notice","kind":"note","outcome":"dismissed","issueId":1,"at":"2025-03-01T10:00:00Z"})");
  world.shared.write("signals.json", signals_file(entries));
  // The quotients in the comments fit (accepted + 1) / (answered + 2). logTime gives 3/12, which
  // is not quiet; 0 of 4 gives 1/6, which is. Kinds go most answered first, and ties go by name:
  // estimate, handOff, note.
  EXPECT_EQ(world.call("proposals"), compact(R"({"fetchedAt":"2025-03-10T08:00:00Z","language":"en","proposals":[],
    "history":{"logTime":{"accepted":2,"dismissed":8,"quiet":false},
               "estimate":{"accepted":0,"dismissed":4,"quiet":true},
               "handOff":{"accepted":0,"dismissed":4,"quiet":true},
               "note":{"accepted":0,"dismissed":4,"quiet":true}}})"));
}

TEST_F(ProposalsTool, TheRatiosAreMediansOfAtLeastThreeQuotients) {
  struct Case {
    const char* what;
    std::vector<std::string> signals;
    std::string ratios;  // the answer's keys after "history"
  };
  const std::string day = "2025-03-03T09:00:00+01:00";
  // Each quotient is cached over proposed, and dismissed signals count too. For logTime, 2/2, 3/2
  // and 4/1 give a median of 1.5. For estimates, 8/10, 4/4, 6/5 and 2/1 give the mean of the
  // middle two, 1.1. Three times 1/3 rounds to 0.33.
  const Case cases[] = {
      {"logged over proposed hours: 1.0, 1.5 and 4.0",
       {signal("logTime", true, day, 1, R"(,"value":2,"on":"2025-03-03")"),
        signal("logTime", false, day, 2, R"(,"value":2,"on":"2025-03-03")"),
        signal("logTime", true, day, 3, R"(,"value":1,"on":"2025-03-03")")},
       R"("hoursRatio":1.5)"},
      {"cached estimates over proposed ones: 0.8, 1.0, 1.2 and 2.0",
       {signal("estimate", true, day, 11, R"(,"value":10)"), signal("estimate", false, day, 12, R"(,"value":4)"),
        signal("estimate", true, day, 13, R"(,"value":5)"), signal("estimate", true, day, 14, R"(,"value":1)")},
       R"("estimateRatio":1.1)"},
      {"a third, three times",
       {signal("estimate", true, day, 15, R"(,"value":3)"), signal("estimate", true, day, 15, R"(,"value":3)"),
        signal("estimate", true, day, 15, R"(,"value":3)")},
       R"("estimateRatio":0.33)"},
      {"two quotients give no ratio",
       {signal("estimate", true, day, 11, R"(,"value":10)"), signal("estimate", true, day, 12, R"(,"value":4)"),
        signal("logTime", true, day, 1, R"(,"value":2,"on":"2025-03-03")"),
        signal("logTime", true, day, 2, R"(,"value":2,"on":"2025-03-03")")},
       ""},
  };
  // One cache serves all cases: logged hours per ticket and day under myDays, and estimates 8, 4,
  // 6, 2 and 1 on tickets 11 to 15.
  cache(R"(,"myDays":{"1":{"2025-03-03":2.0},"2":{"2025-03-03":3.0},"3":{"2025-03-03":4.0}})",
        ticket(11, "8") + "," + ticket(12, "4") + "," + ticket(13, "6") + "," + ticket(14, "2") + "," +
            ticket(15, "1"));
  for (const Case& c : cases) {
    world.shared.write("signals.json", signals_file(c.signals));
    const std::string reply = world.call("proposals");
    auto answer = json::parse(reply);
    ASSERT_TRUE(answer && answer->as_object()) << reply;
    json::Object after_history;
    bool past = false;
    // Copies only the members after history, in reply order, so the ratio keys are compared apart
    // from the counts; with none, the copy writes as {}.
    for (const auto& [key, value] : *answer->as_object()) {
      if (past) after_history.push_back(key, value);
      past = past || key == "history";
    }
    EXPECT_EQ(json::write_compact(json::Value(after_history)), compact("{" + c.ratios + "}")) << c.what;
  }
}

}  // namespace
