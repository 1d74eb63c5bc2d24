/*
 * Tests revise_proposal on a shared proposals file that holds one pending proposal of each kind.
 * It covers the refusals that must leave the list unchanged, how changed fields move under
 * "previous" while the assistant's masked wording is kept, how a revised time entry is checked
 * against the day's logged hours, how a reminder answers, and how a withdrawn proposal behaves.
 * Each test builds a fresh ReviseWorld, so revisions made in one test never reach another.
 */
#include "mcp/tools/revise_proposal.h"

#include <gtest/gtest.h>

#include <string>

#include "privacy/secrets.h"
#include "support/propose_cache_world.h"

namespace {

using testing_support::compact;
using testing_support::ProposeCacheWorld;
using testing_support::Ticket;

// Every entry shares the creation stamp, the ticket subject and the why. masked is the assistant's
// view of the free-text fields, which by default holds only the why; the hand-off passes its own
// value so that its note reads with a pseudonym.
std::string entry(std::uint64_t id, std::uint64_t issue, std::string_view action,
                  std::string_view masked = R"({"why":"w"})") {
  return R"({"id":)" + std::to_string(id) + R"(,"createdAt":"2025-03-09T08:00:00Z","source":"agent","issueId":)" +
         std::to_string(issue) + R"(,"subject":"Seven","why":"w",)" + std::string(action) + R"(,"masked":)" +
         std::string(masked) + "}";
}

// Pending: an estimate (1), a hand-off (2), a reminder (4), a quiet (5), an
// entry of a newer Velloran (6), story points on a ticket that left the
// cache (7), a field change (8), a time entry of 1 h today (10); 3 and 9
// were answered. Today 6 h of a usual 8 h are logged.
struct ReviseWorld : ProposeCacheWorld {
  ReviseWorld() {
    // Users 5 and 6 appear to the assistant as Person-1 and Person-2. "next" is the number the
    // next new person would get, so Person-9 is unknown.
    data.write("pseudonyms.json", R"({"next":3,"ids":{"5":1,"6":2}})");
    tickets({Ticket(7).subject("Seven").due("2025-03-20").priority(2, "Normal")});
    // With "next" at 11, ids 0 and 11 do not exist. Ids 3 and 9 are below next but absent from the
    // list, so they read as no longer pending.
    shared.write("proposals.json",
                 R"({"next":11,"list":[)" + entry(1, 7, R"("kind":"estimate","hours":2.0,"current":4.0)") + "," +
                     entry(2, 7,
                           R"("kind":"handOff","assigneeId":5,"assignee":"Anna Nowak","statusId":2,"status":"In progress","note":"Ask Anna Nowak")",
                           R"({"why":"w","note":"Ask Person-1"})") +
                     "," + entry(4, 7, R"("kind":"reminder","at":"2025-03-11T09:00:00")") + "," +
                     entry(5, 7, R"("kind":"quiet")") + "," + entry(6, 7, R"("kind":"poll","question":"?")") + "," +
                     entry(7, 99, R"("kind":"points","points":3.0,"current":null)") + "," +
                     entry(8, 7, R"("kind":"set","field":"due","value":"2025-03-21","label":"2025-03-21","current":"2025-03-20","currentLabel":"2025-03-20")") +
                     "," + entry(10, 7, R"("kind":"logTime","hours":1.0,"spentOn":"2025-03-10","comment":"c")") + "]}");
    // The usual day is 8 h and 6 h are logged, so 2 h are left today, not counting the pending 1 h
    // time entry.
    data.write("my_week.json", R"({"monday":"2025-03-10","updatedAt":"2025-03-10T09:30:00+01:00","usualDay":8,)"
                               R"("days":[{"day":"2025-03-10","logged":6}]})");
  }
  std::string revise(std::string_view arguments) { return call("revise_proposal", arguments); }
  // The stored proposal with this id, compact.
  std::string stored(std::uint64_t id) {
    // The prefix ends in a comma, so looking up id 1 never matches the entry with id 10.
    for (const std::string& p : pending())
      if (p.starts_with(R"({"id":)" + std::to_string(id) + ",")) return p;
    return "none";
  }
};

constexpr std::string_view kRevised =
    R"({"fetchedAt":"2025-03-10T08:00:00Z","id":{},"message":"Waiting for the user in Velloran."})";

std::string revised(std::uint64_t id) {
  std::string text(kRevised);
  // The "{}" placeholder is replaced by the id; kRevised is not used as a format string.
  text.replace(text.find("{}"), 2, std::to_string(id));
  return compact(text);
}

TEST(ReviseProposal, RefusalsLeaveTheFileAsItWas) {
  ReviseWorld world;
  // A refusal may write the file back, with the same proposals.
  const std::vector<std::string> before = world.pending();
  struct Case {
    std::string arguments;
    std::string error;
  };
  // The cases pin the order of the checks. Unknown ids come before the kind checks, and a field
  // foreign to the kind is refused before its value is checked. The hours cap is 1000 for an
  // estimate and 24 for a time entry. A point change on a ticket that left the cache is refused,
  // and so is a field change equal to the current value. A reminder set exactly to "now" counts as
  // past. For next-free with 9 h, today shows 2 h because the entry's own 1 h is not counted;
  // today and the next five workdays are checked, with the weekend skipped.
  const Case cases[] = {
      {R"({"id":0,"why":"w"})", "Proposal 0 does not exist."},
      {R"({"id":11,"why":"w"})", "Proposal 11 does not exist."},
      {R"({"id":9,"why":"w"})", "Proposal 9 is no longer pending."},
      {R"({"id":3,"why":"w"})", "Proposal 3 is no longer pending."},
      {R"({"id":6,"why":"w"})",
       "Proposal 6 comes from a newer Velloran. Ask the user to update Velloran before changing it."},
      {R"({"id":1,"why":"w","hours":3,"note":"n"})", "Proposal 1 is an estimate; it has no note."},
      {R"({"id":5,"why":"w","text":"t"})", "Proposal 5 is a quiet; it has no text."},
      {R"({"id":1,"why":"w","hours":"6"})", R"(Invalid params: invalid type: string "6", expected f64)"},
      {R"({"id":1,"why":"w","hours":1000.5})", "hours must be more than 0 and at most 1000"},
      {R"({"id":1,"why":"  "})", "why must not be empty"},
      {R"({"id":1,"why":"Person-9 says"})", "Person-9 is not known to Velloran."},
      {R"({"id":2,"why":"w","statusId":99})", "Status #99 is not known to Velloran."},
      {R"({"id":2,"why":"w","assigneeId":42})", "Use the Person-<number> id from the read tools."},
      {R"({"id":7,"why":"w","points":8})",
       "#99 isn't one of your team's open tickets, so a story-points estimate isn't available for it."},
      {R"({"id":8,"why":"w","value":"2025-03-20"})", "#7 already has due date 2025-03-20."},
      {R"({"id":8,"why":"w","value":null,"hours":1})", "Proposal 8 is a set; it has no hours."},
      {R"({"id":10,"why":"w","hours":24.5})", "hours must be more than 0 and at most 24"},
      {R"({"id":10,"why":"w","comment":"  "})", "comment must not be empty"},
      {R"({"id":10,"why":"w","spentOn":"Next-free"})", "spentOn must be a date like 2025-03-10 or next-free"},
      {R"({"id":10,"why":"w","hours":9,"spentOn":"next-free"})",
       "No workday in the next 5 has room for 9 h; days checked: 2025-03-10 2 h, 2025-03-11 8 h, 2025-03-12 8 h, "
       "2025-03-13 8 h, 2025-03-14 8 h, 2025-03-17 8 h"},
      {R"({"id":4,"why":"w","at":"2025-03-10T10:00"})",
       "at 2025-03-10T10:00 is in the past; pick a time after now. It is now 2025-03-10T10:00."},
  };
  // Each refusal is followed by a comparison with the list taken before the loop, so no single
  // case can leave even a partial change behind.
  for (const Case& c : cases) {
    EXPECT_EQ(world.revise(c.arguments), "error: " + c.error) << c.arguments;
    EXPECT_EQ(world.pending(), before) << c.arguments;
  }
  // A missing required field fails during parameter decoding, so it carries the -32602 protocol
  // code and not the "error:" prefix.
  EXPECT_EQ(world.revise(R"({"why":"w"})"), "-32602: Invalid params: missing field `id`");
}

TEST(ReviseProposal, ChangedFieldsMoveUnderPreviousAndTheRevisionIsStamped) {
  ReviseWorld world;
  (void)secrets::placeholder_for(*world.state.placeholders, secrets::MarkerKind::Phone, "600 700 800");

  // The why is trimmed, Person-2 is stored as the real name, and the phone marker is replaced by
  // the number registered just above. The old hours move under "previous", the new ones replace
  // them, and the revision time is stamped.
  EXPECT_EQ(world.revise(R"({"id":1,"why":" Person-2 asked, call [phone 1] ","hours":6})"), revised(1));
  EXPECT_EQ(world.stored(1),
            R"({"id":1,"createdAt":"2025-03-09T08:00:00Z","source":"agent","issueId":7,"subject":"Seven",)"
            R"("why":"Jan asked, call 600 700 800","kind":"estimate","hours":6.0,"current":4.0,)"
            R"("revisedAt":"2025-03-10T09:00:00.000Z","previous":{"hours":2.0},)"
            R"("masked":{"why":"Person-2 asked, call \u001fphone\u001f600 700 800\u001f"}})");

  // Nothing changed: the why and the stamp only; `previous` stays.
  EXPECT_EQ(world.revise(R"({"id":1,"why":"again"})"), revised(1));
  // A revision that changes no field still replaces the why and the stamp, and it keeps the
  // "previous" from the earlier revision rather than clearing it.
  EXPECT_NE(world.stored(1).find(R"("why":"again")"), std::string::npos);
  EXPECT_NE(world.stored(1).find(R"("previous":{"hours":2.0})"), std::string::npos);

  // Null clears the status and the note of a hand-off; the old values and
  // the assistant's old wording of the note are kept for the user, and that
  // wording also stays where it was.
  EXPECT_EQ(world.revise(R"({"id":2,"why":"w2","statusId":null,"note":null})"), revised(2));
  // Clearing statusId also clears the status label. The assistant's old masked note is kept both
  // in its place and under masked.previous, so the user can see what was replaced.
  EXPECT_EQ(world.stored(2),
            R"({"id":2,"createdAt":"2025-03-09T08:00:00Z","source":"agent","issueId":7,"subject":"Seven","why":"w2",)"
            R"("kind":"handOff","assigneeId":5,"assignee":"Anna Nowak","statusId":null,"status":null,"note":null,)"
            R"("revisedAt":"2025-03-10T09:00:00.000Z",)"
            R"("previous":{"statusId":2,"status":"In progress","note":"Ask Anna Nowak"},)"
            R"("masked":{"why":"w2","note":"Ask Person-1","previous":{"note":"Ask Person-1"}}})");

  // A hand-off to another person.
  EXPECT_EQ(world.revise(R"({"id":2,"why":"w3","assigneeId":"Person-2","note":"Tell Person-1"})"), revised(2));
  // The assignee is given as a Person-<number> id and resolves to user 6. The note's pseudonym is
  // stored as a real name, and the status stays cleared from the step before.
  EXPECT_NE(world.stored(2).find(R"("assigneeId":6,"assignee":"Jan Kowalski","statusId":null,"status":null,"note":"Tell Anna")"),
            std::string::npos)
      << world.stored(2);

  // A field change cleared; a points proposal whose ticket left the cache
  // still takes a new why.
  EXPECT_EQ(world.revise(R"({"id":8,"why":"w","value":null})"), revised(8));
  // A null value also clears the label, and current is left as it was.
  EXPECT_NE(world.stored(8).find(R"("value":null,"label":null,"current":"2025-03-20")"), std::string::npos);
  // A why-only revision is accepted here, although the points change on this ticket was refused
  // during the refusal tests.
  EXPECT_EQ(world.revise(R"({"id":7,"why":"w"})"), revised(7));
  EXPECT_EQ(world.revise(R"({"id":5,"why":"w"})"), revised(5));
}

// The hours of a revised time entry are set beside its day before the file
// is written; the entry itself is left out of what is left of the day.
TEST(ReviseProposal, ARevisedTimeEntryAnswersItsDaysHours) {
  ReviseWorld world;
  // The 6 h logged, the 3 h proposed and the 8 h usual day leave 0 h. "over" reports the 2 h that
  // were free before this entry and the next day with room.
  const std::string my_day =
      R"("myDay":{"day":"2025-03-10","workday":true,"logged":6.0,"usualDay":8.0,"proposed":3.0,"left":0.0,)"
      R"("updatedAt":"2025-03-10T09:30:00+01:00","note":null})";
  EXPECT_EQ(world.revise(R"({"id":10,"why":"w","hours":3})"),
            compact(R"({"fetchedAt":"2025-03-10T08:00:00Z","id":10,"message":"Waiting for the user in Velloran.",)" +
                    my_day + R"(,"over":{"left":2.0,"nextFree":"2025-03-11"}})"));
  EXPECT_NE(world.stored(10).find(R"("hours":3.0,"spentOn":"2025-03-10","comment":"c")"), std::string::npos)
      << world.stored(10);

  // The first day with room for the new hours, this entry's own hours not
  // counted; then a comment while comments are off is taken and ignored.
  EXPECT_EQ(world.revise(R"({"id":10,"why":"w","hours":2,"spentOn":"next-free"})").find("error"), std::string::npos);
  EXPECT_NE(world.stored(10).find(R"("hours":2.0,"spentOn":"2025-03-10")"), std::string::npos) << world.stored(10);
  // With comments turned off, a blank comment is not refused. It is ignored, and the stored
  // comment stays "c".
  world.data.write("agents.json", R"({"level":"noPeople","logComment":false})");
  EXPECT_EQ(world.revise(R"({"id":10,"why":"w","comment":"  ","hours":4,"spentOn":"next-free"})").find("error"),
            std::string::npos);
  // 4 h does not fit in the 2 h left today, so next-free moves the entry to the next workday.
  EXPECT_NE(world.stored(10).find(R"("hours":4.0,"spentOn":"2025-03-11","comment":"c")"), std::string::npos)
      << world.stored(10);
}

TEST(ReviseProposal, ARevisedReminderAnswersNowAndItsTime) {
  ReviseWorld world;
  // The answer echoes the current local time next to the chosen time, and the stored time gains
  // seconds.
  EXPECT_EQ(world.revise(R"({"id":4,"why":"w","at":"2025-03-12T08:30"})"),
            compact(R"({"fetchedAt":"2025-03-10T08:00:00Z","id":4,"message":"Waiting for the user in Velloran.",)"
                    R"("now":"2025-03-10T10:00","at":"2025-03-12T08:30"})"));
  EXPECT_NE(world.stored(4).find(R"("at":"2025-03-12T08:30:00")"), std::string::npos) << world.stored(4);
}

TEST(ReviseProposal, AWithdrawnProposalIsNoLongerPending) {
  ReviseWorld world;
  // After a withdrawal the proposal is treated like an answered one, so revising it gets the "no
  // longer pending" refusal.
  EXPECT_EQ(world.call("withdraw_proposal", R"({"id":1})"),
            compact(R"({"fetchedAt":"2025-03-10T08:00:00Z","id":1,"message":"Withdrawn."})"));
  EXPECT_EQ(world.revise(R"({"id":1,"why":"w"})"), "error: Proposal 1 is no longer pending.");
}

}  // namespace
