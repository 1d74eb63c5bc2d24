/*
 * Checks that build_issue_detail turns a cached ticket, the signed-in user id and the tracker base
 * URL into one detail record, comparing its whole JSON form against an expected literal. The
 * helpers build attachments and a ticket with out-of-order, duplicate and empty journals, so
 * ordering, dropping and the user's own comment show in one result. Further tests check that a
 * bare ticket still writes every top-level key in a fixed order, and that an unknown user marks no
 * comment as the user's. The last test checks which optional keys a record omits and which it
 * writes as null.
 */
#include "cache/issue_detail.h"

#include <gtest/gtest.h>

#include <string>

#include "json/reader.h"
#include "json/writer.h"
#include "support/cache_builder.h"

namespace {

// Parses the expected literal and writes it back compactly, so its spacing and line breaks do not
// affect the comparison.
std::string compact(std::string_view text) { return json::write_compact(json::parse(text).value()); }

using testing_support::Journal;
using testing_support::Ticket;

constexpr std::string_view kBase = "https://tracker.example.com";

// The size and creation time come from the id, so id 1 gives size 1001 and "2026-03-01T10:01:00Z",
// as the expected attachments show.
cache::Attachment file(std::uint64_t id, std::string name, bool thumbnail, std::optional<cache::Named> author,
                       std::optional<std::string> type = "image/png") {
  cache::Attachment a;
  a.id = id;
  a.filename = std::move(name);
  a.filesize = 1000 + id;
  a.content_type = std::move(type);
  a.content_url = "https://tracker.example.com/attachments/download/" + std::to_string(id);
  // Only a file built with a thumbnail gets a thumbnail URL; the other keeps none.
  if (thumbnail) a.thumbnail_url = "https://tracker.example.com/attachments/thumbnail/" + std::to_string(id);
  a.author = std::move(author);
  a.created_on = "2026-03-01T10:0" + std::to_string(id) + ":00Z";
  return a;
}

// A ticket with a description that names its image, three journals with
// text cached out of order (two with the same id), one without text, two
// files and a subtask; the user is 1.
cache::Issue full_ticket() {
  // Journal 12 is added first but is the latest, and journal 11 has only whitespace HTML and no
  // time.
  cache::Issue t = Ticket(42)
                       .subject("Login fails")
                       .assigned(3, "Ewa")
                       .journal(Journal(12).by(1, "Anna").at("2026-03-01T12:00:00Z").notes("<p>Mine <b>bold</b></p>"))
                       .journal(Journal(10).by(2, "Piotr").at("2026-03-01T10:00:00Z").notes("<p>First</p>"))
                       .journal(Journal(11).by(3, "Ewa").notes("<p> </p>"))
                       .journal(Journal(10).by(3, "Ewa").at("2026-03-01T10:30:00Z").notes(
                           "<p>See attachment:\"shot.png\" <script>x()</script></p>"));
  // The description carries a relative link and an attachment reference that the expected output
  // keeps exactly as written.
  t.description = R"(<p>Broken, see attachment:"shot.png" and <a href="/wiki">wiki</a></p>)";
  t.attachments = std::vector{file(1, "shot.png", true, cache::Named{2, "Piotr"}),
                              file(2, "log.txt", false, std::nullopt, std::nullopt)};
  t.children = std::vector<cache::Child>{{43, "Child task"}};
  return t;
}

TEST(IssueDetail, WholeRecordWithEveryPart) {
  cache::LoadedData loaded;
  const cache::Issue ticket = full_ticket();
  const mcp::IssueDetail detail = mcp::build_issue_detail(ticket, loaded, 1, kBase);
  // The first comment is kept as a compact string and spliced into the expected literal below.
  const std::string comment_10 = R"({"id":10,"author":"Piotr","at":"2026-03-01T10:00:00Z","html":"<p>First</p>",)"
                                 R"("edited":false,"mine":false,"markdown":null})";
  // Fields not set in full_ticket, such as project, tracker and status, come from the Ticket
  // builder's defaults. The comments come out sorted by time (10:00, 10:30, 12:00) and keep both
  // id-10 entries. The whitespace-only journal 11 is dropped. Only Anna's, written by user 1, is
  // mine and gets a markdown form. The ticket's own comment is the latest one. A missing
  // attachment author is written as "".
  EXPECT_EQ(json::write_compact(json::to_value(detail)),
            compact(R"({
    "ticket": {"id": 42, "subject": "Login fails", "project": "Portal", "projectId": 1, "tracker": "Bug",
               "status": "New", "priority": "Normal", "assignee": "Ewa", "author": "Author",
               "updatedOn": "2025-03-03T09:00:00Z", "dueDate": null,
               "url": "https://tracker.example.com/issues/42",
               "comment": {"id": 12, "author": "Anna", "at": "2026-03-01T12:00:00Z",
                           "html": "<p>Mine <b>bold</b></p>", "edited": false, "mine": false, "markdown": null},
               "bounce": null, "doneForAssignee": false},
    "descriptionHtml": "<p>Broken, see attachment:\"shot.png\" and <a href=\"/wiki\">wiki</a></p>",
    "comments": [)" + comment_10 + R"(,
      {"id": 10, "author": "Ewa", "at": "2026-03-01T10:30:00Z", "html": "<p>See attachment:\"shot.png\" <script>x()</script></p>",
       "edited": false, "mine": false, "markdown": null},
      {"id": 12, "author": "Anna", "at": "2026-03-01T12:00:00Z", "html": "<p>Mine <b>bold</b></p>",
       "edited": false, "mine": true, "markdown": "Mine **bold**"}],
    "attachments": [
      {"id": 1, "filename": "shot.png", "size": 1001, "contentType": "image/png", "author": "Piotr",
       "createdOn": "2026-03-01T10:01:00Z", "image": true},
      {"id": 2, "filename": "log.txt", "size": 1002, "contentType": null, "author": "",
       "createdOn": "2026-03-01T10:02:00Z", "image": false}],
    "myLastEntry": null, "sinceLines": [], "statusLife": null,
    "children": [{"id": 43, "subject": "Child task"}]})"));
}

// With no user and a bare ticket every key is still written, and children appears as an empty
// array rather than null.
TEST(IssueDetail, BareTicketHasEveryKeyEmpty) {
  cache::LoadedData loaded;
  const mcp::IssueDetail detail = mcp::build_issue_detail(Ticket(7), loaded, std::nullopt, kBase);
  const json::Value written = json::to_value(detail);
  std::vector<std::string> keys;
  // Keys are read in the object's iteration order, so the expected list, which is not
  // alphabetical, checks the declared order.
  for (const auto& [key, value] : *written.as_object()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"ticket", "descriptionHtml", "comments", "attachments", "myLastEntry",
                                            "sinceLines", "statusLife", "children"}));
  EXPECT_EQ(detail.descriptionHtml, "");
  EXPECT_TRUE(detail.comments.empty());
  EXPECT_TRUE(detail.attachments.empty());
  EXPECT_TRUE(detail.children.empty());
  EXPECT_EQ(json::write_compact(*written.find("children")), "[]");
}

// Without the user known no comment is the user's, even one the user wrote.
TEST(IssueDetail, NoSignedInUserMarksNoCommentMine) {
  cache::LoadedData loaded;
  const mcp::IssueDetail detail = mcp::build_issue_detail(full_ticket(), loaded, std::nullopt, kBase);
  // Three comments remain after journal 11 is dropped, and index 2 is the one user 1 wrote.
  ASSERT_EQ(detail.comments.size(), 3u);
  EXPECT_FALSE(detail.comments[2].mine);
  EXPECT_EQ(detail.comments[2].markdown, std::nullopt);
}

// A ChangeLine leaves out empty field, from and to keys entirely, while StatusLife writes an empty
// usual as null.
TEST(IssueDetail, RecordsWriteTheirOptionalKeysAsDeclared) {
  const mcp::ChangeLine bare{"moved", "Ewa", "2026-03-01T10:00:00Z", {}, {}, {}};
  const mcp::ChangeLine field{"status", "Ewa", "2026-03-01T10:00:00Z", "status", "New", "Done"};
  EXPECT_EQ(json::write_compact(json::to_value(bare)),
            compact(R"({"text":"moved","actor":"Ewa","at":"2026-03-01T10:00:00Z"})"));
  EXPECT_EQ(json::write_compact(json::to_value(field)),
            compact(R"({"text":"status","actor":"Ewa","at":"2026-03-01T10:00:00Z","field":"status","from":"New","to":"Done"})"));
  const mcp::StatusLife life{{{"New", "2026-03-01", 2, false}}, std::nullopt};
  EXPECT_EQ(json::write_compact(json::to_value(life)),
            compact(R"({"segments":[{"status":"New","from":"2026-03-01","days":2,"closed":false}],"usual":null})"));
}

}  // namespace
