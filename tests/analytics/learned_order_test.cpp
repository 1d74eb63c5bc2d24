// Expected scores, weights and orders below were computed apart from this
// code, by a short Python script following the formulas step by step
// (refit, score, precision, upper-confidence score, team draft), and pasted
// here as data.
#include "analytics/learned_order.h"

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "support/data_files.h"

namespace {

using calendar::Date;
using learn::Day;
using learn::Example;
using learn::Mode;
using learn::Outcome;
using learn::PickReason;
using learn::Store;
using namespace std::chrono;

using testing_support::ymd;

// Dereferences both the parse result and its instant, so every text passed in must be a valid
// date-time that converts to an instant.
platform::Instant at(std::string_view text) { return *json::DateTime::parse(text)->instant(); }

// Builds a habit entry of the given kind for one ticket at the given UTC time, leaving the entry's
// last, optional field empty.
habits::Entry event(habits::HabitKind kind, std::uint64_t ticket, std::string_view when) {
  return habits::Entry{kind, ticket, *json::DateTime::parse(when), std::nullopt};
}

// ---- The file ---------------------------------------------------------------

TEST(LearnStoreFile, ReadsObjectAndPositionalForms) {
  // Each example and each day may be written either as an object with named keys or as a
  // positional array. An unknown key such as "future" is accepted, and a null outcome reads as no
  // outcome. A mode can also be written as an object keyed by its name, as in {"rules": null}.
  const auto store = files::parse_learn_store_json(R"({
    "version": 3, "bias": -0.5, "weights": {"project:1": 0.25, "age:0-2": 1},
    "examples": [
      {"on": "2025-01-02", "issueId": 7, "x": {"project:1": 1}, "row": 1, "rank": 2,
       "outcome": {"acted": true, "weight": 3}, "future": [1, {"a": 2}]},
      ["2025-01-03", 8, {"tracker:2": 1.0}, true],
      {"on": "2025-01-03", "issueId": 9, "x": {}, "outcome": null}
    ],
    "days": [
      {"on": "2025-01-02", "mode": "model", "order": [7, 8], "explored": 8},
      ["2025-01-03", {"rules": null}, [], [1], [2], null, true]
    ],
    "names": {"project:1": "Portal"}
  })");
  ASSERT_TRUE(store.has_value()) << store.error().message();
  Store expected;
  expected.version = 3;
  expected.bias = -0.5;
  // Weights compare as a map, so their order in the file does not matter, and the integer 1 reads
  // as 1.0.
  expected.weights = {{"age:0-2", 1.0}, {"project:1", 0.25}};
  // Example fields run in the order date, ticket, features, unshown flag, row, rank, outcome. The
  // positional form fills only the first four, so its row, rank and outcome stay empty.
  expected.examples = {
      Example{ymd(2025, 1, 2), 7, {{"project:1", 1.0}}, false, 1, 2, Outcome{true, 3.0}},
      Example{ymd(2025, 1, 3), 8, {{"tracker:2", 1.0}}, true, std::nullopt, std::nullopt, std::nullopt},
      Example{ymd(2025, 1, 3), 9, {}, false, std::nullopt, std::nullopt, std::nullopt},
  };
  // Day fields run in the order date, mode, order, model list, rules list, explored ticket,
  // checked flag. The positional day maps its fourth and fifth entries to the model and rules
  // lists.
  expected.days = {
      Day{ymd(2025, 1, 2), Mode::Model, {7, 8}, {}, {}, 8, false},
      Day{ymd(2025, 1, 3), Mode::Rules, {}, {1}, {2}, std::nullopt, true},
  };
  expected.names = {{"project:1", "Portal"}};
  EXPECT_EQ(*store, expected);

  // Only "version" has to be present; every other field falls back to the default-constructed
  // store.
  const auto only_version = files::parse_learn_store_json(R"({"version": 3})");
  ASSERT_TRUE(only_version.has_value());
  Store bare;
  bare.version = 3;
  EXPECT_EQ(*only_version, bare);
}

TEST(LearnStoreFile, RefusesWhatDoesNotRead) {
  // Each text breaks one rule: a mode name in capitals, a fractional or negative row, a
  // non-integer issueId, a date that does not exist, a missing "x", an outcome without its weight,
  // a repeated key, two top-level values, a version of 2^32, a missing version, a top-level array,
  // and a positional day with an eighth entry.
  const char* const refused[] = {
      R"({"version": 1, "days": [{"on": "2025-01-02", "mode": "Model"}]})",
      R"({"version": 1, "examples": [{"on": "2025-01-02", "issueId": 1, "x": {}, "row": 1.5}]})",
      R"({"version": 1, "examples": [{"on": "2025-01-02", "issueId": 1, "x": {}, "row": -1}]})",
      R"({"version": 1, "examples": [{"on": "2025-01-02", "issueId": 1.0, "x": {}}]})",
      R"({"version": 1, "examples": [{"on": "2025-02-30", "issueId": 1, "x": {}}]})",
      R"({"version": 1, "examples": [{"on": "2025-01-02", "issueId": 1}]})",
      R"({"version": 1, "examples": [{"on": "2025-01-02", "issueId": 1, "x": {}, "outcome": {"acted": true}}]})",
      R"({"version": 1, "bias": 0.5, "bias": 0.5})",
      R"({"version": 1} {"version": 1})",
      R"({"version": 4294967296})",
      R"({"bias": 1})",
      R"(["2025-01-02"])",
      R"({"version": 1, "days": [["2025-01-02", "cold", [], [], [], null, false, 1]]})",
  };
  // The streamed text names the case that was wrongly accepted.
  for (const char* text : refused) EXPECT_FALSE(files::parse_learn_store_json(text).has_value()) << text;
}

TEST(LearnStoreFile, AMissingOrBrokenFileLoadsAsTheEmptyStore) {
  // Gives each test its own folder, so earlier files cannot leak into the loads below.
  testing_support::DataFolder folder;
  const auto shared = folder.dir.path();
  // With no file present, loading yields the default store rather than an error.
  EXPECT_EQ(learn::load_learn_store(shared, "team"), Store{});
  // The file name carries the team name between "plan_learn." and ".json", so each team reads only
  // its own file.
  folder.put("plan_learn.team.json", R"({"version": 2, "bias": 0.5})");
  EXPECT_EQ(learn::load_learn_store(shared, "team").bias, 0.5);
  EXPECT_EQ(learn::load_learn_store(shared, "other"), Store{});
  // The trailing comma makes this text unparsable.
  folder.put("plan_learn.team.json", R"({"version": 2, "bias": 0.5,)");
  // A file that fails to parse also loads as the default store.
  EXPECT_EQ(learn::load_learn_store(shared, "team"), Store{});
  // The unreadable file is left on disk; it is neither removed nor overwritten by loading.
  EXPECT_TRUE(std::filesystem::exists(folder.at("plan_learn.team.json")));
}

// ---- Scores -----------------------------------------------------------------

TEST(LearnedScores, ScoreBonusAndPrecision) {
  Store store;
  store.bias = 0.25;
  store.weights = {{"project:1", 0.5}, {"recent_hours", -1.0}};
  store.examples = {
      Example{ymd(2025, 1, 9), 1, {{"project:1", 1.0}, {"recent_hours", 0.5}}, false, 0, 1, Outcome{true, 3.0}},
      Example{ymd(2024, 12, 26), 2, {{"project:1", 1.0}}, false, 0, std::nullopt, Outcome{false, 1.0}},
      Example{ymd(2025, 1, 9), 3, {{"tracker:1", 1.0}}, true, std::nullopt, 0, std::nullopt},
  };
  // "tracker:1" has no weight, so it adds nothing to the score, but it still enters the bonus
  // below.
  const learn::FeatureMap x{{"project:1", 1.0}, {"recent_hours", 0.5}, {"tracker:1", 1.0}};
  // 0.25 + 0.5 - 0.5 - 0.5 ln 3
  EXPECT_DOUBLE_EQ(learn::score(store, x, 2), -0.29930614433405489);
  // With no bias, no weights and a last argument of 0, every term of the score is zero.
  EXPECT_DOUBLE_EQ(learn::score(Store{}, x, 0), 0.0);

  // d = 0 counts whole, the example of 14 days before by half.
  const learn::PrecisionMap precision = learn::precision_map(store, ymd(2025, 1, 9));
  // Only features of settled examples get a precision entry; "tracker:1" appears only in the
  // unsettled third example, so it has none.
  ASSERT_EQ(precision.size(), 2u);
  EXPECT_DOUBLE_EQ(precision.at("project:1"), 1.8572015005684481);
  EXPECT_DOUBLE_EQ(precision.at("recent_hours"), 1.1870635009218853);
  const auto [upper, bonus] = learn::score_with_bonus(store, x, 2, precision);
  // The bonus matches sqrt(Σ x²/precision) with precision 1 for a feature without an entry:
  // 1/1.8572 + 0.25/1.1871 + 1/1 = 1.7491, and its square root is 1.3225.
  EXPECT_DOUBLE_EQ(bonus, 1.3225158845919684);
  // The upper score is the plain score plus the bonus: -0.2993 + 1.3225 = 1.0232.
  EXPECT_DOUBLE_EQ(upper, 1.0232097402579137);

  // Nothing settled: the bonus is the length of the feature vector.
  EXPECT_DOUBLE_EQ(learn::score_with_bonus(Store{}, x, 0, {}).second, 1.5);
}

TEST(LearnedScores, DayNumbersCountFromTheCommonEra) {
  // Day 1 is 0001-01-01, so these numbers run on the proleptic Gregorian calendar.
  EXPECT_EQ(learn::day_number(ymd(1, 1, 1)), 1);
  // Monday 2025-01-06; the ordering tests further down take this number mod 4 to choose how a day
  // is ordered.
  EXPECT_EQ(learn::day_number(ymd(2025, 1, 6)), 739257);
  EXPECT_EQ(learn::day_number(ymd(2025, 1, 9)), 739260);
}

TEST(LearnedScores, TeamDraftTakesTurnsFromTheSeed) {
  struct Case {
    std::vector<std::uint64_t> a, b;
    std::int64_t seed;
    learn::Interleaved expected;
  };
  // Each side places its best ticket that is not yet placed and is credited with it. Seed 369628
  // lets A lead the first pair and 369629 lets B lead. In both traces the second pair comes in the
  // reverse order of the first.
  const Case cases[] = {
      {{3, 1, 4, 2}, {1, 2, 3, 4}, 369628, {{3, 1, 2, 4}, {3, 4}, {1, 2}}},
      {{3, 1, 4, 2}, {1, 2, 3, 4}, 369629, {{1, 3, 4, 2}, {3, 4}, {1, 2}}},
      // A runs dry: B places the rest, credited to B.
      {{5}, {1, 2, 3}, 0, {{5, 1, 2, 3}, {5}, {1, 2, 3}}},
      {{}, {}, 7, {}},
  };
  // Interleaved compares as a whole: the merged order plus the tickets credited to each side.
  for (const Case& c : cases) EXPECT_EQ(learn::interleave_rankings(c.a, c.b, c.seed), c.expected) << c.seed;
}

// ---- Learning ---------------------------------------------------------------

class LearningTest : public ::testing::Test {
 protected:
  // Fixing the zone and the calendar for every test makes local days, midnights and working days
  // independent of the machine running the tests.
  platform::ScopedZone zone_{"Europe/Warsaw"};
  calendar::ScopedCalendar calendar_{calendar::Calendar{}};
};

// Settling keeps the remaining examples in their original order and drops the rest. It drops
// examples with no evidence, those from an inactive day, and those 60 days old. Each kept example
// from an active past day gets an outcome. Today's example stays unsettled.
TEST_F(LearningTest, SettlesAndPrunesAcrossTheYearEnd) {
  // Today is Thursday 2 January 2025. The user worked on Monday 30
  // December, not on Tuesday 31, and opened a ticket at 00:30 local on the
  // 1st (still the 31st in UTC).
  const Date today = ymd(2025, 1, 2);
  const std::vector<habits::Entry> events{
      event(habits::HabitKind::Picked, 2, "2024-12-30T10:00:00Z"),
      event(habits::HabitKind::Skipped, 4, "2024-12-30T11:00:00Z"),
      event(habits::HabitKind::Opened, 4, "2024-12-30T12:00:00Z"),
      event(habits::HabitKind::Opened, 8, "2024-12-31T23:30:00Z"),
  };
  // Hours of a ticket that has no example still mark 30 December as worked, while 0.0 hours on the
  // 31st do not make it active.
  const std::map<std::uint64_t, std::map<Date, double>> hours{
      {1, {{ymd(2024, 12, 31), 0.0}}},
      {7, {{ymd(2024, 12, 30), 2.0}}},
  };
  Store store;
  const Outcome unsettled_old{true, 3.0};
  store.examples = {
      Example{ymd(2024, 12, 30), 1, {{"project:1", 1}, {"age:0-2", 1}}, false, 2, 0, {}},          // shown, ignored
      Example{ymd(2024, 12, 30), 2, {{"project:2", 1}, {"age:0-2", 1}}, true, {}, 1, {}},          // picked
      Example{ymd(2024, 12, 30), 3, {{"project:1", 1}}, true, {}, 2, {}},                          // no evidence
      Example{ymd(2024, 12, 31), 1, {{"project:1", 1}}, false, 0, 0, {}},                          // day off
      Example{ymd(2025, 1, 1), 8, {{"project:8", 1}}, false, 0, 4, {}},                            // opened
      Example{ymd(2024, 11, 3), 5, {{"project:99", 1}}, false, 0, 0, unsettled_old},               // 60 days
      Example{ymd(2024, 11, 4), 5, {{"project:5", 1}, {"recent_hours", 0.5}}, false, 0, 3, Outcome{true, 1.0}},
      Example{today, 1, {{"project:1", 1}}, true, {}, 0, {}},                                      // today
      Example{ymd(2024, 12, 30), 4, {{"project:2", 1}, {"prio:above_default", 1}}, false, 1, 3, {}},  // skipped
  };
  // The Cold day of 18 December is 15 days before today and is pruned, while the day of the 19th,
  // 14 days back, is kept.
  store.days = {Day{ymd(2024, 12, 18), Mode::Cold}, Day{ymd(2024, 12, 19), Mode::Model}, Day{today, Mode::Rules}};
  // After the step, names survive only for features still used by a kept example. "project:99"
  // goes with its pruned example, and "status:3" was never used.
  store.names = {{"project:1", "Portal"}, {"project:99", "Old"}, {"status:3", "Done"}};

  learn::learning_step(store, learn::Evidence(events, hours), today);

  // A ticket shown at row 2 but ignored settles as not acted with weight 1/1.5. A pick weighs 3,
  // an open weighs 1, and a shown ticket that was skipped weighs 3 against.
  const std::vector<std::pair<std::uint64_t, std::optional<Outcome>>> kept{
      {1, Outcome{false, 1 / 1.5}}, {2, Outcome{true, 3.0}}, {8, Outcome{true, 1.0}},
      {5, Outcome{true, 1.0}},      {1, std::nullopt},       {4, Outcome{false, 3.0}},
  };
  ASSERT_EQ(store.examples.size(), kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(store.examples[i].issueId, kept[i].first) << i;
    EXPECT_EQ(store.examples[i].outcome, kept[i].second) << i;
  }
  ASSERT_EQ(store.days.size(), 2u);
  EXPECT_EQ(store.days[0].on, ymd(2024, 12, 19));
  // Features without a recorded name, such as "project:2", get none from settling.
  EXPECT_EQ(store.names, (std::map<std::string, std::string>{{"project:1", "Portal"}}));

  // The refit uses every settled example, including the older one of 4 November that kept its
  // outcome.
  EXPECT_DOUBLE_EQ(store.bias, 0.46306206942447214);
  // "recent_hours" ends at exactly half of "project:5". Both appear only in the same single
  // example, where recent_hours has the value 0.5.
  const std::map<std::string, double> weights{
      {"age:0-2", 0.9991100623731054},      {"prio:above_default", -1.5306142429906011},
      {"project:1", -0.7392189816382054},   {"project:2", 0.2150398537622044},
      {"project:5", 0.059619089939678384},  {"project:8", 0.9166430398120293},
      {"recent_hours", 0.029809544969839192},
  };
  ASSERT_EQ(store.weights.size(), weights.size());
  for (const auto& [name, w] : weights) EXPECT_DOUBLE_EQ(store.weights.at(name), w) << name;
}

// With no outcome left to learn from, the refit resets the bias to 0 and clears the weights, while
// today's unsettled example is kept.
TEST_F(LearningTest, NothingSettledRefitsToNothing) {
  Store store;
  store.bias = 2;
  store.weights = {{"project:1", 1.0}};
  store.examples = {Example{ymd(2025, 1, 2), 1, {{"project:1", 1}}, true, {}, 0, {}}};
  learn::learning_step(store, learn::Evidence({}, {}), ymd(2025, 1, 2));
  EXPECT_EQ(store.bias, 0.0);
  EXPECT_TRUE(store.weights.empty());
  EXPECT_EQ(store.examples.size(), 1u);
}

// A store with `settled` old outcomes and one compared day yesterday whose
// model and rules sides were shown `n` tickets each, of which the user
// picked `acted`.
struct Sample {
  // The number of tickets one side showed and how many of them the user picked.
  std::size_t n = 0, acted = 0;
};
// Appends to the caller's events the picks of the first `acted` tickets of each side, plus one
// open of ticket 999. That open makes 8 January active even when nothing was picked.
Store compared_store(std::size_t settled, Sample model, Sample rules, std::vector<habits::Entry>& events) {
  const Date day = ymd(2025, 1, 8);
  Store store;
  // Every filler example is already settled as acted, so `settled` alone sets how many outcomes
  // choose_mode can count.
  for (std::size_t i = 0; i < settled; ++i)
    store.examples.push_back(Example{ymd(2024, 12, 20), 1000 + i, {{"project:1", 1}}, false, 0, 0, Outcome{true, 1}});
  Day compared{day, Mode::Model};
  // Marking the day checked, with both lists filled, makes it a compared day like the one a
  // team-draft day records.
  compared.checked = true;
  // One counter serves both sides, so the model and rules lists never share a ticket.
  std::uint64_t id = 1;
  auto side = [&](Sample s, std::vector<std::uint64_t>& list) {
    for (std::size_t i = 0; i < s.n; ++i, ++id) {
      list.push_back(id);
      store.examples.push_back(Example{day, id, {{"project:1", 1}}, false, 0, 0, {}});
      if (i < s.acted) events.push_back(event(habits::HabitKind::Picked, id, "2025-01-08T10:00:00Z"));
    }
  };
  side(model, compared.model);
  side(rules, compared.rules);
  // Ticket 999 is in neither list and has no example, so it only makes the day active.
  events.push_back(event(habits::HabitKind::Opened, 999, "2025-01-08T09:00:00Z"));
  store.days.push_back(compared);
  return store;
}

TEST_F(LearningTest, TheModeFollowsTheSideTheUserFollowed) {
  struct Case {
    const char* name;
    std::size_t settled;
    Sample model, rules;
    Mode expected;
  };
  // 19 settled outcomes keep the store cold whatever the day shows. 0.4 against 0.5 switches to
  // rules, but 0.4 against 0.45 does not. A model side of only 9 shown does not count.
  const Case cases[] = {
      {"19 settled is cold", 19, {10, 0}, {10, 10}, Mode::Cold},
      {"rules ahead by 0.1", 20, {10, 4}, {10, 5}, Mode::Rules},
      {"rules ahead by 0.05 only", 20, {10, 4}, {20, 9}, Mode::Model},
      {"a model sample of 9", 20, {9, 0}, {10, 10}, Mode::Model},
      {"model ahead", 20, {10, 9}, {10, 1}, Mode::Model},
  };
  for (const Case& c : cases) {
    std::vector<habits::Entry> events;
    const Store store = compared_store(c.settled, c.model, c.rules, events);
    EXPECT_EQ(learn::choose_mode(store, learn::Evidence(events, {}), ymd(2025, 1, 9)), c.expected) << c.name;
  }
  // The compared day is only counted once it is past and was active.
  std::vector<habits::Entry> events;
  const Store store = compared_store(20, {10, 4}, {10, 5}, events);
  // Without events the compared day was not active.
  EXPECT_EQ(learn::choose_mode(store, learn::Evidence({}, {}), ymd(2025, 1, 9)), Mode::Model);
  // On the compared day itself the day is not yet past.
  EXPECT_EQ(learn::choose_mode(store, learn::Evidence(events, {}), ymd(2025, 1, 8)), Mode::Model);
  // Fifteen days after the compared day, the lead of the rules side no longer changes the mode.
  EXPECT_EQ(learn::choose_mode(store, learn::Evidence(events, {}), ymd(2025, 1, 23)), Mode::Model);
}

// ---- Ordering the day -------------------------------------------------------

// Rows and the week plan's ranking as the ordering sees them.
struct OrderRow {
  std::uint64_t ticket_id = 0;
  // The reason for a row placed by the model; it stays empty for rows placed by the rules.
  std::optional<PickReason> learned;
  // The defaulted equality lets the tests compare rows and reasons directly.
  friend bool operator==(const OrderRow&, const OrderRow&) = default;
};
struct Plan {
  std::vector<OrderRow> entries;
};
// The rule order: the context's tickets not yet in the plan.
std::vector<OrderRow> workday_window(const Plan& plan, const plan::PlanContext& context, platform::Instant) {
  // Keeps the context's order, so in these fixtures the rule order is ascending ticket ids. The
  // instant is not used.
  std::vector<OrderRow> out;
  for (const cache::Issue* t : context.tickets)
    if (std::none_of(plan.entries.begin(), plan.entries.end(), [&](const OrderRow& r) { return r.ticket_id == t->id; }))
      out.push_back(OrderRow{t->id, std::nullopt});
  return out;
}

class OrderingTest : public LearningTest {
 protected:
  OrderingTest() {
    // Six tickets, two in each of projects 1, 2 and 3. All share tracker, status, priority and
    // creation time, so only the project tells them apart.
    for (const auto& [id, project] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
             {11, 1}, {12, 1}, {13, 2}, {14, 2}, {15, 3}, {16, 3}}) {
      cache::Issue t;
      t.id = id;
      t.project = {project, "P" + std::to_string(project)};
      t.tracker = {1, "Bug"};
      t.status = {1, "New"};
      t.priority = {2, "Normal"};
      t.created_on = "2025-01-07T09:00:00Z";
      tickets_.push_back(t);
    }
    // The status lookup is what lets a cold day record the name "New" for "status:1".
    cache_.lookups.statuses = {{1, "New"}};
    // Training: project 3 picked, projects 1 and 2 passed over.
    for (std::uint64_t i = 0; i < 24; ++i) {
      // i mod 3 gives 0 → project 3, picked with weight 3, then 1 → project 1, passed over with
      // weight 3, then 2 → project 2, passed over with weight 1. Project 1 therefore learns the
      // most negative weight. The 24 outcomes clear the threshold of 20.
      const std::uint64_t project = i % 3 == 0 ? 3 : i % 3;
      const Outcome outcome = i % 3 == 0 ? Outcome{true, 3.0} : Outcome{false, i % 3 == 1 ? 3.0 : 1.0};
      trained_.examples.push_back(Example{ymd(2024, 12, 20), 100 + i,
                                          {{"project:" + std::to_string(project), 1.0}, {"tracker:1", 1.0}}, false,
                                          0, i % 3, outcome});
    }
  }

  plan::PlanContext context() const {
    // The tickets are pointers into tickets_, so the context is valid only while the fixture lives
    // and tickets_ is not resized.
    plan::PlanContext c{{}, cache_, {}, {}};
    for (const cache::Issue& t : tickets_) c.tickets.push_back(&t);
    return c;
  }

  static std::vector<std::uint64_t> ids(const Plan& plan) {
    std::vector<std::uint64_t> out;
    for (const OrderRow& r : plan.entries) out.push_back(r.ticket_id);
    return out;
  }
  // The reason expected for a project-3 row: the Project kind with the project's name.
  static std::optional<PickReason> project3() {
    PickReason r;
    r.kind = PickReason::Kind::Project;
    r.text = "P3";
    return r;
  }

  std::vector<cache::Issue> tickets_;
  cache::LoadedData cache_;
  Store trained_;
};

TEST_F(OrderingTest, AColdStoreKeepsTheRuleOrder) {
  Store store;
  Plan plan;
  // Fills up to five rows for 7 January from an empty store.
  learn::order_todays_tickets(plan, context(), at("2025-01-07T08:00:00Z"), 5, store);
  EXPECT_EQ(ids(plan), (std::vector<std::uint64_t>{11, 12, 13, 14, 15}));
  for (const OrderRow& r : plan.entries) EXPECT_FALSE(r.learned);
  ASSERT_EQ(store.days.size(), 1u);
  // A cold day is recorded with its date and mode only: no order, no lists.
  EXPECT_EQ(store.days[0], (Day{ymd(2025, 1, 7), Mode::Cold}));
  // Five shown at rows 0-4, the sixth only a candidate; ranks follow the rule order.
  ASSERT_EQ(store.examples.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(store.examples[i].issueId, 11 + i);
    EXPECT_EQ(store.examples[i].rank, i);
    EXPECT_EQ(store.examples[i].unshown, i == 5);
    EXPECT_EQ(store.examples[i].row, i == 5 ? std::nullopt : std::optional<std::uint64_t>(i));
  }
  // Ordering records names for the features it sees, taken from the tickets and from the cache
  // lookups.
  EXPECT_EQ(store.names.at("project:3"), "P3");
  EXPECT_EQ(store.names.at("status:1"), "New");
}

// An empty plan, a trained store and a day number with remainder 2 lead to a plain model order.
// The store is refit before scoring, which sets the bias and weights checked below.
TEST_F(OrderingTest, AModelDayFollowsTheScores) {
  // Tuesday 7 January 2025, day 739258: d mod 4 = 2.
  Store store = trained_;
  Plan plan;
  learn::order_todays_tickets(plan, context(), at("2025-01-07T08:00:00Z"), 5, store);
  // Equal scores keep the rule order, so 15 comes before 16 and 13 before 14. Project 1 scores
  // lowest, leaving 12 for the unshown sixth place.
  EXPECT_EQ(ids(plan), (std::vector<std::uint64_t>{15, 16, 13, 14, 11}));
  EXPECT_EQ(plan.entries[0].learned, project3());
  EXPECT_EQ(plan.entries[1].learned, project3());
  EXPECT_FALSE(plan.entries[2].learned);  // every contribution at or below 0
  EXPECT_DOUBLE_EQ(store.bias, -0.28286382072144484);
  EXPECT_DOUBLE_EQ(store.weights.at("project:3"), 3.0118634840815246);
  EXPECT_DOUBLE_EQ(store.weights.at("tracker:1"), -0.2154147346127565);
  ASSERT_EQ(store.days.size(), 1u);
  // The stored order lists all six candidates, including the unshown 12.
  EXPECT_EQ(store.days[0], (Day{ymd(2025, 1, 7), Mode::Model, {15, 16, 13, 14, 11, 12}}));
}

TEST_F(OrderingTest, AnOddDayIsATeamDraft) {
  // Wednesday 8 January 2025, day 739259, seed 369629: the rules side starts.
  Store store = trained_;
  Plan plan;
  learn::order_todays_tickets(plan, context(), at("2025-01-08T08:00:00Z"), 5, store);
  // Model ranking 15, 16, 13, 14, 11, 12 against rule order 11 to 16. Rules places 11, model
  // places 15, then the pair reverses: 16, then 12. Rules places 13 before model places 14.
  EXPECT_EQ(ids(plan), (std::vector<std::uint64_t>{11, 15, 16, 12, 13}));
  // Only the model side's rows carry a learned reason.
  EXPECT_FALSE(plan.entries[0].learned);
  EXPECT_EQ(plan.entries[1].learned, project3());
  EXPECT_EQ(plan.entries[2].learned, project3());
  EXPECT_FALSE(plan.entries[3].learned);
  // The draft day is saved as a checked Model day with both credited lists, the shape that
  // choose_mode reads as a compared day.
  Day expected{ymd(2025, 1, 8), Mode::Model, {11, 15, 16, 12, 13, 14}, {15, 16, 14}, {11, 12, 13}};
  expected.checked = true;
  EXPECT_EQ(store.days.back(), expected);
}

TEST_F(OrderingTest, ADayDivisibleByFourExploresBelowTheCut) {
  // Thursday 9 January 2025, day 739260; two rows already planned, fill 3.
  // Threshold -2.0654 (ticket 13); upper-confidence scores: 14 -0.1629,
  // 11 -0.5377, 12 -0.8843.
  Store store = trained_;
  // The two planned rows carry no learned reason, and workday_window leaves 11 and 12 out of the
  // candidates.
  Plan plan{{OrderRow{11}, OrderRow{12}}};
  learn::order_todays_tickets(plan, context(), at("2025-01-09T08:00:00Z"), 5, store);
  Plan three_free;
  Store again = trained_;
  // A limit of 3 with an empty plan gives three free rows, so the cut falls on the third-ranked
  // ticket, 13.
  learn::order_todays_tickets(three_free, context(), at("2025-01-09T08:00:00Z"), 3, again);
  EXPECT_EQ(ids(three_free), (std::vector<std::uint64_t>{15, 16, 14}));
  EXPECT_FALSE(three_free.entries[2].learned);  // the explored ticket
  EXPECT_EQ(again.days.back().explored, 14u);
  // The explored ticket takes the row of the ticket it displaced, and comes before it in the
  // stored order as well.
  EXPECT_EQ(again.days.back().order, (std::vector<std::uint64_t>{15, 16, 14, 13, 11, 12}));
  // With 11 and 12 planned: candidates 13 to 16, ranked 15, 16, 13, 14;
  // 14 (upper-confidence 0.1837) beats 13 (-1.5161) and is shown third.
  EXPECT_EQ(ids(plan), (std::vector<std::uint64_t>{11, 12, 15, 16, 14}));
  EXPECT_EQ(store.days.back().explored, 14u);
}

TEST_F(OrderingTest, AStoredDayIsFollowedAsItIs) {
  Store store = trained_;
  // A day for today already exists, so its order is reused instead of computing a new one.
  store.days.push_back(Day{ymd(2025, 1, 7), Mode::Model, {99, 16, 16, 12}});
  // An unshown example for ticket 12 from today, with features and a rank that no fresh
  // computation would give.
  store.examples.push_back(Example{ymd(2025, 1, 7), 12, {{"kept", 1}}, true, {}, 9, {}});
  const Store before = store;
  Plan plan;
  learn::order_todays_tickets(plan, context(), at("2025-01-07T08:00:00Z"), 3, store);
  // 99 is no candidate, 16 is taken once, then the best remaining by the
  // stored (empty) weights: the rule order.
  EXPECT_EQ(ids(plan), (std::vector<std::uint64_t>{16, 12, 11}));
  // No learning: the stored weights (none) stand, no day is added.
  EXPECT_TRUE(store.weights.empty());
  EXPECT_EQ(store.days, before.days);
  // The unshown example of ticket 12 is now shown at row 1, keeping its rank and features.
  const auto kept = std::find_if(store.examples.begin(), store.examples.end(),
                                 [](const Example& e) { return e.issueId == 12 && e.on == ymd(2025, 1, 7); });
  ASSERT_NE(kept, store.examples.end());
  EXPECT_FALSE(kept->unshown);
  EXPECT_EQ(kept->row, 1u);
  EXPECT_EQ(kept->rank, 9u);
  EXPECT_EQ(kept->x, (learn::FeatureMap{{"kept", 1}}));
  // One example per candidate, 11 to 16. The existing one for ticket 12 is reused rather than
  // added again.
  EXPECT_EQ(std::count_if(store.examples.begin(), store.examples.end(),
                          [](const Example& e) { return e.on == ymd(2025, 1, 7); }),
            6);
}

TEST_F(OrderingTest, AFullPlanAddsNothingButTheCandidates) {
  Store store = trained_;
  // Tickets 1 to 5 are not among the context's tickets, so all six fixture tickets remain
  // candidates while no row is free.
  Plan plan{{OrderRow{1}, OrderRow{2}, OrderRow{3}, OrderRow{4}, OrderRow{5}}};
  learn::order_todays_tickets(plan, context(), at("2025-01-07T08:00:00Z"), 5, store);
  EXPECT_EQ(plan.entries.size(), 5u);
  // With no free row, no day is recorded and no refit runs.
  EXPECT_TRUE(store.days.empty());
  EXPECT_TRUE(store.weights.empty());
  EXPECT_EQ(store.examples.size(), trained_.examples.size() + 6);
  EXPECT_TRUE(store.examples.back().unshown);
}

// ---- Features and reasons of one ticket ------------------------------------

class FeaturesTest : public LearningTest {
 protected:
  FeaturesTest() {
    // Priority 3 ranks above the default of 2. Priorities 1 and 2 count as default or below, and
    // 9, absent from the order, yields no priority feature.
    cache_.lookups.priority_order = {1, 2, 3};
    cache_.lookups.default_priority_id = 2;
    // The cached status name "Doing" differs from the ticket's own "In progress", which shows
    // which name each kind of reason uses.
    cache_.lookups.statuses = {{5, "Doing"}};
  }
  cache::Issue ticket(const char* since, std::uint64_t priority) const {
    cache::Issue t;
    t.id = 7;
    t.project = {4, "Proj"};
    t.tracker = {2, "Task"};
    t.status = {5, "In progress"};
    t.priority = {priority, priority == 3 ? "High" : "Normal"};
    // `since` goes into created_on, from which these cases measure the age buckets in working days
    // up to now_.
    t.created_on = since;
    return t;
  }
  // Monday 10 March 2025; the last working day is Friday the 7th.
  const platform::Instant now_ = at("2025-03-10T09:00:00Z");
  cache::LoadedData cache_;
};

TEST_F(FeaturesTest, DescribeTheTicketToday) {
  struct Case {
    const char* name;
    const char* since;
    std::uint64_t priority;
    double hours;  // on Friday
    bool opened;   // on Friday
    learn::FeatureMap extra;
  };
  const Case cases[] = {
      {"in status since today", "2025-03-10T08:00:00Z", 2, 0, false, {{"age:0-2", 1}, {"prio:default_or_below", 1}}},
      {"7 working days", "2025-02-27T12:00:00Z", 1, 2, false,
       {{"age:3-7", 1}, {"prio:default_or_below", 1}, {"recent_hours", 0.5}}},
      {"8 working days", "2025-02-26T12:00:00Z", 3, 5, true,
       {{"age:8-30", 1}, {"prio:above_default", 1}, {"recent_hours", 1.0}, {"opened_yesterday", 1}}},
      {"30 working days", "2025-01-27T12:00:00Z", 9, 0, false, {{"age:8-30", 1}}},
      {"31 working days", "2025-01-24T12:00:00Z", 9, 0, false, {{"age:31+", 1}}},
  };
  for (const Case& c : cases) {
    cache::LoadedData cache = cache_;
    // Hours and opens are put on Friday the 7th, the last working day before the Monday now_, not
    // on the calendar day before.
    if (c.hours > 0) cache.myDays[7][ymd(2025, 3, 7)] = c.hours;
    std::vector<habits::Entry> events;
    if (c.opened) events.push_back(event(habits::HabitKind::Opened, 7, "2025-03-07T10:00:00Z"));
    const cache::Issue t = ticket(c.since, c.priority);
    const plan::PlanContext context{{&t}, cache, events, {}};
    learn::FeatureMap expected{
        {"project:4", 1}, {"tracker:2", 1}, {"status:5", 1}, {"dow_project:1:4", 1}};
    expected.insert(c.extra.begin(), c.extra.end());
    EXPECT_EQ(learn::features(t, context, now_), expected) << c.name;
  }
}

TEST_F(FeaturesTest, TheHeaviestPositiveFeatureGivesTheReason) {
  cache::LoadedData cache = cache_;
  cache.myDays[7][ymd(2025, 3, 7)] = 2;
  // Two hours on Friday and a pick that same day give this ticket a recent_hours value of 0.5.
  const std::vector<habits::Entry> events{event(habits::HabitKind::Picked, 7, "2025-03-07T10:00:00Z")};
  const cache::Issue t = ticket("2025-02-27T12:00:00Z", 3);
  const plan::PlanContext context{{&t}, cache, events, {}};
  const learn::FeatureMap x = learn::features(t, context, now_);

  using Kind = PickReason::Kind;
  auto reason = [](Kind kind, std::optional<Date> day, double hours, std::uint32_t count, std::string text) {
    return PickReason{kind, day, hours, count, std::move(text)};
  };
  struct Case {
    const char* name;
    std::map<std::string, double> weights;
    std::optional<PickReason> expected;
  };
  // With equal weights the later feature name wins, so "tracker:2" beats "project:4". Age reasons
  // use the ticket's own status name and the count of working days. Status reasons use the cached
  // name. Weekday reasons carry the weekday number.
  const Case cases[] = {
      {"project", {{"project:4", 0.5}, {"tracker:2", 0.25}}, reason(Kind::Project, {}, 0, 0, "Proj")},
      {"equal: the later name", {{"project:4", 0.5}, {"tracker:2", 0.5}}, reason(Kind::Tracker, {}, 0, 0, "Task")},
      {"status by its cached name", {{"status:5", 1}}, reason(Kind::Status, {}, 0, 0, "Doing")},
      {"recent hours", {{"recent_hours", 2}}, reason(Kind::RecentHours, ymd(2025, 3, 7), 2, 0, "")},
      {"opened yesterday", {{"opened_yesterday", 1}}, reason(Kind::OpenedYesterday, ymd(2025, 3, 7), 0, 0, "")},
      {"age", {{"age:3-7", 1}}, reason(Kind::Age, {}, 0, 7, "In progress")},
      {"weekday and project", {{"dow_project:1:4", 1}}, reason(Kind::WeekdayProject, {}, 0, 1, "Proj")},
      {"priority", {{"prio:above_default", 1}}, reason(Kind::Priority, {}, 0, 0, "High")},
      {"nothing above 0", {{"project:4", 0}, {"tracker:2", -1}}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Only the weights change between cases; bias and examples stay empty.
    Store store;
    store.weights = c.weights;
    EXPECT_EQ(learn::pick_reason(store, t, x, context, now_), c.expected) << c.name;
  }
  // "prio:default_or_below" never gives the reason.
  const cache::Issue normal = ticket("2025-02-27T12:00:00Z", 2);
  Store store;
  // Weight 5 on "prio:default_or_below" is passed over in favour of the tracker, even at 0.1.
  store.weights = {{"prio:default_or_below", 5}, {"tracker:2", 0.1}};
  EXPECT_EQ(learn::pick_reason(store, normal, learn::features(normal, context, now_), context, now_),
            reason(Kind::Tracker, {}, 0, 0, "Task"));
}

TEST_F(OrderingTest, ARulesDayKeepsTheRuleOrderOnEvenDays) {
  // The model side did worse on yesterday's compared day: rules.
  std::vector<habits::Entry> events;
  // The same compared day as in the mode test: model 4 of 10 against rules 5 of 10 turns the mode
  // to rules.
  Store store = compared_store(20, {10, 4}, {10, 5}, events);
  std::vector<cache::Issue> tickets = tickets_;
  // Pointers go into the local copy `tickets`, which outlives every use of `c` in this test.
  plan::PlanContext c{{}, cache_, events, {}};
  for (const cache::Issue& t : tickets) c.tickets.push_back(&t);
  Plan plan;
  // Thursday 9 January 2025 (day 739260), the compared day was the 8th.
  learn::order_todays_tickets(plan, c, at("2025-01-09T08:00:00Z"), 5, store);
  EXPECT_EQ(ids(plan), (std::vector<std::uint64_t>{11, 12, 13, 14, 15}));
  for (const OrderRow& r : plan.entries) EXPECT_FALSE(r.learned);
  // A rules day is recorded with its mode only, no order or lists.
  EXPECT_EQ(store.days.back(), (Day{ymd(2025, 1, 9), Mode::Rules}));
}

}  // namespace
