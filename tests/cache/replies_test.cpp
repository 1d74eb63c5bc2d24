/*
 * Checks replies::reply_delays_by_person. It takes tickets keyed by id, a start moment, the people
 * to follow (id to login) and each person's days off. For each person it returns the working-day
 * delays between journals that ask them and their answer. A journal asks by assigning the ticket
 * or by an @login in its text. The cases show that the answer is the next journal by id from that
 * person, and that a negative span counts as 0. Each test fixes the zone and calendar before any
 * call, runs a table of cases that name themselves on failure, and reuses one reaction::NotesMemo
 * in differing orders, expecting fresh-call results.
 */
#include "cache/replies.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/dates.h"

namespace {

using testing_support::Journal;
using Delays = std::map<std::uint64_t, std::vector<std::uint32_t>>;

using testing_support::ymd;

// Person 7 is anna, 8 is bob; 5 asks. March 2025: Monday 3rd to Friday 7th,
// Monday 10th.
TEST(ReplyDelays, WorkingDaysUntilTheAddressedPersonAnswers) {
  // In the Warsaw zone, 2025-03-03T23:30Z falls on Tuesday the 4th (00:30 local, one hour ahead in
  // March), which the local-days case expects.
  platform::ScopedZone warsaw("Europe/Warsaw");
  // With the default calendar installed, the counts below skip weekends (Friday to Monday is 1)
  // and the days off listed per person.
  calendar::install_calendar(calendar::Calendar{});
  const std::map<std::uint64_t, std::string> people = {{7, "anna"}, {8, "bob"}};
  const auto since = *calendar::parse_date("2025-03-01T00:00:00Z");
  // Built outside the table because it needs two assigned_to_id details in one journal, an empty
  // new value first and then 7; the case using it expects no delay although anna answers on
  // Wednesday.
  cache::Journal blank_then_seven = Journal(1).by(5).at("2025-03-03T10:00:00Z");
  blank_then_seven.details = {{.name = "assigned_to_id", .new_value = "", .property = "attr"},
                              {.name = "assigned_to_id", .new_value = "7", .property = "attr"}};

  // One row: a label for failure output, the ticket's journals, days off by person id, and the
  // delays expected per person in request order.
  struct Case {
    const char* what;
    std::vector<cache::Journal> journals;
    std::map<std::uint64_t, std::vector<calendar::Date>> days_off;
    Delays expected;
  };
  // Delays count working days between local dates, not hours: Monday 10:00 to Wednesday 09:00 is 2
  // although under 48 hours pass. In "two requests, one answer" Thursday's journal closes both the
  // Monday and Tuesday requests, giving 3 and 2, and Friday's journal adds nothing.
  const Case cases[] = {
      {"assigned, answered two working days later",
       {Journal(1).by(5).at("2025-03-03T10:00:00Z").assign(5, 7), Journal(2).by(7).at("2025-03-05T09:00:00Z")},
       {},
       {{7, {2}}}},
      {"a mention by the person themselves",
       {Journal(1).by(7).at("2025-03-03T10:00:00Z").notes("<p>@anna note to self</p>"),
        Journal(2).by(7).at("2025-03-05T09:00:00Z")},
       {},
       {}},
      {"two requests, one answer",
       {Journal(1).by(5).at("2025-03-03T10:00:00Z").assign(5, 7),
        Journal(2).by(5).at("2025-03-04T10:00:00Z").notes("<p>@anna ping</p>"),
        Journal(3).by(7).at("2025-03-06T10:00:00Z"), Journal(4).by(7).at("2025-03-07T10:00:00Z")},
       {},
       {{7, {3, 2}}}},
      {"a name without the at sign",
       {Journal(1).by(5).at("2025-03-03T10:00:00Z").notes("<p>anna, look</p>"),
        Journal(2).by(7).at("2025-03-05T09:00:00Z")},
       {},
       {}},
      {"assigned and mentioned at once, with a bystander",
       {Journal(1).by(5).at("2025-03-03T10:00:00Z").assign(5, 7).notes("<p>@anna and @bob</p>"),
        Journal(2).by(7).at("2025-03-04T09:00:00Z")},
       {},
       {{7, {1}}}},
      {"Friday to Monday", {Journal(1).by(5).at("2025-03-07T15:00:00Z").assign(5, 7),
                            Journal(2).by(7).at("2025-03-10T08:00:00Z")},
       {},
       {{7, {1}}}},
      {"Friday to a Monday off", {Journal(1).by(5).at("2025-03-07T15:00:00Z").assign(5, 7),
                                  Journal(2).by(7).at("2025-03-10T08:00:00Z")},
       {{7, {ymd("2025-03-10")}}},
       {{7, {0}}}},
      {"a request before since", {Journal(1).by(5).at("2025-02-28T10:00:00Z").assign(5, 7),
                                  Journal(2).by(7).at("2025-03-04T08:00:00Z")},
       {},
       {}},
      {"the answer is the next journal by id, whatever its time",
       {Journal(2).by(7).at("2025-03-01T08:00:00Z"), Journal(1).by(5).at("2025-03-05T10:00:00Z").assign(5, 7),
        Journal(3).by(7).at("2025-03-07T08:00:00Z")},
       {},
       {{7, {0}}}},
      {"an empty assignee hides a later one", {blank_then_seven, Journal(2).by(7).at("2025-03-05T09:00:00Z")}, {}, {}},
      {"local days: 23:30 UTC is Tuesday in Warsaw",
       {Journal(1).by(5).at("2025-03-03T23:30:00Z").assign(5, 8), Journal(2).by(8).at("2025-03-04T15:00:00Z")},
       {},
       {{8, {0}}}},
      {"no answer, an unreadable answer time",
       {Journal(1).by(5).at("2025-03-03T10:00:00Z").assign(5, 7).notes("<p>cc @bob</p>"),
        Journal(2).by(8).at("later")},
       {},
       {}},
  };
  // Each case gets a new ticket 1 holding only its own journals, so nothing carries over between
  // cases.
  for (const Case& c : cases) {
    cache::Issue ticket = testing_support::Ticket(1);
    ticket.journals = c.journals;
    EXPECT_EQ(replies::reply_delays_by_person({{1, ticket}}, since, people, c.days_off), c.expected) << c.what;
  }

  // Two tickets together: ticket 2 is assigned from 5 with the new value "+7" and answered Tuesday
  // (1), ticket 3 is answered Thursday (3), and the combined list must read {1, 3}.
  cache::Issue plus = testing_support::Ticket(2);
  plus.journals = {Journal(1).by(5).at("2025-03-03T10:00:00Z"), Journal(2).by(7).at("2025-03-04T10:00:00Z")};
  // The expected 1 holds only if a new value of "+7" still counts as assigning person 7.
  plus.journals[0].details = {{.name = "assigned_to_id", .new_value = "+7", .property = "attr", .old_value = "5"}};
  cache::Issue other = testing_support::Ticket(3);
  other.journals = {Journal(1).by(5).at("2025-03-03T10:00:00Z").assign(5, 7),
                    Journal(2).by(7).at("2025-03-06T10:00:00Z")};
  // The map sorts by key, so writing ticket 3 first checks that delays follow ticket ids rather
  // than the order written.
  EXPECT_EQ(replies::reply_delays_by_person({{3, other}, {2, plus}}, since, people, {}), (Delays{{7, {1, 3}}}))
      << "tickets in ascending id";
}

// Every person of a large team is told apart by id, the smallest and the
// largest among them, and anyone else is no one: each answers the request
// assigned to them a working day later, and the outsider answering every
// request is not counted.
TEST(ReplyDelays, EveryPersonOfALargeTeamIsFound) {
  platform::ScopedZone warsaw("Europe/Warsaw");
  calendar::install_calendar(calendar::Calendar{});
  // Ids at 0, past 32 bits and at the 64-bit maximum, so every id width must survive intact for
  // its person to be found.
  std::vector<std::uint64_t> ids = {0, 1, std::uint64_t{1} << 32, (std::uint64_t{1} << 40) + 7,
                                    std::numeric_limits<std::uint64_t>::max()};
  // Sixty more ids make 65 people in all.
  for (std::uint64_t id = 100; id < 160; ++id) ids.push_back(id);
  // Not in people, so its journals never count as answers and an assignment to it asks no one.
  constexpr std::uint64_t kOutsider = 99;
  std::map<std::uint64_t, std::string> people;
  std::map<std::uint64_t, cache::Issue> tickets;
  Delays expected;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    people.emplace(ids[k], "p" + std::to_string(k));
    // Ticket k+1 belongs to ids[k]; tickets are numbered from 1.
    cache::Issue ticket = testing_support::Ticket(k + 1);
    // The outsider assigns the person at 10:00 and takes the ticket back at 11:00, then the person
    // answers on Tuesday. The expected 1 shows the reassignment away does not cancel the first
    // request.
    ticket.journals = {Journal(1).by(kOutsider).at("2025-03-03T10:00:00Z").assign(kOutsider, ids[k]),
                       Journal(2).by(kOutsider).at("2025-03-03T11:00:00Z").assign(ids[k], kOutsider),
                       Journal(3).by(ids[k]).at("2025-03-04T10:00:00Z")};
    tickets.emplace(k + 1, ticket);
    expected[ids[k]] = {1};
  }
  EXPECT_EQ(replies::reply_delays_by_person(tickets, *calendar::parse_date("2025-03-01T00:00:00Z"), people, {}),
            expected);
}

// Notes kept between calls answer each call as a fresh one: the same login
// under another id, a later start, other days off.
TEST(ReplyDelays, KeptNotesAnswerEachCallAfresh) {
  platform::ScopedZone warsaw("Europe/Warsaw");
  calendar::install_calendar(calendar::Calendar{});
  cache::Issue ticket = testing_support::Ticket(1);
  // "@anna?" still asks anna despite the trailing question mark; journals by 7 on Wednesday and by
  // 8 on Thursday let either id play anna.
  ticket.journals = {Journal(1).by(5).at("2025-03-03T10:00:00Z").notes("<p>@anna?</p>"),
                     Journal(2).by(7).at("2025-03-05T09:00:00Z"), Journal(3).by(8).at("2025-03-06T09:00:00Z")};
  const std::map<std::uint64_t, cache::Issue> tickets = {{1, ticket}};
  const auto march = *calendar::parse_date("2025-03-01T00:00:00Z");
  struct Case {
    const char* what;
    std::map<std::uint64_t, std::string> people;
    calendar::Timestamp since;
    std::map<std::uint64_t, std::vector<calendar::Date>> days_off;
    Delays expected;
  };
  // With anna as 8, she answers on Thursday: Monday to Thursday is 3, or 2 when Wednesday is her
  // day off. A start on the 4th drops the Monday request either way.
  const Case cases[] = {
      {"anna is 7, from the 4th", {{7, "anna"}}, *calendar::parse_date("2025-03-04T00:00:00Z"), {}, {}},
      {"anna is 7", {{7, "anna"}}, march, {}, {{7, {2}}}},
      {"anna is 8", {{8, "anna"}}, march, {}, {{8, {3}}}},
      {"anna is 8, off on Wednesday", {{8, "anna"}}, march, {{8, {ymd("2025-03-05")}}}, {{8, {2}}}},
      {"a start after the request", {{8, "anna"}}, *calendar::parse_date("2025-03-04T00:00:00Z"), {}, {}},
      {"both", {{7, "anna"}, {8, "bob"}}, march, {}, {{7, {2}}}},
  };
  // One memo serves every case across both rounds, so logins, ids, starts and days off change
  // between calls on it, and each result must still match a fresh call's.
  reaction::NotesMemo memo;
  // The second round asks the memo again after every case has already used it.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases)
      EXPECT_EQ(replies::reply_delays_by_person(tickets, c.since, c.people, c.days_off, memo), c.expected) << c.what;
  }
}

// A journal asks someone only by assigning the ticket to them or mentioning
// them: the sign may sit in the text as an entity, never in the markup alone.
TEST(ReplyDelays, WhichJournalsAsk) {
  platform::ScopedZone warsaw("Europe/Warsaw");
  calendar::install_calendar(calendar::Calendar{});
  const std::map<std::uint64_t, std::string> people = {{7, "anna"}, {8, "bob"}};
  const auto since = *calendar::parse_date("2025-03-01T00:00:00Z");
  // Monday the 3rd to Wednesday the 5th, by anna.
  const cache::Journal answer = Journal(2).by(7).at("2025-03-05T09:00:00Z");
  struct Case {
    const char* what;
    cache::Journal request;
    Delays expected;
  };
  // An assignment to 9, who is not listed, still lets the mention ask anna. An assignment to bob
  // asks only bob, so anna's Wednesday journal answers no one. The sign written as an entity
  // counts, while one in a title attribute does not.
  const Case cases[] = {
      {"a plain comment", Journal(1).by(5).at("2025-03-03T10:00:00Z").notes("<p>anna, look</p>"), {}},
      {"a status change", Journal(1).by(5).at("2025-03-03T10:00:00Z").status_change(1, 2), {}},
      {"assigned to someone outside the list, mentioning anna",
       Journal(1).by(5).at("2025-03-03T10:00:00Z").assign(5, 9).notes("<p>@anna fyi</p>"),
       {{7, {2}}}},
      {"assigned to bob, who does not answer", Journal(1).by(5).at("2025-03-03T10:00:00Z").assign(5, 8), {}},
      {"a mention written as an entity", Journal(1).by(5).at("2025-03-03T10:00:00Z").notes("<p>&#64;anna?</p>"),
       {{7, {2}}}},
      {"a sign in the markup only", Journal(1).by(5).at("2025-03-03T10:00:00Z").notes("<p title=\"@anna\">x</p>"),
       {}},
      {"assigned to anna with an empty comment",
       Journal(1).by(5).at("2025-03-03T10:00:00Z").assign(5, 7).notes("<p> </p>"),
       {{7, {2}}}},
  };
  for (const Case& c : cases) {
    cache::Issue ticket = testing_support::Ticket(1);
    // The request is journal 1 and anna's answer journal 2, so their ids set the order.
    ticket.journals = {c.request, answer};
    EXPECT_EQ(replies::reply_delays_by_person({{1, ticket}}, since, people, {}), c.expected) << c.what;
  }
}

// Whom a request mentions is read from its text, never from its markup
// alone: a sign in a comment or an attribute, with no text or other text
// beside it, asks no one, and a longer login the markup leaves open is not
// the one the text names. Only the later authors are asked about.
TEST(ReplyDelays, MentionsAreReadFromTheText) {
  platform::ScopedZone warsaw("Europe/Warsaw");
  calendar::install_calendar(calendar::Calendar{});
  // ann is a prefix of anna, so a mention must match a whole login.
  const std::map<std::uint64_t, std::string> people = {{7, "anna"}, {8, "bob"}, {9, "ann"}};
  const auto since = *calendar::parse_date("2025-03-01T00:00:00Z");
  // Each request is by 5 on Monday at 10:00. Answers come on Wednesday (anna, 2 days), Thursday
  // (bob, 3) and Friday (ann, 4).
  const auto request = [](const char* notes) { return Journal(1).by(5).at("2025-03-03T10:00:00Z").notes(notes); };
  const cache::Journal by_anna = Journal(2).by(7).at("2025-03-05T09:00:00Z");
  const cache::Journal by_bob = Journal(3).by(8).at("2025-03-06T09:00:00Z");
  const cache::Journal by_ann = Journal(4).by(9).at("2025-03-07T09:00:00Z");
  struct Case {
    const char* what;
    std::vector<cache::Journal> journals;
    Delays expected;
  };
  // An assignment asks anna even when the only sign sits in a comment. "@ann" asks only ann,
  // giving 4 from Friday's journal, and "@anna" asks only anna.
  const Case cases[] = {
      {"a sign in a comment alone", {request("<!-- @anna -->"), by_anna}, {}},
      {"a sign in a comment beside text", {request("<!-- @anna --><p>see</p>"), by_anna}, {}},
      {"a sign in an attribute with no text", {request("<img alt=\"@anna\">"), by_anna}, {}},
      {"a sign in a comment, assigned", {request("<!-- @anna -->").assign(5, 7), by_anna}, {{7, {2}}}},
      {"a shorter login", {request("<p>@ann</p>"), by_anna, by_ann}, {{9, {4}}}},
      {"the longer login", {request("<p>@anna</p>"), by_anna, by_ann}, {{7, {2}}}},
      {"two mentioned, both answer", {request("<p>@bob @anna</p>"), by_anna, by_bob}, {{7, {2}}, {8, {3}}}},
      {"one mentioned, another answers", {request("<p>@bob</p>"), by_anna}, {}},
      {"mentioned in the text, assigned to the other",
       {request("<p>@bob</p>").assign(5, 7), by_anna, by_bob},
       {{7, {2}}, {8, {3}}}},
  };
  for (const Case& c : cases) {
    cache::Issue ticket = testing_support::Ticket(1);
    ticket.journals = c.journals;
    const std::map<std::uint64_t, cache::Issue> tickets = {{1, ticket}};
    EXPECT_EQ(replies::reply_delays_by_person(tickets, since, people, {}), c.expected) << c.what;
    // Asked through a memo that has read the notes' signs for the same list.
    reaction::NotesMemo memo;
    // The same call through a new memo must agree with the call made without one.
    EXPECT_EQ(replies::reply_delays_by_person(tickets, since, people, {}, memo), c.expected) << c.what;
    std::vector<std::string> logins;
    std::vector<std::uint64_t> ids;
    // people iterates in id order, so index which names the same person in logins and in ids.
    for (const auto& [id, login] : people) {
      ids.push_back(id);
      logins.push_back(login);
    }
    // The memo builds a list from the logins and ids; which then picks one entry of it by
    // position.
    const reaction::LoginList list = memo.logins(logins, ids);
    reaction::TicketNotes& notes = memo.of(tickets.at(1));
    for (std::uint32_t which = 0; which < logins.size(); ++which) {
      // For every login, mentioned or not, the memo's per-index answer on the request journal must
      // equal a fresh TicketNotes asked by login.
      EXPECT_EQ(notes.text_mentions(tickets.at(1).journals[0], list, which),
                reaction::TicketNotes(tickets.at(1)).text_mentions(tickets.at(1).journals[0], logins[which]))
          << c.what << " / " << logins[which];
    }
  }
}

// Whether a request falls at or after the start is its moment's question,
// not its date's: offsets carry a time across midnight both ways. A memo
// asked first from a later start answers as a fresh call.
TEST(ReplyDelays, RequestsNearTheStartAreReadByTheirMoment) {
  platform::ScopedZone warsaw("Europe/Warsaw");
  calendar::install_calendar(calendar::Calendar{});
  const std::map<std::uint64_t, std::string> people = {{7, "anna"}};
  // Monday 2025-03-10, midnight UTC.
  const auto since = *calendar::parse_date("2025-03-10T00:00:00Z");
  const auto answer = [](const char* at) { return Journal(2).by(7).at(at); };
  struct Case {
    const char* what;
    std::vector<cache::Journal> journals;
    Delays expected;
  };
  // "2025-03-09T23:30:00-05:00" is 04:30 UTC on the 10th, after the start and Monday in Warsaw, so
  // Tuesday's answer gives 1. "2025-03-10T00:30:00+02:00" is 22:30 UTC on the 9th, before the
  // start. "-23:59" on the 7th is 23:59 UTC that day, still before. A one-digit month does not
  // read.
  const Case cases[] = {
      {"dated the day before, later in UTC",
       {Journal(1).by(5).at("2025-03-09T23:30:00-05:00").assign(5, 7), answer("2025-03-11T10:00:00Z")},
       {{7, {1}}}},
      {"dated the day itself, earlier in UTC",
       {Journal(1).by(5).at("2025-03-10T00:30:00+02:00").assign(5, 7), answer("2025-03-11T10:00:00Z")},
       {}},
      {"three days before, at the furthest offset",
       {Journal(1).by(5).at("2025-03-07T00:00:00-23:59").assign(5, 7), answer("2025-03-11T10:00:00Z")},
       {}},
      {"a week before", {Journal(1).by(5).at("2025-03-03T10:00:00Z").assign(5, 7), answer("2025-03-11T10:00:00Z")}, {}},
      {"a date that does not read",
       {Journal(1).by(5).at("2025-3-10T10:00:00Z").assign(5, 7), answer("2025-03-11T10:00:00Z")},
       {}},
      {"an answer dated a week before its request",
       {Journal(1).by(5).at("2025-03-11T10:00:00Z").assign(5, 7), answer("2025-03-04T10:00:00Z")},
       {{7, {0}}}},
      {"a request in UTC, answered the next day",
       {Journal(1).by(5).at("2025-03-10T08:00:00Z").assign(5, 7), answer("2025-03-11T08:00:00Z")},
       {{7, {1}}}},
  };
  for (const Case& c : cases) {
    cache::Issue ticket = testing_support::Ticket(1);
    ticket.journals = c.journals;
    const std::map<std::uint64_t, cache::Issue> tickets = {{1, ticket}};
    EXPECT_EQ(replies::reply_delays_by_person(tickets, since, people, {}), c.expected) << c.what;
    reaction::NotesMemo memo;
    // Three days on, the start is Thursday the 13th at 00:00 UTC. Every request here lies before
    // it, so the memo's first answer is empty in each case.
    EXPECT_EQ(replies::reply_delays_by_person(tickets, since + std::chrono::days{3}, people, {}, memo), Delays{})
        << c.what;
    // Back at the real start, the memo must not keep anything the later start left out.
    EXPECT_EQ(replies::reply_delays_by_person(tickets, since, people, {}, memo), c.expected) << c.what << ", kept";
  }
}

// A start at noon: a request dated the next day may still fall before it
// at a far offset, one dated two days on never does; a time that does not
// read asks no one, however late its date. A memo asked first from three
// days later answers each start as a fresh call.
TEST(ReplyDelays, RequestsDaysAfterTheStart) {
  platform::ScopedZone warsaw("Europe/Warsaw");
  calendar::install_calendar(calendar::Calendar{});
  const std::map<std::uint64_t, std::string> people = {{7, "anna"}};
  // Monday 2025-03-10, noon UTC.
  const auto since = *calendar::parse_date("2025-03-10T12:00:00Z");
  const auto request = [](const char* at) { return Journal(1).by(5).at(at).assign(5, 7); };
  // Friday the 14th, 10:00 UTC.
  const cache::Journal answer = Journal(2).by(7).at("2025-03-14T10:00:00Z");
  struct Case {
    const char* what;
    const char* asked_at;
    Delays expected;
    // Expected result from Thursday the 13th at noon UTC.
    Delays three_days_later;
  };
  // "2025-03-11T00:00:00+11:59" is 12:01 UTC on the 10th, just after noon and Monday in Warsaw, so
  // Friday's answer gives 4; at "+23:59" it becomes 00:01 UTC, before the start. Two days on at
  // "+23:59" is 00:01 UTC on the 11th, a Tuesday, giving 3. Hour 24, day 32, a bare date and "9"
  // do not read. The request on the 17th follows both starts and its answer, giving 0.
  const Case cases[] = {
      {"the next day, before the start at the furthest offset", "2025-03-11T00:00:00+23:59", {}, {}},
      {"the next day, after the start", "2025-03-11T00:00:00+11:59", {{7, {4}}}, {}},
      {"two days on at the furthest offset", "2025-03-12T00:00:00+23:59", {{7, {3}}}, {}},
      {"two days on, an hour that does not read", "2025-03-12T24:00:00Z", {}, {}},
      {"a week on, a day that does not read", "2025-03-32T10:00:00Z", {}, {}},
      {"a week on, no time at all", "2025-03-17", {}, {}},
      {"a text past every date", "9", {}, {}},
      {"a week on, after its answer", "2025-03-17T10:00:00Z", {{7, {0}}}, {{7, {0}}}},
  };
  for (const Case& c : cases) {
    cache::Issue ticket = testing_support::Ticket(1);
    ticket.journals = {request(c.asked_at), answer};
    const std::map<std::uint64_t, cache::Issue> tickets = {{1, ticket}};
    EXPECT_EQ(replies::reply_delays_by_person(tickets, since, people, {}), c.expected) << c.what;
    reaction::NotesMemo memo;
    const auto later = since + std::chrono::days{3};
    // The later start is checked fresh, then through a new memo, and then that memo is asked from
    // the earlier start.
    EXPECT_EQ(replies::reply_delays_by_person(tickets, later, people, {}), c.three_days_later) << c.what;
    EXPECT_EQ(replies::reply_delays_by_person(tickets, later, people, {}, memo), c.three_days_later) << c.what;
    EXPECT_EQ(replies::reply_delays_by_person(tickets, since, people, {}, memo), c.expected) << c.what << ", kept";
  }
}

}  // namespace
