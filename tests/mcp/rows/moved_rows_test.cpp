/*
 * Tests the rows of the moved-this-week tool. journal_summary turns journals into activity items
 * whose kind, text and author depend on the mask level. moved_ticket_row adds a link,
 * pseudonymized events and the cached journals inside a MovedWindow to a view row.
 * pseudonymize_entry masks the people named in each event kind. MovedPersonGroups spreads one
 * ticket budget over person groups, in call order, and counts ticket kinds. Every test takes its
 * mask from moved_mask and its window from week.
 */
#include "mcp/rows/moved_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "json/writer.h"
#include "privacy/people/name_index.h"
#include "privacy/secrets.h"
#include "support/cache_builder.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::Journal;
using testing_support::Ticket;

// Anna (1) is the user, Piotr (2) Person-1, Ewa (3) Person-2; Ewa is an
// outsider on project 9.
mask::MaskState moved_mask(files::Level level = files::Level::NoPeople) {
  // The signed-in user 1 is shown as "the user" with id Person-0, and people 2 and 3 become
  // Person-1 and Person-2. The outsider pair ties person 3 to project 9, so that person's items on
  // project-9 tickets carry bot. Each call makes a new placeholder table, so phone numbers restart
  // at 1.
  mask::MaskState state;
  state.level = level;
  state.signed_in_user = 1;
  state.people = {{"Anna Nowak", "anna", 1}, {"Piotr Zieliński", "piotr", 2}, {"Ewa Kowalczyk", "ewa", 3}};
  state.names = {{1, "Anna Nowak"}, {2, "Piotr Zieliński"}, {3, "Ewa Kowalczyk"}};
  state.tables = std::make_shared<const mask::NameTables>(mask::build_name_tables(state.people, state.names, {}, {}));
  state.pseudonyms = {3, {{2, 1}, {3, 2}}};
  state.outsider_pairs = {{3, 9}};
  state.placeholders = std::make_shared<secrets::PlaceholderTable>();
  return state;
}

// Monday 2026-03-02 to Monday 2026-03-09, UTC.
mcp::MovedWindow week() {
  // The start is included and the end excluded. In the moved row test a creation at 03-02 00:00
  // counts, while a journal at 03-09 00:00 does not.
  return {calendar::parse_date("2026-03-02T00:00:00Z"), calendar::parse_date("2026-03-09T00:00:00Z")};
}

// Writes each summary as its kind, then its text in parentheses when it has one, ended by a
// semicolon, for example "comment(call [phone 1]);".
std::string kinds_and_texts(const std::vector<mcp::ActivityItem>& summaries) {
  std::string out;
  const json::Value written = json::to_value(summaries);
  for (const json::Value& item : *written.as_array()) {
    out += *item.find("kind")->as_string();
    if (const json::Value* text = item.find("text")) out += "(" + *text->as_string() + ")";
    out += ";";
  }
  return out;
}

// A status change outranks an assignee change in the same journal. An assignee change with notes
// keeps the notes, stripped of markup, as its text. Notes that are only markup, or a due date
// alone, give other. At the metadata level a comment keeps its kind but loses its text.
TEST(JournalSummary, KindsAndTexts) {
  const cache::Issue ticket = Ticket(7).project(1);
  struct Case {
    const char* what;
    cache::Journal journal;
    files::Level level;
    std::string expected;
  };
  const Case cases[] = {
      {"status and assignee", Journal(1).by(2).status_change(1, 2).assign(2, 3), files::Level::NoPeople, "status;"},
      {"assignee with a comment", Journal(2).by(2).assign(2, 3).notes("<p>take it</p>"), files::Level::NoPeople,
       "assign(take it);"},
      {"a due date alone", Journal(3).by(2).attr("due_date", "2026-03-01", "2026-03-05"), files::Level::NoPeople,
       "other;"},
      {"notes that are only markup", Journal(4).by(2).notes("<p>  </p><br>"), files::Level::NoPeople, "other;"},
      {"a comment at the metadata level", Journal(5).by(2).notes("<p>hello</p>"), files::Level::Metadata, "comment;"},
      {"a comment with a phone number", Journal(6).by(2).notes("<p>call 600 700 800</p>"), files::Level::NoPeople,
       "comment(call [phone 1]);"},
  };
  for (const Case& c : cases) {
    auto mask = moved_mask(c.level);
    // journal_summary takes journal pointers and gives one item per journal.
    const cache::Journal* journals[] = {&c.journal};
    EXPECT_EQ(kinds_and_texts(mcp::journal_summary(mask, ticket, journals)), c.expected) << c.what;
  }
}

// On a project-9 ticket the outsider's item carries bot at every level. When masked, the user
// becomes "the user" with id Person-0; at Full, names and numeric ids are shown.
TEST(JournalSummary, AuthorsAsLabelsOrNames) {
  const cache::Issue ticket = Ticket(7).project(9);
  const cache::Journal mine = Journal(1).by(1, "Anna Nowak").at("2026-03-03T10:00:00Z");
  const cache::Journal outsider = Journal(2).by(3, "Ewa Kowalczyk").at("2026-03-03T11:00:00Z");
  const cache::Journal* journals[] = {&mine, &outsider};
  auto masked = moved_mask();
  EXPECT_EQ(json::write_compact(json::to_value(mcp::journal_summary(masked, ticket, journals))), compact(R"([
    {"at": "2026-03-03T10:00:00Z", "by": "the user", "byId": "Person-0", "kind": "other"},
    {"at": "2026-03-03T11:00:00Z", "by": "Person-2", "byId": "Person-2", "kind": "other", "bot": true}])"));
  auto plain = moved_mask(files::Level::Full);
  EXPECT_EQ(json::write_compact(json::to_value(mcp::journal_summary(plain, ticket, journals))), compact(R"([
    {"at": "2026-03-03T10:00:00Z", "by": "Anna Nowak", "byId": 1, "kind": "other"},
    {"at": "2026-03-03T11:00:00Z", "by": "Ewa Kowalczyk", "byId": 3, "kind": "other", "bot": true}])"));
}

// Journals 30, 20, 40 and 10 are added out of id order, and the last one's time does not parse.
TEST(MovedTicketRow, ActivityWithinTheWindowByJournalId) {
  cache::LoadedData loaded;
  loaded.issues.emplace(7, Ticket(7).project(9).author(3, "Ewa Kowalczyk").created("2026-03-02T00:00:00Z")
                               .journal(Journal(30).by(2, "Piotr Zieliński").at("2026-03-04T09:00:00Z").notes("<p>b</p>"))
                               .journal(Journal(20).by(2, "Piotr Zieliński").at("2026-03-05T09:00:00Z").notes("<p>a</p>"))
                               .journal(Journal(40).by(2, "Piotr Zieliński").at("2026-03-09T00:00:00Z"))
                               .journal(Journal(10).by(2, "Piotr Zieliński").at("yesterday")));
  // The subject holds a full name, which comes back as Person-1. The hand-off without a target is
  // written as null.
  view::MovedRow moved{.id = 7, .subject = "Login for Piotr Zieliński", .status = "In progress",
                       .last = "2026-03-05T09:00:00Z",
                       .events = {view::CreatedEvent{"Ewa Kowalczyk", "2026-03-02T00:00:00Z"},
                                  view::HandoffEvent{"Piotr Zieliński", std::nullopt, "Anna Nowak", "2026-03-04T09:00:00Z"},
                                  view::CommentsEvent{2, {"2026-03-04T09:00:00Z", "2026-03-05T09:00:00Z"}}},
                       .stay = view::Stay{3, 0, std::nullopt}};
  // At the default NoPeople level, names become pseudonyms. The link is the base URL, then
  // /issues/, then the id.
  auto mask = moved_mask();
  // The creation at the start counts, the journal at the end does not, nor
  // one whose time does not read; 20 comes before 30 whatever their times.
  EXPECT_EQ(json::write_compact(json::to_value(mcp::moved_ticket_row(mask, loaded, moved, week(), "https://rm.example"))), compact(R"({
    "id": 7, "subject": "Login for Person-1", "url": "https://rm.example/issues/7", "status": "In progress",
    "lastAt": "2026-03-05T09:00:00Z",
    "events": [
      {"kind": "created", "by": "Person-2", "at": "2026-03-02T00:00:00Z"},
      {"kind": "handoff", "from": "Person-1", "to": null, "by": "the user", "at": "2026-03-04T09:00:00Z"},
      {"kind": "comments", "count": 2, "at": ["2026-03-04T09:00:00Z", "2026-03-05T09:00:00Z"]}],
    "stay": {"days": 3, "over": 0, "norm": null},
    "activity": [
      {"at": "2026-03-02T00:00:00Z", "by": "Person-2", "byId": "Person-2", "kind": "other", "bot": true},
      {"at": "2026-03-05T09:00:00Z", "by": "Person-1", "byId": "Person-1", "kind": "comment", "text": "a"},
      {"at": "2026-03-04T09:00:00Z", "by": "Person-1", "byId": "Person-1", "kind": "comment", "text": "b"}]
  })"));

  // Not cached: the row is whole, its activity empty; no stay is null.
  moved.id = 8;
  moved.stay.reset();
  // find is dereferenced without a check, so the activity and stay keys must be present even for
  // an uncached ticket.
  const json::Value row = json::to_value(mcp::moved_ticket_row(mask, loaded, moved, week(), "https://rm.example"));
  EXPECT_EQ(json::write_compact(*row.find("activity")), "[]");
  EXPECT_TRUE(row.find("stay")->is_null());
  // Without bounds nothing lies in the window.
  EXPECT_FALSE(mcp::MovedWindow{}.contains("2026-03-04T09:00:00Z"));
}

// Covers each event type that names people: the author of a status event and of each of its steps,
// the author of a due-date move, and from, to and by of a hand-off. The signed-in user becomes
// "the user" in each.
TEST(PseudonymizeEntry, EveryPersonOfEveryKind) {
  auto mask = moved_mask();
  const view::Event status = view::StatusEvent{
      "New", "Done", "Ewa Kowalczyk", true,
      {{"New", "Review", "Piotr Zieliński", "2026-03-03T09:00:00Z"}, {"Review", "Done", "Ewa Kowalczyk", "2026-03-04T09:00:00Z"}}};
  EXPECT_EQ(json::write_compact(json::to_value(mcp::pseudonymize_entry(mask, status))), compact(R"(
    {"kind": "status", "from": "New", "to": "Done", "by": "Person-2", "finished": true, "steps": [
      {"from": "New", "to": "Review", "by": "Person-1", "at": "2026-03-03T09:00:00Z"},
      {"from": "Review", "to": "Done", "by": "Person-2", "at": "2026-03-04T09:00:00Z"}]})"));
  const view::Event due = view::DueMovedEvent{"2026-03-05", "2026-03-12", "Anna Nowak", "2026-03-03T09:00:00Z"};
  EXPECT_EQ(json::write_compact(json::to_value(mcp::pseudonymize_entry(mask, due))),
            compact(R"({"kind": "dueMoved", "from": "2026-03-05", "to": "2026-03-12", "by": "the user",
                        "at": "2026-03-03T09:00:00Z"})"));
  const view::Event handback = view::HandoffEvent{"Ewa Kowalczyk", "Piotr Zieliński", "Anna Nowak", "x"};
  EXPECT_EQ(json::write_compact(json::to_value(mcp::pseudonymize_entry(mask, handback))),
            compact(R"({"kind": "handoff", "from": "Person-2", "to": "Person-1", "by": "the user", "at": "x"})"));
}

// A minimal view row with the given id and events, with stay left unset.
view::MovedRow moved_row(std::uint64_t id, std::vector<view::Event> events = {}) {
  return view::MovedRow{.id = id, .subject = "T", .status = "S", .last = "L", .events = std::move(events)};
}

// With a budget of 30, the first group of 20 keeps all 20 tickets. The second group of 20 keeps
// the remaining 10, while its counts still report all 20 as moved. The third group of 5 gets no
// value because nothing is left. Ticket ids are person*100+i, so no two groups share an id.
TEST(MovedPersonGroups, OneBudgetInGroupOrderAndCountsOverAll) {
  cache::LoadedData loaded;
  auto mask = moved_mask();
  const auto group = [](std::uint64_t person, std::size_t n) {
    view::MovedPerson out{.name = "P" + std::to_string(person), .personId = person};
    for (std::size_t i = 0; i < n; ++i) out.rows.push_back(moved_row(person * 100 + i));
    return out;
  };
  // The arguments are the ticket budget, mask, cache, window, base URL for links and the name of
  // the resolved status, here none.
  mcp::MovedPersonGroups groups(30, mask, loaded, week(), "https://rm.example", std::nullopt);
  const auto first = groups(group(2, 20));
  const auto second = groups(group(3, 20));
  const auto third = groups(group(1, 5));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->tickets.size(), 20U);
  EXPECT_EQ(second->tickets.size(), 10U);
  const json::Value written = json::to_value(*second);
  EXPECT_EQ(json::write_compact(*written.find("counts")), R"({"moved":20})");
  EXPECT_EQ(json::write_compact(*written.find("personId")), R"("Person-2")");
  EXPECT_FALSE(third.has_value());
}

TEST(MovedPersonGroups, TheFirstStatusEventDecidesTheKind) {
  const auto status = [](std::string to, bool finished) {
    return view::StatusEvent{.from = "New", .to = std::move(to), .by = "x", .finished = finished, .steps = {}};
  };
  const view::Event comments = view::CommentsEvent{1, {"x"}};
  struct Case {
    const char* what;
    std::vector<view::Event> events;
    std::optional<std::string> resolved;
    std::string_view kind;
  };
  // Only the first status event counts. A move to the resolved status name is resolved even when
  // finished. A finished move is closed when it goes elsewhere or no resolved name is known. An
  // unfinished first status event leaves the ticket moved.
  const Case cases[] = {
      {"no status event", {comments}, "Resolved", "moved"},
      {"resolved, though marked finished", {comments, status("Resolved", true)}, "Resolved", "resolved"},
      {"no resolved status known", {status("Resolved", true)}, std::nullopt, "closed"},
      {"the first status event wins", {status("Review", false), status("Resolved", true)}, "Resolved", "moved"},
      {"closed", {status("Done", true)}, "Resolved", "closed"},
  };
  for (const Case& c : cases) EXPECT_EQ(mcp::moved_ticket_kind(moved_row(1, c.events), c.resolved), c.kind) << c.what;

  cache::LoadedData loaded;
  auto mask = moved_mask();
  // counts looks at every row even with a budget of 0. The two finished moves to Done are closed,
  // the move to Resolved is resolved, and the row without events is moved.
  mcp::MovedPersonGroups groups(0, mask, loaded, week(), "", std::string("Resolved"));
  const view::MovedRow rows[] = {moved_row(1, {status("Done", true)}), moved_row(2, {status("Resolved", false)}),
                                 moved_row(3), moved_row(4, {status("Done", true)})};
  EXPECT_EQ(json::write_compact(groups.counts(rows)), R"({"closed":2,"moved":1,"resolved":1})");
}

}  // namespace
