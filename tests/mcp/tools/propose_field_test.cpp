/*
 * Tests the field-change proposal tool, which targets one of due, sprint, priority, parent or
 * status on a cached ticket. FieldWorld seeds a family of tickets, several sprints and named
 * priorities. The tests check the refusal text for each bad value, how a project's sprint
 * candidates are chosen and ordered for a given day, and the value and label pairs stored beside
 * the ticket's current ones. Names inside cached sprint and priority labels show as Person tokens
 * in refusal texts but appear in full in stored entries.
 */
#include "mcp/tools/propose_field.h"

#include <gtest/gtest.h>

#include <string>

#include "support/data_files.h"
#include "support/propose_cache_world.h"

namespace {

using testing_support::compact;
using testing_support::ProposeCacheWorld;
using testing_support::Ticket;

// value is spliced in unquoted, so it must already be JSON: a quoted string, a bare number, null
// or even an array. This lets the tests probe wrong types.
std::string field_args(std::uint64_t issue, std::string_view field, std::string_view value) {
  return R"({"issueId":)" + std::to_string(issue) + R"(,"field":")" + std::string(field) + R"(","value":)" +
         std::string(value) + R"(,"why":"w"})";
}

// Ticket 7 of project 1 has parent 5, subtask 8 and grandchild 9, a due
// date, sprint 11, priority 2 and status 1; project 1 has four more
// sprints, one of them named after a teammate.
struct FieldWorld : ProposeCacheWorld {
  // Priority 3 and sprint 13 contain people's names, so the tests can see them masked in refusals
  // and whole in stored entries. Sprint 12 is cached under two names on tickets 10 and 14. Ticket
  // 20 puts sprint 16 in another project, and ticket 30 is in project 3 with no sprint.
  FieldWorld() {
    cache.lookups.priorities = {{1, "Low"}, {2, "Normal"}, {3, "Jan Kowalski urgent"}};
    tickets({Ticket(5), Ticket(7).due("2025-03-20").sprint(11, "Sprint A", "2025-03-14").priority(2, "Normal")
                            .status(1, "New").parent(5).subject("Seven"),
             Ticket(8).parent(7), Ticket(9).parent(8), Ticket(10).sprint(12, "Sprint B", "2025-03-28"),
             Ticket(11).sprint(13, "Anna Nowak sprint"), Ticket(12).sprint(14, "Sprint D", "2025-03-07"),
             Ticket(13).sprint(15, "Sprint E", "2025-02-21"), Ticket(14).sprint(12, "Sprint B renamed", "2025-03-01"),
             Ticket(20).project(2).sprint(16, "Other", "2025-03-12"), Ticket(30).project(3)});
  }
};

TEST(ProposeField, EveryRefusalNamesWhatToPassInstead) {
  FieldWorld world;
  struct Case {
    std::uint64_t ticket;
    const char* field;
    std::string value;
    std::string error;
  };
  // Project 1's candidates in their collected order, with sprint 13's name masked. Sprint 16 of
  // project 2 is not among them.
  const std::string sprints = "Use one of: 11 Sprint A, 12 Sprint B, 13 Person-1 sprint, 14 Sprint D, 15 Sprint E.";
  // Value shapes are checked per field: due needs a real calendar day as a string or null.
  // Priority, status, sprint and parent need a non-negative integer id, so quoted numbers,
  // decimals, negatives and arrays are refused. Null is refused for priority and status, and a
  // value equal to the current one is refused by naming it.
  const Case cases[] = {
      {999, "due", "null", "#999 isn't one of your team's open tickets, so a field change isn't available for it."},
      {7, "due", R"("2025-13-01")", "A due date is a day as YYYY-MM-DD, or null to clear it."},
      {7, "due", "20250320", "A due date is a day as YYYY-MM-DD, or null to clear it."},
      {7, "due", R"("2025-03-20")", "#7 already has due date 2025-03-20."},
      {5, "due", "null", "#5 already has no due date."},
      {7, "priority", "null", "A priority cannot be cleared; pass the id of the priority to set."},
      {7, "status", "null", "A status cannot be cleared; pass the id of the status to set."},
      {7, "priority", R"("5")", "A priority is given by its id number."},
      {7, "priority", "5.0", "A priority is given by its id number."},
      {7, "sprint", "-1", "A sprint is given by its id number."},
      {7, "parent", "[5]", "A parent is given by its id number."},
      {7, "sprint", "99", "Sprint #99 is not one of the sprints of this ticket's project. " + sprints},
      {7, "sprint", "16", "Sprint #16 is not one of the sprints of this ticket's project. " + sprints},
      {30, "sprint", "11", "Sprint #11 is not one of the sprints of this ticket's project. Use one of: ."},
      {7, "sprint", "11", "#7 already has sprint Sprint A."},
      {5, "sprint", "null", "#5 already has no sprint."},
      {7, "priority", "9", "Priority #9 is not known to Velloran. Use one of: 1 Low, 2 Normal, 3 Person-2 urgent."},
      {7, "priority", "2", "#7 already has priority Normal."},
      {7, "parent", "7", "#7 cannot be its own parent."},
      {7, "parent", "9", "#9 is a subtask of #7 or of one of its subtasks, so it cannot be its parent."},
      {7, "parent", "999", "#999 isn't one of your team's open tickets, so it cannot be the parent."},
      {7, "parent", "5", "#7 already has parent #5."},
      {5, "parent", "null", "#5 already has no parent."},
      {7, "status", "99", "Status #99 is not known to Velloran."},
      {7, "status", "1", "#7 already has status New."},
  };
  for (const Case& c : cases) {
    // Each refusal comes back prefixed with "error: ", and the check after the loop shows none of
    // them wrote the proposals file.
    EXPECT_EQ(world.call("propose_field", field_args(c.ticket, c.field, c.value)), "error: " + c.error)
        << c.ticket << " " << c.field << " " << c.value;
  }
  EXPECT_EQ(world.proposals_file(), "");
  // An unknown field name fails argument parsing itself, so it returns the -32602 invalid params
  // text instead of a tool error.
  EXPECT_EQ(world.call("propose_field", R"({"issueId":7,"field":"tracker","value":1,"why":"w"})"),
            "-32602: Invalid params: unknown variant `tracker`, expected one of `due`, `sprint`, `priority`, "
            "`parent`, `status`");

  // A world whose only ticket has no sprint gets a different refusal from ticket 30 above, whose
  // candidate list is empty.
  ProposeCacheWorld without_sprints;
  without_sprints.tickets({Ticket(7)});
  EXPECT_EQ(without_sprints.call("propose_field", field_args(7, "sprint", "3")),
            "error: This ticket's project does not use sprints.");
}

TEST(ProposeField, SprintCandidatesOpenFirstThenTheLatestEnded) {
  FieldWorld world;
  // Sprints whose date is on or after the given day come first in date order, then the undated
  // sprint 13, then the ended sprints latest first, 14 before 15. Sprint 12 is listed under the
  // name Sprint B.
  const auto candidates = mcp::collect_field_candidates(world.cache.issues, 1, testing_support::ymd(2025, 3, 10));
  ASSERT_TRUE(candidates);
  EXPECT_EQ(*candidates, (std::vector<mcp::SprintCandidate>{{"Sprint A", 11},
                                                           {"Sprint B", 12},
                                                           {"Anna Nowak sprint", 13},
                                                           {"Sprint D", 14},
                                                           {"Sprint E", 15}}));
  // Due today is still open.
  const auto on_the_14th = mcp::collect_field_candidates(world.cache.issues, 1, testing_support::ymd(2025, 3, 14));
  ASSERT_TRUE(on_the_14th);
  // On the day sprint 11 ends it still counts as open and stays first.
  EXPECT_EQ((*on_the_14th)[0].id, 11u);
  // A project with no cached sprints gives an empty list rather than an error.
  EXPECT_EQ(mcp::collect_field_candidates(world.cache.issues, 3, testing_support::ymd(2025, 3, 10)),
            std::vector<mcp::SprintCandidate>{});
}

TEST(ProposeField, StoresTheNewValueBesideTheCurrentOneWithCachedNames) {
  FieldWorld world;
  struct Case {
    std::string field;
    std::string value;
    std::string action;
  };
  // Each stored action holds the new value and its label beside the current value and its label. A
  // due date labels itself, a sprint, priority or status takes its cached name unmasked, a parent
  // is labelled as a ticket number, and clearing stores null for both value and label.
  const Case cases[] = {
      {"due", "null", R"("field":"due","value":null,"label":null,"current":"2025-03-20","currentLabel":"2025-03-20")"},
      {"due", R"("2025-04-01")",
       R"("field":"due","value":"2025-04-01","label":"2025-04-01","current":"2025-03-20","currentLabel":"2025-03-20")"},
      {"sprint", "13", R"("field":"sprint","value":13,"label":"Anna Nowak sprint","current":11,"currentLabel":"Sprint A")"},
      {"sprint", "null", R"("field":"sprint","value":null,"label":null,"current":11,"currentLabel":"Sprint A")"},
      {"priority", "3", R"("field":"priority","value":3,"label":"Jan Kowalski urgent","current":2,"currentLabel":"Normal")"},
      {"parent", "10", R"("field":"parent","value":10,"label":"#10","current":5,"currentLabel":"#5")"},
      {"status", "3", R"("field":"status","value":3,"label":"Done","current":1,"currentLabel":"New")"},
  };
  for (const Case& c : cases) {
    const std::string reply = world.call("propose_field", field_args(7, c.field, c.value));
    EXPECT_NE(reply.find(R"("message":"Waiting for the user in Velloran.")"), std::string::npos) << reply;
    const std::vector<std::string> pending = world.pending();
    ASSERT_FALSE(pending.empty());
    // The latest proposal is read from the end of the pending list.
    const std::string stored = pending.back();
    // Adding 13 skips the 13 characters of "kind":"set", so the rest is compared with the action
    // followed by the masked why.
    const std::size_t kind = stored.find(R"("kind":"set",)");
    ASSERT_NE(kind, std::string::npos) << stored;
    EXPECT_EQ(stored.substr(kind + 13), c.action + R"(,"masked":{"why":"w"}})") << c.field << " " << c.value;
  }
  // After the seven cases the last entry has id 7 and carries ticket 7's cached subject.
  const std::string head =
      R"({"id":7,"createdAt":"2025-03-10T09:00:00Z","source":"agent","issueId":7,"subject":"Seven","why":"w",)";
  EXPECT_EQ(world.pending().back().substr(0, head.size()), head);
}

}  // namespace
