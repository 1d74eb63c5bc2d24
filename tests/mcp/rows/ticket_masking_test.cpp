/*
 * Tests how ticket rows and comments are masked before an agent sees them. masking_state builds a
 * MaskState with three people: the signed-in user 1, and teammates 2 and 3 who already have
 * pseudonyms. mcp::shown_comment and mcp::shown_ticket then turn authors, subjects, project and
 * sprint names and bounce lists into pseudonyms, "the user" or secret placeholders. Each case
 * takes a fresh state because these calls can add to its pseudonym numbering and placeholder
 * table. Where the cached issue holds the data, it decides the comment's author and text and the
 * assignee, whatever the view passed beside it says.
 */
#include "mcp/rows/ticket_masking.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "privacy/labels.h"
#include "privacy/people/name_index.h"
#include "privacy/secrets.h"
#include "support/cache_builder.h"

namespace {

using testing_support::Journal;
using testing_support::Ticket;

// The user Anna Nowak (1), teammates Piotr Zieliński (2, Person-1) and Ewa
// Kowalczyk (3, Person-2).
mask::MaskState masking_state(files::Level level = files::Level::NoPeople) {
  mask::MaskState state;
  state.level = level;
  state.polish = true;
  state.signed_in_user = 1;
  state.people = {{"Anna Nowak", "anna", 1}, {"Piotr Zieliński", "pzielinski", 2}, {"Ewa Kowalczyk", "ekowalczyk", 3}};
  // The tables are built from state.people as set on the line above, so this must come after it.
  state.tables = std::make_shared<const mask::NameTables>(mask::build_name_tables(state.people, state.names, {}, {}));
  // Next number 3 and ids 2→1 and 3→2: this is why person 2 shows as Person-1 and person 3 as
  // Person-2 in every expected text.
  state.pseudonyms = {3, {{2, 1}, {3, 2}}};
  // A new, empty placeholder table per state, so the first phone met in a case is always [phone
  // 1].
  state.placeholders = std::make_shared<secrets::PlaceholderTable>();
  return state;
}

// Issue 8 holds journal 50 by person 3. The first case shows that journal's user and notes
// replacing the comment's author and html, and the &nbsp; entity does not survive into the
// expected "<p>a b</p>".
cache::Issue commented() {
  return Ticket(8).author(2, "Piotr Zieliński").journal(Journal(50).by(3, "Ewa Kowalczyk").notes("<p>a&nbsp;b</p>"));
}

TEST(TicketMasking, CommentAuthorByJournalElseByName) {
  struct Case {
    const char* what;
    files::Level level;
    mcp::Comment comment;
    std::string author;
    std::string html;
    std::optional<std::string> markdown;
  };
  // Case 2 has no journal 51 on the issue, so the comment's own author name is matched against the
  // name tables. Its html and markdown then share the placeholder [phone 1]. Case 3 at Level::Full
  // keeps the name but still replaces the phone.
  const Case cases[] = {
      // The journal decides, its user and its notes, whatever the comment carries.
      {"journal found", files::Level::NoPeople, {50, "Someone Else", "", "<p>other</p>", false, false, std::nullopt},
       "Person-2", "<p>a b</p>", std::nullopt},
      {"no such journal: by the name", files::Level::NoPeople,
       {51, "Piotr Zieliński", "", "<p>tel. 600700800</p>", false, true, "tel.&nbsp;600700800"},
       "Person-1", "<p>tel. [phone 1]</p>", "tel. [phone 1]"},
      {"masking off: names stay, secrets do not", files::Level::Full,
       {51, "Ewa Kowalczyk", "", "<p>tel. 600700800</p>", false, false, std::nullopt},
       "Ewa Kowalczyk", "<p>tel. [phone 1]</p>", std::nullopt},
  };
  for (const Case& c : cases) {
    // A fresh state per case, so placeholders and pseudonyms from one case cannot shift the
    // numbers expected in the next.
    auto state = masking_state(c.level);
    const auto comment = mcp::shown_comment(state, commented(), c.comment, std::nullopt, "https://t.test");
    ASSERT_TRUE(comment) << c.what;
    EXPECT_EQ(comment->author.text(), c.author) << c.what;
    EXPECT_EQ(comment->html.text(), c.html) << c.what;
    // The optional markdown is compared as text or nullopt, so a case expecting none fails if the
    // result has one.
    EXPECT_EQ(comment->markdown ? std::optional(comment->markdown->text()) : std::nullopt, c.markdown) << c.what;
    EXPECT_EQ(comment->id, c.comment.id) << c.what;
    EXPECT_EQ(comment->mine, c.comment.mine) << c.what;
  }
}

// Withheld, a comment is not written, and nobody in it or writing it gets
// a pseudonym: the call's numbering stays as at the start.
TEST(TicketMasking, AWithheldCommentNumbersNobody) {
  // At Level::Metadata, shown_comment returns no comment at all.
  auto state = masking_state(files::Level::Metadata);
  // Numbering starts at 1 with no ids, so any pseudonym handed out during the call would show up
  // in next or ids.
  state.pseudonyms = {1, {}};
  // Its author, the person 2 named in its html and the phone would each otherwise take a pseudonym
  // or a placeholder.
  const mcp::Comment comment{50, "Ewa Kowalczyk", "", "<p>Piotr Zieliński, tel. 600700800</p>", false, true, "x"};
  EXPECT_FALSE(mcp::shown_comment(state, commented(), comment, std::nullopt, "https://t.test"));
  EXPECT_EQ(state.pseudonyms.next, 1u);
  EXPECT_TRUE(state.pseudonyms.ids.empty());
  EXPECT_TRUE(state.placeholders->entries().empty());
}

TEST(TicketMasking, TicketRowTextsAndPeople) {
  auto state = masking_state();
  // The cached ticket gives the author (2) and the assignee (1). The view's strings below are
  // masked against it.
  cache::Issue ticket = Ticket(8).subject("Oddzwoń, tel. 600700800").author(2, "Piotr Zieliński").assigned(1, "Anna Nowak");
  mcp::Ticket view;
  view.subject = ticket.subject;
  // The project holds an inflected form of person 3's name, yet it comes out as "Portal Person-2",
  // so the name tables match that form too.
  view.project = "Portal Ewy Kowalczyk";
  view.assignee = "Anna Nowak";
  view.author = "Piotr Zieliński";
  // The sprint name carries the subject's phone. Both come out as [phone 1], so one number keeps
  // one placeholder across all fields of a row.
  view.sprint = cache::Named{4, "Sprint tel. 600700800"};
  view.comment = mcp::Comment{51, "Ewa Kowalczyk", "", "<p>ok</p>", false, false, std::nullopt};
  // Bounce names are masked in their order: person 3 becomes Person-2 and user 1 becomes "the
  // user".
  view.bounce = mcp::Bounce{2, {"Ewa Kowalczyk", "Anna Nowak"}};
  const mcp::ShownTicket row = mcp::shown_ticket(state, ticket, view, "https://t.test");
  EXPECT_EQ(row.subject.text(), "Oddzwoń, tel. [phone 1]");
  EXPECT_EQ(row.project.text(), "Portal Person-2");
  EXPECT_EQ(row.sprint->name.text(), "Sprint tel. [phone 1]");
  EXPECT_EQ(row.assignee->text(), "the user");
  EXPECT_EQ(row.author.text(), "Person-1");
  EXPECT_EQ(row.comment->author.text(), "Person-2");
  ASSERT_EQ(row.bounce->people.size(), 2u);
  EXPECT_EQ(row.bounce->people[0].text(), "Person-2");
  EXPECT_EQ(row.bounce->people[1].text(), "the user");

  // The cached ticket decides: unassigned there, unassigned in the view.
  mcp::Ticket stale;
  stale.assignee = "Ewa Kowalczyk";
  // Ticket 9 has no assignee in the cache, so the view's assignee is dropped even though it names
  // a known person.
  EXPECT_EQ(mcp::shown_ticket(state, Ticket(9), stale, "https://t.test").assignee, std::nullopt);
}

}  // namespace
