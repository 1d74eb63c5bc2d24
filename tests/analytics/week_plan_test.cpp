#include "analytics/week_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/dates.h"

namespace {

using testing_support::Journal;
using testing_support::Ticket;
using plan::PlanReason;
using K = habits::HabitKind;

constexpr std::uint64_t kMe = 9;

calendar::Timestamp at(const char* text) { return *calendar::parse_date(text); }
using testing_support::ymd;

habits::Entry event(K kind, std::uint64_t ticket, const char* when) {
  return {kind, ticket, *json::DateTime::parse(when), std::nullopt};
}

// The user's week in March 2025, no holidays, UTC. Statuses: 1 New, 2 In
// progress, 3 Resolved (open, but the resolved status), 5 Closed. Tickets the
// user wrote and holds carry no reaction of their own.
class WeekPlan : public ::testing::Test {
 protected:
  calendar::ScopedCalendar no_holidays_{calendar::Calendar{std::nullopt, calendar::NoHolidays{}}};
  platform::ScopedZone utc_{"Etc/UTC"};
  cache::LoadedData cache_;
  files::TeamSettings team_;
  plan::PlanInputs day_;
  const std::optional<cache::Me> me_ = cache::Me{kMe, "me", "Me"};

  void SetUp() override {
    cache_.openStatusIds = {1, 2, 3};
    cache_.lookups.statuses = {{1, "New"}, {2, "In progress"}, {3, "Resolved"}, {5, "Closed"}};
    cache_.lookups.resolved_status_id = 3;
    cache_.lookups.priority_order = {1, 2, 3};
    cache_.lookups.default_priority_id = 2;
    add(Ticket(20).author(kMe).assigned(kMe).status(2, "In progress").subject("Carry me"));
    add(Ticket(21).author(kMe).assigned(kMe).status(1, "New").subject("Left here")
            .journal(Journal(210).by(kMe).at("2025-03-07T15:00:00Z").notes("<p>Working</p>")));
    add(Ticket(22).author(kMe).assigned(kMe).status(1, "New"), "2025-03-10");
    add(Ticket(23).author(kMe).assigned(kMe).status(3, "Resolved"), "2025-03-10");
    add(Ticket(25).assigned(kMe).status(1, "New").created("2025-03-06T09:00:00Z"));
    add(Ticket(26).author(kMe).assigned(4).status(1, "New")
            .journal(Journal(260).by(kMe).at("2025-03-04T11:00:00Z").notes("<p>Zrobię to jutro</p>")));
    cache::Issue high = Ticket(27).author(kMe).assigned(kMe).status(1, "New");
    high.priority = {3, "High"};
    add(high);
    add(Ticket(28).author(kMe).assigned(kMe).status(5, "Closed"));
    day_.habits = {event(K::Picked, 20, "2025-03-07T10:00:00Z")};
    day_.view = "https://tracker.example";
  }

  void add(cache::Issue t, std::optional<std::string> due = std::nullopt) {
    t.due_date = std::move(due);
    cache_.issues[t.id] = std::move(t);
  }

  plan::WeekPlan build(const char* now, std::optional<cache::Me> user) {
    learn::Store store;
    return plan::build_week_plan(team_, cache_, user, day_, at(now), false, store);
  }
  plan::WeekPlan build(const char* now) { return build(now, me_); }
};

struct Row {
  std::uint64_t id;
  PlanReason reason;
  std::uint8_t tier;
  std::uint32_t days;
};

void expect_entries(const plan::WeekPlan& plan, std::initializer_list<Row> rows) {
  ASSERT_EQ(plan.ranking.entries.size(), rows.size());
  std::size_t i = 0;
  for (const Row& row : rows) {
    const plan::PlanEntry& e = plan.ranking.entries[i++];
    EXPECT_EQ(e.ticket_id, row.id) << i;
    EXPECT_EQ(e.reason, row.reason) << row.id;
    EXPECT_EQ(e.tier, row.tier) << row.id;
    EXPECT_EQ(e.days, row.days) << row.id;
  }
}

std::vector<std::uint64_t> assigned_ids(const plan::WeekPlan& plan) {
  std::vector<std::uint64_t> ids;
  for (const auto& row : plan.assigned) ids.push_back(row.ticket_id);
  return ids;
}

TEST_F(WeekPlan, MondayMorningWithCarryOver) {
  ticket_reminders::Reminder reminder;
  reminder.issueId = 30;  // not cached
  reminder.at = *json::DateTime::parse("2025-03-09T12:00:00Z");
  day_.reminders = {reminder};

  const plan::WeekPlan plan = build("2025-03-10T08:00:00Z");
  // 25 waited 2 working days for the assignment; 22 is due today; 26's
  // "jutro" of Tuesday meant Wednesday; 30's reminder has come; 20 was
  // picked on Friday and left as it was.
  expect_entries(plan, {{25, PlanReason::Wait, 1, 2},
                        {22, PlanReason::Due, 1, 0},
                        {26, PlanReason::Promised, 2, 0},
                        {30, PlanReason::Reminder, 2, 0},
                        {20, PlanReason::Carried, 3, 5}});
  EXPECT_EQ(plan.ranking.entries[4].carry, (plan::Carry{1, ymd("2025-03-07")}));
  EXPECT_EQ(plan.ranking.rest, 0U);
  EXPECT_EQ(plan.ranking.waiting, 1U);
  EXPECT_EQ(plan.ranking.reminders, 1U);
  EXPECT_EQ(plan.leftOff, (plan::LeftOff{21, "Left here"}));
  EXPECT_EQ(plan.week, std::nullopt);
  EXPECT_EQ(plan.reasons, (std::map<std::uint64_t, std::string>{{25, "Author assigned it to you"},
                                                                 {26, "Your comment: “jutro”"}}));
  std::vector<std::uint64_t> viewed;
  for (const auto& [id, view] : plan.views) viewed.push_back(id);
  EXPECT_EQ(viewed, (std::vector<std::uint64_t>{20, 22, 25, 26}));
  // 23 is resolved, 28 closed; both remaining rows have 5 days in status.
  EXPECT_EQ(assigned_ids(plan), (std::vector<std::uint64_t>{21, 27}));
  EXPECT_EQ(plan.assigned[0].days_in_status, 5U);
}

TEST_F(WeekPlan, ADayWithPicksFillsUpToFive) {
  day_.habits.push_back(event(K::Picked, 27, "2025-03-12T08:00:00Z"));
  day_.picks = {27, 23, 99};  // 23 is the user's and resolved, 99 not cached
  const plan::WeekPlan plan = build("2025-03-12T10:00:00Z");
  // Four entries leave one slot: the rule order gives 20 (7 days in status,
  // the same as 21, smaller id).
  expect_entries(plan, {{27, PlanReason::Picked, 0, 7},
                        {25, PlanReason::Wait, 1, 4},
                        {22, PlanReason::Due, 1, 0},
                        {26, PlanReason::Promised, 2, 0},
                        {20, PlanReason::Fill, 5, 7}});
  EXPECT_EQ(plan.leftOff, std::nullopt);  // the day has started
  EXPECT_EQ(assigned_ids(plan), (std::vector<std::uint64_t>{21}));
}

TEST_F(WeekPlan, AKeptMemoServesOnlyItsCacheAndUser) {
  const char* now = "2025-03-10T08:00:00Z";
  const plan::WeekPlan fresh = build(now);
  auto with = [&](const cache::LoadedData& cache, std::optional<cache::Me> user, plan::PlanMemo& memo) {
    learn::Store store;
    return plan::build_week_plan(team_, cache, user, day_, at(now), false, store, memo);
  };

  // Filled for another user first, the memo is not theirs to give to me.
  plan::PlanMemo memo;
  const plan::WeekPlan other = with(cache_, cache::Me{4, "other", "Other"}, memo);
  EXPECT_NE(other.ranking.entries, fresh.ranking.entries);
  for (int repeat = 0; repeat < 2; ++repeat) {
    const plan::WeekPlan kept = with(cache_, me_, memo);
    EXPECT_EQ(kept.ranking.entries, fresh.ranking.entries);
    EXPECT_EQ(kept.reasons, fresh.reasons);
  }

  // The day's accepted marks still count on a kept reaction: 25 waits no more.
  day_.accepted = {{25, 1}};
  const plan::WeekPlan accepted = with(cache_, me_, memo);
  ASSERT_FALSE(accepted.ranking.entries.empty());
  EXPECT_NE(accepted.ranking.entries[0].ticket_id, 25U);
  EXPECT_FALSE(accepted.reasons.contains(25));
  day_.accepted.clear();

  // Another cache, in which 25 waits for nobody, is worked out afresh.
  cache::LoadedData changed = cache_;
  changed.issues.at(25).author.id = kMe;
  const plan::WeekPlan other_cache = with(changed, me_, memo);
  EXPECT_TRUE(std::none_of(other_cache.ranking.entries.begin(), other_cache.ranking.entries.end(),
                           [](const plan::PlanEntry& e) { return e.ticket_id == 25 && e.reason == PlanReason::Wait; }));
}

TEST_F(WeekPlan, LeftOffSkipsClosedTicketsAndTodaysTouches) {
  // A later touch on a ticket no longer open, and one of today.
  day_.habits.push_back(event(K::Opened, 28, "2025-03-09T18:00:00Z"));
  day_.habits.push_back(event(K::Nudged, 27, "2025-03-10T07:00:00Z"));
  cache_.issues[27].journals.push_back(Journal(270).by(kMe).at("2025-03-10T07:30:00Z"));
  EXPECT_EQ(build("2025-03-10T08:00:00Z").leftOff, (plan::LeftOff{21, "Left here"}));

  // A habit touch at the very time of a journal loses to the journal.
  day_.habits.push_back(event(K::Acted, 20, "2025-03-07T15:00:00Z"));
  EXPECT_EQ(build("2025-03-10T08:00:00Z").leftOff, (plan::LeftOff{21, "Left here"}));

  day_.habits.push_back(event(K::Opened, 20, "2025-03-10T07:00:00Z"));
  EXPECT_EQ(build("2025-03-10T08:00:00Z").leftOff, std::nullopt);
}

TEST_F(WeekPlan, FridayReviewFromTwoInTheAfternoon) {
  day_.habits = {
      event(K::Picked, 27, "2025-03-12T08:00:00Z"),  // hours that day: moved
      event(K::Picked, 21, "2025-03-13T09:00:00Z"),
      event(K::Picked, 21, "2025-03-11T09:00:00Z"),  // earliest pick of 21
      event(K::Picked, 20, "2025-03-07T09:00:00Z"),  // last week
  };
  cache_.myDays[27] = {{ymd("2025-03-12"), 2.0}};
  cache_.myDays[21] = {{ymd("2025-03-10"), 3.0}};  // before the pick only
  auto closed = [&](std::uint64_t id, std::uint64_t holder, const char* on, double estimate, double logged) {
    cache::Issue t = Ticket(id).author(kMe).assigned(holder).status(5, "Closed").closed_on(on).estimate(estimate);
    cache_.issues[id] = t;
    cache_.myHours[id] = logged;
  };
  closed(40, kMe, "2025-03-11T10:00:00Z", 4, 5);
  closed(41, kMe, "2025-03-13T10:00:00Z", 6, 7.5);
  closed(42, kMe, "2025-03-13T10:00:00Z", 0, 3);   // no estimate
  closed(43, kMe, "2025-03-07T10:00:00Z", 2, 9);   // last week
  closed(44, 4, "2025-03-12T10:00:00Z", 2, 9);     // a teammate's

  EXPECT_EQ(build("2025-03-13T23:59:00Z").week, std::nullopt);  // Thursday
  EXPECT_EQ(build("2025-03-14T13:59:59Z").week, std::nullopt);
  EXPECT_EQ(build("2025-03-14T14:00:00Z").week, (plan::WeekReview{2, 1, 25}));

  // One pair: no percentage; no picks either: no review.
  cache_.issues.erase(41);
  EXPECT_EQ(build("2025-03-14T14:00:00Z").week, (plan::WeekReview{2, 1, std::nullopt}));
  day_.habits.clear();
  EXPECT_EQ(build("2025-03-14T14:00:00Z").week, std::nullopt);
  // Two pairs without picks: a review with the percentage only.
  closed(41, kMe, "2025-03-13T10:00:00Z", 4, 2);  // 7 of 8 hours
  EXPECT_EQ(build("2025-03-14T14:00:00Z").week, (plan::WeekReview{0, 0, -13}));  // -12.5
}

TEST_F(WeekPlan, WithoutAUserOnlyRemindersAndPicksCount) {
  ticket_reminders::Reminder reminder;
  reminder.issueId = 22;
  reminder.at = *json::DateTime::parse("2025-03-09T12:00:00Z");
  day_.reminders = {reminder, reminder};
  day_.reminders[1].at = *json::DateTime::parse("2025-03-10T07:00:00Z");
  day_.picks = {23};  // resolved, but nobody is signed in to be done with it
  const plan::WeekPlan plan = build("2025-03-10T08:00:00Z", std::nullopt);
  expect_entries(plan, {{23, PlanReason::Picked, 0, 5}, {22, PlanReason::Reminder, 2, 0}});
  EXPECT_EQ(plan.leftOff, std::nullopt);
  EXPECT_EQ(plan.week, std::nullopt);
  EXPECT_TRUE(plan.assigned.empty());
  EXPECT_TRUE(plan.reasons.empty());
}

TEST(RoundPercentage, HalvesAwayFromZeroAndSaturating) {
  const std::pair<double, std::int64_t> cases[] = {
      {25.0, 25},
      {12.5, 13},
      {-12.5, -13},
      {-50.0, -50},
      {0.49, 0},
      {std::nan(""), 0},
      {1e300, std::numeric_limits<std::int64_t>::max()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::max()},
      {-1e300, std::numeric_limits<std::int64_t>::min()},
  };
  for (const auto& [percentage, rounded] : cases) EXPECT_EQ(plan::round_percentage(percentage), rounded) << percentage;
}

}  // namespace
