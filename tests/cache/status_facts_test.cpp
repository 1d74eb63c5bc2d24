// Status facts: since when a ticket is in its status, closed statuses, the
// usual time in a status with its Kaplan-Meier quantiles, and the latest
// moment that concerns a person on a ticket.
#include "cache/status_facts.h"

#include <gtest/gtest.h>

#include <vector>

#include "calendar/calendar.h"
#include "json/writer.h"
#include "platform/zone.h"
#include "support/cache_builder.h"

namespace {

using testing_support::Journal;
using testing_support::Ticket;

// Builds n equal values, for many open stays that share one age or one entry time.
std::vector<std::uint32_t> times(std::size_t n, std::uint32_t value) { return std::vector<std::uint32_t>(n, value); }

// Dereferences the parsed result without a check, so every text passed here is a readable
// timestamp; unreadable texts go only to the code under test.
calendar::Timestamp at(const char* text) { return *calendar::parse_date(text); }

// survival_quantile takes finished stays in days, open stays as ages and a level, and returns
// whether the Kaplan-Meier curve fell to that level and at which duration. In the first case ten
// stays start at risk: after 1, S = 9/10; after 2, 0.9·7/9 = 0.7; after 3, 0.6; the open 4 then
// leaves the risk set, so after 5, S = 0.6·4/5 = 0.48; after 8, 0.48·2/4 = 0.24; the open 10
// leaves and 13 takes S to 0.
TEST(SurvivalQuantile, WorkedExamplesAtMedianAndSlowLevels) {
  struct Case {
    std::vector<std::uint32_t> durations;
    std::vector<std::uint32_t> open;
    // Each expectation is a pair: whether the level was reached, then the duration in days.
    std::pair<bool, std::uint32_t> median;
    std::pair<bool, std::uint32_t> slow;
  };
  // In the third case sixteen stays are at risk and S after 8 is 8/16; in the fourth, 17 are at
  // risk, S is 13/17 after 1 and 9/17 after 2. With no finished stays nothing is reached and 0
  // comes back. In the last case three of four stays end at 0, so S = 1/4 and the median is 0; the
  // 7 takes S to 0.
  const Case cases[] = {
      // S = 0.48 after 5; S = 0 after 13.
      {{1, 2, 2, 3, 5, 8, 8, 13}, {4, 10}, {true, 5}, {true, 13}},
      // S after 8 is 0.20000000000000004: reached within the tolerance.
      {{1, 2, 3, 4, 5, 6, 7, 8}, {20, 30}, {true, 5}, {true, 8}},
      // S ends at 0.5: the slow level is never reached, the largest duration comes back.
      {{1, 2, 3, 4, 5, 6, 7, 8}, times(8, 9), {true, 8}, {false, 8}},
      // S ends near 0.53.
      {{1, 1, 1, 1, 2, 2, 2, 2}, times(9, 3), {false, 2}, {false, 2}},
      // An open stay of the same length as finished ones is still at risk: 1 - 1/3, then 1 - 1/1.
      {{2, 4}, {2}, {true, 4}, {true, 4}},
      {{}, {1, 2}, {false, 0}, {false, 0}},
      {{0, 0, 0, 7}, {}, {true, 0}, {true, 7}},
  };
  for (const Case& c : cases) {
    // Level 0.5 gives the median, level 0.2 the slow mark; the durations are printed so a failing
    // case can be told apart.
    EXPECT_EQ(cache::survival_quantile(c.durations, c.open, 0.5), c.median) << ::testing::PrintToString(c.durations);
    EXPECT_EQ(cache::survival_quantile(c.durations, c.open, 0.2), c.slow) << ::testing::PrintToString(c.durations);
  }
}

// status_since returns the created_on text of the journal that set status_id to the ticket's
// current id, choosing the greatest journal id and, on equal ids, the later one in the list.
// Without such a journal it falls back to the creation time, as the first case shows. Only the
// exact decimal text matches: a padded, zero-led, signed or absent new value does not, so the last
// case, like "never set", expects the fallback.
TEST(StatusSince, LatestJournalThatSetTheCurrentStatus) {
  struct Case {
    const char* name;
    cache::Issue ticket;
    std::string expected;
  };
  const Case cases[] = {
      {"no journals", Ticket(1).status(5).created("2025-03-01T08:00:00Z"), "2025-03-01T08:00:00Z"},
      {"never set", Ticket(1).status(5).journal(Journal(1).at("2025-03-04T10:00:00Z").status_change(1, 3)),
       "2025-03-03T09:00:00Z"},
      {"left and came back",
       Ticket(1).status(5).journal(Journal(1).at("2025-03-04T10:00:00Z").status_change(1, 5))
           .journal(Journal(2).at("2025-03-05T10:00:00Z").status_change(5, 3))
           .journal(Journal(3).at("2025-03-06T10:00:00Z").status_change(3, 5)),
       "2025-03-06T10:00:00Z"},
      {"by id, not by list order",
       Ticket(1).status(5).journal(Journal(9).at("2025-03-06T10:00:00Z").status_change(3, 5))
           .journal(Journal(4).at("2025-03-07T10:00:00Z").status_change(1, 5)),
       "2025-03-06T10:00:00Z"},
      {"equal ids: the later in the list",
       Ticket(1).status(5).journal(Journal(4).at("2025-03-06T10:00:00Z").status_change(3, 5))
           .journal(Journal(4).at("2025-03-05T10:00:00Z").status_change(1, 5)),
       "2025-03-05T10:00:00Z"},
      {"values that are not the decimal id",
       Ticket(1).status(5).journal(Journal(1).at("2025-03-04T10:00:00Z").attr("status_id", "1", " 5"))
           .journal(Journal(2).at("2025-03-05T10:00:00Z").attr("status_id", "1", "05"))
           .journal(Journal(3).at("2025-03-06T10:00:00Z").attr("status_id", "1", "+5"))
           .journal(Journal(4).at("2025-03-07T10:00:00Z").attr("status_id", "1", std::nullopt)),
       "2025-03-03T09:00:00Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(cache::status_since(c.ticket), c.expected) << c.name;
}

// is_closed_status is true for a status in the closed set; besides that it matches the one
// resolved status in force, even when a closed set is known. The override is used ahead of the
// server's id, so 3 stops counting under override 4, and the learned id counts when neither is
// set.
TEST(ClosedStatus, ClosedSetThenTheResolvedStatusInForce) {
  struct Case {
    const char* name;
    cache::Lookups lookups;
    std::uint64_t status;
    bool closed;
  };
  // Fills the four lookup fields in the order closed set, override, server's resolved id, learned
  // resolved id; std::nullopt leaves that one unknown.
  auto with = [](std::optional<std::set<std::uint64_t>> closed, std::optional<std::uint64_t> override_id,
                 std::optional<std::uint64_t> server, std::optional<std::uint64_t> learned) {
    cache::Lookups l;
    l.closed_status_ids = std::move(closed);
    l.resolved_override = override_id;
    l.resolved_status_id = server;
    l.learned_resolved_status_id = learned;
    return l;
  };
  const Case cases[] = {
      {"in the closed set", with(std::set<std::uint64_t>{5, 6}, std::nullopt, std::nullopt, std::nullopt), 5, true},
      {"not in it, not resolved", with(std::set<std::uint64_t>{5, 6}, std::nullopt, 3, std::nullopt), 2, false},
      {"resolved beside a closed set", with(std::set<std::uint64_t>{5, 6}, std::nullopt, 3, std::nullopt), 3, true},
      {"the override wins over the server's", with(std::nullopt, 4, 3, std::nullopt), 4, true},
      {"the server's is not in force under an override", with(std::nullopt, 4, 3, std::nullopt), 3, false},
      {"learned when nothing else", with(std::nullopt, std::nullopt, std::nullopt, 7), 7, true},
      {"nothing known", with(std::nullopt, std::nullopt, std::nullopt, std::nullopt), 5, false},
  };
  for (const Case& c : cases) EXPECT_EQ(cache::is_closed_status(c.lookups, c.status), c.closed) << c.name;
}

// A world of one project: the norm of status 3 is given by hand, the
// calendar has no holidays and the zone is UTC. Friday 2025-03-14 is today.
class UsualTime : public ::testing::Test {
 protected:
  // With no holidays, a working day here is any Monday to Friday; the zone decides on which local
  // date a UTC moment falls.
  calendar::ScopedCalendar no_holidays_{calendar::Calendar{std::nullopt, calendar::NoHolidays{}}};
  platform::ScopedZone utc_{"Etc/UTC"};
  // Open ages and each ticket's own stay are counted in working days up to this Friday afternoon.
  const calendar::Timestamp now_ = at("2025-03-14T15:00:00Z");

  // Builds a norm from finished durations in days and the entry times of stays still open. samples
  // is read before days is moved from, since a moved-from vector is left in an unspecified state;
  // eight durations give the 8 that find_status_norm is tested against below.
  static cache::StatusNorm norm(std::vector<std::uint32_t> days, std::vector<const char*> entered) {
    cache::StatusNorm n;
    n.samples = days.size();
    n.days = std::move(days);
    for (const char* t : entered) n.entered.push_back(at(t));
    return n;
  }
};

// The two open entries are 4 and 10 working days old at now_, the same data as the first survival
// case, so the median is 5 and the slow mark 13. The Usual fields are status name, median, slow,
// samples and now; now is 4 because this ticket entered status 3 on Monday by journal.
TEST_F(UsualTime, OpenAgesAreWorkingDaysToTodayAndTheTicketsOwnStayCounts) {
  std::unordered_map<cache::IdPair, cache::StatusNorm, cache::IdPairHash> norms;
  // Entered Monday 10th (4 working days ago) and Friday 28th February (10).
  norms[{1, 3}] = norm({1, 2, 2, 3, 5, 8, 8, 13}, {"2025-03-10T08:00:00Z", "2025-02-28T23:30:00Z"});
  cache::Issue ticket = Ticket(7).status(3).journal(Journal(1).at("2025-03-10T08:00:00Z").status_change(1, 3));
  ticket.status.name = "Review";
  EXPECT_EQ(cache::usual_time_in_status(norms, ticket, now_), (cache::Usual{"Review", 5, 13, 8, 4}));

  // The slow level never reached: the largest of all durations and ages.
  norms[{1, 3}] = norm({1, 2, 3, 4, 5, 6, 7, 8}, std::vector<const char*>(8, "2025-03-03T12:00:00Z"));
  // Eight stays open since Monday 3rd are 9 working days old; sixteen are at risk and S after 8 is
  // 8/16, so the median is 8. The 0.2 level is never reached and slow is 9, the oldest open age,
  // where survival_quantile alone returns the largest duration, 8.
  EXPECT_EQ(cache::usual_time_in_status(norms, ticket, now_), (cache::Usual{"Review", 8, 9, 8, 4}));

  // The median never reached: no usual time, even with 8 samples.
  norms[{1, 3}] = norm({1, 1, 1, 1, 2, 2, 2, 2}, std::vector<const char*>(9, "2025-03-11T12:00:00Z"));
  // Nine stays open since Tuesday 11th are 3 days old; as in the fourth survival case S stops at
  // 9/17, above 0.5.
  EXPECT_EQ(cache::usual_time_in_status(norms, ticket, now_), std::nullopt);
}

// UsualTimes is built once from the norms and now_ and then asked per ticket. Tickets repeat and
// interleave, so anything kept for a project and status must still be paired with each ticket's
// own age.
TEST_F(UsualTime, KeptPerStatusButEachTicketsOwnStay) {
  std::unordered_map<cache::IdPair, cache::StatusNorm, cache::IdPairHash> norms;
  norms[{1, 3}] = norm({1, 2, 2, 3, 5, 8, 8, 13}, {"2025-03-10T08:00:00Z", "2025-02-28T23:30:00Z"});
  norms[{2, 3}] = norm({1, 1, 1, 1, 2, 2, 2, 2}, std::vector<const char*>(9, "2025-03-11T12:00:00Z"));
  cache::Issue entered_monday = Ticket(7).status(3).journal(Journal(1).at("2025-03-10T08:00:00Z").status_change(1, 3));
  cache::Issue created_thursday = Ticket(8).status(3).created("2025-03-13T09:00:00Z");
  // Monday again, later in the day; and a creation time that does not read.
  cache::Issue created_monday = Ticket(11).status(3).created("2025-03-10T17:45:00Z");
  cache::Issue created_unread = Ticket(12).status(3).created("March 10");
  entered_monday.status.name = created_thursday.status.name = created_monday.status.name = created_unread.status.name =
      "Review";
  const cache::Issue median_never_reached = Ticket(9).project(2).status(3).created("2025-03-13T09:00:00Z");
  const cache::Issue no_norm = Ticket(10).project(5).status(3).created("2025-03-13T09:00:00Z");

  cache::UsualTimes usual(norms, now_);
  struct Case {
    const cache::Issue* ticket;
    std::optional<cache::Usual> expected;
  };
  // created_thursday is 1 working day old on Friday. created_monday entered late on Monday and is
  // still 4, so only local dates count, not hours. The unreadable creation text gives an age of 0.
  // Project 2's norm never reaches the median and project 5 has no norm.
  const Case cases[] = {
      {&entered_monday, cache::Usual{"Review", 5, 13, 8, 4}},
      {&median_never_reached, std::nullopt},
      {&created_thursday, cache::Usual{"Review", 5, 13, 8, 1}},
      {&no_norm, std::nullopt},
      {&median_never_reached, std::nullopt},
      {&entered_monday, cache::Usual{"Review", 5, 13, 8, 4}},
      {&created_monday, cache::Usual{"Review", 5, 13, 8, 4}},
      {&created_unread, cache::Usual{"Review", 5, 13, 8, 0}},
      {&created_thursday, cache::Usual{"Review", 5, 13, 8, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(usual.of(*c.ticket), c.expected) << "ticket " << c.ticket->id;
}

// Project 1 has only seven samples, so find_status_norm returns nullptr and there is no usual
// time; project 9 has no entry at all and also gives nullptr.
TEST_F(UsualTime, NeedsEightSamplesOfTheTicketsProjectAndStatus) {
  std::unordered_map<cache::IdPair, cache::StatusNorm, cache::IdPairHash> norms;
  norms[{1, 3}] = norm({0, 1, 1, 1, 2, 2, 9}, {});
  norms[{2, 3}] = norm({0, 0, 0, 0, 0, 1, 1, 1}, {});
  cache::Issue ticket = Ticket(7).status(3).created("2025-03-14T07:00:00Z");
  EXPECT_EQ(cache::find_status_norm(norms, 1, 3), nullptr);
  EXPECT_EQ(cache::usual_time_in_status(norms, ticket, now_), std::nullopt);
  EXPECT_EQ(cache::find_status_norm(norms, 9, 3), nullptr);

  // Eight stays that mostly ended the same day: a median of 0.
  ticket = Ticket(7).project(2).status(3).created("2025-03-14T07:00:00Z");
  ticket.status.name = "New";
  // Eight at risk, five end at 0, so S = 3/8 and the median is 0; the other three end at 1, S = 0,
  // slow is 1. Created at 07:00 today, the ticket's own stay is 0.
  EXPECT_EQ(cache::usual_time_in_status(norms, ticket, now_), (cache::Usual{"New", 0, 1, 8, 0}));
}

// The norm reaches the median at 1, where four of eight stays end and S = 0.5, so a usual time
// exists in every case and only now varies.
TEST_F(UsualTime, NowCountsWorkingDaysSinceEnteringTheStatus) {
  std::unordered_map<cache::IdPair, cache::StatusNorm, cache::IdPairHash> norms;
  norms[{1, 3}] = norm({1, 1, 1, 1, 2, 2, 2, 2}, {});
  struct Case {
    const char* entered;
    const char* now;
    std::uint32_t days;
  };
  const Case cases[] = {
      {"2025-03-14T09:00:00Z", "2025-03-17T09:00:00Z", 1},  // Friday to Monday
      {"2025-03-14T09:00:00Z", "2025-03-15T09:00:00Z", 0},  // to Saturday
      {"2025-03-14T09:00:00Z", "2025-03-16T09:00:00Z", 0},  // to Sunday
      {"2025-03-14T09:00:00Z", "2025-03-14T23:00:00Z", 0},
      {"not a time", "2025-03-21T09:00:00Z", 0},
  };
  for (const Case& c : cases) {
    // With no journals the stay starts at creation, which is the entry time under test; an
    // unreadable one gives 0 days.
    const cache::Issue ticket = Ticket(7).status(3).created(c.entered);
    const auto usual = cache::usual_time_in_status(norms, ticket, at(c.now));
    ASSERT_TRUE(usual) << c.entered;
    EXPECT_EQ(usual->now, c.days) << c.entered << " to " << c.now;
  }
}

// The Warsaw zone is set after the fixture's UTC, and the expected 4 shows it is the one in force.
// 23:30 UTC on the 9th is 00:30 on the 10th at UTC+1, while now_ is still Friday there.
TEST_F(UsualTime, LocalDatesFollowTheZone) {
  // 23:30 UTC on Sunday is Monday in Warsaw: an open stay of 4 days to Friday, not 5.
  platform::ScopedZone warsaw("Europe/Warsaw");
  std::unordered_map<cache::IdPair, cache::StatusNorm, cache::IdPairHash> norms;
  norms[{1, 3}] = norm({1, 2, 3, 4, 5, 6, 7, 8}, {"2025-03-09T23:30:00Z"});
  const cache::Issue ticket = Ticket(7).status(3).created("2025-03-09T23:30:00Z");
  const auto usual = cache::usual_time_in_status(norms, ticket, now_);
  ASSERT_TRUE(usual);
  EXPECT_EQ(usual->now, 4U);
  // Ages {4}: S is 5/9 after 4 and 5/12 after 5.
  EXPECT_EQ(usual->median, 5U);
}

// stay_note gives Longer when now exceeds slow, whatever the flag; when now equals slow it gives
// UpTo only if the flag is true, and nothing otherwise. In JSON the kind, spelled "longer" or
// "upTo", comes first, followed by the Usual fields on the same level.
TEST(StayNote, LongerWhateverTheFlagUpToOnlyOnRequest) {
  const cache::Usual slow_now{"Review", 3, 8, 12, 9};
  const cache::Usual at_slow{"Review", 3, 8, 12, 8};
  EXPECT_EQ(cache::stay_note(slow_now, false), (cache::StayNote{cache::StayKind::Longer, slow_now}));
  EXPECT_EQ(cache::stay_note(slow_now, true), (cache::StayNote{cache::StayKind::Longer, slow_now}));
  EXPECT_EQ(cache::stay_note(at_slow, true), (cache::StayNote{cache::StayKind::UpTo, at_slow}));
  EXPECT_EQ(cache::stay_note(at_slow, false), std::nullopt);

  EXPECT_EQ(json::write_compact(json::to_value(cache::StayNote{cache::StayKind::Longer, slow_now})),
            R"({"kind":"longer","status":"Review","median":3,"slow":8,"samples":12,"now":9})");
  EXPECT_EQ(json::write_compact(json::to_value(cache::StayNote{cache::StayKind::UpTo, at_slow})),
            R"({"kind":"upTo","status":"Review","median":3,"slow":8,"samples":12,"now":8})");
}

// latest_assignment_journal returns the journal with the greatest id whose first assigned_to_id
// change has the exact new value "42". Journals 7 and 2 qualify; 9 moves away; "+42" and "042" do
// not match; 12's first change goes to 6. The answer is 7 though journal 2 is later in time, so
// ids decide, not times.
TEST(LatestAssignment, GreatestIdOfTheJournalsThatAssignedThePerson) {
  const cache::Issue ticket = Ticket(1)
                                  .journal(Journal(7).at("2025-03-07T10:00:00Z").assign(3, 42))
                                  .journal(Journal(2).at("2025-03-08T10:00:00Z").assign(std::nullopt, 42))
                                  .journal(Journal(9).at("2025-03-09T10:00:00Z").assign(42, 5))
                                  .journal(Journal(10).attr("assigned_to_id", "5", "+42"))
                                  .journal(Journal(11).attr("assigned_to_id", "5", "042"))
                                  // Only the first assignee change of a journal is read.
                                  .journal(Journal(12).assign(5, 6).assign(6, 42));
  const cache::Journal* found = cache::latest_assignment_journal(ticket.journals, 42);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->id, 7U);
  // Person 8 is never a new value, so nothing is found.
  EXPECT_EQ(cache::latest_assignment_journal(ticket.journals, 8), nullptr);
}

// pick_date takes as candidates the created_on texts of the person's journals in list order, then
// the further texts. It picks the latest readable moment; equal moments go to the later candidate;
// any readable one beats every unreadable one; when none reads it returns the last candidate's
// text; with no candidates, nothing. Fractions of a second compare, so .5 beats .25.
TEST(PickDate, LatestMomentLastOfEqualsReadableBeatsUnreadable) {
  struct Case {
    const char* name;
    std::vector<const char*> by_person;  // created_on of the person's journals, in list order
    std::vector<std::string_view> further;
    std::optional<std::string_view> expected;
  };
  const Case cases[] = {
      {"Monday's journal, Tuesday's assignment, Wednesday's status",
       {"2025-03-03T10:00:00Z"}, {"2025-03-04T10:00:00Z", "2025-03-05T10:00:00Z"}, "2025-03-05T10:00:00Z"},
      {"the same instant with two offsets: the later in the order",
       {"2025-03-05T10:00:00Z"}, {"2025-03-05T11:00:00+01:00", "2025-03-01T10:00:00Z"}, "2025-03-05T11:00:00+01:00"},
      {"an unreadable text never wins", {"2025-03-05T10:00:00Z"}, {"2025-03-09", "soon"}, "2025-03-05T10:00:00Z"},
      {"an unreadable first candidate loses to any readable one",
       {"yesterday"}, {"2025-03-01T10:00:00Z", "2025-02-01T10:00:00Z"}, "2025-03-01T10:00:00Z"},
      {"nothing reads: the last further text", {"x"}, {"y", "z"}, "z"},
      {"fractions count", {"2025-03-05T10:00:00.5Z"}, {"2025-03-05T10:00:00.25Z"}, "2025-03-05T10:00:00.5Z"},
      {"no candidate at all", {}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<cache::Journal> journals;
    std::uint64_t id = 1;
    for (const char* t : c.by_person) {
      journals.push_back(Journal(id++).by(42).at(t));
      // These interleaved journals by person 5 are years later; that no expected text comes from
      // them shows only person 42's journals are candidates.
      journals.push_back(Journal(id++).by(5).at("2030-01-01T00:00:00Z"));  // someone else's, later
    }
    const auto picked = cache::pick_date(journals, 42, c.further);
    if (!c.expected) {
      EXPECT_EQ(picked, std::nullopt) << c.name;
      continue;
    }
    ASSERT_TRUE(picked) << c.name;
    EXPECT_EQ(picked->text, *c.expected) << c.name;
    // The moment is the parse of the chosen text; where nothing reads, both sides are the same
    // failed parse.
    EXPECT_EQ(picked->moment, calendar::parse_date(*c.expected)) << c.name;
  }
}

// find_assignment returns the chosen text and the name of who acted then. Candidates are the
// creation time, credited to the author; the status_since time; journals that assign the person,
// where every assignee change counts, unlike latest_assignment_journal; and the person's own
// journals. They are picked as in pick_date. Who comes from the journal with the greatest id at
// the chosen text, so Kuba beats Iza. Unassigning 42 does not assign person 0, so creation wins
// there.
TEST(FindAssignment, LatestMomentAndWhoActedThen) {
  struct Case {
    const char* name;
    cache::Issue ticket;
    std::uint64_t person;
    std::string since;
    std::optional<std::string> who;
  };
  const Case cases[] = {
      {"never touched: the status time beats the creation",
       Ticket(1).author(100, "Ala").status(3).created("2025-03-01T08:00:00Z")
           .journal(Journal(5).by(7, "Ewa").at("2025-03-04T10:00:00Z").status_change(1, 3)),
       42, "2025-03-04T10:00:00Z", "Ewa"},
      {"never touched, status since creation: the author",
       Ticket(1).author(100, "Ala").created("2025-03-01T08:00:00Z")
           .journal(Journal(5).by(7, "Ewa").at("2025-03-02T10:00:00Z").notes("<p>x</p>")),
       42, "2025-03-01T08:00:00Z", "Ala"},
      {"assigned after the status change: who assigned",
       Ticket(1).status(3).created("2025-03-01T08:00:00Z")
           .journal(Journal(5).by(7, "Ewa").at("2025-03-04T10:00:00Z").status_change(1, 3))
           .journal(Journal(6).by(8, "Olek").at("2025-03-05T10:00:00Z").assign(7, 42)),
       42, "2025-03-05T10:00:00Z", "Olek"},
      {"every assignee change of a journal counts",
       Ticket(1).status(3).created("2025-03-01T08:00:00Z")
           .journal(Journal(6).by(8, "Olek").at("2025-03-05T10:00:00Z").assign(7, 5).assign(5, 42)),
       42, "2025-03-05T10:00:00Z", "Olek"},
      {"the person's own later journal",
       Ticket(1).created("2025-03-01T08:00:00Z")
           .journal(Journal(6).by(8, "Olek").at("2025-03-05T10:00:00Z").assign(7, 42))
           .journal(Journal(8).by(42, "Iza").at("2025-03-06T10:00:00Z").notes("<p>on it</p>")),
       42, "2025-03-06T10:00:00Z", "Iza"},
      {"two journals at the chosen text: the greatest id",
       Ticket(1).created("2025-03-01T08:00:00Z")
           .journal(Journal(9).by(9, "Kuba").at("2025-03-06T10:00:00Z"))
           .journal(Journal(8).by(42, "Iza").at("2025-03-06T10:00:00Z")),
       42, "2025-03-06T10:00:00Z", "Kuba"},
      {"an unassigned ticket asks for person 0",
       Ticket(1).author(100, "Ala").created("2025-03-01T08:00:00Z")
           .journal(Journal(4).by(8, "Olek").at("2025-03-02T10:00:00Z").assign(42, std::nullopt)),
       0, "2025-03-01T08:00:00Z", "Ala"},
      {"the same instant as the creation: the status journal's own text",
       Ticket(1).author(100, "Ala").status(3).created("2025-03-05T10:00:00Z")
           .journal(Journal(4).by(8, "Olek").at("2025-03-05T11:00:00+01:00").status_change(1, 3)),
       42, "2025-03-05T11:00:00+01:00", "Olek"},
  };
  for (const Case& c : cases) {
    const auto [since, who] = cache::find_assignment(c.ticket, c.person);
    EXPECT_EQ(since, c.since) << c.name;
    EXPECT_EQ(who, c.who) << c.name;
  }
}

// Neither text reads, so the status time, the later unreadable candidate, comes back verbatim with
// its journal's user.
TEST(FindAssignment, NothingReadsTheStatusTimeIsChosen) {
  const cache::Issue ticket = Ticket(1).status(3).created("garbled")
                                  .journal(Journal(4).by(8, "Olek").at("also garbled").status_change(1, 3));
  const auto [since, who] = cache::find_assignment(ticket, 42);
  EXPECT_EQ(since, "also garbled");
  EXPECT_EQ(who, "Olek");
}

}  // namespace
