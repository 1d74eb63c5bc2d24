/*
 * Tests for the reaction rules. `needs_reaction` decides whether one person must react to a
 * ticket, which kind of reaction and who caused it, from the ticket's journals, the person's login
 * and role rules, and the cache lookups. Helper tests cover `is_outsider`, `is_in_progress` and
 * `last_comment_by`. Tests of `may_concern` check it as a prefilter. `NotesMemo`, which keeps
 * per-ticket `TicketNotes` and per-asker answers, is checked against the direct `needs_reaction`
 * call in every case. Tickets and journals come from the fluent `Ticket` and `Journal` builders,
 * and most tests share `team_lookups()`, `kAnna`, `kWatches` and `kTeam`.
 */
#include "cache/reaction.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cache/status_facts.h"
#include "calendar/calendar.h"
#include "support/cache_builder.h"

namespace {

using reaction::ReactionKind;
using testing_support::Journal;
using testing_support::Ticket;

// Anna (1) is the viewer; Jan (2) and Ola (5) are her teammates on project 1,
// Piotr (8) belongs to no project.
const cache::Me kAnna{1, "anna", "Anna Nowak"};
// One role rule `{project, status}`: project 1 in status 4, which `team_lookups` names "Review".
// It makes the viewer an asker for tickets of project 1 that enter that status, and it is the
// "watching" roles used across the file.
const std::vector<files::RoleRule> kWatches{{1, 4}};

// A team for the askers' tests: Ewa (9) watches project 1 in New (1),
// Marek (11) in Review (4).
struct Person {
  // The identity an asker is built from; id, login and display name all take part, since a changed
  // login alone makes another asker.
  cache::Me me;
  // Role rules of this person; empty means the person watches no status.
  std::vector<files::RoleRule> roles;
};
// The order here is load-bearing: every expected `concerned` or `waiting` list lists ids in this
// order, and the tests index `askers` by the same position, so `askers[i]` belongs to `kTeam[i]`.
const Person kTeam[] = {{kAnna, {}},
                        {{2, "jan", "Jan Kowalski"}, {}},
                        {{5, "ola", "Ola Wiśniewska"}, {}},
                        {{9, "ewa", "Ewa Lis"}, {{1, 1}}},
                        {{11, "marek", "Marek Zając"}, {{1, 4}}}};

// Lookups shared by most tests. Ids 9 and 11 are absent from `shared_people`, and status 1 has no
// name in `statuses`.
cache::Lookups team_lookups() {
  cache::Lookups l;
  // Status names by id, used in reasons such as "Entered Review"; with this map cleared the reason
  // falls back to an unnamed form.
  l.statuses = {{2, "In progress"}, {3, "Resolved"}, {4, "Review"}};
  // A ticket entering this status can yield `Resolved`; without it the resolved rule never fires,
  // as the end of `WhatCancelsOrChangesTheAnswer` shows.
  l.resolved_status_id = 3;
  // Project 1 lists members 1, 2 and 5, so a comment there by a shared non-member (8) is treated
  // as an outsider's.
  l.members = {{1, {1, 2, 5}}};
  // People known by login. Mentions are matched against these logins, and 8 is shared without
  // being a member of any project.
  l.shared_people = {{1, "anna"}, {2, "jan"}, {5, "ola"}, {8, "piotr"}};
  return l;
}

// The answer one ticket must give: kind, id and name of the person who caused it, the English
// `reason` stored in the result, and the Polish text from `reason_text`.
struct Expected {
  ReactionKind kind;
  std::uint64_t who;
  std::string who_name;
  std::string english;
  std::string polish;
};

// One ticket for each kind, in the order the rules test them.
TEST(NeedsReaction, EachKindWithItsReasonInBothLanguages) {
  // A ticket paired with the single answer it must produce for the viewer watching Review.
  struct Case {
    cache::Issue ticket;
    Expected expected;
  };
  // Each row is built so that one rule fires. Ticket 10 reassigns from 2 to 1, and ticket 20
  // mentions "@Anna" with a capital. Ticket 30 is a comment on the viewer's own ticket, and ticket
  // 40 enters resolved status 3. Ticket 50 sets the flag attribute from "0" to "1", whose reason
  // names nobody. Ticket 60 enters status 4, which `kWatches` watches.
  const Case cases[] = {
      {Ticket(10).author(2).assigned(1).journal(
           Journal(1).by(2, "Jan Kowalski").at("2025-03-04T10:00:00Z").assign(2, 1)),
       {ReactionKind::Assigned, 2, "Jan Kowalski", "Jan Kowalski assigned it to you",
        "Przypisanie do Ciebie: Jan Kowalski"}},
      {Ticket(20).author(2).assigned(5).journal(
           Journal(1).by(5, "Ola Wiśniewska").at("2025-03-04T10:00:00Z").notes("<p>@Anna, zerkniesz?</p>")),
       {ReactionKind::Mentioned, 5, "Ola Wiśniewska", "Ola Wiśniewska mentioned you", "Wzmianka o Tobie: Ola Wiśniewska"}},
      {Ticket(30).author(1).assigned(5).journal(
           Journal(1).by(2, "Jan Kowalski").at("2025-03-04T10:00:00Z").notes("<p>Fixed on staging.</p>")),
       {ReactionKind::Commented, 2, "Jan Kowalski", "Jan Kowalski commented", "Komentarz: Jan Kowalski"}},
      {Ticket(40).author(1).assigned(5).status(3).journal(
           Journal(1).by(5, "Ola Wiśniewska").at("2025-03-04T10:00:00Z").status_change(2, 3)),
       {ReactionKind::Resolved, 5, "Ola Wiśniewska", "Ola Wiśniewska resolved it, confirm or reopen",
        "Rozwiązanie: Ola Wiśniewska, potwierdź lub otwórz ponownie"}},
      {Ticket(50).author(2).assigned(1).journal(Journal(1).by(2, "Jan Kowalski").at("2025-03-04T10:00:00Z").attr(
           "easy_helpdesk_need_reaction", "0", "1")),
       {ReactionKind::NeedsReaction, 2, "Jan Kowalski", "Needs your reaction", "Czeka na Twoją reakcję"}},
      {Ticket(60).author(2).assigned(5).status(4).journal(
           Journal(1).by(5, "Ola Wiśniewska").at("2025-03-04T10:00:00Z").status_change(2, 4)),
       {ReactionKind::EnteredStatus, 5, "Ola Wiśniewska", "Entered Review", "Nowy status: Review"}},
  };
  // One lookups object for all rows, so `reason_text` below reads the same status names as
  // `needs_reaction` did.
  const cache::Lookups lookups = team_lookups();
  for (const auto& c : cases) {
    const auto got = reaction::needs_reaction(c.ticket, kAnna, kWatches, lookups);
    // `ASSERT` stops the loop on a missing answer, because the following checks dereference `got`.
    ASSERT_TRUE(got) << "#" << c.ticket.id;
    EXPECT_EQ(got->kind, c.expected.kind) << "#" << c.ticket.id;
    EXPECT_EQ(got->who, c.expected.who) << "#" << c.ticket.id;
    EXPECT_EQ(got->who_name, c.expected.who_name);
    EXPECT_EQ(got->at, "2025-03-04T10:00:00Z");
    EXPECT_EQ(got->reason, c.expected.english);
    // The Review ticket needs the name of status 4 for "Nowy status: Review"; every other row
    // passes status 3's name, and none of their expected Polish texts contains a status name.
    const std::string_view status = lookups.statuses.at(c.ticket.status.id == 4 ? 4 : 3);
    // The last argument selects the Polish wording; the English wording is already checked through
    // `got->reason`.
    EXPECT_EQ(reaction::reason_text(got->kind, got->who_name, status, true), c.expected.polish);
  }
}

// Each row changes one thing that cancels or redirects the answer. A row expecting `nullopt`
// asserts that no reaction is returned at all.
TEST(NeedsReaction, WhatCancelsOrChangesTheAnswer) {
  // One row: a label for failure messages, a ticket, the expected kind or none, and an expected
  // reason checked only when given.
  struct Case {
    const char* what;
    cache::Issue ticket;
    std::optional<ReactionKind> kind;
    // Empty means "do not check the reason".
    std::string reason = {};
  };
  // A comment journal with neither a time nor an author name, so reasons fall back to "User N", as
  // in "User 2 commented".
  auto comment = [](std::uint64_t id, std::uint64_t by, std::string html) {
    return Journal(id).by(by).notes(std::move(html));
  };
  const Case cases[] = {
      {"the higher id wins whatever the times",
       Ticket(1).author(1).assigned(1).journal(comment(9, 2, "<p>late id</p>").at("2025-03-01T00:00:00Z"))
           .journal(Journal(3).by(5).at("2025-03-09T00:00:00Z").assign(1, 1)),
       ReactionKind::Commented, "User 2 commented"},
      {"a later journal of mine answers", Ticket(1).author(1).journal(comment(3, 2, "<p>ok?</p>")).journal(comment(4, 1, "<p>ok</p>")),
       std::nullopt},
      {"an earlier journal of mine does not", Ticket(1).author(1).journal(comment(3, 2, "<p>ok?</p>")).journal(comment(2, 1, "<p>x</p>")),
       ReactionKind::Commented},
      {"assigned at creation by the author", Ticket(1).author(2, "Jan").assigned(1).created("2025-03-01T08:00:00Z"),
       ReactionKind::Assigned, "Jan assigned it to you"},
      {"creation assignment answered by any journal of mine",
       Ticket(1).author(2).assigned(1).journal(comment(1, 1, "<p>on it</p>")).journal(comment(2, 5, "")),
       std::nullopt},
      {"reassigned since", Ticket(1).author(2).assigned(5).journal(Journal(1).by(2).assign(1, 5)), std::nullopt},
      {"assignment and mention: assignment", Ticket(1).author(2).assigned(1).journal(comment(1, 2, "<p>@anna</p>").assign(2, 1)),
       ReactionKind::Assigned},
      {"@ with no known login on my own ticket", Ticket(1).author(1).journal(comment(1, 2, "<p>see a@b.c</p>")),
       ReactionKind::Commented},
      {"a comment to someone else on my ticket", Ticket(1).author(1).journal(comment(1, 2, "<p>@ola look</p>")),
       std::nullopt},
      {"an outsider's comment where the project has members",
       Ticket(1).author(2).assigned(1).journal(Journal(1).by(2).assign(2, 1)).journal(comment(2, 8, "<p>hi</p>"))
           .journal(comment(3, 2, "")),
       ReactionKind::Assigned},
      {"an outsider's comment where it has none",
       Ticket(1).project(9).author(1).assigned(1).journal(comment(2, 8, "<p>hi</p>")), ReactionKind::Commented},
      {"only markup says nothing", Ticket(1).author(1).journal(comment(1, 2, "<p> <br> </p>")), std::nullopt},
      {"my reaction on a later journal drops a comment",
       Ticket(1).author(1).journal(comment(1, 2, "<p>x</p>")).journal(Journal(2).by(5).reacted({1})), std::nullopt},
      {"but not an assignment", Ticket(1).author(2).assigned(1).journal(Journal(1).by(2).assign(2, 1).reacted({1})),
       ReactionKind::Assigned},
      {"resolved, then reopened", Ticket(1).author(1).status(2).journal(Journal(1).by(5).status_change(2, 3))
                                       .journal(Journal(2).by(5).status_change(3, 2)),
       std::nullopt},
      {"the flag set, then cleared",
       Ticket(1).author(2).assigned(1).journal(Journal(2).by(2).attr("easy_helpdesk_need_reaction", "0", "1"))
           .journal(Journal(3).by(2).attr("easy_helpdesk_need_reaction", "1", "0")),
       std::nullopt},
      {"the flag set to true", Ticket(1).author(2).assigned(5).journal(Journal(2).by(2).attr("easy_helpdesk_need_reaction", "0", "true")),
       std::nullopt},
      {"a watched status entered", Ticket(1).project(1).status(4).journal(Journal(1).by(5).status_change(3, 4)),
       ReactionKind::EnteredStatus, "Entered Review"},
      {"a mention answered by another addressed person",
       Ticket(1).author(2).journal(comment(1, 2, "<p>@anna @ola which?</p>")).journal(comment(2, 5, "<p>mine</p>")),
       std::nullopt},
      {"a mention not answered by someone not addressed",
       Ticket(1).author(2).journal(comment(1, 2, "<p>@anna which?</p>")).journal(comment(2, 5, "<p>mine</p>")),
       ReactionKind::Mentioned, "User 2 mentioned you"},
      {"a mention written with an entity", Ticket(1).author(2).journal(comment(1, 2, "<p>&#64;anna which?</p>")),
       ReactionKind::Mentioned},
  };
  // Lookups built once for every row; none of the rows changes them.
  const cache::Lookups lookups = team_lookups();
  for (const auto& c : cases) {
    const auto got = reaction::needs_reaction(c.ticket, kAnna, kWatches, lookups);
    // Compares kinds only, collapsing the `Reaction` to an optional kind so a missing answer and a
    // wrong kind both show up in one check.
    EXPECT_EQ(got ? std::optional(got->kind) : std::nullopt, c.kind) << c.what;
    // Reasons are compared only for rows that name one, because most rows test just whether and
    // which rule fires.
    if (got && !c.reason.empty()) {
      EXPECT_EQ(got->reason, c.reason) << c.what;
    }
  }

  // Without any resolved status nothing is "resolved", and an unnamed watched
  // status reads as such.
  cache::Lookups bare = team_lookups();
  // Without a resolved status id, a change into status 3 must yield nothing for the viewer's own
  // ticket.
  bare.resolved_status_id.reset();
  // With no names, a watched status can only be described generically.
  bare.statuses.clear();
  const cache::Issue resolved = Ticket(1).author(1).status(3).journal(Journal(1).by(5).status_change(2, 3));
  // Same ticket shape as the `Resolved` row of the first test: author 1, status changed from 2 to
  // 3 by 5.
  EXPECT_EQ(reaction::needs_reaction(resolved, kAnna, kWatches, bare), std::nullopt);
  // Status 4 is still watched through `kWatches`, so the rule fires even though 4 now has no name.
  const auto unnamed = reaction::needs_reaction(Ticket(1).status(4).journal(Journal(1).by(5).status_change(3, 4)),
                                                kAnna, kWatches, bare);
  ASSERT_TRUE(unnamed);
  // The generic wording used when the entered status has no entry in `statuses`.
  EXPECT_EQ(unnamed->reason, "Entered a watched status");
}

// `is_outsider(lookups, person, project)`, checked person by person.
TEST(TicketTests, IsOutsider) {
  // Project 2 gets member 7, and 9 is added to `issue_people`; project 3 lists no members.
  const cache::Lookups lookups = [] {
    cache::Lookups l = team_lookups();
    l.members[2] = {7};
    l.issue_people = {9};
    return l;
  }();
  struct Case {
    std::uint64_t person, project;
    bool outsider;
  };
  // Person 8, shared but no member, is an outsider in project 1, yet not in project 3, which lists
  // no members. 7 (a member of project 2), 9 (in `issue_people`) and 2 (a member of project 1) are
  // not outsiders, and 2 is not one in project 2 either.
  const Case cases[] = {{8, 1, true}, {8, 3, false}, {7, 1, false}, {9, 1, false}, {2, 2, false}};
  for (const auto& c : cases)
    EXPECT_EQ(reaction::is_outsider(lookups, c.person, c.project), c.outsider) << c.person << " in " << c.project;
}

// `is_in_progress` for a ticket's status and tracker under lookups built per row.
TEST(TicketTests, IsInProgress) {
  struct Case {
    const char* what;
    std::uint64_t status, tracker;
    // Whether the closed-status set is known at all, and whether a per-tracker initial-status
    // table exists.
    bool closed_known, tracker_table;
    // The resolved status id, or none when unknown.
    std::optional<std::uint64_t> resolved;
    bool in_progress;
  };
  // Status 5 is closed, 1 is the global initial and 3 is resolved. Without any known closed set
  // nothing is in progress. Resolved counts as progress only when no resolved id is known. For
  // tracker 7 the table makes 6 its start, so 6 is not in progress while 1 is; tracker 8 has no
  // entry and falls back to 1.
  const Case cases[] = {
      {"working", 2, 1, true, false, 3, true},
      {"closed", 5, 1, true, false, 3, false},
      {"no closed statuses known", 2, 1, false, false, 3, false},
      {"initial", 1, 1, true, false, 3, false},
      {"resolved", 3, 1, true, false, 3, false},
      {"no resolved status known", 3, 1, true, false, std::nullopt, true},
      {"the tracker's own start", 6, 7, true, true, 3, false},
      {"the tracker's start replaces the initial", 1, 7, true, true, 3, true},
      {"a tracker without an entry uses the initial", 1, 8, true, true, 3, false},
  };
  for (const auto& c : cases) {
    cache::Lookups l;
    // Left unset, rather than empty, for the "no closed statuses known" row.
    if (c.closed_known) l.closed_status_ids = std::set<std::uint64_t>{5};
    l.initial_status_id = 1;
    // Maps tracker 7 to start status 6.
    if (c.tracker_table) l.tracker_initial = std::map<std::uint64_t, std::uint64_t>{{7, 6}};
    // Copies the optional as is, so `std::nullopt` reaches the lookups unchanged.
    l.resolved_status_id = c.resolved;
    EXPECT_EQ(cache::is_in_progress(Ticket(1).status(c.status).tracker(c.tracker), l), c.in_progress) << c.what;
  }
}

// `last_comment_by(ticket, 1)`: when person 1 last spoke on a ticket, or none.
TEST(TicketTests, LastCommentBy) {
  // Parses an ISO time into the optional timestamp that `last_comment_by` is compared with.
  auto at = [](const char* text) { return calendar::parse_date(text); };
  struct Case {
    const char* what;
    cache::Issue ticket;
    std::optional<calendar::Timestamp> when;
  };
  // Journal 5 wins over journal 4 by id, though dated three days earlier. A later field change by
  // another person clears the answer. An own ticket without journals yields its creation time,
  // "+01:00" read as 07:00 UTC; any journal by someone else clears it. A note of only tags and
  // spaces is no comment, and a time that fails to parse gives none.
  const Case cases[] = {
      {"my latest comment, later in id order",
       Ticket(1).journal(Journal(5).by(1).notes("<p>b</p>").at("2025-03-02T10:00:00Z"))
           .journal(Journal(4).by(1).notes("<p>a</p>").at("2025-03-05T10:00:00Z")),
       at("2025-03-02T10:00:00Z")},
      {"another person's field change after it", Ticket(1).journal(Journal(1).by(1).notes("<p>a</p>")).journal(Journal(2).by(2)),
       std::nullopt},
      {"my own ticket without comments", Ticket(1).author(1).created("2025-03-01T08:00:00+01:00"),
       at("2025-03-01T07:00:00Z")},
      {"my own ticket with anyone's journal", Ticket(1).author(1).journal(Journal(1).by(2)), std::nullopt},
      {"someone else's ticket", Ticket(1).author(2), std::nullopt},
      {"an empty comment does not count", Ticket(1).author(2).journal(Journal(1).by(1).notes("<p> </p>")), std::nullopt},
      {"a time that does not parse", Ticket(1).journal(Journal(1).by(1).notes("x").at("soon")), std::nullopt},
  };
  // Person 1 is the one asked about in every row.
  for (const auto& c : cases) EXPECT_EQ(cache::last_comment_by(c.ticket, 1), c.when) << c.what;
}

// Only the people `may_concern` lets through are asked, so it must let
// through everyone who would get an answer: a watcher of the present status,
// and people named through an entity, in capitals or across markup.
TEST(MayConcern, LetsThroughEveryoneWhoWouldGetAnAnswer) {
  // The assignee waits on tickets given to her at creation until she writes.
  const auto& people = kTeam;
  // `may_concern` must let through a superset of those `needs_reaction` answers; in each row below
  // every id in `waiting` also appears in `concerned`.
  struct Case {
    const char* what;
    cache::Issue ticket;
    // The `concerned` and `waiting` lists are compared as whole vectors, so they must keep the
    // order of `kTeam`.
    std::vector<std::uint64_t> concerned;  // in the order of `people`
    std::vector<std::uint64_t> waiting;
  };
  // The first row concerns 11, who watches status 4, and the second does not, because 11 watches 4
  // and not 2. "&#64;ANNA" reaches login anna through an entity and capitals. "@<b>mar</b>ek"
  // reaches login marek across tags. In the last row the note by 1 names itself, and "@mar" is
  // only a prefix of marek, so neither waits.
  const Case cases[] = {
      {"the author, the assignee and the watcher of the status it entered",
       Ticket(1).author(2).assigned(5).status(4).journal(Journal(1).by(2).status_change(1, 4)),
       {2, 5, 11},
       {5, 11}},
      {"a watcher of the status it left is not concerned",
       Ticket(2).author(2).assigned(5).status(2).journal(Journal(1).by(2).status_change(1, 2)),
       {2, 5},
       {5}},
      {"a mention through an entity, in capitals",
       Ticket(3).author(2).assigned(5).journal(Journal(1).by(2).notes("<p>&#64;ANNA, spojrzysz?</p>")),
       {1, 2, 5, 9},
       {1, 5}},
      {"a mention across markup",
       Ticket(4).author(2).assigned(5).status(2).journal(Journal(1).by(5).notes("<p>@<b>mar</b>ek?</p>")),
       {2, 5, 11},
       {2, 11}},
      {"a login named in the person's own note, or only as a prefix",
       Ticket(5).author(2).assigned(5).status(2).journal(Journal(1).by(1).notes("<p>@anna @mar</p>")),
       {2, 5},
       {5}},
  };
  const cache::Lookups lookups = team_lookups();
  for (const Case& c : cases) {
    // Built once per ticket and shared by every person, as the memo does; `may_concern` and the
    // five-argument `needs_reaction` both read it.
    reaction::TicketNotes notes(c.ticket);
    std::vector<std::uint64_t> concerned;
    std::vector<std::uint64_t> waiting;
    for (const Person& p : people) {
      // Ids are pushed in `kTeam` order, matching the expected lists.
      if (reaction::may_concern(c.ticket, p.me, p.roles, notes)) concerned.push_back(p.me.id);
      if (reaction::needs_reaction(c.ticket, p.me, p.roles, lookups)) waiting.push_back(p.me.id);
      // The overload that takes prebuilt notes must answer exactly like the one that reads the
      // ticket itself, for every person.
      EXPECT_EQ(reaction::needs_reaction(c.ticket, p.me, p.roles, lookups, notes),
                reaction::needs_reaction(c.ticket, p.me, p.roles, lookups))
          << c.what << " / " << p.me.login;
    }
    EXPECT_EQ(concerned, c.concerned) << c.what;
    EXPECT_EQ(waiting, c.waiting) << c.what;
  }
}

// The memo keeps one answer per asker and ticket: the same person asked
// again is answered from it, and a changed login, roles or lookups make
// another asker, answered afresh.
TEST(NotesMemo, KeepsAnswersPerAsker) {
  // One journal both mentions "@anna" and enters watched status 4, so the answer depends on the
  // asker's login and roles.
  const cache::Issue ticket = Ticket(1).author(2).assigned(5).status(4).journal(
      Journal(1).by(5, "Ola Wiśniewska").at("2025-03-04T10:00:00Z").notes("<p>@anna, spojrzysz?</p>").status_change(2, 4));
  const cache::Lookups lookups = team_lookups();
  const cache::Lookups other_lookups = team_lookups();
  reaction::NotesMemo memo;

  // `asker` returns an index naming a login, roles and lookups together; repeating the same three
  // must return the same index.
  const std::size_t anna = memo.asker(kAnna, {}, lookups);
  EXPECT_EQ(memo.asker(kAnna, {}, lookups), anna);
  // No roles, so only the mention can fire.
  const auto first = memo.needs_reaction(ticket, anna);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, ReactionKind::Mentioned);
  // The second call must be answered from the memo with an equal result.
  EXPECT_EQ(memo.needs_reaction(ticket, anna), first);

  // Anna under another login is not mentioned; watching Review she is asked
  // for the status it entered.
  const std::size_t renamed = memo.asker({1, "ania", "Anna Nowak"}, {}, lookups);
  EXPECT_NE(renamed, anna);
  EXPECT_EQ(memo.needs_reaction(ticket, renamed), std::nullopt);
  // Adding `kWatches` makes a new asker, for which the status-4 entry fires.
  const std::size_t watching = memo.asker({1, "ania", "Anna Nowak"}, kWatches, lookups);
  EXPECT_NE(watching, renamed);
  const auto entered = memo.needs_reaction(ticket, watching);
  ASSERT_TRUE(entered);
  EXPECT_EQ(entered->kind, ReactionKind::EnteredStatus);
  // An asker is told apart by its lookups object even when the contents are equal.
  EXPECT_NE(memo.asker(kAnna, {}, other_lookups), anna);

  // Each answer is what needs_reaction gives.
  EXPECT_EQ(first, reaction::needs_reaction(ticket, kAnna, {}, lookups));
  EXPECT_EQ(entered, reaction::needs_reaction(ticket, {1, "ania", "Anna Nowak"}, kWatches, lookups));
}

// The memo answers every asker as needs_reaction does, whatever the
// mentions: through an entity, across markup, only as a prefix, hidden in a
// comment or written by the person; askers added later are answered too.
TEST(NotesMemo, AnswersEveryAskerAsNeedsReaction) {
  // Same five people as `MayConcern`; the expected `waiting` lists use their ids.
  const auto& people = kTeam;
  struct Case {
    cache::Issue ticket;
    std::vector<std::uint64_t> waiting;
  };
  // Ticket 4's "@janek, @olaf" reaches neither jan nor ola, since longer logins do not match. In
  // ticket 5 the "@ola" inside an HTML comment is passed over, while "@Ewa." with a capital and a
  // full stop reaches login ewa (9).
  const Case cases[] = {
      {Ticket(1).author(2).assigned(5).journal(Journal(1).by(2).notes("<p>&#64;ANNA, spojrzysz?</p>")), {1, 5}},
      {Ticket(2).author(2).assigned(5).status(2).journal(Journal(1).by(5).notes("<p>@<b>mar</b>ek?</p>")), {2, 11}},
      {Ticket(3).author(2).assigned(5).status(2).journal(Journal(1).by(1).notes("<p>@anna @mar</p>")), {5}},
      {Ticket(4).author(11).assigned(9).status(2).journal(Journal(1).by(5).notes("<p>@janek, @olaf</p>")), {9, 11}},
      {Ticket(5).author(11).assigned(9).status(2).journal(Journal(1).by(2).notes("<!-- @ola --><p>ok @Ewa.</p>")),
       {9, 11}},
  };
  const cache::Lookups lookups = team_lookups();
  reaction::NotesMemo memo;
  std::vector<std::size_t> askers;
  // Askers are registered in two rounds, 3 and then all 5. The last two are added after the memo
  // has already read every ticket, so late askers must still match the direct answer.
  for (const std::size_t first_asked : {std::size_t{3}, std::size_t{5}}) {
    // Registers `people[0..first_asked)` in order, so `askers[i]` stays paired with `people[i]`.
    while (askers.size() < first_asked)
      askers.push_back(memo.asker(people[askers.size()].me, people[askers.size()].roles, lookups));
    for (const Case& c : cases) {
      std::vector<std::uint64_t> waiting;
      for (std::size_t i = 0; i < askers.size(); ++i) {
        const Person& p = people[i];
        const auto answer = memo.needs_reaction(c.ticket, askers[i]);
        EXPECT_EQ(answer, reaction::needs_reaction(c.ticket, p.me, p.roles, lookups))
            << "ticket " << c.ticket.id << " / " << p.me.login;
        if (answer) waiting.push_back(p.me.id);
      }
      // The full `waiting` list is checked only once all five askers exist; in the first round
      // only agreement with `needs_reaction` is checked.
      if (askers.size() == std::size(people)) {
        EXPECT_EQ(waiting, c.waiting) << "ticket " << c.ticket.id;
      }
    }
  }
}

// The memo reads each journal once for all askers and walks that record
// instead; its answers are needs_reaction's whole, where a shortcut could
// part from it: journals out of id order, the first of two details read,
// lines and text that mention different people, an answer by someone not
// shared, a reaction before the comment, and askers of other lookups asked
// in between.
TEST(NotesMemo, WalksTheRulesAsNeedsReaction) {
  // Comment journal without a time or name, as in the earlier tests.
  auto comment = [](std::uint64_t id, std::uint64_t by, std::string html) {
    return Journal(id).by(by).notes(std::move(html));
  };
  // Attribute name of the flag that `needs_reaction` reads for `NeedsReaction`.
  constexpr std::string_view kFlag = "easy_helpdesk_need_reaction";
  // Each row: expected waiters among `kTeam` under the team's lookups, and whether the viewer
  // waits under lookups whose project lists no members.
  struct Case {
    const char* what;
    cache::Issue ticket;
    std::vector<std::uint64_t> waiting;  // of kTeam under team_lookups()
    bool waits_elsewhere;                // Anna, where the project lists no members
  };
  // Rows use journals out of id order, flag details set and cleared, two details of one attribute
  // in one journal, mentions read differently in lines and in text, and an answer by 9, who is not
  // shared. In ticket 2 the flag is set by journal 4 and cleared by journal 2, so by id the set is
  // latest and the viewer waits. Ticket 10's quoted "@ola" makes 5 wait through the text. Ticket
  // 11's paragraph "@ola" reaches 5 alone.
  const Case cases[] = {
      {"my earlier journal listed last", Ticket(1).author(1).journal(comment(5, 2, "<p>x</p>")).journal(comment(3, 1, "<p>y</p>")),
       {1}, true},
      {"the flag cleared before it was set",
       Ticket(2).author(2).assigned(1).journal(Journal(4).by(2).attr(std::string(kFlag), "0", "1"))
           .journal(Journal(2).by(5).attr(std::string(kFlag), "1", "0")),
       {1}, true},
      {"only the first flag detail counts",
       Ticket(3).author(2).assigned(1).journal(
           Journal(1).by(2).attr(std::string(kFlag), "0", std::nullopt).attr(std::string(kFlag), "0", "1")),
       {1}, true},
      {"only the first assignee detail counts",
       Ticket(4).author(2).assigned(5).journal(Journal(1).by(2).attr("assigned_to_id", "", "x").assign(2, 5)), {},
       false},
      {"a mention answered by another addressed person",
       Ticket(5).author(2).journal(comment(1, 2, "<p>@anna @ola which?</p>")).journal(comment(2, 5, "<p>mine</p>")),
       {2}, false},
      {"a mention answered by someone not shared",
       Ticket(6).author(2).journal(comment(1, 2, "<p>@anna @ewa?</p>")).journal(comment(2, 9, "<p>here</p>")), {1},
       true},
      {"a comment on my ticket to someone else", Ticket(7).author(1).journal(comment(1, 5, "<p>@piotr?</p>")), {},
       false},
      {"a comment on my ticket naming no one shared", Ticket(8).author(1).journal(comment(1, 5, "<p>cc @nobody</p>")),
       {1}, true},
      {"my reaction on an earlier journal",
       Ticket(9).author(1).journal(comment(2, 2, "<p>x</p>")).journal(comment(1, 5, "<p>y</p>").reacted({1})), {1},
       true},
      {"quoted in the text, not in the lines",
       Ticket(10).author(1).journal(comment(1, 2, "<blockquote>@ola said</blockquote><p>done</p>")), {1, 5}, true},
      {"in a paragraph of its own", Ticket(11).author(1).journal(comment(1, 2, "<p>@ola</p><p>see</p>")), {5},
       false},
      {"an outsider's comment", Ticket(12).author(1).journal(comment(1, 8, "<p>hi</p>")), {}, true},
      {"a watched status entered, then left",
       Ticket(13).author(1).status(2).journal(Journal(1).by(5).status_change(1, 4)).journal(Journal(2).by(2).status_change(4, 2)),
       {}, false},
      {"a watched status entered", Ticket(14).author(2).status(4).journal(Journal(1).by(5).status_change(1, 4)), {11},
       false},
      {"resolved by a teammate", Ticket(15).author(1).status(3).journal(Journal(1).by(5).status_change(2, 3)), {1},
       true},
  };
  const cache::Lookups lookups = team_lookups();
  // A copy whose `members` map is empty; the `Case` field comment ties this to where the project
  // lists no members, and the outsider row (ticket 12) is the one that then makes the viewer wait.
  cache::Lookups open_lookups = team_lookups();
  open_lookups.members.clear();
  reaction::NotesMemo memo;
  // Registered before the team, so its index precedes theirs in the memo.
  const std::size_t elsewhere = memo.asker(kAnna, {}, open_lookups);
  std::vector<std::size_t> askers;
  // One asker per `kTeam` entry, indexed like `kTeam`.
  for (const Person& p : kTeam) askers.push_back(memo.asker(p.me, p.roles, lookups));
  for (const Case& c : cases) {
    std::vector<std::uint64_t> waiting;
    // The asker of the other lookups comes between the team's.
    for (std::size_t i = 0; i < askers.size(); ++i) {
      const Person& p = kTeam[i];
      const auto answer = memo.needs_reaction(c.ticket, askers[i]);
      EXPECT_EQ(answer, reaction::needs_reaction(c.ticket, p.me, p.roles, lookups)) << c.what << " / " << p.me.login;
      if (answer) waiting.push_back(p.me.id);
      // Asks the other-lookups asker right after the first team asker for each ticket. This makes
      // the memo switch lookups between team askers on the same ticket, and the answers must still
      // match direct calls.
      if (i == 0) {
        const auto other = memo.needs_reaction(c.ticket, elsewhere);
        EXPECT_EQ(other, reaction::needs_reaction(c.ticket, kAnna, {}, open_lookups)) << c.what << " / elsewhere";
        // `waits_elsewhere` is checked only for this viewer under `open_lookups`.
        EXPECT_EQ(other.has_value(), c.waits_elsewhere) << c.what;
      }
    }
    EXPECT_EQ(waiting, c.waiting) << c.what;
  }
}

// The latest journal that asks the person decides, and only a journal of
// theirs with a greater id answers it: journals sharing an id, listed out
// of order, asking nothing after an answer, or asking again after one.
// Every asker of the memo gets needs_reaction's answer, also where the
// markup names someone the text does not.
TEST(NeedsReaction, TheLatestAskDecides) {
  // Comment journal without a time or name.
  auto comment = [](std::uint64_t id, std::uint64_t by, std::string html) {
    return Journal(id).by(by).notes(std::move(html));
  };
  // One row; `who` is the expected causer, checked only when a reaction is returned.
  struct Case {
    const char* what;
    cache::Issue ticket;
    std::optional<ReactionKind> kind;  // for Anna, watching Review
    std::uint64_t who = 0;
  };
  // Ids decide, not list order. A journal of the viewer under the same id as the ask does not
  // answer it, and only a greater id does. A journal that asks nothing after an answer keeps it
  // answered. Between a mention and a watched status entry, whichever journal has the greater id
  // decides. A mention hidden in an HTML comment before "@jan" counts for nobody. For the creation
  // assignment in ticket 10, the viewer's journal with id 1 still answers it.
  const Case cases[] = {
      {"an ask and my journal under one id, mine listed last",
       Ticket(1).author(1).journal(comment(5, 2, "<p>x</p>")).journal(comment(5, 1, "<p>y</p>")),
       ReactionKind::Commented, 2},
      {"an ask and my journal under one id, mine listed first",
       Ticket(2).author(1).journal(comment(5, 1, "<p>y</p>")).journal(comment(5, 2, "<p>x</p>")),
       ReactionKind::Commented, 2},
      {"asked again after my answer",
       Ticket(3).author(1).journal(comment(1, 2, "<p>x</p>")).journal(comment(2, 1, "<p>y</p>"))
           .journal(comment(3, 5, "<p>@anna z</p>")),
       ReactionKind::Mentioned, 5},
      {"my answer, then a journal that asks nothing",
       Ticket(4).author(1).status(2).journal(comment(1, 2, "<p>x</p>")).journal(comment(2, 1, "<p>y</p>"))
           .journal(Journal(3).by(5).status_change(1, 2)),
       std::nullopt},
      {"my answer listed first, the asks after it with lower ids",
       Ticket(5).author(1).journal(comment(4, 1, "<p>mine</p>")).journal(comment(3, 2, "<p>x</p>"))
           .journal(comment(2, 5, "<p>y</p>")),
       std::nullopt},
      {"an ask, then a journal that asks nothing",
       Ticket(6).author(1).status(2).journal(comment(1, 2, "<p>x</p>")).journal(Journal(2).by(5).status_change(1, 2)),
       ReactionKind::Commented, 2},
      {"a watched status entered, then a mention",
       Ticket(7).author(2).status(4).journal(Journal(1).by(5).status_change(1, 4))
           .journal(comment(2, 2, "<p>@anna see</p>")),
       ReactionKind::Mentioned, 2},
      {"a mention, then a watched status entered",
       Ticket(8).author(2).status(4).journal(comment(1, 2, "<p>@anna see</p>"))
           .journal(Journal(2).by(5).status_change(1, 4)),
       ReactionKind::EnteredStatus, 5},
      {"the other addressed person changed only the status",
       Ticket(9).author(2).status(2).journal(comment(1, 2, "<p>@anna @ola which?</p>"))
           .journal(Journal(2).by(5).status_change(1, 2)),
       ReactionKind::Mentioned, 2},
      {"mentioned, then I wrote", Ticket(11).journal(comment(1, 2, "<p>@anna x</p>")).journal(comment(2, 1, "<p>ok</p>")),
       std::nullopt},
      {"named only inside a markup comment, before a mention of someone else",
       Ticket(12).journal(comment(1, 5, "<!-- @anna --><p>@jan look</p>")), std::nullopt},
      {"assigned at creation, my journal listed last with a lower id",
       Ticket(10).author(2).assigned(1).status(2).journal(Journal(2).by(5).status_change(1, 2))
           .journal(Journal(1).by(1).status_change(2, 1)),
       std::nullopt},
  };
  // Shared lookups, so memo askers and direct calls see the same object.
  const cache::Lookups lookups = team_lookups();
  reaction::NotesMemo memo;
  std::vector<std::size_t> askers;
  // One asker per team member, in `kTeam` order.
  for (const Person& p : kTeam) askers.push_back(memo.asker(p.me, p.roles, lookups));
  // The viewer with `kWatches`, matching the direct call on the next line.
  const std::size_t watching = memo.asker(kAnna, kWatches, lookups);
  for (const Case& c : cases) {
    const auto got = reaction::needs_reaction(c.ticket, kAnna, kWatches, lookups);
    EXPECT_EQ(got ? std::optional(got->kind) : std::nullopt, c.kind) << c.what;
    if (got) {
      EXPECT_EQ(got->who, c.who) << c.what;
    }
    // The watching asker's memo answer must equal the whole `Reaction`, not just its kind.
    EXPECT_EQ(memo.needs_reaction(c.ticket, watching), got) << c.what;
    // Every team asker is checked too, since rows such as the HTML-comment mention affect other
    // logins.
    for (std::size_t i = 0; i < askers.size(); ++i) {
      const Person& p = kTeam[i];
      EXPECT_EQ(memo.needs_reaction(c.ticket, askers[i]), reaction::needs_reaction(c.ticket, p.me, p.roles, lookups))
          << c.what << " / " << p.me.login;
    }
  }
}

// A kept answer stays where it is while the memo finds more, for the same
// ticket and for others, and it is the answer needs_reaction gives.
TEST(NotesMemo, KeptAnswersStayPut) {
  // Checks that pointers returned by `kept_reaction` stay valid and unchanged while the memo
  // stores more answers.
  const cache::Lookups lookups = team_lookups();
  reaction::NotesMemo memo;
  std::vector<std::size_t> askers;
  for (const Person& p : kTeam) askers.push_back(memo.asker(p.me, p.roles, lookups));
  std::vector<cache::Issue> tickets;
  // Forty tickets of one shape give the memo many answers to keep, so earlier ones must survive
  // its growth.
  for (std::uint64_t id = 1; id <= 40; ++id) {
    tickets.push_back(Ticket(id).author(2).assigned(1).status(4).journal(
        Journal(1).by(5).notes("<p>@anna @jan @ewa</p>").status_change(1, 4)));
  }
  // Each returned pointer paired with a copy of the direct answer, to compare once all tickets are
  // done.
  std::vector<std::pair<const reaction::Reaction*, reaction::Reaction>> kept;
  for (const cache::Issue& ticket : tickets) {
    // The notes the memo keeps for this ticket, passed back into `kept_reaction`.
    reaction::TicketNotes& notes = memo.of(ticket);
    for (std::size_t i = 0; i < askers.size(); ++i) {
      // Null when the asker need not react, otherwise a pointer into the memo.
      const reaction::Reaction* answer = memo.kept_reaction(ticket, notes, askers[i]);
      const auto expected = reaction::needs_reaction(ticket, kTeam[i].me, kTeam[i].roles, lookups);
      // Presence must agree before the pointer may be dereferenced.
      ASSERT_EQ(answer != nullptr, expected.has_value()) << ticket.id << " / " << kTeam[i].me.login;
      if (answer) kept.emplace_back(answer, *expected);
    }
  }
  // Anna, Jan, Ewa and Marek wait on every ticket; Ola wrote the note.
  EXPECT_EQ(kept.size(), 4 * tickets.size());
  // Read through the first pointers only after all 40 tickets were answered.
  for (const auto& [answer, expected] : kept) EXPECT_EQ(*answer, expected);
  // Asking the first ticket again returns the very same pointer, not an equal copy.
  EXPECT_EQ(memo.kept_reaction(tickets.front(), memo.of(tickets.front()), askers[0]), kept.front().first);
}

// The mentions kept for a list of logins answer only for that list: the same
// logins in another order are another list, read afresh.
TEST(NotesMemo, KeepsMentionsPerLoginList) {
  // Three journals: one by 5 naming "@Anna," with a capital, one by 1 naming "@ola.", and one by 6
  // naming nobody.
  const cache::Issue ticket = Ticket(1)
                                  .journal(Journal(1).by(5, "Ola").notes("<p>@Anna, spojrzysz?</p>"))
                                  .journal(Journal(2).by(1, "Anna").notes("<p>@ola.</p>"))
                                  .journal(Journal(3).by(6, "Piotr").notes("<p>ok</p>"));
  const std::vector<std::string> team = {"anna", "ola", "piotr"};
  const std::vector<std::string> reversed = {"piotr", "ola", "anna"};
  reaction::NotesMemo memo;
  reaction::TicketNotes& notes = memo.of(ticket);
  // `logins` returns a `LoginList` whose `place` identifies it in the memo; a fresh vector with
  // equal contents gets the same place.
  const reaction::LoginList first = memo.logins(team);
  EXPECT_EQ(memo.logins(std::vector<std::string>(team)).place, first.place);
  const reaction::LoginList second = memo.logins(reversed);
  EXPECT_NE(second.place, first.place);

  struct Case {
    const reaction::LoginList* list;
    std::size_t journal;
    std::vector<bool> mentioned;  // by place in the list
  };
  // `mentioned` is indexed by position in the given list, so login anna is place 0 in `first` but
  // place 2 in `second`. The second journal mentions ola, at place 1 in both lists, though 1 wrote
  // it: text mentions do not depend on the author.
  const Case cases[] = {
      {&first, 0, {true, false, false}},  {&second, 0, {false, false, true}}, {&first, 1, {false, true, false}},
      {&second, 1, {false, true, false}}, {&first, 2, {false, false, false}},
  };
  for (const Case& c : cases) {
    // Places are asked from last to first, so a later place is read before an earlier one of the
    // same list.
    for (const std::size_t which : {std::size_t{2}, std::size_t{1}, std::size_t{0}}) {
      const cache::Journal& journal = ticket.journals[c.journal];
      EXPECT_EQ(notes.text_mentions(journal, *c.list, which), c.mentioned[which])
          << "journal " << c.journal << " / " << c.list->logins[which];
      // The single-login overload must agree with the list form.
      EXPECT_EQ(notes.text_mentions(journal, c.list->logins[which]), c.mentioned[which]);
    }
  }
}

// Whom a journal's text mentions among a list does not hang on the list's
// index, nor on the order the logins are asked in: the markup may leave a
// login open that the text then rules out.
TEST(TicketNotes, MentionsOfAListWithOrWithoutItsIndex) {
  // "@ann" names ann but not anna, "<!-- @anna -->" sits in an HTML comment, "&#64;piotr" is an
  // entity mention, and the last names nobody.
  const cache::Issue ticket = Ticket(1)
                                  .journal(Journal(1).by(5, "Ola").notes("<p>@ann</p>"))
                                  .journal(Journal(2).by(5, "Ola").notes("<!-- @anna --><p>hi</p>"))
                                  .journal(Journal(3).by(5, "Ola").notes("<p>&#64;piotr</p>"))
                                  .journal(Journal(4).by(5, "Ola").notes("<p>plain</p>"));
  // "ann" is a prefix of "anna", so the list has to tell the two apart.
  const std::vector<std::string> logins = {"ann", "anna", "piotr"};
  const std::vector<std::vector<bool>> mentioned = {
      {true, false, false}, {false, false, false}, {false, false, true}, {false, false, false}};
  reaction::NotesMemo memo;
  const reaction::LoginList indexed = memo.logins(logins);
  // A list from the memo carries an index; the test also needs one without it.
  ASSERT_NE(indexed.index, nullptr);
  // The same logins under a place the memo never gave out and with a null index, so
  // `text_mentions` must answer without the index.
  const reaction::LoginList plain{indexed.place + 1, logins, {}, nullptr};
  // Forward and backward, so the answer for one place does not depend on which places were read
  // before it.
  const std::vector<std::size_t> orders[] = {{0, 1, 2}, {2, 1, 0}};
  for (const reaction::LoginList* list : {&indexed, &plain}) {
    for (const std::vector<std::size_t>& order : orders) {
      // Fresh notes per list and order, so nothing kept from an earlier pass hides a difference.
      reaction::TicketNotes notes(ticket);
      for (std::size_t journal = 0; journal < ticket.journals.size(); ++journal) {
        for (const std::size_t which : order) {
          EXPECT_EQ(notes.text_mentions(ticket.journals[journal], *list, which), mentioned[journal][which])
              << "journal " << journal << " / " << logins[which] << (list->index ? " indexed" : "");
        }
      }
    }
  }
}

// The places of a list a journal's markup leaves open hold every place its
// text mentions, and those read from the text are the logins the text
// mentions one by one, whichever of the three questions comes first: a sign
// in a comment alone, with or without text beside it, never mentions.
TEST(TicketNotes, PlacesOfAListAgreeWithEachLogin) {
  // Journals with a mention, a mention in an HTML comment beside text, an HTML comment only, a
  // prefix login, an entity with a capital, an entity that is no mention ("&amp;") and no notes at
  // all.
  const cache::Issue ticket = Ticket(1)
                                  .journal(Journal(1).notes("<p>@anna</p>"))
                                  .journal(Journal(2).notes("<!-- @anna --><p>hi</p>"))
                                  .journal(Journal(3).notes("<!-- @anna -->"))
                                  .journal(Journal(4).notes("<p>@ann</p>"))
                                  .journal(Journal(5).notes("<p>&#64;piotr, @OLA.</p>"))
                                  .journal(Journal(6).notes("<p>Q&amp;A</p>"))
                                  .journal(Journal(7).status_change(1, 2));
  // Sorted places: ann 0, anna 1, ola 2, piotr 3.
  const std::vector<std::string> logins = {"ann", "anna", "ola", "piotr"};
  reaction::NotesMemo memo;
  const reaction::LoginList list = memo.logins(logins);
  // Which question is asked first for each journal: the markup set, the text set, or each place
  // one at a time.
  enum class First { Markup, Text, EachPlace };
  for (const First first : {First::Markup, First::Text, First::EachPlace}) {
    // One notes object across all journals of a pass, so answers kept from one question meet the
    // next.
    reaction::TicketNotes notes(ticket);
    for (std::size_t journal = 0; journal < ticket.journals.size(); ++journal) {
      const cache::Journal& j = ticket.journals[journal];
      std::vector<std::uint32_t> expected;
      // Separate notes asked through the single-login overload give the reference answer, free of
      // anything kept in `notes`.
      reaction::TicketNotes plain(ticket);
      for (std::uint32_t which = 0; which < logins.size(); ++which)
        if (plain.text_mentions(j, logins[which])) expected.push_back(which);
      const auto message = testing::Message() << "journal " << journal << ", first " << static_cast<int>(first);
      if (first == First::EachPlace) {
        for (std::uint32_t which = 0; which < logins.size(); ++which)
          EXPECT_EQ(notes.text_mentions(j, list, which), std::ranges::binary_search(expected, which)) << message;
      }
      if (first != First::Text) {
        const auto markup = notes.markup_mentioned(j, list);
        // The markup reading may keep places the text later rules out, so only inclusion is
        // required. `std::ranges::includes` needs both ranges sorted, which `expected` is by
        // construction.
        EXPECT_TRUE(std::ranges::includes(markup, expected)) << message;
        for (std::uint32_t which = 0; which < logins.size(); ++which)
          EXPECT_EQ(notes.text_mentions(j, list, which), std::ranges::binary_search(expected, which)) << message;
      }
      // Once the text is read, its places must equal the single-login answers exactly.
      const auto text = notes.text_mentioned(j, list);
      EXPECT_EQ(std::vector<std::uint32_t>(text.begin(), text.end()), expected) << message;
      // Read, only a note without text keeps what its markup left open.
      const auto kept = notes.markup_mentioned(j, list);
      // After text has been read, the markup set of a journal with text narrows to the text's
      // places; a note without text (HTML comment only, or no notes) may keep a wider set.
      if (notes.has_text(j)) {
        EXPECT_EQ(std::vector<std::uint32_t>(kept.begin(), kept.end()), expected) << message << ", once read";
      } else {
        EXPECT_TRUE(std::ranges::includes(kept, expected)) << message << ", once read";
      }
      for (std::uint32_t which = 0; which < logins.size(); ++which)
        EXPECT_EQ(notes.text_mentions(j, list, which), std::ranges::binary_search(expected, which)) << message;
    }
  }
  // The plain answers themselves, written out.
  reaction::TicketNotes notes(ticket);
  // Journal 0 names anna (1), journal 3 ann (0), and journal 4 ola and piotr (2, 3); the others
  // name nobody.
  const std::vector<std::vector<std::uint32_t>> mentioned = {{1}, {}, {}, {0}, {2, 3}, {}, {}};
  for (std::size_t journal = 0; journal < ticket.journals.size(); ++journal) {
    const auto text = notes.text_mentioned(ticket.journals[journal], list);
    EXPECT_EQ(std::vector<std::uint32_t>(text.begin(), text.end()), mentioned[journal]) << "journal " << journal;
  }
  // A status change has no notes and so no sign. The "&amp;" note and the HTML-comment-only note
  // both hold one, though neither mentions anyone.
  EXPECT_FALSE(reaction::TicketNotes::holds_mention_sign(ticket.journals[6]));
  EXPECT_TRUE(reaction::TicketNotes::holds_mention_sign(ticket.journals[5]));
  EXPECT_TRUE(reaction::TicketNotes::holds_mention_sign(ticket.journals[2]));
}

// The logins of a list a journal's lines mention are those lines_mention
// finds one by one: a quote and a run of paragraphs read otherwise in the
// lines than in the text.
TEST(TicketNotes, LinesMentionedOfAList) {
  // A quote next to a paragraph, two paragraphs, an entity with a capital beside a longer login,
  // plain words, and no notes.
  const cache::Issue ticket = Ticket(1)
                                  .journal(Journal(1).notes("<blockquote>@ola said</blockquote><p>@anna done</p>"))
                                  .journal(Journal(2).notes("<p>@ola</p><p>see</p>"))
                                  .journal(Journal(3).notes("<p>&#64;PIOTR, @annabel</p>"))
                                  .journal(Journal(4).notes("<p>no one</p>"))
                                  .journal(Journal(5).status_change(1, 2));
  const std::vector<std::string> logins = {"anna", "ola", "piotr"};
  // The quoted "@ola" is not in the lines, so journal 0 gives anna only; "@annabel" does not reach
  // anna.
  const std::vector<std::vector<std::uint32_t>> mentioned = {{0}, {1}, {2}, {}, {}};
  reaction::NotesMemo memo;
  const reaction::LoginList list = memo.logins(logins);
  // Notes from the memo, so `lines_mentioned` runs on kept notes.
  reaction::TicketNotes& notes = memo.of(ticket);
  for (std::size_t journal = 0; journal < ticket.journals.size(); ++journal) {
    const cache::Journal& j = ticket.journals[journal];
    const auto places = notes.lines_mentioned(j, list);
    EXPECT_EQ(std::vector<std::uint32_t>(places.begin(), places.end()), mentioned[journal]) << "journal " << journal;
    for (std::uint32_t which = 0; which < logins.size(); ++which) {
      // The list form and the single-login `lines_mention` must agree place by place.
      EXPECT_EQ(std::ranges::binary_search(mentioned[journal], which), notes.lines_mention(j, logins[which]))
          << "journal " << journal << " / " << logins[which];
    }
  }
  // The text of the first reads the other way; in the second the paragraphs
  // keep "@ola" apart from "see" in the text as in the lines.
  EXPECT_TRUE(notes.text_mentions(ticket.journals[0], list, 1));
  EXPECT_TRUE(notes.text_mentions(ticket.journals[1], list, 1));
}

// A ticket's latest day is the greatest date part among its journals,
// whatever their order, and empty without journals.
TEST(TicketNotes, LatestDay) {
  // "soon" compares above every "2025-…" text byte by byte ('s' is above '2'), so it is the latest
  // day even though it is no date.
  const cache::Issue ticket = Ticket(1)
                                  .journal(Journal(3).at("2025-03-04T10:00:00Z"))
                                  .journal(Journal(1).at("2025-03-09T23:00:00-05:00"))
                                  .journal(Journal(2).at("soon"));
  reaction::TicketNotes notes(ticket);
  EXPECT_EQ(notes.latest_day(), "soon");
  const cache::Issue dated = Ticket(2)
                                 .journal(Journal(3).at("2025-03-04T10:00:00Z"))
                                 .journal(Journal(1).at("2025-03-09T23:00:00-05:00"));
  reaction::TicketNotes dated_notes(dated);
  // Date parts are taken as written: "2025-03-09T23:00:00-05:00" gives "2025-03-09", not the UTC
  // day.
  EXPECT_EQ(dated_notes.latest_day(), "2025-03-09");
  // `in_order` lists journals by id, whatever their order on the ticket.
  EXPECT_EQ(dated_notes.in_order()[0]->id, 1u);
  const cache::Issue none = Ticket(3);
  reaction::TicketNotes no_notes(none);
  // Without journals the latest day is empty.
  EXPECT_EQ(no_notes.latest_day(), "");
}

// The latest day compares the first ten bytes of each `created_on` as bytes,
// shorter texts whole: the same in the memo's list as in the ticket's notes.
TEST(TicketNotes, LatestDayComparesTheDatePartsAsBytes) {
  struct Case {
    std::string_view name;
    std::vector<std::string> times;
    std::string_view expected;
  };
  // "2025-3" is above "2025-03-04…" because byte six is '3' against '0'. "źdźbło-2025" keeps
  // "źdźbło-": ź and ł take two bytes each, so seven characters fill the ten bytes. "2025-03-04
  // 11…" and "2025-03-04T10…" share ten bytes, so the eleventh never decides.
  const Case cases[] = {
      {"one journal", {"2025-03-04T10:00:00Z"}, "2025-03-04"},
      {"a later day written first", {"2025-03-09T01:00:00Z", "2025-03-04T23:00:00Z"}, "2025-03-09"},
      {"the same day, times apart", {"2025-03-04T23:00:00+02:00", "2025-03-04T01:00:00Z"}, "2025-03-04"},
      {"the tenth byte decides", {"2025-03-10T00:00:00Z", "2025-03-19T00:00:00Z", "2025-03-11T00:00:00Z"},
       "2025-03-19"},
      {"a whole date part without time", {"2025-03-04", "2025-03-03T10:00:00Z"}, "2025-03-04"},
      {"a short text below a date", {"2025", "2025-03-03T10:00:00Z"}, "2025-03-03"},
      {"a short text above a date", {"2025-03-03T10:00:00Z", "2025-3", "2025-03-04T10:00:00Z"}, "2025-3"},
      {"an empty time", {"", "2025-03-03T10:00:00Z"}, "2025-03-03"},
      {"only empty times", {"", ""}, ""},
      {"high bytes count as large", {"2025-03-03T10:00:00Z", "źdźbło-2025"}, "źdźbło-"},
      {"the eleventh byte never counts", {"2025-03-04T10:00:00Z", "2025-03-04 11:00:00Z"}, "2025-03-04"},
  };
  for (const Case& c : cases) {
    Ticket ticket(1);
    // Journal ids 1, 2, … follow the list, so "written first" means the lower id.
    for (std::size_t i = 0; i < c.times.size(); ++i) ticket.journal(Journal(i + 1).at(c.times[i]));
    // The memo lists tickets from a map, so the ticket is put into one and the notes read the
    // map's copy.
    std::map<std::uint64_t, cache::Issue> issues;
    issues.emplace(1, ticket);
    reaction::TicketNotes notes(issues.at(1));
    EXPECT_EQ(notes.latest_day(), c.expected) << c.name;
    reaction::NotesMemo memo;
    // The memo's list gives the latest day in its own way, and it must equal what the ticket's
    // notes give.
    EXPECT_EQ(memo.tickets(issues)[0].latest_day(), c.expected) << c.name;
  }
}

// A list made afresh keeps the notes of the tickets that stayed, with what
// was kept in them; a ticket asked before any list keeps its own notes, and
// the list's notes answer for it from then on.
TEST(NotesMemo, KeepsTheNotesOfTicketsThatStayed) {
  // Ticket 3 dated 2025-03-04 and ticket 7 dated 2025-03-05, listed 3 then 7.
  std::map<std::uint64_t, cache::Issue> issues;
  issues.emplace(3, Ticket(3).journal(Journal(1).at("2025-03-04T10:00:00Z")));
  issues.emplace(7, Ticket(7).journal(Journal(2).at("2025-03-05T10:00:00Z")));
  const calendar::Timestamp from = *calendar::parse_date("2025-03-01T00:00:00Z");
  reaction::NotesMemo memo;
  // A list of one login with its id beside it, used here only to reach each ticket's
  // `replies(list)` record.
  const reaction::LoginList list = memo.logins(std::vector<std::string>{"anna"}, std::vector<std::uint64_t>{1});
  reaction::TicketNotes& before = memo.of(issues.at(3));
  // Marks the notes made before any list, to see whether the list takes them over.
  before.replies(list).from = from;

  const auto listed = memo.tickets(issues);
  reaction::TicketNotes* const three = listed[0].notes;
  // The list makes its own notes for ticket 3 rather than adopting those from `of`.
  EXPECT_NE(three, &before);
  // From now on `of` answers with the list's notes.
  EXPECT_EQ(&memo.of(issues.at(3)), three);
  EXPECT_EQ(three->replies(list).from, std::nullopt);
  // The notes made earlier keep their mark.
  EXPECT_EQ(before.replies(list).from, from);
  three->replies(list).from = from;
  // Marks both listed tickets, so a remade list must carry these marks along.
  listed[1].notes->replies(list).from = from;

  // A new first ticket: the list is made afresh around the two that stayed.
  issues.emplace(1, Ticket(1));
  const auto again = memo.tickets(issues);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[1].notes->replies(list).from, from);
  EXPECT_EQ(again[2].notes->replies(list).from, from);
  EXPECT_EQ(again[0].notes->replies(list).from, std::nullopt);
  // Ticket 3's kept latest day is still its own after the move.
  EXPECT_EQ(again[1].latest_day(), "2025-03-04");

  // A ticket whose journals were replaced is read again.
  issues.at(3).journals = {Journal(4).at("2025-03-08T10:00:00Z"), Journal(5).at("2025-03-02T10:00:00Z")};
  EXPECT_EQ(memo.of(issues.at(3)).replies(list).from, std::nullopt);
  EXPECT_EQ(memo.of(issues.at(3)).latest_day(), "2025-03-08");

  // Another map of the same tickets shares none of their notes.
  const std::map<std::uint64_t, cache::Issue> copy = issues;
  const auto copied = memo.tickets(copy);
  EXPECT_EQ(copied[2].notes->replies(list).from, std::nullopt);
  // `of` on the copy's ticket returns the notes of the copy's list.
  EXPECT_EQ(&memo.of(copy.at(7)), copied[2].notes);
}

// A ticket's kept status entry and assignment are what the cache's lookups
// give, and the assignment kept for one person never answers for another.
TEST(TicketNotes, KeepsStatusSinceAndAssignment) {
  // Three journals: assignment to 1, entry into status 4 by 1, then reassignment to 5.
  const cache::Issue ticket = Ticket(1)
                                  .author(2, "Jan Kowalski")
                                  .created("2025-03-01T08:00:00Z")
                                  .assigned(5)
                                  .status(4)
                                  .journal(Journal(1).by(2, "Jan Kowalski").at("2025-03-03T09:00:00Z").assign({}, 1))
                                  .journal(Journal(2).by(1, "Anna Nowak").at("2025-03-04T10:00:00Z").status_change(2, 4))
                                  .journal(Journal(3).by(2, "Jan Kowalski").at("2025-03-05T11:00:00Z").assign(1, 5));
  reaction::TicketNotes notes(ticket);
  // The time of the journal that entered the present status 4.
  EXPECT_EQ(notes.status_since(), "2025-03-04T10:00:00Z");
  // Must equal the cache's own `status_since`.
  EXPECT_EQ(notes.status_since(), cache::status_since(ticket));

  struct Case {
    std::uint64_t person;
    std::string_view since;
    std::optional<std::string> by;
  };
  // Person 5 is asked again after 1, so a kept assignment is checked not to be overwritten by
  // another person's. For 1 and 9 the expected values are those `cache::find_assignment` gives,
  // which the loop also checks.
  const Case cases[] = {
      {5, "2025-03-05T11:00:00Z", "Jan Kowalski"},
      {1, "2025-03-04T10:00:00Z", "Anna Nowak"},
      {5, "2025-03-05T11:00:00Z", "Jan Kowalski"},
      {9, "2025-03-04T10:00:00Z", "Anna Nowak"},
  };
  for (const Case& c : cases) {
    // Taken by reference from the notes, so repeated asks read what is kept.
    const reaction::TicketNotes::Assignment& kept = notes.assignment(c.person);
    EXPECT_EQ(kept.since, c.since) << c.person;
    EXPECT_EQ(kept.by, c.by) << c.person;
    // The cache function's pair must match the kept one field by field.
    const auto [since, by] = cache::find_assignment(ticket, c.person);
    EXPECT_EQ(kept.since, since) << c.person;
    EXPECT_EQ(kept.by, by) << c.person;
  }
}

// The memo's list of a map's tickets holds each ticket, its status, its kept
// notes and its latest day, in the map's order; it is kept for that map, and
// made afresh for another map or when the map's size changed.
TEST(NotesMemo, ListsTheTicketsOfAMap) {
  // Ticket 7 (status 4, two dated journals) and ticket 3 (status 2, none), added in reverse key
  // order.
  std::map<std::uint64_t, cache::Issue> issues;
  issues.emplace(7, Ticket(7)
                        .status(4)
                        .journal(Journal(1).at("2025-03-04T10:00:00Z"))
                        .journal(Journal(2).at("2025-03-09T08:00:00Z")));
  issues.emplace(3, Ticket(3).status(2));
  reaction::NotesMemo memo;

  // Checks each listed entry against the map: id, status, the ticket's address within that map,
  // the notes `of` returns, and the latest day.
  const auto check = [&memo](const std::map<std::uint64_t, cache::Issue>& map,
                             const std::vector<std::pair<std::uint64_t, std::string_view>>& expected) {
    const auto listed = memo.tickets(map);
    ASSERT_EQ(listed.size(), expected.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const auto& [id, day] = expected[i];
      const cache::Issue& ticket = map.at(id);
      EXPECT_EQ(listed[i].id, id);
      EXPECT_EQ(listed[i].status, ticket.status.id) << id;
      EXPECT_EQ(listed[i].ticket, &ticket) << id;
      EXPECT_EQ(listed[i].notes, &memo.of(ticket)) << id;
      EXPECT_EQ(listed[i].latest_day(), day) << id;
    }
  };
  // Map order is key order, so 3 comes before 7; 3 has no journals and so an empty day.
  check(issues, {{3, ""}, {7, "2025-03-09"}});
  // Asking again for the same map returns the same stored list.
  EXPECT_EQ(memo.tickets(issues).data(), memo.tickets(issues).data());

  const std::map<std::uint64_t, cache::Issue> copy = issues;
  check(copy, {{3, ""}, {7, "2025-03-09"}});

  // The size changes, so the list is made afresh and 5 lands in the middle.
  issues.emplace(5, Ticket(5).journal(Journal(4).at("2025-02-28T12:00:00Z")));
  check(issues, {{3, ""}, {5, "2025-02-28"}, {7, "2025-03-09"}});

  // Another last ticket at the same size.
  issues.erase(7);
  issues.emplace(9, Ticket(9).status(3).journal(Journal(5).at("2025-03-10T07:00:00Z")));
  check(issues, {{3, ""}, {5, "2025-02-28"}, {9, "2025-03-10"}});
}

// Made from the order kept for the map, the list is the one made from the
// map itself; an order kept for another map, or before tickets were added,
// is passed by.
TEST(NotesMemo, ListsTheTicketsFromTheirKeptOrder) {
  // Twenty tickets with ids 3 to 60 in steps of 3, status `id % 4`, and `id % 3` journals each
  // dated day `(id + j) % 28 + 1` of March.
  std::map<std::uint64_t, cache::Issue> issues;
  for (std::uint64_t id = 1; id <= 20; ++id) {
    cache::Issue ticket = Ticket(id * 3).status(id % 4);
    for (std::uint64_t j = 0; j < id % 3; ++j)
      ticket.journals.push_back(Journal(id * 10 + j).at(fmt::format("2025-03-{:02}T10:00:00Z", (id + j) % 28 + 1)));
    issues.emplace(ticket.id, std::move(ticket));
  }
  // Kept order of this map's tickets, passed to `tickets` beside the map.
  cache::TicketOrder order;
  order.keep(issues);

  // Compares two lists entry by entry, apart from notes, which belong to different memos.
  const auto same_lists = [](std::span<const reaction::NotesMemo::Noted> a,
                             std::span<const reaction::NotesMemo::Noted> b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].id, b[i].id) << i;
      EXPECT_EQ(a[i].status, b[i].status) << i;
      EXPECT_EQ(a[i].ticket, b[i].ticket) << i;
      EXPECT_EQ(a[i].latest_day(), b[i].latest_day()) << i;
    }
  };
  // Two memos, so the list made from the order and the list walked from the map share nothing.
  reaction::NotesMemo ordered;
  reaction::NotesMemo walked;
  same_lists(ordered.tickets(issues, order), walked.tickets(issues));
  // Place 4 holds id 15 (3, 6, 9, 12, 15) and must point to the notes `of` returns.
  EXPECT_EQ(ordered.tickets(issues, order)[4].notes, &ordered.of(issues.at(15)));

  const std::map<std::uint64_t, cache::Issue> copy = issues;
  // The order was kept for the first map; for the copy it is passed by, and the list still matches
  // the walked one.
  same_lists(reaction::NotesMemo().tickets(copy, order), walked.tickets(copy));

  // Id 100 sorts last and arrived after the order was kept, so that order no longer covers the
  // map.
  issues.emplace(100, Ticket(100).journal(Journal(1000).at("2025-04-01T10:00:00Z")));
  const auto grown = ordered.tickets(issues, order);
  same_lists(grown, walked.tickets(issues));
  // The newest ticket ends the list with its one journal's day.
  EXPECT_EQ(grown.back().latest_day(), "2025-04-01");
}

// The places of the tickets in some statuses follow the list of the map:
// asked again for other statuses, or after the list was made afresh, they
// are found again.
TEST(NotesMemo, PlacesOfTheTicketsInStatuses) {
  // Ids 2, 4, 6 and 8 in statuses 1, 5, 2 and 1, so places 0 to 3 in key order.
  std::map<std::uint64_t, cache::Issue> issues;
  for (const auto& [id, status] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{{2, 1}, {4, 5}, {6, 2}, {8, 1}})
    issues.emplace(id, Ticket(id).status(status));
  reaction::NotesMemo memo;
  using Places = std::vector<std::size_t>;
  // `with_status` returns places in the memo's list of the map; they are copied out before the
  // next call.
  const auto places = [&memo](const std::map<std::uint64_t, cache::Issue>& map, const std::set<std::uint64_t>& in) {
    const auto found = memo.with_status(map, in);
    return Places(found.begin(), found.end());
  };
  // Ids 2, 6 and 8 are in statuses 1 or 2; asking twice must give the same places.
  EXPECT_EQ(places(issues, {1, 2}), (Places{0, 2, 3}));
  EXPECT_EQ(places(issues, {1, 2}), (Places{0, 2, 3}));
  EXPECT_EQ(places(issues, {5}), (Places{1}));
  // No statuses, no places.
  EXPECT_EQ(places(issues, {}), Places{});
  // The same question after others must still give the first answer.
  EXPECT_EQ(places(issues, {1, 2}), (Places{0, 2, 3}));

  // A new ticket at the front moves every place, whatever was kept.
  issues.emplace(1, Ticket(1).status(2));
  // Id 1 in status 2 takes place 0, so ids 2, 6 and 8 move to 1, 3 and 4.
  EXPECT_EQ(places(issues, {1, 2}), (Places{0, 1, 3, 4}));
  // Another map of the same tickets.
  const std::map<std::uint64_t, cache::Issue> copy = issues;
  // Id 4 sits at place 2 after id 1 was added, in the copy too.
  EXPECT_EQ(places(copy, {5}), (Places{2}));
  // The places index the copy's own list, whose tickets live in the copy.
  EXPECT_EQ(memo.tickets(copy)[2].ticket, &copy.at(4));
}

// The journals that may mention anyone are those whose notes carry an "@"
// or an entity in their text, in id order whatever the list's order.
TEST(TicketNotes, JournalsThatMayMention) {
  // Journals listed out of id order. Ids 1, 3 and 4 carry "@" or "&#64;" in their text, id 1 only
  // as an e-mail address. Id 2 has plain words, id 5 has no notes, and id 6 has "@" only inside an
  // attribute value.
  const cache::Issue ticket = Ticket(1)
                                  .journal(Journal(4).notes("<p>@jan look</p>"))
                                  .journal(Journal(2).notes("<p>plain words</p>"))
                                  .journal(Journal(3).notes("<p>a&#64;b</p>"))
                                  .journal(Journal(1).notes("<p>mail@example.com</p>"))
                                  .journal(Journal(5).status_change(1, 2))
                                  .journal(Journal(6).notes("<p title=\"@x\"></p>"));
  reaction::TicketNotes notes(ticket);
  std::vector<std::uint64_t> ids;
  // Returned as journal pointers in id order.
  for (const cache::Journal* journal : notes.may_mention_any()) ids.push_back(journal->id);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 3, 4}));
}

}  // namespace
