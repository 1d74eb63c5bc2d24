/*
 * Tests proposal_view, which renders a stored proposal as the assistant sees it. Names become
 * pseudonyms, the user becomes "the user" with Person-0, and phone numbers become numbered
 * placeholders from the state's table. Keys absent from the stored action are written as null, and
 * a link built from the base URL and ticket id comes last. Where the proposal keeps the
 * assistant's own masked wording for a text, that wording is reused. The metadata level drops free
 * texts and why, and a revision adds revisedAt and the masked previous values.
 */
#include "mcp/rows/proposal_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"
#include "privacy/people/name_index.h"
#include "privacy/secrets.h"
#include "support/mask_world.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;

// Links are kBase, then /issues/, then the ticket id, as kUrl spells out for ticket 12.
constexpr std::string_view kBase = "https://tracker.example.com";

// A team of Jan Kowalski (7) and Anna Nowak (3) with the user Piotr
// Zieliński (5); Katarzyna Wiśniewska (9) known from tickets only.
mask::MaskState make_state(files::Level level = files::Level::NoPeople) {
  // User 5 is Person-0, team members 7 and 3 are Person-1 and Person-2, and person 9, known only
  // from tickets, is Person-4.
  return testing_support::mask_state(
      {.team = {{"Jan Kowalski", "jkowalski", 7}, {"Anna Nowak", "anowak", 3}, {"Piotr Zieliński", "pzielinski", 5}},
       .outsiders = {{9, "Katarzyna Wiśniewska"}},
       .pseudonyms = {5, {{7, 1}, {3, 2}, {9, 4}}},
       .level = level});
}

// A stored proposal: the common head, then the kind's own keys.
proposals::Proposal stored(std::string_view action, std::uint64_t issue = 12, std::string_view tail = "") {
  // Joins the common head, the action and an optional tail into one JSON object and reads it with
  // read_proposal. A parse or read failure is recorded as a test failure and yields an empty
  // Proposal, so the loop goes on.
  const std::string text = std::string(R"({"id":4,"createdAt":"2026-03-02T09:00:00Z","source":"agent","issueId":)") +
                           std::to_string(issue) + R"(,"subject":"Login fails","why":"Jan Kowalski asked",)" +
                           std::string(action) + std::string(tail) + "}";
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  auto proposal = proposals::read_proposal(*value->as_object());
  EXPECT_TRUE(proposal) << (proposal ? "" : proposal.error());
  return proposal ? std::move(*proposal) : proposals::Proposal{};
}

std::string view_of(mask::MaskState& state, proposals::Proposal proposal) {
  return json::write_compact(json::Value(mcp::proposal_view(state, kBase, std::move(proposal))));
}

// The head as the view writes it, with the name in why already masked to Person-1. Every view puts
// the action after it and kUrl last.
constexpr std::string_view kHead =
    R"("id":4,"createdAt":"2026-03-02T09:00:00Z","source":"agent","issueId":12,"subject":"Login fails","why":"Person-1 asked",)";
constexpr std::string_view kUrl = R"(,"url":"https://tracker.example.com/issues/12")";

TEST(ProposalView, EveryKindAsTheAssistantSeesIt) {
  struct Case {
    const char* what;
    std::string action;
    std::string shown;  // between the head and the link
  };
  // Numbers are written as doubles, so 8 becomes 8.0. A hand-off to the user shows Person-0 and
  // "the user", with null status and note. A new ticket without an assignee, a field change, and a
  // roadmap add or move gain their missing keys as null. A roadmap edit of the backup person masks
  // the name in value. Reminder and quiet come through as stored.
  const Case cases[] = {
      {"log time: the comment masked",
       R"("kind":"logTime","hours":1.5,"spentOn":"2026-03-02","comment":"Call Anna Nowak at 600700800")",
       R"("kind":"logTime","hours":1.5,"spentOn":"2026-03-02","comment":"Call Person-2 at [phone 1]")"},
      {"estimate as stored", R"("kind":"estimate","hours":8,"current":null)",
       R"("kind":"estimate","hours":8.0,"current":null)"},
      {"points as stored", R"("kind":"points","points":5,"current":3)", R"("kind":"points","points":5.0,"current":3.0)"},
      {"hand-off to someone else", R"("kind":"handOff","assigneeId":3,"assignee":"Anna Nowak","statusId":2,"status":"In progress","note":"over to Jan Kowalski")",
       R"("kind":"handOff","assigneeId":"Person-2","assignee":"Person-2","statusId":2,"status":"In progress","note":"over to Person-1")"},
      {"hand-off to the user, no note", R"("kind":"handOff","assigneeId":5,"assignee":"Piotr Zieliński")",
       R"("kind":"handOff","assigneeId":"Person-0","assignee":"the user","statusId":null,"status":null,"note":null)"},
      {"comment", R"("kind":"comment","text":"Katarzyna Wiśniewska knows")",
       R"("kind":"comment","text":"Person-4 knows")"},
      {"nudge", R"("kind":"nudge","personId":9,"person":"Katarzyna Wiśniewska","text":"Any news?")",
       R"("kind":"nudge","personId":"Person-4","person":"Person-4","text":"Any news?")"},
      {"reminder as stored", R"("kind":"reminder","at":"2026-03-10T09:00:00")",
       R"("kind":"reminder","at":"2026-03-10T09:00:00")"},
      {"note", R"("kind":"note","text":"Ask Jan Kowalski")", R"("kind":"note","text":"Ask Person-1")"},
      {"quiet", R"("kind":"quiet")", R"("kind":"quiet")"},
      {"new ticket with an assignee",
       R"("kind":"newIssue","projectId":3,"project":"Web","title":"Split login","description":"Tel. 600700800","assigneeId":7,"assignee":"Jan Kowalski","parent":false)",
       R"("kind":"newIssue","projectId":3,"project":"Web","title":"Split login","description":"Tel. [phone 1]","assigneeId":"Person-1","assignee":"Person-1","parent":false)"},
      {"new ticket without an assignee",
       R"("kind":"newIssue","projectId":3,"project":"Web","title":"T","description":"","parent":true)",
       R"("kind":"newIssue","projectId":3,"project":"Web","title":"T","description":"","assigneeId":null,"assignee":null,"parent":true)"},
      {"field change", R"("kind":"set","field":"due","value":"2026-04-01","label":"1 April","current":null)",
       R"("kind":"set","field":"due","value":"2026-04-01","label":"1 April","current":null,"currentLabel":null)"},
      {"roadmap add", R"("kind":"roadmap","rowId":"","row":"Anna Nowak's row","change":{"kind":"add","team":"Core","title":"For Jan Kowalski"})",
       R"("kind":"roadmap","rowId":"","row":"Person-2's row","change":{"kind":"add","team":"Core","title":"For Person-1","from":null,"to":null,"issueId":null})"},
      {"roadmap edit of the backup person",
       R"("kind":"roadmap","rowId":"r2","row":"Billing","change":{"kind":"edit","field":"pmBackup","value":"Anna Nowak","was":""})",
       R"("kind":"roadmap","rowId":"r2","row":"Billing","change":{"kind":"edit","field":"pmBackup","value":"Person-2","was":""})"},
      {"roadmap move as stored", R"("kind":"roadmap","rowId":"r7","row":"Payments","change":{"kind":"move","from":"s1","to":"s3"})",
       R"("kind":"roadmap","rowId":"r7","row":"Payments","change":{"kind":"move","from":"s1","to":"s3","wasFrom":null,"wasTo":null})"},
  };
  for (const Case& c : cases) {
    // Each view on its own state, so each numbers its phone from 1.
    auto state = make_state();
    EXPECT_EQ(view_of(state, stored(c.action)), compact("{" + std::string(kHead) + c.shown + std::string(kUrl) + "}"))
        << c.what;
  }
}

TEST(ProposalView, TheAssistantsOwnWordingComesBackWithThisCallsNumbers) {
  auto state = make_state();
  // A number seen earlier in the process keeps its number.
  (void)secrets::placeholder_for(*state.placeholders, secrets::MarkerKind::Phone, "511222333");
  // The masked object in the tail holds the assistant's wording, while the stored text carries the
  // real name and number. Because why is kept as 7 and not as a text, it is masked afresh from the
  // stored why.
  auto proposal = stored(R"("kind":"comment","text":"Anna Nowak: 600700800")", 12,
                         R"(,"masked":{"text":"Person-2: \u001fphone\u001f600700800\u001f","why":7})");
  // The placeholder table already holds one number, so the phone in the kept wording becomes
  // [phone 2], and the kept text replaces the stored one.
  EXPECT_EQ(view_of(state, std::move(proposal)),
            compact("{" + std::string(kHead) + R"("kind":"comment","text":"Person-2: [phone 2]")" + std::string(kUrl) + "}"));
}

// With issueId 0 there is no url key at all, and the view ends with the action.
TEST(ProposalView, NoLinkWithoutATicket) {
  auto state = make_state();
  EXPECT_EQ(view_of(state, stored(R"("kind":"quiet")", 0)),
            compact(R"({"id":4,"createdAt":"2026-03-02T09:00:00Z","source":"agent","issueId":0,"subject":"Login fails","why":"Person-1 asked","kind":"quiet"})"));
}

// At Full, names and ids come through as stored, yet the phone in the note is still replaced by
// [phone 1] and the missing status keys are still null.
TEST(ProposalView, MaskingOffShowsNamesAndNumbers) {
  auto state = make_state(files::Level::Full);
  EXPECT_EQ(view_of(state, stored(R"("kind":"handOff","assigneeId":3,"assignee":"Anna Nowak","note":"call 600700800")")),
            compact("{" + std::string(R"("id":4,"createdAt":"2026-03-02T09:00:00Z","source":"agent","issueId":12,"subject":"Login fails","why":"Jan Kowalski asked",)") +
                    R"("kind":"handOff","assigneeId":3,"assignee":"Anna Nowak","statusId":null,"status":null,"note":"call [phone 1]")" +
                    std::string(kUrl) + "}"));
}

// At the metadata level, why, text and note disappear and url moves right after subject. A
// revision keeps revisedAt but drops previous. A roadmap edit of the row's information replaces
// both value and was with a hidden notice. Assignee names are still pseudonymized.
TEST(ProposalView, MetadataLeavesOutTheTextsAndMovesTheLastKeyIntoTheirPlace) {
  struct Case {
    const char* what;
    std::string action;
    std::string tail;
    std::string view;
  };
  const Case cases[] = {
      // "why" goes: the link takes its place; "text" goes: "kind" is last then.
      {"a comment", R"("kind":"comment","text":"secret plan")", "",
       R"({"id":4,"createdAt":"2026-03-02T09:00:00Z","source":"agent","issueId":12,"subject":"Login fails","url":"https://tracker.example.com/issues/12","kind":"comment"})"},
      {"a revised hand-off", R"("kind":"handOff","assigneeId":3,"assignee":"Anna Nowak","note":"new")",
       R"(,"revisedAt":"2026-03-02T10:00:00.125Z","previous":{"note":"old"})",
       R"({"id":4,"createdAt":"2026-03-02T09:00:00Z","source":"agent","issueId":12,"subject":"Login fails","url":"https://tracker.example.com/issues/12","kind":"handOff","assigneeId":"Person-2","assignee":"Person-2","statusId":null,"status":null,"revisedAt":"2026-03-02T10:00:00.125Z"})"},
      {"a roadmap edit of the row's information",
       R"("kind":"roadmap","rowId":"r3","row":"Auth","change":{"kind":"edit","field":"info","value":"Anna Nowak leads","was":"tbd"})", "",
       R"({"id":4,"createdAt":"2026-03-02T09:00:00Z","source":"agent","issueId":12,"subject":"Login fails","url":"https://tracker.example.com/issues/12","kind":"roadmap","rowId":"r3","row":"Auth","change":{"kind":"edit","field":"info","value":"Hidden by the user's privacy setting.","was":"Hidden by the user's privacy setting."}})"},
  };
  for (const Case& c : cases) {
    auto state = make_state(files::Level::Metadata);
    EXPECT_EQ(view_of(state, stored(c.action, 12, c.tail)), compact(c.view)) << c.what;
  }
}

// previous holds the old values of the revised fields. A kept masked wording is reused with its
// phone numbered; otherwise old values are masked like current ones. Keys unknown to the older
// action become null. An older action that does not read drops previous altogether, while
// revisedAt stays. The view writes revisedAt and previous after the action.
TEST(ProposalView, PreviousShowsTheOldValuesOfTheChangedFields) {
  struct Case {
    const char* what;
    std::string action;
    std::string tail;
    std::string shown;  // the action and what follows it, before the link
  };
  const Case cases[] = {
      {"the old note in the assistant's old wording",
       R"("kind":"handOff","assigneeId":3,"assignee":"Anna Nowak","note":"new")",
       ",\"revisedAt\":\"2026-03-02T10:00:00.125Z\",\"previous\":{\"note\":\"ring Jan Kowalski\"},"
       R"("masked":{"previous":{"note":"ring Person-1 at \u001fphone\u001f600700800\u001f"}})",
       R"("kind":"handOff","assigneeId":"Person-2","assignee":"Person-2","statusId":null,"status":null,"note":"new","revisedAt":"2026-03-02T10:00:00.125Z","previous":{"note":"ring Person-1 at [phone 1]"})"},
      {"the old note masked when no wording was kept, the old assignee as an id",
       R"("kind":"handOff","assigneeId":3,"assignee":"Anna Nowak","note":"new")",
       R"(,"revisedAt":"2026-03-02T10:00:00.125Z","previous":{"assigneeId":9,"assignee":"Katarzyna Wiśniewska","note":null,"statusId":2})",
       R"("kind":"handOff","assigneeId":"Person-2","assignee":"Person-2","statusId":null,"status":null,"note":"new","revisedAt":"2026-03-02T10:00:00.125Z","previous":{"assigneeId":"Person-4","assignee":"Person-4","note":null,"statusId":2})"},
      {"hours", R"("kind":"estimate","hours":4.5)", R"(,"revisedAt":"2026-03-02T10:00:00.125Z","previous":{"hours":8.0})",
       R"("kind":"estimate","hours":4.5,"current":null,"revisedAt":"2026-03-02T10:00:00.125Z","previous":{"hours":8.0})"},
      {"a key the older action lacks is null", R"("kind":"estimate","hours":4.5)",
       R"(,"revisedAt":"2026-03-02T10:00:00.125Z","previous":{"hours":8.0,"stray":1})",
       R"("kind":"estimate","hours":4.5,"current":null,"revisedAt":"2026-03-02T10:00:00.125Z","previous":{"hours":8.0,"stray":null})"},
      {"an older action that does not read gives no previous", R"("kind":"estimate","hours":4.5)",
       R"(,"revisedAt":"2026-03-02T10:00:00.125Z","previous":{"hours":"eight"})",
       R"("kind":"estimate","hours":4.5,"current":null,"revisedAt":"2026-03-02T10:00:00.125Z")"},
  };
  for (const Case& c : cases) {
    auto state = make_state();
    EXPECT_EQ(view_of(state, stored(c.action, 12, c.tail)),
              compact("{" + std::string(kHead) + c.shown + std::string(kUrl) + "}"))
        << c.what;
  }
}

TEST(ProposalView, TheStoredWordingIsTakenOnlyWhereItIsAText) {
  auto state = make_state();
  // The title's kept wording is no text: its own numbers are numbered; the
  // description's sealed value keeps the number the call gave it.
  auto proposal = stored(
      R"("kind":"newIssue","projectId":3,"project":"Web","title":"Call 600700800","description":"511222333","parent":false)",
      12, R"(,"masked":{"title":3,"description":"kept \u001fphone\u001f511222333\u001f"})");
  // The title is masked from the stored text, so its phone takes [phone 1] first. The description
  // reuses the kept wording, and its phone follows as [phone 2].
  EXPECT_EQ(view_of(state, std::move(proposal)),
            compact("{" + std::string(kHead) +
                    R"("kind":"newIssue","projectId":3,"project":"Web","title":"Call [phone 1]","description":"kept [phone 2]","assigneeId":null,"assignee":null,"parent":false)" +
                    std::string(kUrl) + "}"));
}

// Without assigneeId the view writes null for the id, yet still masks the stored name, here to
// Person-2, instead of passing it through.
TEST(ProposalView, ANewTicketsAssigneeStoredWithoutAnIdIsNoRawName) {
  auto state = make_state();
  auto proposal = stored(
      R"("kind":"newIssue","projectId":3,"project":"Web","title":"T","description":"","assignee":"Anna Nowak","parent":false)");
  EXPECT_EQ(view_of(state, std::move(proposal)),
            compact("{" + std::string(kHead) +
                    R"("kind":"newIssue","projectId":3,"project":"Web","title":"T","description":"","assigneeId":null,"assignee":"Person-2","parent":false)" +
                    std::string(kUrl) + "}"));
}

}  // namespace
