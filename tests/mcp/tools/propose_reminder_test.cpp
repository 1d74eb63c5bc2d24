/*
 * Exercises the propose_reminder and propose_quiet tools, and revise_proposal's time check,
 * through a fixture world with a fixed local clock. Each test compares the reply text of a call
 * and what proposals() reports as stored. Refusals must come in the order the tool checks its
 * arguments and must store nothing. Accepted reminders must echo now and the trimmed time, replace
 * an earlier reminder on the same ticket, and keep any four-digit year as given.
 */
#include "mcp/tools/propose_reminder.h"

#include <gtest/gtest.h>

#include <string>

#include "mcp/tools/propose_quiet.h"
#include "support/propose_fixture_world.h"

namespace {

using testing_support::compact;
using testing_support::ProposeFixtureWorld;

// It is 10:00:30 on 2026-03-02 on the local clock.
TEST(ProposeReminder, RefusalsInTheOrderOfTheChecks) {
  // The format refusal also states the current minute. Seconds, a space separator, a zone suffix
  // and a day the month lacks all get this same text.
  const std::string form = "error: at must be a local date and time YYYY-MM-DDTHH:MM, like 2026-03-03T09:00. "
                           "It is now 2026-03-02T10:00.";
  struct Case {
    std::string arguments;  // besides issueId 4243
    std::string answer;
  };
  // The first case has both a blank why and an unreadable at, and it gets the why refusal, so why
  // is checked first. The two past cases show two things: the current minute itself counts as
  // past, since 10:00 is before 10:00:30, and the past check holds across a day boundary.
  const Case cases[] = {
      {R"("why": " ", "at": "never")", "error: why must not be empty"},
      {R"("why": "w", "at": "2026-03-02T10:00")",
       "error: at 2026-03-02T10:00 is in the past; pick a time after now. It is now 2026-03-02T10:00."},
      {R"("why": "w", "at": "2026-03-01T23:59")",
       "error: at 2026-03-01T23:59 is in the past; pick a time after now. It is now 2026-03-02T10:00."},
      {R"("why": "w", "at": "2026-03-03T09:00:00")", form},
      {R"("why": "w", "at": "2026-03-03 09:00")", form},
      {R"("why": "w", "at": "2026-03-03T09:00Z")", form},
      {R"("why": "w", "at": "2026-02-30T09:00")", form},
  };
  for (const Case& c : cases) {
    // A new world for each case, so nothing stored by an earlier case can hide a refusal that
    // stored anyway.
    ProposeFixtureWorld w;
    EXPECT_EQ(w.call("propose_reminder", R"({"issueId": 4243, )" + c.arguments + "}"), c.answer) << c.arguments;
    // An empty string here means nothing was stored.
    EXPECT_EQ(w.proposals(), "") << c.arguments;
  }
}

TEST(ProposeReminder, TheReplySaysNowAndTheTimeRead) {
  ProposeFixtureWorld w;
  // A first reminder on the ticket gets id 1 and replaced false, and the reply echoes now to the
  // minute and the time it read.
  EXPECT_EQ(w.call("propose_reminder", R"({"issueId": 4243, "why": "w", "at": "2026-03-02T10:01"})"),
            compact(R"({"fetchedAt": "2026-03-02T07:45:00+01:00", "id": 1, "replaced": false,
                        "message": "Waiting for the user in Velloran.",
                        "now": "2026-03-02T10:00", "at": "2026-03-02T10:01"})"));
  // A second reminder on the same ticket takes the next id and reports replaced true. The spaces
  // around at are trimmed before it is read and echoed.
  EXPECT_EQ(w.call("propose_reminder", R"({"issueId": 4243, "why": "Person-1 asked", "at": " 2099-12-31T23:59 "})"),
            compact(R"({"fetchedAt": "2026-03-02T07:45:00+01:00", "id": 2, "replaced": true,
                        "message": "Waiting for the user in Velloran.",
                        "now": "2026-03-02T10:00", "at": "2099-12-31T23:59"})"));
  // A quiet proposal on the same ticket is one of its own, with no member
  // but its kind.
  EXPECT_EQ(w.call("propose_quiet", R"({"issueId": 4243, "why": " Person-2 is away "})"),
            compact(R"({"fetchedAt": "2026-03-02T07:45:00+01:00", "id": 3, "replaced": false,
                        "message": "Waiting for the user in Velloran."})"));
  // Only ids 2 and 3 remain, so the replaced reminder 1 is dropped while next keeps counting to 4.
  // createdAt is in UTC, one hour behind the local clock. The stored why holds the real name
  // restored from the pseudonym, masked keeps the trimmed text as sent, and at gains seconds of
  // 00.
  EXPECT_EQ(w.proposals(), compact(R"({"next": 4, "list": [
    {"id": 2, "createdAt": "2026-03-02T09:00:30Z", "source": "agent", "issueId": 4243,
     "subject": "Poprawić wygasanie sesji", "why": "Piotr asked", "kind": "reminder",
     "at": "2099-12-31T23:59:00", "masked": {"why": "Person-1 asked"}},
    {"id": 3, "createdAt": "2026-03-02T09:00:30Z", "source": "agent", "issueId": 4243,
     "subject": "Poprawić wygasanie sesji", "why": "Ewa is away", "kind": "quiet",
     "masked": {"why": "Person-2 is away"}}]})"));
}

// Any four-digit year is compared with now and, when later, written as
// given, far outside the years a count of nanoseconds reaches; a revision
// takes the same check. It is 10:00:30 on 2026-03-02 on the local clock.
TEST(ProposeReminder, EveryYearIsComparedWithNowAndKeptAsGiven) {
  struct Case {
    std::string at;
    bool past;
  };
  // The earliest and latest of these lie outside the span a signed 64-bit count of nanoseconds
  // covers, and 0000 and 9999 are the ends of four digits. Each must be judged only by comparison
  // with now.
  const Case cases[] = {
      {"0000-01-01T00:00", true},  {"0001-01-01T00:00", true},  {"1677-09-21T00:00", true},
      {"1677-09-22T00:00", true},  {"2026-03-02T09:59", true},  {"2026-03-02T10:00", true},
      {"2026-03-02T10:01", false}, {"2262-04-12T00:00", false}, {"2300-01-01T09:00", false},
      {"9999-12-31T23:59", false},
  };
  // The stored form of an accepted time is the given minute with seconds of 00.
  const auto reminder_at = [](std::string_view at) {
    return R"("kind":"reminder","at":")" + std::string(at) + R"(:00")";
  };
  for (const Case& c : cases) {
    const std::string refusal =
        "error: at " + c.at + " is in the past; pick a time after now. It is now 2026-03-02T10:00.";
    {
      ProposeFixtureWorld w;
      const std::string reply =
          w.call("propose_reminder", R"({"issueId": 4243, "why": "w", "at": ")" + c.at + R"("})");
      if (c.past) {
        EXPECT_EQ(reply, refusal);
        EXPECT_EQ(w.proposals(), "") << c.at;
      } else {
        // Matching up to the closing brace checks that now and at are the reply's last two
        // members.
        EXPECT_NE(reply.find(R"("now":"2026-03-02T10:00","at":")" + c.at + R"("})"), std::string::npos) << reply;
        EXPECT_NE(w.proposals().find(reminder_at(c.at)), std::string::npos) << w.proposals();
      }
    }
    {
      ProposeFixtureWorld w;
      // Seeds one valid reminder, id 1, to revise. ASSERT ends the case if seeding failed, since
      // the revision checks would then mean nothing.
      ASSERT_EQ(w.call("propose_reminder", R"({"issueId": 4243, "why": "w", "at": "2026-03-03T09:00"})").find("error"),
                std::string::npos);
      // A snapshot of the stored proposals, so a refused revision can be shown to change nothing
      // at all.
      const std::string before = w.proposals();
      const std::string reply = w.call("revise_proposal", R"({"id": 1, "why": "w", "at": ")" + c.at + R"("})");
      if (c.past) {
        EXPECT_EQ(reply, refusal);
        EXPECT_EQ(w.proposals(), before) << c.at;
      } else {
        EXPECT_NE(reply.find(R"("now":"2026-03-02T10:00","at":")" + c.at + R"("})"), std::string::npos) << reply;
        EXPECT_NE(w.proposals().find(reminder_at(c.at)), std::string::npos) << w.proposals();
      }
    }
  }
}

TEST(ProposeQuiet, AnEmptyWhyIsRefused) {
  ProposeFixtureWorld w;
  // A why of only a tab is empty once trimmed.
  EXPECT_EQ(w.call("propose_quiet", R"({"issueId": 4243, "why": "\t"})"), "error: why must not be empty");
  // A pseudonym the mask does not know is refused by name rather than stored as plain text.
  EXPECT_EQ(w.call("propose_quiet", R"({"issueId": 4243, "why": "Person-99 left"})"),
            "error: Person-99 is not known to Velloran.");
  EXPECT_EQ(w.proposals(), "");
}

}  // namespace
