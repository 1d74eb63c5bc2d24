// The ticket summary records: what reading requires, what the positional
// forms may leave off, and which keys writing leaves out.
#include "velloran/ticket_record.h"

#include <gtest/gtest.h>

#include "json/writer.h"

namespace {

using files::Bounce;
using files::Comment;
using files::Ticket;

// The fields required_only fills in, written as object keys that the tests splice into larger
// texts.
constexpr const char* kRequired =
    R"("id": 42, "subject": "Export", "project": "Billing", "projectId": 3, "tracker": "Bug", "status": "New",
       "priority": "High", "author": "Bo", "updatedOn": "2026-03-01T10:00:00Z", "url": "https://r.example.com/issues/42")";

Ticket required_only() {
  Ticket t;
  t.id = 42;
  t.subject = "Export";
  t.project = "Billing";
  t.projectId = 3;
  t.tracker = "Bug";
  t.status = "New";
  t.priority = "High";
  t.author = "Bo";
  t.updatedOn = "2026-03-01T10:00:00Z";
  t.url = "https://r.example.com/issues/42";
  return t;
}

TEST(TicketRecord, RequiredKeysOnlyAndWrittenBack) {
  // The extra key ID is skipped rather than read as id, so keys match by exact case.
  const auto ticket = json::read<Ticket>(std::string("{") + kRequired + ", \"ID\": 1}");
  ASSERT_TRUE(ticket) << ticket.error().message();
  EXPECT_EQ(*ticket, required_only());
  // Writing gives null for an empty assignee, dueDate, comment or bounce, but leaves sprint,
  // storyPoints, parentId and estimatedHours out entirely.
  EXPECT_EQ(json::write_compact(json::to_value(*ticket)),
            R"({"id":42,"subject":"Export","project":"Billing","projectId":3,"tracker":"Bug","status":"New",)"
            R"("priority":"High","assignee":null,"author":"Bo","updatedOn":"2026-03-01T10:00:00Z","dueDate":null,)"
            R"("url":"https://r.example.com/issues/42","comment":null,"bounce":null,"doneForAssignee":false})");
}

TEST(TicketRecord, EveryFieldRoundTrips) {
  Ticket full = required_only();
  full.assignee = "Ann";
  full.dueDate = "2026-03-20";
  full.comment = Comment{900, "Bo", "2026-03-01T09:00:00Z", "<p>Done?</p>", true, true, "Done?"};
  full.bounce = Bounce{2, {"Ann", "Bo"}};
  full.sprint = cache::Named{5, "Sprint 5"};
  full.storyPoints = 3.0;
  full.parentId = 40;
  full.estimatedHours = 1.5;
  full.doneForAssignee = true;
  const std::string written = json::write_compact(json::to_value(full));
  EXPECT_EQ(written,
            R"({"id":42,"subject":"Export","project":"Billing","projectId":3,"tracker":"Bug","status":"New",)"
            R"("priority":"High","assignee":"Ann","author":"Bo","updatedOn":"2026-03-01T10:00:00Z",)"
            R"("dueDate":"2026-03-20","url":"https://r.example.com/issues/42",)"
            R"("comment":{"id":900,"author":"Bo","at":"2026-03-01T09:00:00Z","html":"<p>Done?</p>","edited":true,)"
            R"("mine":true,"markdown":"Done?"},"bounce":{"count":2,"people":["Ann","Bo"]},)"
            R"("sprint":{"id":5,"name":"Sprint 5"},"storyPoints":3.0,"parentId":40,"estimatedHours":1.5,)"
            R"("doneForAssignee":true})");
  // Reading back the written text gives the same ticket, with every optional field included.
  EXPECT_EQ(json::read<Ticket>(written), full);
}

TEST(TicketRecord, ReadingRules) {
  struct Case {
    std::string text;
    std::string error;  // empty: reads
  };
  const std::string head = std::string("{") + kRequired;
  // The first fourteen positional slots: a ticket array may stop there or fill all nineteen, but
  // thirteen fails and a twentieth slot is refused.
  const std::string fourteen = R"([1, "s", "p", 2, "t", "st", "pr", null, "a", "u", null, "url", null, null)";
  // storyPoints given as the integer 3 reads, as does a sprint holding only its id, and the errors
  // here are compared by their text alone.
  const Case cases[] = {
      {head + "}", ""},
      {head + R"(, "storyPoints": 3, "sprint": {"id": 5}})", ""},
      {fourteen + "]", ""},
      {fourteen + R"(, null, null, null, null, true])", ""},
      {R"([1, "s", "p", 2, "t", "st", "pr", null, "a", "u", null, "url", null])",
       "invalid length 13, expected struct Ticket with 19 elements"},
      {fourteen + R"(, null, null, null, null, true, 1])", "trailing characters"},
      {head + R"(, "doneForAssignee": null})", "invalid type: null, expected a boolean"},
      {head + R"(, "id": 1})", "duplicate field `id`"},
      {R"({"subject": "s"})", "missing field `id`"},
      {head + R"(, "bounce": {"count": 4294967296, "people": []}})",
       "invalid value: integer `4294967296`, expected u32"},
  };
  for (const auto& c : cases) {
    const auto ticket = json::read<Ticket>(c.text);
    EXPECT_EQ(ticket ? std::string() : ticket.error().text, c.error) << c.text;
  }
  // find lands on the id's 42 before the one in url, so only id changes, and both a fractional and
  // a negative id fail.
  for (const char* bad_id : {"12.0", "-1"}) {
    std::string text = head + "}";
    text.replace(text.find("42"), 2, bad_id);
    EXPECT_FALSE(json::read<Ticket>(text)) << text;
  }
  EXPECT_FALSE(json::read<Ticket>(R"({"subject": "s"} )" "\"x\""));
}

TEST(TicketRecord, CommentAndBounceForms) {
  // Comment's id, edited and mine default to 0 and false and markdown to none when left off, in
  // both forms, yet an id given as null fails, and the array needs at least four slots.
  EXPECT_EQ(json::read<Comment>(R"({"author": "A", "at": "t", "html": "h"})"),
            (Comment{0, "A", "t", "h", false, false, std::nullopt}));
  EXPECT_EQ(json::write_compact(json::to_value(Comment{0, "A", "t", "h", false, false, std::nullopt})),
            R"({"id":0,"author":"A","at":"t","html":"h","edited":false,"mine":false,"markdown":null})");
  EXPECT_EQ(json::read<Comment>(R"([7, "A", "t", "h"])"), (Comment{7, "A", "t", "h", false, false, std::nullopt}));
  EXPECT_FALSE(json::read<Comment>(R"({"id": null, "author": "A", "at": "t", "html": "h"})"));
  EXPECT_FALSE(json::read<Comment>(R"([7, "A", "t"])"));
  // Bounce reads its keys in any order but writes count first, and it needs people even in the
  // array form.
  EXPECT_EQ(json::read<Bounce>(R"({"people": ["A"], "count": 2})"), (Bounce{2, {"A"}}));
  EXPECT_EQ(json::write_compact(json::to_value(Bounce{2, {"A"}})), R"({"count":2,"people":["A"]})");
  EXPECT_FALSE(json::read<Bounce>(R"([2])"));
}

}  // namespace
