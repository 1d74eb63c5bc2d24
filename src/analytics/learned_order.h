// The learned ordering of the day's tickets: which open tickets fill the
// free slots of today's plan, learned from what the user picked on past days.
//
// Velloran keeps what it learned in `plan_learn.<key>.json` in the shared
// folder (the Plan screen's key is "team"): the weights of a small linear
// model over named ticket features, one training example per ticket offered
// on a day, and one record per recent day. This program only reads that
// file. Ordering a day settles past outcomes, prunes, refits, appends today's
// day record and examples, all in the loaded Store; the caller drops it at
// the end of the call and Velloran stays the file's only writer.
//
// A day is ordered one of four ways, by the mode learned so far and the day
// number d (days since the common era, 1 January of year 1 being day 1):
//
//   mode   | d odd                       | d mod 4 = 2 | d mod 4 = 0
//   cold   | rule order                  | rule order  | rule order
//   model  | team draft of model & rules | model order | model order, one ticket explored
//   rules  | team draft of model & rules | rule order  | rule order
//
// Everything here is deterministic: floating-point steps run in the order
// written below (the team layer is built without contraction into fused
// multiply-adds), and the only "random" choice, the team draft's first side,
// comes from the day number.
//
// Thread-safety: none needed; every function works on what it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analytics/plan_windows.h"
#include "calendar/calendar_types.h"
#include "json/error.h"
#include "json/record.h"
#include "platform/clock.h"
#include "store/store_files.h"
#include "velloran/cache_records.h"
#include "velloran/habits.h"

namespace learn {

// Feature name to value, compared byte-wise ("project:12", "recent_hours").
using FeatureMap = std::map<std::string, double>;
// Feature name to the evidence seen for it; a missing name counts as 1.0.
using PrecisionMap = std::map<std::string, double>;

enum class Mode { Cold, Model, Rules };

// The settled result of an example.
struct Outcome {
  bool acted = false;
  double weight = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// One ticket offered on one day.
struct Example {
  calendar::Date on;
  std::uint64_t issueId = 0;
  FeatureMap x;
  bool unshown = false;               // a candidate that was not placed
  std::optional<std::uint64_t> row;   // where it was shown in the day's plan
  std::optional<std::uint64_t> rank;  // its place in the day's rule order
  std::optional<Outcome> outcome;     // none until the day is settled
  friend bool operator==(const Example&, const Example&) = default;
};

// How one day was ordered.
struct Day {
  calendar::Date on;
  Mode mode = Mode::Cold;
  std::vector<std::uint64_t> order;  // empty: the rule order
  std::vector<std::uint64_t> model;  // team-draft days: placed by the model side
  std::vector<std::uint64_t> rules;  // team-draft days: placed by the rules side
  std::optional<std::uint64_t> explored;
  bool checked = false;  // a team-draft day
  friend bool operator==(const Day&, const Day&) = default;
};

// The whole learned-ordering file.
struct Store {
  std::uint32_t version = 1;
  double bias = 0;
  std::map<std::string, double> weights;
  std::vector<Example> examples;
  std::vector<Day> days;
  std::map<std::string, std::string> names;  // "project:12" -> "Portal"
  friend bool operator==(const Store&, const Store&) = default;
};

// Why the model placed a ticket: the feature family that weighed most.
struct PickReason {
  enum class Kind { RecentHours, OpenedYesterday, Priority, Age, Project, WeekdayProject, Status, Tracker };
  Kind kind = Kind::RecentHours;
  std::optional<calendar::Date> day;  // RecentHours: latest logged day; OpenedYesterday: that day
  double hours = 0;                   // RecentHours
  std::uint32_t count = 0;            // Age: working days in status; WeekdayProject: weekday 1-7
  std::string text;                   // the priority, status, project or tracker name
  friend bool operator==(const PickReason&, const PickReason&) = default;
};

inline constexpr std::string_view kLearnStorePrefix = "plan_learn.";

// `plan_learn.<key>.json` in `shared`; a missing, unreadable or refused file
// gives the empty store. Never writes, never reports.
[[nodiscard]] Store load_learn_store(const std::filesystem::path& shared, std::string_view key);

// --- Features and scores ---

// The ticket's features today, from plan::workday_span.
[[nodiscard]] FeatureMap features(const cache::Issue& ticket, const plan::PlanContext& context, platform::Instant now);

// bias + Σ value × weight − 0.5 ln(position + 1); `position` is the ticket's
// place in today's rule order.
[[nodiscard]] double score(const Store& store, const FeatureMap& features, std::size_t position);

// The evidence behind each feature, from the settled examples, each fading
// with a half-life of 14 days before `today`.
[[nodiscard]] PrecisionMap precision_map(const Store& store, calendar::Date today);

// (score + bonus, bonus), the bonus √Σ v²/precision being larger where the
// model has seen little.
[[nodiscard]] std::pair<double, double> score_with_bonus(const Store& store, const FeatureMap& features,
                                                         std::size_t position, const PrecisionMap& precision);

// The feature family contributing most (above 0) to the ticket's score, as a
// reason; none when nothing contributes.
[[nodiscard]] std::optional<PickReason> pick_reason(const Store& store, const cache::Issue& ticket,
                                                    const FeatureMap& features, const plan::PlanContext& context,
                                                    platform::Instant now);

// --- Learning ---

// Days since the common era: 1 January of year 1 is day 1.
[[nodiscard]] std::int64_t day_number(calendar::Date day);

// What the user did, by day and ticket: the habit events by local date and
// the logged hours of `myDays`.
class Evidence {
 public:
  Evidence(std::span<const habits::Entry> events,
           const std::map<std::uint64_t, std::map<calendar::Date, double>>& hours);
  // A day with any habit event, or any ticket with hours above 0.
  [[nodiscard]] bool active(calendar::Date day) const;
  // From the hours, then the picked, acted, skipped and opened events.
  [[nodiscard]] std::optional<Outcome> outcome(std::uint64_t ticket, calendar::Date day) const;

 private:
  std::map<calendar::Date, std::map<std::uint64_t, unsigned>> kinds_;  // day -> ticket -> bit per kind
  std::map<calendar::Date, bool> logged_;                              // days with any hours above 0
  const std::map<std::uint64_t, std::map<calendar::Date, double>>& hours_;
};

// Settles the examples of past active days, prunes old and unsettled ones,
// stale day records and unused names, and refits bias and weights.
void learning_step(Store& store, const Evidence& evidence, calendar::Date today);

[[nodiscard]] std::size_t count_examples_with_outcome(const Store& store);

// Removes the day records 15 days or more before `today`.
void drop_stale_entries(std::vector<Day>& days, calendar::Date today);

// Cold under 20 settled examples; rules when the team-draft days of the last
// two weeks show the user following the rules side clearly more often.
[[nodiscard]] Mode choose_mode(const Store& store, const Evidence& evidence, calendar::Date today);

// Adds today's example of `ticket`, or marks an unshown one shown.
void record_example(Store& store, calendar::Date today, const cache::Issue& ticket, const FeatureMap& features,
                    const cache::LoadedData& cache, std::uint64_t rank, bool shown, std::optional<std::uint64_t> row);

// --- Ordering ---

// Candidate ticket ids in rule order, with their features by id.
using FeaturesById = std::map<std::uint64_t, FeatureMap>;

// (ticket id, score), highest first; equal scores keep the candidate order.
[[nodiscard]] std::vector<std::pair<std::uint64_t, double>> rank_by_score(const Store& store,
                                                                          std::span<const std::uint64_t> candidates,
                                                                          const FeaturesById& features);

// The ticket below the first `k` of the ranking whose upper-confidence score
// beats the k-th score the most, or none (also when k < 3).
[[nodiscard]] std::optional<std::uint64_t> pick_exploration(
    const Store& store, std::span<const std::pair<std::uint64_t, double>> ranking,
    std::span<const std::uint64_t> candidates, const FeaturesById& features, std::size_t k, calendar::Date today);

// Team draft: the side with fewer picks places its best unplaced ticket; on a
// tie B goes first when seed + picks is odd. Returns (merged, A's, B's).
struct Interleaved {
  std::vector<std::uint64_t> order;
  std::vector<std::uint64_t> a;
  std::vector<std::uint64_t> b;
  friend bool operator==(const Interleaved&, const Interleaved&) = default;
};
[[nodiscard]] Interleaved interleave_rankings(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                                              std::int64_t seed);

// One slot filled today: the candidate's index and its learned reason.
struct Pick {
  std::size_t candidate = 0;
  std::optional<PickReason> reason;
  friend bool operator==(const Pick&, const Pick&) = default;
};

// The body of order_todays_tickets over candidate ids (rule order): builds
// or reuses today's day record, picks at most capacity − plan_length
// candidates and records every candidate as today's example. `spans`, when
// given, holds each candidate's plan::workday_span, already worked out.
[[nodiscard]] std::vector<Pick> order_candidates(std::span<const std::uint64_t> candidates, std::size_t plan_length,
                                                 const plan::PlanContext& context, platform::Instant now,
                                                 std::size_t capacity, Store& store,
                                                 std::span<const plan::WorkdaySpan> spans = {});

// Fills today's free slots of `plan` up to `capacity` rows, in the learned
// order, and changes `store` in memory. `Plan` is the week plan's ranking:
// it has `entries`, a list of rows with `ticket_id` and a learned-reason slot
// `learned` (std::optional<PickReason>); `workday_window(plan, context, now)`
// (found beside Plan) gives the candidate rows in rule order. Where
// `workday_window_spans` is found beside Plan too, its rows come with their
// tickets' spans, which then are not worked out again.
template <class Plan>
void order_todays_tickets(Plan& plan, const plan::PlanContext& context, platform::Instant now, std::size_t capacity,
                          Store& store) {
  std::vector<plan::WorkdaySpan> spans;
  auto candidates = [&] {
    if constexpr (requires { workday_window_spans(plan, context, now); }) {
      auto window = workday_window_spans(plan, context, now);
      spans = std::move(window.spans);
      return std::move(window.rows);
    } else {
      return workday_window(plan, context, now);
    }
  }();
  std::vector<std::uint64_t> ids;
  ids.reserve(candidates.size());
  for (const auto& row : candidates) ids.push_back(row.ticket_id);
  const auto picks = order_candidates(ids, plan.entries.size(), context, now, capacity, store, spans);
  for (const Pick& pick : picks) {
    auto row = candidates[pick.candidate];
    if (pick.reason) row.learned = *pick.reason;
    plan.entries.push_back(std::move(row));
  }
}

}  // namespace learn

namespace files {

// The whole text of a learned-ordering file.
[[nodiscard]] std::expected<learn::Store, json::Error> parse_learn_store_json(std::string_view text);

}  // namespace files

namespace store {

// `<name>.json` in `folder`: the empty store when missing; a read error or a
// refused text is returned. Never writes, moves or deletes the file.
[[nodiscard]] std::expected<learn::Store, Error> load_learn_store(const std::filesystem::path& folder,
                                                                  std::string_view name);

}  // namespace store

template <>
struct json::Words<learn::Mode> {
  static constexpr std::array<std::string_view, 3> words{"cold", "model", "rules"};
};

template <>
struct json::Record<learn::Outcome> {
  static constexpr std::string_view name = "Outcome";
  static constexpr auto fields = std::tuple{
      json::required("acted", &learn::Outcome::acted),
      json::required("weight", &learn::Outcome::weight),
  };
};

template <>
struct json::Record<learn::Example> {
  static constexpr std::string_view name = "Example";
  static constexpr auto fields = std::tuple{
      json::required("on", &learn::Example::on),
      json::required("issueId", &learn::Example::issueId),
      json::required("x", &learn::Example::x),
      json::defaulted("unshown", &learn::Example::unshown),
      json::omitted("row", &learn::Example::row),
      json::omitted("rank", &learn::Example::rank),
      json::omitted("outcome", &learn::Example::outcome),
  };
};

template <>
struct json::Record<learn::Day> {
  static constexpr std::string_view name = "Day";
  static constexpr auto fields = std::tuple{
      json::required("on", &learn::Day::on),
      json::required("mode", &learn::Day::mode),
      json::defaulted("order", &learn::Day::order),
      json::defaulted("model", &learn::Day::model),
      json::defaulted("rules", &learn::Day::rules),
      json::omitted("explored", &learn::Day::explored),
      json::defaulted("checked", &learn::Day::checked),
  };
};

template <>
struct json::Record<learn::Store> {
  static constexpr std::string_view name = "Store";
  static constexpr auto fields = std::tuple{
      json::required("version", &learn::Store::version),
      json::defaulted("bias", &learn::Store::bias),
      json::defaulted("weights", &learn::Store::weights),
      json::defaulted("examples", &learn::Store::examples),
      json::defaulted("days", &learn::Store::days),
      json::defaulted("names", &learn::Store::names),
  };
};
