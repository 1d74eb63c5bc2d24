/*
 * Tests the plan ranking. rank_candidate turns one candidate into a reason, tier and sort time
 * against a fixed RankDay. rank_entries merges candidates with skips and picks into an ordered,
 * limited list with its tallies. plan_reason_name maps each reason to its text. Every test builds
 * candidates by hand from a few facts and compares the outcome field by field. rank_candidate also
 * records waits and due reminders on the RankDay it is given, so each call gets a fresh day from
 * the fixture.
 */
#include "analytics/plan_entries.h"

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "support/dates.h"

namespace {

using plan::PlanReason;

// Turns a timestamp literal into a Timestamp by dereferencing the parse; every literal passed in
// these tests is well formed.
calendar::Timestamp at(const char* text) { return *calendar::parse_date(text); }
using testing_support::ymd;

// No holidays, UTC; today is Wednesday 2025-03-12, the second working day
// after it Friday the 14th.
class PlanEntries : public ::testing::Test {
 protected:
  calendar::ScopedCalendar no_holidays_{calendar::Calendar{std::nullopt, calendar::NoHolidays{}}};
  platform::ScopedZone utc_{"Etc/UTC"};
  // At ten o'clock a reminder set for 10:00:01 is still ahead, while one set for 08:00 is due.
  const calendar::Timestamp now_ = at("2025-03-12T10:00:00Z");

  // Returns a new RankDay on each call because rank_candidate appends to it. With waiting_days set
  // to 2, a reaction two working days old is marked over_wait.
  plan::RankDay day() const {
    plan::RankDay d;
    d.today = ymd("2025-03-12");
    d.second_working_day = ymd("2025-03-14");
    d.now = now_;
    d.waiting_days = 2;
    return d;
  }
  // A promise made on 1 March; only the promised date changes between cases.
  static plan::Promise promise(const char* date) { return {"jutro", "2025-03-01T10:00:00Z", ymd(date)}; }
};

// Table-driven: each row ranks one candidate alone. A row expects a reason, tier, sort time,
// waited days and over_wait flag, or no reason when no entry may come out.
TEST_F(PlanEntries, ReasonTierAndSortTimeOfOneCandidate) {
  // Fields left at their defaults mean untimed, zero days waited and not over the wait.
  struct Case {
    const char* what;
    plan::PlanCandidate candidate;
    std::optional<PlanReason> reason;  // none: no entry
    std::uint8_t tier = 0;
    bool timed = false;
    std::int64_t time = 0;
    std::uint32_t days = 0;
    bool over_wait = false;
  };
  auto reacted = [](const char* when) {
    plan::PlanCandidate c;
    c.ticket_id = 7;
    c.reaction_at = at(when);
    return c;
  };
  // Copies the candidate, applies the edit lambda to the copy and returns it, so each row starts
  // from its own value.
  auto with = [](plan::PlanCandidate c, auto change) {
    change(c);
    return c;
  };
  // A candidate with no facts set; most rows add exactly one fact to it.
  const plan::PlanCandidate none{};
  // Midnights used as the sort time of date-only facts such as promises and due dates.
  const std::int64_t wed = 1741737600;  // 2025-03-12T00:00:00Z
  const std::int64_t fri = 1741910400;  // 2025-03-14T00:00:00Z
  // Working days count from Monday the 10th. A reaction then has waited 2, which reaches the wait
  // mark and gives tier 1. One on the 11th has waited 1 and sits at tier 3, unless a due reminder
  // or promise lifts it to tier 2 under that reason. A wait sorts by its reaction instant, a
  // reminder by its time cut to whole seconds (08:00:00.5 gives 08:00:00), and date facts by
  // midnight. Promises count back to 5 working days (the 5th) but not 6, and due dates forward to
  // the second working day (the 14th) but not the third (the 17th).
  const Case cases[] = {
      {"waited 2 working days", reacted("2025-03-10T09:00:00Z"), PlanReason::Wait, 1, true, 1741597200, 2, true},
      {"waited 1 day, reminder due",
       with(reacted("2025-03-11T09:00:00Z"), [](auto& c) { c.reminder_at = at("2025-03-12T08:00:00.5Z"); }),
       PlanReason::Reminder, 2, true, 1741766400},
      {"waited 1 day, promise due",
       with(reacted("2025-03-11T09:00:00Z"), [](auto& c) { c.promise = promise("2025-03-12"); }),
       PlanReason::Promised, 2, true, wed},
      {"waited 1 day", reacted("2025-03-11T09:00:00Z"), PlanReason::Wait, 3, true, 1741683600, 1},
      {"promise today", with(none, [](auto& c) { c.promise = promise("2025-03-12"); }), PlanReason::Promised, 2,
       true, wed},
      {"promise 5 working days ago", with(none, [](auto& c) { c.promise = promise("2025-03-05"); }),
       PlanReason::Promised, 2, true, 1741132800},
      {"promise 6 working days ago", with(none, [](auto& c) { c.promise = promise("2025-03-04"); }), std::nullopt},
      {"promise tomorrow", with(none, [](auto& c) { c.promise = promise("2025-03-13"); }), std::nullopt},
      {"reminder not yet", with(none, [](auto& c) { c.reminder_at = at("2025-03-12T10:00:01Z"); }), std::nullopt},
      {"carried", with(none, [](auto& c) { c.carry.carried = true; }), PlanReason::Carried, 3, false},
      {"due on the second working day", with(none, [](auto& c) { c.due_date = ymd("2025-03-14"); }),
       PlanReason::Due, 4, true, fri},
      {"due on the third working day", with(none, [](auto& c) { c.due_date = ymd("2025-03-17"); }), std::nullopt},
      {"due today", with(none, [](auto& c) { c.due_date = ymd("2025-03-12"); }), PlanReason::Due, 1, true, wed},
      {"overdue and carried",
       with(none,
            [](auto& c) {
              // An overdue date puts it in tier 1, but the reason stays Carried and the entry
              // stays untimed.
              c.due_date = ymd("2025-03-03");
              c.carry.carried = true;
            }),
       PlanReason::Carried, 1, false},
      {"two steps above the default: 4 to 2",
       with(none,
            [](auto& c) {
              // Priority 3 against a default of 1 lifts this tier-4 due entry to tier 2.
              c.due_date = ymd("2025-03-14");
              c.default_rank = 1;
              c.priority_rank = 3;
            }),
       PlanReason::Due, 2, true, fri},
      {"two steps above the default: 3 to 1",
       with(none,
            [](auto& c) {
              // The same two-step lift takes a carried entry from tier 3 to 1.
              c.carry.carried = true;
              c.default_rank = 1;
              c.priority_rank = 3;
            }),
       PlanReason::Carried, 1, false},
      {"300 steps above the default",
       with(none,
            [](auto& c) {
              // Even 300 steps above the default stop at tier 1.
              c.due_date = ymd("2025-03-14");
              c.default_rank = 0;
              c.priority_rank = 300;
            }),
       PlanReason::Due, 1, true, fri},
      {"below the default: no lift",
       with(none,
            [](auto& c) {
              // A priority below the default leaves the due entry at tier 4.
              c.due_date = ymd("2025-03-14");
              c.default_rank = 3;
              c.priority_rank = 1;
            }),
       PlanReason::Due, 4, true, fri},
  };
  for (const Case& c : cases) {
    // A fresh day for each row, since ranking records waits into it.
    plan::RankDay d = day();
    const auto ranked = plan::rank_candidate(c.candidate, d);
    if (!c.reason) {
      EXPECT_FALSE(ranked) << c.what;
      continue;
    }
    ASSERT_TRUE(ranked) << c.what;
    EXPECT_EQ(ranked->entry.reason, *c.reason) << c.what;
    EXPECT_EQ(ranked->tier, c.tier) << c.what;
    EXPECT_EQ(ranked->entry.tier, c.tier) << c.what;
    EXPECT_EQ(ranked->timed, c.timed) << c.what;
    // The time of an untimed entry is not compared.
    if (c.timed) {
      EXPECT_EQ(ranked->time, c.time) << c.what;
    }
    EXPECT_EQ(ranked->entry.days, c.days) << c.what;
    EXPECT_EQ(ranked->entry.over_wait, c.over_wait) << c.what;
    // above_default is true only when a default rank exists and the priority rank is strictly
    // greater. With no default it is false.
    EXPECT_EQ(ranked->entry.above_default,
              c.candidate.default_rank && c.candidate.priority_rank > *c.candidate.default_rank)
        << c.what;
    // Only Promised entries carry the promise, even when a promise was set alongside a wait.
    EXPECT_EQ(ranked->entry.promise.has_value(), *c.reason == PlanReason::Promised) << c.what;
  }
}

// A due reminder becomes the reason, yet the overdue date still sets tier 1 and is kept as
// due_soon.
TEST_F(PlanEntries, DueSoonAndWaitsAreRecorded) {
  plan::PlanCandidate c;
  c.ticket_id = 4;
  c.reaction_at = at("2025-03-11T09:00:00Z");
  c.reminder_at = at("2025-03-12T09:00:00Z");
  c.due_date = ymd("2025-03-01");
  // Three carries since 6 March, with the carried flag off, so the carry alone does not make this
  // a Carried entry.
  c.carry = {3, ymd("2025-03-06"), false};
  plan::RankDay d = day();
  const auto ranked = plan::rank_candidate(c, d);
  ASSERT_TRUE(ranked);
  EXPECT_EQ(ranked->entry.reason, PlanReason::Reminder);
  EXPECT_EQ(ranked->tier, 1);  // overdue
  EXPECT_EQ(ranked->entry.due_soon, ymd("2025-03-01"));
  // The entry keeps the count and date of the carry but not the flag.
  EXPECT_EQ(ranked->entry.carry, (plan::Carry{3, ymd("2025-03-06")}));
  ASSERT_EQ(d.waits.size(), 1U);
  // Each wait is recorded as reaction time, ticket and working days waited: from the 11th to the
  // 12th is 1.
  EXPECT_EQ(d.waits[0], std::make_tuple(at("2025-03-11T09:00:00Z"), std::uint64_t{4}, std::uint32_t{1}));
  EXPECT_EQ(d.due_reminders, 1U);
}

// Reduces entries to their ticket ids so orders compare as plain vectors.
std::vector<std::uint64_t> ids(const std::vector<plan::PlanEntry>& entries) {
  std::vector<std::uint64_t> out;
  for (const auto& e : entries) out.push_back(e.ticket_id);
  return out;
}

TEST_F(PlanEntries, RankingSortsPicksFirstAndCutsAtTheLimit) {
  std::vector<plan::PlanCandidate> candidates;
  auto add = [&](std::uint64_t id, auto change) {
    plan::PlanCandidate c;
    c.ticket_id = id;
    change(c);
    candidates.push_back(c);
  };
  add(30, [](auto& c) { c.due_date = ymd("2025-03-14"); });                  // due, tier 4
  add(31, [](auto& c) { c.carry.carried = true; });                          // carried, tier 3, untimed
  add(32, [](auto& c) { c.reaction_at = at("2025-03-11T12:00:00Z"); });     // wait, tier 3
  add(33, [](auto& c) { c.reaction_at = at("2025-03-11T08:00:00Z"); });     // wait, tier 3, earlier
  add(34, [](auto& c) { c.reaction_at = at("2025-03-07T08:00:00Z"); });     // wait, tier 1
  add(35, [](auto& c) {                                                     // tier 3 lifted? no: tier 4, rank 2
    c.due_date = ymd("2025-03-13");
    c.priority_rank = 2;
  });
  add(36, [](auto& c) { c.reaction_at = at("2025-03-07T08:00:00Z"); });     // ties 34 on time
  add(37, [](auto& c) { c.reminder_at = at("2025-03-11T08:00:00Z"); });     // reminder, tier 2
  add(38, [](auto& c) { c.promise = promise("2025-03-10"); });               // promised, tier 2, later time

  // The limit of 5 counts ranked entries after the picks. Two picks plus five make seven rows, and
  // 32, 35 and 30 remain, giving a rest of 3.
  const auto ranking = plan::rank_entries(candidates, {}, std::vector<std::uint64_t>{99, 33}, now_, 5, 2);
  // Picked 99 (no candidate) and 33 first; then 34, 36 (tier 1), 38 (Monday
  // midnight) before 37 (Tuesday 08:00), 31 untimed before 32; 35 and 30 left.
  EXPECT_EQ(ids(ranking.entries), (std::vector<std::uint64_t>{99, 33, 34, 36, 38, 37, 31}));
  EXPECT_EQ(ranking.rest, 3U);
  // Ticket 33 is both picked and a candidate: it is reported as Picked with tier 0 but keeps the
  // days of its own ranked entry.
  EXPECT_EQ(ranking.entries[1].reason, PlanReason::Picked);
  EXPECT_EQ(ranking.entries[1].tier, 0);
  EXPECT_EQ(ranking.entries[1].days, 1U);  // from its ranked entry
  // waiting counts all four waits, 32, 33, 34 and 36, including the picked one. reminders counts
  // the due reminder on 37.
  EXPECT_EQ(ranking.waiting, 4U);
  EXPECT_EQ(ranking.reminders, 1U);
  // 34 and 36 both waited three working days; 34, the earlier in the input, is named.
  EXPECT_EQ(ranking.longest_wait, (plan::LongestWait{34, 3}));

  // 35 outranks 30 within tier 4 by its priority.
  const auto wide = plan::rank_entries(candidates, {}, {}, now_, 20, 2);
  // The untimed 31 leads tier 3, then waits follow by reaction time: 33 at 08:00 before 32 at
  // 12:00.
  EXPECT_EQ(ids(wide.entries), (std::vector<std::uint64_t>{34, 36, 38, 37, 31, 33, 32, 35, 30}));
  EXPECT_EQ(wide.rest, 0U);
}

TEST_F(PlanEntries, SkipsHoldUntilALaterReaction) {
  std::vector<plan::PlanCandidate> candidates(3);
  candidates[0].ticket_id = 1;
  candidates[0].reaction_at = at("2025-03-12T08:00:00Z");
  candidates[0].reminder_at = at("2025-03-12T07:00:00Z");
  candidates[1].ticket_id = 2;
  candidates[1].reaction_at = at("2025-03-12T10:00:00Z");
  candidates[2].ticket_id = 3;
  candidates[2].carry.carried = true;
  // Builds a skip lasting through today, with the time it was made only when one is given.
  auto skip = [](std::uint64_t id, std::optional<const char*> when) {
    briefing::Skip s;
    s.issueId = id;
    s.until = ymd("2025-03-12");
    if (when) s.at = *json::DateTime::parse(*when);
    return s;
  };
  const std::vector<briefing::Skip> skips{skip(1, "2025-03-12T09:00:00Z"), skip(2, "2025-03-12T09:00:00Z"),
                                          skip(3, std::nullopt)};
  const auto ranking = plan::rank_entries(candidates, skips, std::vector<std::uint64_t>{1, 3}, now_, 5, 2);
  // 1's reaction came before its skip, 3's skip has no time: both hold, even
  // against a pick. 2 reacted after the skip and is back.
  ASSERT_EQ(ranking.skips.size(), 2U);
  // The held skips come back in the order given.
  EXPECT_EQ(ranking.skips[0].issueId, 1U);
  EXPECT_EQ(ranking.skips[1].issueId, 3U);
  EXPECT_EQ(ids(ranking.entries), (std::vector<std::uint64_t>{2}));
  // Only 2 is left to count as waiting. The due reminder on 1 is not tallied because 1 is held.
  EXPECT_EQ(ranking.waiting, 1U);
  EXPECT_EQ(ranking.reminders, 0U);
  // 2 reacted this morning, so its longest wait is 0 working days.
  EXPECT_EQ(ranking.longest_wait, (plan::LongestWait{2, 0}));
}

// A picked ticket still takes its due date as due_soon, its carry and its above_default flag from
// the candidate.
TEST_F(PlanEntries, PickedEntriesTakeTheirCandidatesFacts) {
  plan::PlanCandidate c;
  c.ticket_id = 5;
  c.due_date = ymd("2025-03-13");
  c.carry = {2, ymd("2025-03-10"), false};
  c.default_rank = 1;
  c.priority_rank = 2;
  const auto ranking = plan::rank_entries(std::vector{c}, {}, std::vector<std::uint64_t>{5}, now_, 5, 2);
  ASSERT_EQ(ranking.entries.size(), 1U);
  const plan::PlanEntry& e = ranking.entries[0];
  EXPECT_EQ(e.reason, PlanReason::Picked);
  EXPECT_EQ(e.due_soon, ymd("2025-03-13"));
  EXPECT_EQ(e.carry, (plan::Carry{2, ymd("2025-03-10")}));
  EXPECT_TRUE(e.above_default);
  EXPECT_EQ(ranking.rest, 0U);
}

// Each of the seven reasons must map to its lower-case name.
TEST(PlanReasonName, EveryReasonHasItsName) {
  const std::pair<PlanReason, const char*> names[] = {
      {PlanReason::Wait, "wait"},     {PlanReason::Reminder, "reminder"}, {PlanReason::Promised, "promised"},
      {PlanReason::Due, "due"},       {PlanReason::Picked, "picked"},     {PlanReason::Carried, "carried"},
      {PlanReason::Fill, "fill"},
  };
  for (const auto& [reason, name] : names) EXPECT_EQ(plan::plan_reason_name(reason), name);
}

}  // namespace
