/*
 * Tests the hand-off and nudge proposal tools in a world where some people already hold Person
 * numbers. Hand-off refusals come in the order person, then status, then note. At the full agent
 * level a plain numeric id is accepted. A nudge is refused when its person is away on the current
 * day, and a weekend inside a listed absence does not break it. Stored entries keep real names in
 * the action, while the masked map keeps the tokens as sent.
 */
#include "mcp/tools/propose_hand_off.h"
#include "mcp/tools/propose_nudge.h"

#include <gtest/gtest.h>

#include <string>

#include "support/propose_cache_world.h"

namespace {

using testing_support::compact;
using testing_support::ProposeCacheWorld;
using testing_support::Ticket;

// Anna (5) and Jan (6) are the team; Ewa (42) is seen on ticket 7 only;
// Bartłomiej (100), the author, is Person-5; person 500 has a number but is
// neither on the team nor in the cache.
struct PeopleWorld : ProposeCacheWorld {
  // The table gives ids 5, 6 and 500 the numbers 1 to 3, with next at 4. The ticket's assignee 42
  // and author 100 are not in it yet.
  PeopleWorld() {
    data.write("pseudonyms.json", R"({"next":4,"ids":{"5":1,"6":2,"500":3}})");
    tickets({Ticket(7).assigned(42, "Ewa Lis").author(100, "Bartłomiej Szczepankiewicz").subject("Seven"), Ticket(8)});
  }
};

// rest is spliced in before why, so it must begin with a comma followed by a key and value such as
// statusId.
std::string hand_off_args(std::string_view assignee, std::string_view rest = "") {
  return R"({"issueId":7,"assigneeId":)" + std::string(assignee) + std::string(rest) + R"(,"why":"w"})";
}

// The default text names Person-2, which the stored entry turns into the real name of id 6.
std::string nudge_args(std::string_view person, std::string_view text = R"("Ping Person-2")") {
  return R"({"issueId":7,"personId":)" + std::string(person) + R"(,"text":)" + std::string(text) + R"(,"why":"w"})";
}

// The refusal for any assignee or person that is not a Person token while masking is on.
constexpr std::string_view kUse = "Use the Person-<number> id from the read tools.";

TEST(ProposeHandOff, ThePersonRuleThenTheStatusThenTheNote) {
  PeopleWorld world;
  // The note is 2000 characters as sent, exactly at the limit. Person-5 stands for the author's
  // 26-character name, so the unmasked note is 2000 - 8 + 26 = 2018 and is refused.
  const std::string long_note = R"(,"note":"Person-5 )" + std::string(1991, 'x') + "\"";
  struct Case {
    const char* what;
    std::string arguments;
    std::string error;
  };
  // Person-3 belongs to id 500, which has a number but is neither a teammate nor on a cached
  // ticket, so it is reported as unknown like an unused token. Its surrounding blanks are trimmed
  // first. Status 0 is refused as an unknown id rather than treated as absent.
  const Case cases[] = {
      {"a number while people are masked", hand_off_args("42"), std::string(kUse)},
      {"a token nobody has", hand_off_args(R"("Person-77")"), "Person-77 is not known to Velloran."},
      {"a known token outside the team and the cache", hand_off_args(R"(" Person-3 ")"),
       "Person-3 is not known to Velloran."},
      {"an unknown person before an unknown status", hand_off_args(R"("Person-77")", R"(,"statusId":99)"),
       "Person-77 is not known to Velloran."},
      {"status 99", hand_off_args(R"("Person-1")", R"(,"statusId":99)"), "Status #99 is not known to Velloran."},
      {"status 0", hand_off_args(R"("Person-1")", R"(,"statusId":0)"), "Status #0 is not known to Velloran."},
      {"a note longer with names", hand_off_args(R"("Person-1")", long_note), "note must be at most 2000 characters"},
      {"an unknown token in the note", hand_off_args(R"("Person-1")", R"(,"note":"ask Person-77")"),
       "Person-77 is not known to Velloran."},
      {"the wrong ticket", R"({"issueId":9,"assigneeId":"Person-1","why":"w"})",
       "#9 isn't one of your team's open tickets, so a hand-off isn't available for it."},
  };
  for (const Case& c : cases) EXPECT_EQ(world.call("propose_hand_off", c.arguments), "error: " + c.error) << c.what;
  EXPECT_EQ(world.proposals_file(), "");

  // At the level full the id itself names the person, and an unknown one is
  // named by its id.
  world.data.write("agents.json", R"({"level":"full"})");
  // With masking off, 43 has no cached person and is refused by its number. 42, seen on ticket 7,
  // is accepted below.
  EXPECT_EQ(world.call("propose_hand_off", hand_off_args("43")),
            "error: Person #43 is not known to Velloran. Pick a teammate or someone seen on the team's tickets.");
  // A note of blanks is stored as null, and status 2 is stored beside its cached name.
  EXPECT_EQ(world.call("propose_hand_off", hand_off_args("42", R"(,"statusId":2,"note":"  ")")),
            compact(R"({"fetchedAt":"2025-03-10T08:00:00Z","id":1,"replaced":false,"message":"Waiting for the user in Velloran."})"));
  EXPECT_EQ(world.pending(),
            std::vector<std::string>{
                R"({"id":1,"createdAt":"2025-03-10T09:00:00Z","source":"agent","issueId":7,"subject":"Seven","why":"w",)"
                R"("kind":"handOff","assigneeId":42,"assignee":"Ewa Lis","statusId":2,"status":"In progress",)"
                R"("note":null,"masked":{"why":"w"}})"});
}

TEST(ProposeHandOff, NotesAndWhyKeepTheTokensInMaskedAndNamesInTheAction) {
  PeopleWorld world;
  // Both texts are trimmed, and the stored why and note carry the name behind Person-1 while
  // masked keeps the tokens. The assignee token Person-2 resolves to id 6 with its full name.
  EXPECT_EQ(world.call("propose_hand_off", R"({"issueId":7,"assigneeId":"Person-2","note":" Ask Person-1 ","why":"Person-1 is away"})"),
            compact(R"({"fetchedAt":"2025-03-10T08:00:00Z","id":1,"replaced":false,"message":"Waiting for the user in Velloran."})"));
  EXPECT_EQ(world.pending(),
            std::vector<std::string>{
                R"({"id":1,"createdAt":"2025-03-10T09:00:00Z","source":"agent","issueId":7,"subject":"Seven",)"
                R"("why":"Anna is away","kind":"handOff","assigneeId":6,"assignee":"Jan Kowalski",)"
                R"("statusId":null,"status":null,"note":"Ask Anna",)"
                R"("masked":{"why":"Person-1 is away","note":"Ask Person-1"}})"});
}

TEST(ProposeNudge, NobodyAwayTodayIsNudged) {
  PeopleWorld world;
  struct Case {
    const char* what;
    std::string absence;  // Anna's listed days
    std::string reply;
  };
  const std::string waiting = R"(,"message":"Waiting for the user in Velloran."})";
  // Listed days may come in any order. A person listed for today is refused, and the text names
  // the last day of that absence. Days only ahead or only behind let the nudge through.
  const Case cases[] = {
      {"away today and tomorrow, listed tomorrow first", R"(["2025-03-11","2025-03-10"])",
       "error: This person is away until 2025-03-11, so a nudge now reaches nobody. Do not propose it; tell the "
       "user instead."},
      {"away from tomorrow", R"(["2025-03-11","2025-03-12"])",
       R"({"fetchedAt":"2025-03-10T08:00:00Z","id":1,"replaced":false)" + waiting},
      {"back since today", R"(["2025-03-06","2025-03-07"])",
       R"({"fetchedAt":"2025-03-10T08:00:00Z","id":2,"replaced":true)" + waiting},
  };
  for (const Case& c : cases) {
    // Each case rewrites the absence file for id 5, the person behind Person-1, before sending the
    // same nudge.
    world.data.write("absence.json", R"({"version":1,"people":{"5":)" + c.absence + "}}");
    // Refusals are plain text, so only JSON replies are compacted before comparing.
    const std::string expected = c.reply.starts_with("error") ? c.reply : compact(c.reply);
    EXPECT_EQ(world.call("propose_nudge", nudge_args(R"("Person-1")")), expected) << c.what;
  }
  // Someone else's absence does not count; an empty text is refused after
  // the person and the absence.
  world.data.write("absence.json", R"({"version":1,"people":{"6":["2025-03-10"]}})");
  // Person-1 is no longer away, so the blank text is the next check to fail.
  EXPECT_EQ(world.call("propose_nudge", nudge_args(R"("Person-1")", R"(" ")")), "error: text must not be empty");
  // Person-2 is id 6, who is listed for today. The absence check comes before the text check, so
  // the blank text is never reported.
  EXPECT_EQ(world.call("propose_nudge", nudge_args(R"("Person-2")", R"(" ")")),
            "error: This person is away until 2025-03-10, so a nudge now reaches nobody. Do not propose it; tell the "
            "user instead.");
  // 1001 characters is one over the 1000 limit for nudge text.
  EXPECT_EQ(world.call("propose_nudge", nudge_args(R"("Person-1")", "\"" + std::string(1001, 'y') + "\"")),
            "error: text must be at most 1000 characters");
  // A bare number is refused while masking is on.
  EXPECT_EQ(world.call("propose_nudge", nudge_args("5")), "error: " + std::string(kUse));
  // Only the accepted nudge with id 2 remains: it replaced id 1 on the same ticket, and none of
  // the later refusals wrote anything.
  EXPECT_EQ(world.pending(),
            std::vector<std::string>{
                R"({"id":2,"createdAt":"2025-03-10T09:00:00Z","source":"agent","issueId":7,"subject":"Seven","why":"w",)"
                R"("kind":"nudge","personId":5,"person":"Anna Nowak","text":"Ping Jan",)"
                R"("masked":{"why":"w","text":"Ping Person-2"}})"});
}

// A weekend inside an absence does not split it.
TEST(ProposeNudge, ASaturdayInsideAFridayToMondayAbsence) {
  PeopleWorld world;
  // Pins the clock to a Saturday between a listed Friday and Monday. The unlisted weekend days do
  // not end the absence, so the Monday is named as its last day.
  platform::ScopedClock saturday(*json::DateTime::parse("2025-03-15T09:00:00Z")->instant());
  world.data.write("absence.json", R"({"version":1,"people":{"5":["2025-03-14","2025-03-17"]}})");
  EXPECT_EQ(world.call("propose_nudge", nudge_args(R"("Person-1")")),
            "error: This person is away until 2025-03-17, so a nudge now reaches nobody. Do not propose it; tell the "
            "user instead.");
  EXPECT_EQ(world.proposals_file(), "");
}

}  // namespace
