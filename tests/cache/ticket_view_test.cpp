// The ticket view: a small cache compared whole, the latest comment, the
// edited and mine flags, the Markdown of the user's comment and the bounce.
#include "cache/ticket_view.h"

#include <gtest/gtest.h>

#include "json/writer.h"
#include "support/cache_builder.h"

namespace {

using testing_support::Journal;
using testing_support::Ticket;

// No trailing slash; the bare-ticket test passes one and gets "//issues/7", so the base is joined
// as given.
constexpr std::string_view kViewBase = "https://r.example.com";

// Users 7 and 9 share the name "Ewa Lis"; status 5 is the only closed status.
cache::LoadedData people_cache() {
  cache::LoadedData loaded;
  loaded.lookups.users = {{7, "Ewa Lis"}, {8, "Olek Bąk"}, {9, "Ewa Lis"}};
  loaded.lookups.closed_status_ids = std::set<std::uint64_t>{5};
  return loaded;
}

// The comment shown is journal 12: journal 14 has the greatest id but only a space in a paragraph,
// 10 and 13 have no notes, and 11 is later in time but has a lower id. Walked by id, assignee
// changes 10, 12 and 13 give the history 7, 8, 7, 8: two returns, both names.
TEST(TicketView, WholeViewOfATicketThatBounced) {
  cache::LoadedData loaded = people_cache();
  cache::Issue ticket = Ticket(42)
                            .project(3, "Billing")
                            .status(5)
                            .author(7, "Ewa Lis")
                            .assigned(8)
                            .journal(Journal(10).by(7, "Ewa Lis").at("2025-03-04T10:00:00Z").assign(7, 8))
                            .journal(Journal(12).by(8, "Olek Bąk").at("2025-03-05T10:00:00Z").assign(8, 7)
                                         .notes("<p>Back to you</p>"))
                            .journal(Journal(13).by(7, "Ewa Lis").at("2025-03-06T10:00:00Z").assign(7, 8))
                            .journal(Journal(11).by(7, "Ewa Lis").at("2025-03-07T10:00:00Z").notes("<p>Later, lower id</p>"))
                            .journal(Journal(14).by(8, "Olek Bąk").at("2025-03-07T11:00:00Z").notes("<p> </p>"));
  ticket.subject = "Export fails";
  ticket.tracker = {2, "Bug"};
  ticket.status.name = "Closed";
  ticket.priority = {4, "High"};
  ticket.assigned_to->name = "Olek Bąk";
  ticket.updated_on = "2025-03-07T11:00:00Z";
  ticket.due_date = "2025-03-20";
  ticket.easy_sprint = cache::Sprint{6, "Sprint 6", "2025-03-21"};
  ticket.easy_story_points = 3.0;
  ticket.parent = cache::Named{40, "Parent"};
  ticket.estimated_hours.emplace(1.5);
  loaded.issues.emplace(42, ticket);

  // The sprint is written with its id and name only, storyPoints keeps ".0", and markdown is null
  // with no loaded user; here status 5 is closed and the ticket has an assignee, and
  // doneForAssignee is true.
  EXPECT_EQ(json::write_compact(files::write_ticket(mcp::build_ticket_view(ticket, loaded, kViewBase))),
            R"({"id":42,"subject":"Export fails","project":"Billing","projectId":3,"tracker":"Bug","status":"Closed",)"
            R"("priority":"High","assignee":"Olek Bąk","author":"Ewa Lis","updatedOn":"2025-03-07T11:00:00Z",)"
            R"("dueDate":"2025-03-20","url":"https://r.example.com/issues/42",)"
            R"("comment":{"id":12,"author":"Olek Bąk","at":"2025-03-05T10:00:00Z","html":"<p>Back to you</p>",)"
            R"("edited":false,"mine":false,"markdown":null},"bounce":{"count":2,"people":["Ewa Lis","Olek Bąk"]},)"
            R"("sprint":{"id":6,"name":"Sprint 6"},"storyPoints":3.0,"parentId":40,"estimatedHours":1.5,)"
            R"("doneForAssignee":true})");
}

TEST(TicketView, BareTicketKeepsNullsAndLeavesOptionalKeysOut) {
  const cache::LoadedData loaded = people_cache();
  // Journal 3's "<p><br></p>" carries no text and journal 4 has no notes, so there is no comment.
  // The view writes assignee, dueDate, comment and bounce as null and leaves sprint, storyPoints,
  // parentId and estimatedHours out.
  const cache::Issue ticket = Ticket(7).journal(Journal(3).by(8).notes("<p><br></p>")).journal(Journal(4).by(8));
  EXPECT_EQ(json::write_compact(files::write_ticket(mcp::build_ticket_view(ticket, loaded, "https://r.example.com/"))),
            R"({"id":7,"subject":"Ticket 7","project":"Portal","projectId":1,"tracker":"Bug","status":"New",)"
            R"("priority":"Normal","assignee":null,"author":"Author","updatedOn":"2025-03-03T09:00:00Z",)"
            R"("dueDate":null,"url":"https://r.example.com//issues/7","comment":null,"bounce":null,)"
            R"("doneForAssignee":false})");
}

TEST(TicketView, LatestCommentIsCleanedAndNeverTheUsersOwn) {
  cache::LoadedData loaded = people_cache();
  loaded.me = cache::Me{8, "olek", "Olek Bąk"};
  // Both journals have id 5; the later one in the list is chosen though it is earlier in time.
  // Cleaning drops the onclick attribute and the script element, makes the relative link absolute
  // from the base and adds rel. Though loaded user 8 wrote it, the view reports mine as false and
  // gives no markdown.
  const cache::Issue ticket =
      Ticket(9)
          .journal(Journal(5).by(8, "Olek Bąk").at("2025-03-04T10:00:00Z").notes("<p>first</p>"))
          .journal(Journal(5).by(8, "Olek Bąk").at("2025-03-04T09:00:00Z")
                       .notes(R"html(<p onclick="x()">see <a href="/issues/3">#3</a></p><script>alert(1)</script>)html"));
  const auto view = mcp::build_ticket_view(ticket, loaded, kViewBase);
  ASSERT_TRUE(view.comment);
  EXPECT_EQ(view.comment->at, "2025-03-04T09:00:00Z");
  EXPECT_EQ(view.comment->html,
            R"(<p>see <a href="https://r.example.com/issues/3" rel="noopener noreferrer">#3</a></p>)");
  EXPECT_FALSE(view.comment->mine);
  EXPECT_EQ(view.comment->markdown, std::nullopt);
}

// has_text is false for absent or empty notes, for tags holding only spaces, newlines, tabs or
// breaks, and for script content; a "0" in bold is text.
TEST(HasText, MarkupAroundNothingCarriesNoText) {
  struct Case {
    std::optional<std::string> notes;
    bool expected;
  };
  const Case cases[] = {
      {std::nullopt, false}, {"", false},       {"<p></p>", false},         {"<p> \n<br/>\t</p>", false},
      {"<p>ok</p>", true},   {"<b>0</b>", true}, {"<script>x</script>", false}, {"plain", true},
  };
  for (const Case& c : cases) {
    cache::Journal journal;
    journal.notes = c.notes;
    EXPECT_EQ(mcp::has_text(journal), c.expected) << c.notes.value_or("(absent)");
  }
}

// comment_text is given the journal, the cleaned html and the user's id. Edited needs updated_on
// strictly more than sixty seconds after created_on, compared as instants: 11:01:01+01:00 is
// 10:01:01Z, 61 seconds, and 60.001 seconds counts too. An unreadable or absent update is not an
// edit. mine needs the author to be user 8; markdown is then converted from the notes, or the
// journal's source verbatim when set.
TEST(CommentText, EditedAfterSixtySecondsAndMarkdownOnlyForTheUsersOwn) {
  struct Case {
    const char* name;
    std::optional<std::string> updated;
    std::uint64_t author;
    std::optional<std::string> source;
    bool edited;
    bool mine;
    std::optional<std::string> markdown;
  };
  const Case cases[] = {
      {"exactly sixty seconds", "2025-03-04T10:01:00Z", 5, std::nullopt, false, false, std::nullopt},
      {"sixty and a fraction", "2025-03-04T10:01:00.001Z", 5, std::nullopt, true, false, std::nullopt},
      {"sixty-one seconds", "2025-03-04T11:01:01+01:00", 5, std::nullopt, true, false, std::nullopt},
      {"unreadable update", "later", 5, std::nullopt, false, false, std::nullopt},
      {"no update", std::nullopt, 5, std::nullopt, false, false, std::nullopt},
      {"the user's own, converted", std::nullopt, 8, std::nullopt, false, true, "Use **snake_case**"},
      {"the user's own, its source", std::nullopt, 8, "Use *snake\\_case* h.", false, true, "Use *snake\\_case* h."},
  };
  for (const Case& c : cases) {
    cache::Journal journal = Journal(3).by(c.author, "Someone").at("2025-03-04T10:00:00Z").notes(
        "<p>Use <strong>snake_case</strong></p>");
    journal.updated_on = c.updated;
    journal.source = c.source;
    const mcp::Comment comment = mcp::comment_text(journal, "<p>cleaned</p>", 8);
    // The html in the result is the argument, not the journal's notes.
    EXPECT_EQ(comment, (mcp::Comment{3, "Someone", "2025-03-04T10:00:00Z", "<p>cleaned</p>", c.edited, c.mine,
                                     c.markdown}))
        << c.name;
  }
  // Changed more than a count of nanoseconds reaches after it was written.
  cache::Journal long_after = Journal(6).by(5).at("1677-09-22T00:00:00Z").notes("<p>x</p>");
  long_after.updated_on = "2262-04-11T00:00:00Z";
  EXPECT_TRUE(mcp::comment_text(long_after, "", 8).edited);
  // The user's own journal without text is not theirs to edit.
  const cache::Journal empty = Journal(4).by(8).notes("<p> </p>");
  // mine also needs text in the notes and a known user.
  EXPECT_FALSE(mcp::comment_text(empty, "", 8).mine);
  EXPECT_FALSE(mcp::comment_text(Journal(5).by(8).notes("<p>x</p>"), "", std::nullopt).mine);
}

// comment_markdown leaves an underscore bare between word characters, Polish letters included. At
// the start or end of a word, or before punctuation, it keeps the \_ escape. Whitespace around the
// text is trimmed, and em becomes single asterisks.
TEST(CommentMarkdown, UnderscoresInsideWordsLoseTheirEscape) {
  struct Case {
    const char* html;
    const char* markdown;
  };
  const Case cases[] = {
      {"<p>run snake_case_name now</p>", "run snake_case_name now"},
      {"<p>_private and trailing_ and a_ b</p>", "\\_private and trailing\\_ and a\\_ b"},
      {"<p>zażółć_gęślą</p>", "zażółć_gęślą"},
      {"<p>x_, y_.</p>", "x\\_, y\\_."},
      {"<p>  <em>a_b</em>  </p>", "*a_b*"},
  };
  for (const Case& c : cases) EXPECT_EQ(mcp::comment_markdown(c.html), c.markdown) << c.html;
}

// journal_changes walks journals by id, keeping a history of statuses and one of assignees, and
// counts the journals in which a value comes back. A Bounce appears only from two returns, so A,
// B, A gives none. The status history starts from the first change's old value, or from the
// current status when that is absent; the assignee history starts from the first old value, empty
// when it is absent, or from the current assignee when nothing changes it. A repeated value and an
// unassignment add nothing. People are the assignee names in the history, each listed once, which
// is why user 7 and user 9 give one "Ewa Lis".
TEST(JournalChanges, ReturnsToEarlierStatusesAndAssignees) {
  struct Case {
    const char* name;
    cache::Issue ticket;
    std::optional<mcp::Bounce> expected;
  };
  const Case cases[] = {
      {"A, B, A: one return",
       Ticket(1).journal(Journal(1).assign(7, 8)).journal(Journal(2).assign(8, 7)), std::nullopt},
      {"A, B, A, B: two returns",
       Ticket(1).journal(Journal(1).assign(7, 8)).journal(Journal(2).assign(8, 7)).journal(Journal(3).assign(7, 8)),
       mcp::Bounce{2, {"Ewa Lis", "Olek Bąk"}}},
      {"journals walked by id",
       Ticket(1).journal(Journal(3).assign(7, 8)).journal(Journal(1).assign(7, 8)).journal(Journal(2).assign(8, 7)),
       mcp::Bounce{2, {"Ewa Lis", "Olek Bąk"}}},
      {"status and assignee returning in one journal count once",
       Ticket(1).status(2).journal(Journal(1).assign(7, 8).status_change(1, 2))
           .journal(Journal(2).assign(8, 7).status_change(2, 1)),
       std::nullopt},
      {"status returns alone",
       Ticket(1).status(2).journal(Journal(1).status_change(1, 2)).journal(Journal(2).status_change(2, 1))
           .journal(Journal(3).status_change(1, 2)),
       mcp::Bounce{2, {}}},
      {"a first status change without an old value starts from the current status",
       Ticket(1).status(2).journal(Journal(1).attr("status_id", std::nullopt, "3"))
           .journal(Journal(2).status_change(3, 2)).journal(Journal(3).status_change(2, 3)),
       mcp::Bounce{2, {}}},
      {"a first assignee change without an old value starts empty",
       Ticket(1).assigned(7).journal(Journal(1).attr("assigned_to_id", std::nullopt, "8"))
           .journal(Journal(2).assign(8, 7)).journal(Journal(3).assign(7, 8)),
       std::nullopt},
      {"no assignee change: the current assignee starts the history",
       Ticket(1).assigned(8).status(2).journal(Journal(1).status_change(1, 2)).journal(Journal(2).status_change(2, 1))
           .journal(Journal(3).status_change(1, 2)),
       mcp::Bounce{2, {"Olek Bąk"}}},
      {"the same value again and an unassignment are ignored",
       Ticket(1).journal(Journal(1).assign(7, 8)).journal(Journal(2).attr("assigned_to_id", "8", "8"))
           .journal(Journal(3).attr("assigned_to_id", "8", std::nullopt)).journal(Journal(4).assign(8, 7))
           .journal(Journal(5).assign(7, 8)),
       mcp::Bounce{2, {"Ewa Lis", "Olek Bąk"}}},
      {"unknown ids, signs and blanks are skipped; a name is listed once",
       Ticket(1).journal(Journal(1).attr("assigned_to_id", "+", "77")).journal(Journal(2).attr("assigned_to_id", "77", "-"))
           .journal(Journal(3).attr("assigned_to_id", "-", "+9")).journal(Journal(4).attr("assigned_to_id", "+9", "7"))
           .journal(Journal(5).attr("assigned_to_id", "7", "77")).journal(Journal(6).attr("assigned_to_id", "77", "+9")),
       mcp::Bounce{2, {"Ewa Lis"}}},
  };
  const cache::LoadedData loaded = people_cache();
  // One cache names the users for every case.
  for (const Case& c : cases) EXPECT_EQ(mcp::journal_changes(c.ticket, loaded), c.expected) << c.name;
}

TEST(PersonNameOrId, NameOrUserNumber) {
  const cache::LoadedData loaded = people_cache();
  // A known user gives the name; an unknown id gives "user #" followed by the id.
  EXPECT_EQ(mcp::person_name_or_id(loaded.lookups, 8), "Olek Bąk");
  EXPECT_EQ(mcp::person_name_or_id(loaded.lookups, 404), "user #404");
}

}  // namespace
