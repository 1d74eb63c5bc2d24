/*
 * Tests the new-ticket proposal tool in ProposeWorld, whose cached data fixes the projects,
 * tickets and people. A proposal names a project directly or through a related ticket, may ask to
 * become a subtask, and may name an assignee by token. Refusals follow the tool's check order and
 * never write the proposals file. A pending proposal in the same project with the same title,
 * ignoring case and surrounding blanks, is replaced.
 */
#include "mcp/tools/propose_issue.h"

#include <gtest/gtest.h>

#include <string>

#include "support/propose_world.h"

namespace {

using testing_support::compact;
using testing_support::ProposeWorld;

// Person-9 stands for someone known to the pseudonym table alone.
constexpr const char* kPseudonymsWithAStranger = R"({"next": 10, "ids": {"2": 1, "3": 2, "4": 3, "77": 9}})";

TEST(ProposeIssue, RefusalsInTheOrderOfTheChecks) {
  struct Case {
    std::string arguments;
    std::string answer;
  };
  // parent without issueId is refused before anything else, even with an empty title and why. With
  // neither id the call asks for one. An unknown projectId is refused even when issueId names a
  // real ticket. Then come why, title, description lengths of 255 and 8000, and last the assignee
  // token.
  const Case cases[] = {
      {R"("projectId": 20, "parent": true, "title": "", "why": "")",
       "error: parent needs issueId: the new ticket becomes a subtask of that ticket."},
      {R"("title": "", "why": "")",
       "error: Pass issueId of a related ticket or projectId of the project for the new ticket."},
      {R"("projectId": 99, "title": "", "why": "")",
       "error: Project #99 is not known to Velloran. Use the projectId of a ticket from ticket, my_tickets or "
       "search_tickets."},
      {R"("issueId": 4243, "projectId": 99, "title": "t", "why": "w")",
       "error: Project #99 is not known to Velloran. Use the projectId of a ticket from ticket, my_tickets or "
       "search_tickets."},
      {R"("projectId": 20, "title": "", "why": " ")", "error: why must not be empty"},
      {R"("projectId": 20, "title": " ", "why": "w")", "error: title must not be empty"},
      {R"("projectId": 20, "title": ")" + std::string(256, 't') + R"(", "why": "w")",
       "error: title must be at most 255 characters"},
      {R"("projectId": 20, "title": "t", "description": ")" + std::string(8001, 'd') + R"(", "why": "w")",
       "error: description must be at most 8000 characters"},
      {R"("projectId": 20, "title": "t", "assigneeId": "Person-99", "why": "w")",
       "error: Person-99 is not known to Velloran."},
      {R"("projectId": 20, "title": "t", "assigneeId": " Person-9 ", "why": "w")",
       "error: Person-9 is not known to Velloran."},
      {R"("projectId": 20, "title": "t", "assigneeId": "Anna", "why": "w")",
       "error: Use the Person-<number> id from the read tools."},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh world so no earlier call can affect it.
    ProposeWorld w;
    w.world.data.write("pseudonyms.json", kPseudonymsWithAStranger);
    EXPECT_EQ(w.call("propose_issue", "{" + c.arguments + "}"), c.answer) << c.arguments;
    EXPECT_EQ(w.proposals(), "") << c.arguments;
  }

  // Masking off, an id is named by its number.
  ProposeWorld full;
  full.world.data.write("agents.json", R"({"level": "full"})");
  // This world has no table entry or cached person for 77, so at full level it is refused by its
  // number.
  EXPECT_EQ(full.call("propose_issue", R"({"projectId": 20, "title": "t", "assigneeId": 77, "why": "w"})"),
            "error: Person #77 is not known to Velloran. Pick a teammate or someone seen on the team's tickets.");

  // The saved cache is read before the project is asked for.
  ProposeWorld unsynced;
  unsynced.world.data.write("cache.json", R"({"issues": {}})");
  // The call also lacks both ids, so this refusal shows the sync check runs before the id check.
  EXPECT_EQ(unsynced.call("propose_issue", R"({"title": "t", "why": "w"})"),
            "error: Velloran has not synced yet. Open Velloran once and try again.");
}

// A project seen only on a fetched ticket: no ticket, the project's name as
// the subject; the same title in another case replaces it.
TEST(ProposeIssue, ANewTicketInAProjectAlone) {
  ProposeWorld w;
  // With no related ticket, issueId is stored as 0 and the project's name becomes the subject. A
  // blank description is stored empty. The why is stored unmasked, while masked keeps its token
  // along with the title.
  EXPECT_EQ(w.call("propose_issue", R"({"projectId": 20, "title": "Ekran logowania", "description": "  ",
                                        "why": "Person-1 asked"})"),
            compact(R"({"fetchedAt": "2026-03-02T07:45:00+01:00", "id": 1, "replaced": false,
                        "message": "Waiting for the user in Velloran."})"));
  EXPECT_EQ(w.proposals(), compact(R"({"next": 2, "list": [
    {"id": 1, "createdAt": "2026-03-02T09:00:30Z", "source": "agent", "issueId": 0, "subject": "Aplikacja mobilna",
     "why": "Piotr asked", "kind": "newIssue", "projectId": 20, "project": "Aplikacja mobilna",
     "title": "Ekran logowania", "description": "", "assigneeId": null, "assignee": null, "parent": false,
     "masked": {"why": "Person-1 asked", "title": "Ekran logowania"}}]})"));
  // Same project, same title in other case with a leading blank: the first proposal is replaced
  // under the new id 2.
  EXPECT_EQ(w.call("propose_issue", R"({"projectId": 20, "title": " EKRAN LOGOWANIA", "why": "w"})"),
            compact(R"({"fetchedAt": "2026-03-02T07:45:00+01:00", "id": 2, "replaced": true,
                        "message": "Waiting for the user in Velloran."})"));
  // The same title in project 10 is a separate proposal, so nothing is replaced.
  EXPECT_EQ(w.call("propose_issue", R"({"projectId": 10, "title": "Ekran logowania", "why": "w"})"),
            compact(R"({"fetchedAt": "2026-03-02T07:45:00+01:00", "id": 3, "replaced": false,
                        "message": "Waiting for the user in Velloran."})"));
}

// From a related ticket: its id and subject, the project of `projectId`
// when given, and the assignee by name.
TEST(ProposeIssue, ANewTicketFromARelatedOne) {
  ProposeWorld w;
  // projectId overrides the related ticket's project and parent true is stored as given. The
  // description is trimmed, and Person-3 resolves to id 4 with its full name.
  EXPECT_EQ(w.call("propose_issue", R"({"issueId": 4243, "projectId": 20, "parent": true, "title": "Część mobilna",
                                        "description": " Jak na portalu ", "assigneeId": "Person-3", "why": "w"})"),
            compact(R"({"fetchedAt": "2026-03-02T07:45:00+01:00", "id": 1, "replaced": false,
                        "message": "Waiting for the user in Velloran."})"));
  EXPECT_EQ(w.proposals(), compact(R"({"next": 2, "list": [
    {"id": 1, "createdAt": "2026-03-02T09:00:30Z", "source": "agent", "issueId": 4243,
     "subject": "Poprawić wygasanie sesji", "why": "w", "kind": "newIssue", "projectId": 20,
     "project": "Aplikacja mobilna", "title": "Część mobilna", "description": "Jak na portalu", "assigneeId": 4,
     "assignee": "Bartłomiej Wiśniewski-Grzybowski", "parent": true,
     "masked": {"why": "w", "title": "Część mobilna", "description": "Jak na portalu"}}]})"));

  // Without projectId the related ticket's own project.
  EXPECT_EQ(w.call("propose_issue", R"({"issueId": 4242, "title": "Sesja", "why": "w"})"),
            compact(R"({"fetchedAt": "2026-03-02T07:45:00+01:00", "id": 2, "replaced": false,
                        "message": "Waiting for the user in Velloran."})"));
  // Without projectId, ticket 4242's own project 10 is used, and its cached subject is copied into
  // the entry.
  EXPECT_NE(w.proposals().find(R"("issueId":4242,"subject":"Logowanie nie działa, tel. 600700800","why":"w",)"
                               R"("kind":"newIssue","projectId":10,"project":"Portal klienta")"),
            std::string::npos)
      << w.proposals();
}

}  // namespace
