/*
 * Tests the propose_comment and propose_note tools through a ProposeWorld, whose proposals()
 * returns the stored proposals file, empty until a proposal is made. Each refusal must leave that
 * file empty. The accepted calls show that each tool stores and replaces only its own kind, with
 * names restored in the text and the masked form kept beside it.
 */
#include "mcp/tools/propose_comment.h"

#include <gtest/gtest.h>

#include <string>

#include "support/propose_world.h"

namespace {

using testing_support::compact;
using testing_support::ProposeWorld;

TEST(ProposeComment, RefusalsInTheOrderOfTheChecks) {
  struct Case {
    std::string arguments;  // besides issueId 4243
    std::string answer;
  };
  // The checks run in this order: an empty why is reported even when text is blank too, then text
  // that is only whitespace, then an unknown pseudonym, then length. In the last case, 1991
  // letters, a space and the 8-character token make exactly 2000 as sent; once the token becomes
  // the longer name, the limit is passed.
  const Case cases[] = {
      {R"("why": "", "text": " ")", "error: why must not be empty"},
      {R"("why": "w", "text": " \n ")", "error: text must not be empty"},
      {R"("why": "w", "text": "Ask Person-99")", "error: Person-99 is not known to Velloran."},
      // 2000 characters as sent; the name is longer than its token.
      {R"("why": "w", "text": ")" + std::string(1991, 't') + R"( Person-3")",
       "error: text must be at most 2000 characters"},
  };
  for (const char* tool : {"propose_comment", "propose_note"}) {
    for (const Case& c : cases) {
      ProposeWorld w;
      EXPECT_EQ(w.call(tool, R"({"issueId": 4243, )" + c.arguments + "}"), c.answer) << tool << c.arguments;
      EXPECT_EQ(w.proposals(), "") << tool << c.arguments;
    }
  }
  ProposeWorld w;
  // 2000 characters with no token are accepted, so the limit includes 2000.
  EXPECT_TRUE(w.call("propose_comment", R"({"issueId": 4243, "why": "w", "text": ")" + std::string(2000, 't') + R"("})")
                  .starts_with(R"({"fetchedAt")"));
}

// A comment and a note on one ticket are two proposals that differ only in
// their kind; each replaces only its own kind.
TEST(ProposeComment, CommentAndNoteStandSideBySide) {
  ProposeWorld w;
  // The blanks around text are trimmed in what is stored.
  const std::string arguments = R"({"issueId": 4243, "why": "Person-2 asked", "text": " Person-1 will check "})";
  const std::string waiting = R"(,"message":"Waiting for the user in Velloran."})";
  EXPECT_EQ(w.call("propose_comment", arguments),
            R"({"fetchedAt":"2026-03-02T07:45:00+01:00","id":1,"replaced":false)" + waiting);
  EXPECT_EQ(w.call("propose_note", arguments),
            R"({"fetchedAt":"2026-03-02T07:45:00+01:00","id":2,"replaced":false)" + waiting);
  // A stored proposal holds why and text with the names restored, and the masked forms as they
  // were sent.
  const auto entry = [](int id, const char* kind) {
    return std::string(R"({"id": )") + std::to_string(id) +
           R"(, "createdAt": "2026-03-02T09:00:30Z", "source": "agent", "issueId": 4243,
               "subject": "Poprawić wygasanie sesji", "why": "Ewa asked", "kind": ")" +
           kind + R"(", "text": "Piotr will check",
               "masked": {"why": "Person-2 asked", "text": "Person-1 will check"}})";
  };
  EXPECT_EQ(w.proposals(),
            compact(R"({"next": 3, "list": [)" + entry(1, "comment") + "," + entry(2, "note") + "]}"));

  // A second comment on the same ticket takes id 3, takes comment 1's place at the front, and
  // leaves note 2 alone.
  EXPECT_EQ(w.call("propose_comment", arguments),
            R"({"fetchedAt":"2026-03-02T07:45:00+01:00","id":3,"replaced":true)" + waiting);
  EXPECT_EQ(w.proposals(),
            compact(R"({"next": 4, "list": [)" + entry(3, "comment") + "," + entry(2, "note") + "]}"));
}

}  // namespace
