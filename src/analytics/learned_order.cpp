/*
 * Learns a per-user order for candidate tickets with a logistic model over one-hot ticket
 * features, kept in a Store that the caller passes in and that is changed in place. The first call
 * of a day that has free slots settles earlier examples against Evidence built from habit events
 * and logged hours, prunes them, refits bias and weights from zero, chooses a Mode and saves a Day
 * with its order. Later calls that day reuse the saved Day. Each call then records today's
 * examples, shown and unshown, for tomorrow's learning; loading and parsing of the Store are at
 * the end.
 */
#include "analytics/learned_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <fmt/format.h>

#include "platform/zone.h"
#include "store/store.h"

namespace learn {
namespace {

using namespace std::chrono;

// An acted or picked ticket, or one with logged hours, counts three times as much as one that was
// only opened.
constexpr double kActedWeight = 3.0;
constexpr double kOpenedWeight = 1.0;
// Examples are dropped at 60 days of age and Day records at 15, both counted in whole calendar
// days.
constexpr std::int64_t kExampleLifetimeDays = 60;  // 5184000 s
constexpr std::int64_t kDayLifetimeDays = 15;      // 1296000 s
// Fewer than 20 settled examples keeps the mode Cold; the model and the rules each need 10 shown
// samples before they are compared, and the rules must then lead by more than the margin.
constexpr std::size_t kColdThreshold = 20;
constexpr std::size_t kMinimumSample = 10;
constexpr double kMargin = 0.050000001;
// A refit runs 20 passes of stochastic gradient steps with rate 0.1; the decay pulls feature
// weights toward zero but not the bias.
constexpr int kPasses = 20;
constexpr double kLearningRate = 0.1;
constexpr double kWeightDecay = 0.01;
// An example's weight halves every 14 days: 14 days old gives 0.5, 28 days old gives 0.25.
constexpr double kHalfLifeDays = 14.0;

// Bits, so that several events of one ticket on one day can be held together in one value.
enum KindBit : unsigned { kPicked = 1, kActed = 2, kSkipped = 4, kOpened = 8, kOther = 16 };

calendar::Date today_of(platform::Instant now) { return platform::local_date(now); }

// Whole days from `from` to `to` (negative when `from` is later).
std::int64_t days_between(calendar::Date from, calendar::Date to) {
  // Goes through sys_days so that the difference is an exact count of days.
  return (sys_days(to) - sys_days(from)).count();
}

// Monday 1 to Sunday 7.
unsigned iso_weekday(calendar::Date day) { return weekday(sys_days(day)).iso_encoding(); }

// A feature with no learned weight contributes nothing.
double weight_of(const Store& store, const std::string& name) {
  const auto it = store.weights.find(name);
  return it == store.weights.end() ? 0.0 : it->second;
}

double dot(const Store& store, const FeatureMap& x) {
  // Starting from -0.0 leaves an empty map at -0.0, while any nonempty sum equals the plain sum of
  // its terms.
  double s = -0.0;
  for (const auto& [name, v] : x) s += v * weight_of(store, name);
  return s;
}

// 0.5·ln(rank + 1): rank 0 gives 0, rank 3 gives about 0.69, so a lower place in the list lowers
// the probability; no rank gives no penalty.
double rank_term(std::optional<std::uint64_t> rank) {
  return rank ? 0.5 * std::log(static_cast<double>(*rank) + 1.0) : 0.0;
}

// The model's probability that the user acts on the example's ticket.
double probability(const Store& store, const Example& example) {
  // The logistic of bias + weighted features − rank term, in the range 0 to 1.
  const double t = rank_term(example.rank);
  const double z = store.bias + dot(store, example.x) - t;
  return 1.0 / (1.0 + std::exp(-z));
}

// 2^(−d/14), where d is the age in days; 7 days old gives about 0.71, and a day after today would
// give more than 1.
double decay(calendar::Date on, calendar::Date today) {
  const double d = static_cast<double>(days_between(on, today));
  return std::exp2(-d / kHalfLifeDays);
}

// Inclusive upper bounds: 2 days is "0-2", 3 is "3-7", 30 is "8-30", 31 is "31+".
std::string age_bucket(std::uint32_t days) {
  if (days <= 2) return "0-2";
  if (days <= 7) return "3-7";
  if (days <= 30) return "8-30";
  return "31+";
}

// The cache's name for the status is preferred, and the ticket's own status name is used only when
// the cache lacks the id.
std::string status_name(const cache::Issue& ticket, const cache::LoadedData& cache) {
  const auto it = cache.lookups.statuses.find(ticket.status.id);
  return it == cache.lookups.statuses.end() ? ticket.status.name : it->second;
}

// The IEEE 754 total order of doubles (-0.0 below +0.0, NaN at the ends), as
// a signed key: a stable sort needs a strict order even for odd scores.
std::int64_t total_key(double d) {
  // For a negative double, bits >> 63 is all ones; shifting it right once as unsigned gives every
  // bit but the sign, and the XOR flips those bits, so more negative values get smaller keys.
  // Positive values keep their bits. Example: +0.0 has key 0, while -0.0 has bits 0x8000…0, which
  // turn into all ones, key −1, so it sorts below.
  const auto bits = std::bit_cast<std::int64_t>(d);
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

bool total_greater(double a, double b) { return total_key(a) > total_key(b); }

}  // namespace

// The file name is the prefix followed by the key; a file that cannot be loaded gives an empty
// Store rather than an error.
Store load_learn_store(const std::filesystem::path& shared, std::string_view key) {
  auto loaded = store::load_learn_store(shared, std::string(kLearnStorePrefix) + std::string(key));
  return loaded ? std::move(*loaded) : Store{};
}

namespace {

// The features of a ticket whose span is known; `dow` is today's weekday.
FeatureMap features_of(const cache::Issue& ticket, const plan::WorkdaySpan& span, unsigned dow) {
  // Every feature is 1.0 except recent_hours, which is 0.25 per hour capped at 1: 2 hours give 0.5
  // and 6 hours give 1.0.
  FeatureMap x;
  x[fmt::format("project:{}", ticket.project.id)] = 1.0;
  x[fmt::format("tracker:{}", ticket.tracker.id)] = 1.0;
  x[fmt::format("status:{}", ticket.status.id)] = 1.0;
  x["age:" + age_bucket(span.days_in_status)] = 1.0;
  x[fmt::format("dow_project:{}:{}", dow, ticket.project.id)] = 1.0;
  // Only priority classes 0 and 1 add a feature; any other class adds none.
  if (span.priority_class == 0) x["prio:default_or_below"] = 1.0;
  if (span.priority_class == 1) x["prio:above_default"] = 1.0;
  if (span.window_hours > 0) x["recent_hours"] = std::min(0.25 * span.window_hours, 1.0);
  if (span.opened_day) x["opened_yesterday"] = 1.0;
  return x;
}

}  // namespace

FeatureMap features(const cache::Issue& ticket, const plan::PlanContext& context, platform::Instant now) {
  // The span is worked out from the plan context at `now`, and the weekday is taken from the local
  // date of `now`.
  return features_of(ticket, plan::workday_span(ticket, context, now), iso_weekday(today_of(now)));
}

// Like the model's logit, but the penalty comes from the candidate's place in this list and no
// logistic is applied; position 0 carries no penalty.
double score(const Store& store, const FeatureMap& features, std::size_t position) {
  const double s = dot(store, features);
  return store.bias + s - 0.5 * std::log(static_cast<double>(position) + 1.0);
}

// Each feature's precision starts at 1 and grows by c·v², where c = weight·decay·p(1−p) is taken
// over the settled examples. Example: p = 0.5, outcome weight 3, no decay gives c = 0.75, so a
// one-hot feature seen once reaches 1.75.
PrecisionMap precision_map(const Store& store, calendar::Date today) {
  PrecisionMap precision;
  for (const Example& example : store.examples) {
    if (!example.outcome) continue;
    const double p = probability(store, example);
    const double c = (1.0 - p) * (example.outcome->weight * decay(example.on, today) * p);
    for (const auto& [name, v] : example.x) {
      auto [it, fresh] = precision.try_emplace(name, 1.0);
      it->second = it->second + c * v * v;
    }
  }
  return precision;
}

std::pair<double, double> score_with_bonus(const Store& store, const FeatureMap& features, std::size_t position,
                                           const PrecisionMap& precision) {
  // The bonus is sqrt(Σ v²/precision); a feature that is not in the map counts with precision 1,
  // so four unseen one-hot features give a bonus of 2.
  double q = -0.0;
  for (const auto& [name, v] : features) {
    const auto it = precision.find(name);
    q += v * v / (it == precision.end() ? 1.0 : it->second);
  }
  const double bonus = std::sqrt(q);
  // The pair is (score plus bonus, bonus alone).
  return {score(store, features, position) + bonus, bonus};
}

std::optional<PickReason> pick_reason(const Store& store, const cache::Issue& ticket, const FeatureMap& features,
                                      const plan::PlanContext& context, platform::Instant now) {
  // The reason is the feature that adds the most to the score; only positive contributions count,
  // and with `>=` a later feature in iteration order wins a tie. prio:default_or_below is never
  // given as a reason.
  const std::string* best = nullptr;
  double best_value = 0;
  for (const auto& [name, v] : features) {
    if (name == "prio:default_or_below") continue;
    const double contribution = v * weight_of(store, name);
    if (contribution > 0 && (!best || contribution >= best_value)) {
      best = &name;
      best_value = contribution;
    }
  }
  if (!best) return std::nullopt;
  // The family is the text before the first ':'; a name without a ':' such as recent_hours has no
  // match, so substr keeps the whole name.
  const std::string family = best->substr(0, best->find(':'));
  using Kind = PickReason::Kind;
  PickReason reason;
  if (family == "recent_hours" || family == "opened_yesterday" || family == "age") {
    // The span is worked out again only for the three families that need its days or counts.
    const plan::WorkdaySpan span = plan::workday_span(ticket, context, now);
    if (family == "recent_hours") {
      // A feature family without the day it would name gives no reason at all, rather than a
      // reason that lacks its day.
      if (!span.hours_day) return std::nullopt;
      reason.kind = Kind::RecentHours;
      reason.day = span.hours_day;
      reason.hours = span.hours;
    } else if (family == "opened_yesterday") {
      if (!span.opened_day) return std::nullopt;
      reason.kind = Kind::OpenedYesterday;
      reason.day = span.opened_day;
    } else {
      reason.kind = Kind::Age;
      reason.count = span.days_in_status;
      reason.text = ticket.status.name;
    }
  } else if (family == "prio") {
    reason.kind = Kind::Priority;
    reason.text = ticket.priority.name;
  } else if (family == "project") {
    reason.kind = Kind::Project;
    reason.text = ticket.project.name;
  } else if (family == "dow_project") {
    reason.kind = Kind::WeekdayProject;
    // The count holds today's ISO weekday, from 1 for Monday to 7.
    reason.count = iso_weekday(today_of(now));
    reason.text = ticket.project.name;
  } else if (family == "status") {
    reason.kind = Kind::Status;
    reason.text = status_name(ticket, context.cache);
  } else if (family == "tracker") {
    reason.kind = Kind::Tracker;
    reason.text = ticket.tracker.name;
  } else {
    // Feature names from any other family give no reason.
    return std::nullopt;
  }
  return reason;
}

// --- Learning ---

std::int64_t day_number(calendar::Date day) {
  // sys_days counts from 1970-01-01, which is day 719163 of the common era.
  return sys_days(day).time_since_epoch().count() + 719163;
}

// Each event is filed under the local date of its instant and the ticket it names, and bits of the
// same day and ticket are ORed together; events without a readable instant are skipped. A kind
// that is not listed maps to kOther, which makes its day active but never gives an outcome.
// logged_ marks every day that has positive hours on any ticket.
Evidence::Evidence(std::span<const habits::Entry> events,
                   const std::map<std::uint64_t, std::map<calendar::Date, double>>& hours)
    : hours_(hours) {
  for (const habits::Entry& event : events) {
    const auto at = event.at.instant();
    if (!at) continue;
    unsigned bit = kOther;
    switch (event.kind) {
      case habits::HabitKind::Picked: bit = kPicked; break;
      case habits::HabitKind::Acted: bit = kActed; break;
      case habits::HabitKind::Skipped: bit = kSkipped; break;
      case habits::HabitKind::Opened: bit = kOpened; break;
      default: break;
    }
    kinds_[platform::local_date(*at)][event.issueId] |= bit;
  }
  for (const auto& [ticket, days] : hours)
    for (const auto& [day, h] : days)
      if (h > 0) logged_[day] = true;
}

// A day counts as active when it has any habit event or any positive logged hours.
bool Evidence::active(calendar::Date day) const { return kinds_.contains(day) || logged_.contains(day); }

// Outcomes in order of precedence: positive hours logged on the ticket that day, then picked or
// acted (both acted, weight 3), then skipped (not acted, weight 3), then opened (acted, weight 1).
// Example: bits Skipped|Opened = 12 give not acted, because the skipped check comes first.
std::optional<Outcome> Evidence::outcome(std::uint64_t ticket, calendar::Date day) const {
  if (const auto t = hours_.find(ticket); t != hours_.end())
    if (const auto h = t->second.find(day); h != t->second.end() && h->second > 0) return Outcome{true, kActedWeight};
  const auto d = kinds_.find(day);
  if (d == kinds_.end()) return std::nullopt;
  const auto k = d->second.find(ticket);
  if (k == d->second.end()) return std::nullopt;
  const unsigned bits = k->second;
  if (bits & (kPicked | kActed)) return Outcome{true, kActedWeight};
  if (bits & kSkipped) return Outcome{false, kActedWeight};
  if (bits & kOpened) return Outcome{true, kOpenedWeight};
  return std::nullopt;
}

void drop_stale_entries(std::vector<Day>& days, calendar::Date today) {
  // A record 14 days old stays and one 15 days old goes.
  std::erase_if(days, [&](const Day& day) { return days_between(day.on, today) >= kDayLifetimeDays; });
}

namespace {

// The settled examples with their feature names numbered once, so that the
// passes of a refit look weights up by index. Each example keeps its
// features in name order, which is the order its sums run in.
struct FitSet {
  // A row's features are features[first, end), in the name order of its example.
  struct Row {
    std::size_t first = 0;  // into `features`
    std::size_t end = 0;
    double rank_term = 0;
    double weight = 0;  // outcome weight × decay
    double acted = 0;
  };
  std::vector<Row> rows;
  std::vector<std::pair<std::size_t, double>> features;  // (name index, value)
  std::vector<const std::string*> names;                 // by index
};

// Names are numbered in the order they are first seen. The string_views and the pointers in
// `names` point into the store's examples, so the set is valid only while those examples are left
// unchanged.
FitSet fit_set(const Store& store, calendar::Date today) {
  FitSet set;
  std::map<std::string_view, std::size_t> index;
  for (const Example& example : store.examples) {
    if (!example.outcome) continue;
    FitSet::Row row;
    row.first = set.features.size();
    for (const auto& [name, v] : example.x) {
      const auto [at, fresh] = index.try_emplace(name, set.names.size());
      if (fresh) set.names.push_back(&name);
      set.features.emplace_back(at->second, v);
    }
    row.end = set.features.size();
    row.rank_term = rank_term(example.rank);
    // The decay is applied as of `today`, so the same example weighs less at each later refit.
    row.weight = example.outcome->weight * decay(example.on, today);
    row.acted = example.outcome->acted ? 1.0 : 0.0;
    set.rows.push_back(row);
  }
  return set;
}

}  // namespace

void learning_step(Store& store, const Evidence& evidence, calendar::Date today) {
  // Settle the examples of past active days.
  std::optional<std::pair<calendar::Date, bool>> last_day;  // examples come grouped by day
  // Only unsettled examples from before today are considered. `last_day` caches active() for a run
  // of examples with the same date, so examples must come grouped by day for it to be asked once
  // per day.
  for (Example& example : store.examples) {
    if (example.outcome || example.on >= today) continue;
    if (!last_day || last_day->first != example.on) last_day = {example.on, evidence.active(example.on)};
    if (!last_day->second) continue;
    // Examples of inactive days are left unsettled, and the prune below then removes them because
    // they are in the past.
    if (auto outcome = evidence.outcome(example.issueId, example.on)) {
      example.outcome = outcome;
    } else if (!example.unshown) {
      // A shown ticket with no evidence becomes a negative weighted by its row: row 0 gives 1, row
      // 4 gives 0.5, row 12 gives 0.25. An unshown one with no evidence stays unsettled and is
      // pruned.
      const double weight = example.row ? 1.0 / (0.25 * static_cast<double>(*example.row) + 1.0) : 1.0;
      example.outcome = Outcome{false, weight};
    }
  }
  // Prune: unsettled past examples, and all examples of 60 days ago or older.
  std::erase_if(store.examples, [&](const Example& example) {
    // An example 60 days old is removed even when it has been settled.
    return (!example.outcome && example.on < today) || days_between(example.on, today) >= kExampleLifetimeDays;
  });
  drop_stale_entries(store.days, today);
  // The display names of features that no kept example uses are dropped; the views in `used` point
  // into the examples that remain.
  std::set<std::string_view> used;
  for (const Example& example : store.examples)
    for (const auto& [name, v] : example.x) used.insert(name);
  std::erase_if(store.names, [&](const auto& entry) { return !used.contains(entry.first); });

  // Refit from nothing: bias + Σ value × weight − rank term, the weights of
  // each example's features stepped in name order, pass after pass.
  const FitSet set = fit_set(store, today);
  // Weights restart from zero on every refit, so the result depends only on the kept examples and
  // today, not on the previous fit.
  std::vector<double> weights(set.names.size(), 0.0);
  double bias = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    for (const FitSet::Row& row : set.rows) {
      double dot = -0.0;
      for (std::size_t f = row.first; f < row.end; ++f) dot += set.features[f].second * weights[set.features[f].first];
      const double z = bias + dot - row.rank_term;
      const double p = 1.0 / (1.0 + std::exp(-z));
      // The error is the row weight times (p − outcome); a heavy acted row with p = 0.2 pushes the
      // bias and its weights up by 0.1·3·0.8 = 0.24 before decay.
      const double e = row.weight * (p - row.acted);
      bias = bias + (-kLearningRate) * e;
      for (std::size_t f = row.first; f < row.end; ++f) {
        const auto [i, v] = set.features[f];
        weights[i] = weights[i] + (-kLearningRate) * (kWeightDecay * weights[i] + v * e);
      }
    }
  }
  store.bias = bias;
  store.weights.clear();
  // Only names that are still used get a weight; any others go with clear().
  for (std::size_t i = 0; i < set.names.size(); ++i) store.weights.emplace(*set.names[i], weights[i]);
}

std::size_t count_examples_with_outcome(const Store& store) {
  return static_cast<std::size_t>(std::count_if(store.examples.begin(), store.examples.end(),
                                                [](const Example& example) { return example.outcome.has_value(); }));
}

Mode choose_mode(const Store& store, const Evidence& evidence, calendar::Date today) {
  // Below 20 settled examples the mode stays Cold, with no comparison made.
  if (count_examples_with_outcome(store) < kColdThreshold) return Mode::Cold;
  std::size_t model_n = 0, model_acted = 0, rules_n = 0, rules_acted = 0;
  // For each id on one side of a day's list, a shown example of that day and ticket must exist for
  // it to count, and it counts as acted only when the evidence for that day says acted. The search
  // over examples is linear for each id.
  auto sample = [&](const Day& day, const std::vector<std::uint64_t>& ids, std::size_t& n, std::size_t& acted) {
    for (const std::uint64_t id : ids) {
      const auto shown = std::find_if(store.examples.begin(), store.examples.end(), [&](const Example& example) {
        return example.on == day.on && example.issueId == id && !example.unshown;
      });
      if (shown == store.examples.end()) continue;
      ++n;
      if (const auto outcome = evidence.outcome(id, day.on); outcome && outcome->acted) ++acted;
    }
  };
  for (const Day& day : store.days) {
    // Only interleaved (checked) days count, and only those before today, younger than 15 days and
    // active.
    if (!day.checked || day.on >= today || days_between(day.on, today) >= kDayLifetimeDays ||
        !evidence.active(day.on))
      continue;
    sample(day, day.model, model_n, model_acted);
    sample(day, day.rules, rules_n, rules_acted);
  }
  // The max(…, 1) keeps an empty side from dividing by zero and gives it a mean of 0.
  const double model_mean = static_cast<double>(model_acted) / static_cast<double>(std::max<std::size_t>(model_n, 1));
  const double rules_mean = static_cast<double>(rules_acted) / static_cast<double>(std::max<std::size_t>(rules_n, 1));
  // Example: rules 6 acted of 10, model 5 of 10 gives a lead of about 0.1, which is over 0.05, so
  // the mode is Rules; with either side below 10 samples the mode stays Model.
  if (model_n >= kMinimumSample && rules_n >= kMinimumSample && rules_mean - model_mean > kMargin) return Mode::Rules;
  return Mode::Model;
}

namespace {

// Today's example of each ticket (the first one listed), found once for a
// day's recording instead of a walk over the whole list per ticket.
class TodaysExamples {
 public:
  // The first example of each ticket today is kept, because try_emplace ignores later ones.
  TodaysExamples(const Store& store, calendar::Date today) : today_(today) {
    for (std::size_t i = 0; i < store.examples.size(); ++i)
      if (store.examples[i].on == today) at_.try_emplace(store.examples[i].issueId, i);
  }

  void record(Store& store, const cache::Issue& ticket, const FeatureMap& features, const cache::LoadedData& cache,
              std::uint64_t rank, bool shown, std::optional<std::uint64_t> row) {
    // An existing example changes only from unshown to shown, taking the row; a shown one never
    // goes back, and its features and rank stay as first recorded.
    if (const auto found = at_.find(ticket.id); found != at_.end()) {
      Example& example = store.examples[found->second];
      if (shown && example.unshown) {
        example.unshown = false;
        example.row = row;
      }
      return;
    }
    // The new example's index is the size before the push, so it is the slot it takes.
    at_.emplace(ticket.id, store.examples.size());
    // An unshown example carries no row. The display names are updated for each new example.
    store.examples.push_back(Example{today_, ticket.id, features, !shown, shown ? row : std::nullopt, rank, {}});
    store.names[fmt::format("project:{}", ticket.project.id)] = ticket.project.name;
    store.names[fmt::format("tracker:{}", ticket.tracker.id)] = ticket.tracker.name;
    store.names[fmt::format("status:{}", ticket.status.id)] = status_name(ticket, cache);
  }

 private:
  calendar::Date today_;
  std::map<std::uint64_t, std::size_t> at_;
};

}  // namespace

void record_example(Store& store, calendar::Date today, const cache::Issue& ticket, const FeatureMap& features,
                    const cache::LoadedData& cache, std::uint64_t rank, bool shown, std::optional<std::uint64_t> row) {
  // Builds the index of today's examples afresh, which is linear in the number of examples for
  // each call.
  TodaysExamples(store, today).record(store, ticket, features, cache, rank, shown, row);
}

// --- Ordering ---

std::vector<std::pair<std::uint64_t, double>> rank_by_score(const Store& store,
                                                            std::span<const std::uint64_t> candidates,
                                                            const FeaturesById& features) {
  // Each candidate is scored at its own place in `candidates`, so an earlier place gets a smaller
  // penalty.
  std::vector<std::pair<std::uint64_t, double>> ranking;
  ranking.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i)
    ranking.emplace_back(candidates[i], score(store, features.at(candidates[i]), i));
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const auto& a, const auto& b) { return total_greater(a.second, b.second); });
  return ranking;
}

std::optional<std::uint64_t> pick_exploration(const Store& store,
                                              std::span<const std::pair<std::uint64_t, double>> ranking,
                                              std::span<const std::uint64_t> candidates, const FeaturesById& features,
                                              std::size_t k, calendar::Date today) {
  const std::size_t n = ranking.size();
  // No pick with fewer than 3 slots, with fewer than k ranked items, or with none below the slots.
  // The threshold is the plain score of the last ticket that would be shown.
  if (k < 3 || k - 1 >= n || n == k) return std::nullopt;
  const double threshold = ranking[k - 1].second;
  const PrecisionMap precision = precision_map(store, today);
  // The bonus score uses the candidate's first place in `candidates`, which is the same penalty as
  // in its ranking.
  auto upper = [&](std::uint64_t id) {
    const auto at = std::find(candidates.begin(), candidates.end(), id);
    const auto position = static_cast<std::size_t>(at - candidates.begin());
    return score_with_bonus(store, features.at(id), position, precision).first;
  };
  std::optional<std::uint64_t> best;
  double best_score = 0;
  // Only tickets ranked below the slots can be picked; the one whose optimistic score beats the
  // threshold by the most wins, and the strict `>` keeps the earlier one on a tie.
  for (std::size_t i = k; i < n; ++i) {
    const double u = upper(ranking[i].first);
    if (u > threshold && (!best || u > best_score)) {
      best = ranking[i].first;
      best_score = u;
    }
  }
  return best;
}

// Each side in turn gives its first id not yet placed. Example: seed 0, a = [1,2,3], b = [2,1,3]:
// a gives 1, b gives 2, then (0 + 1) is odd so b gives 3. That yields the order [1,2,3] with a =
// [1] and b = [2,3].
Interleaved interleave_rankings(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                                std::int64_t seed) {
  Interleaved out;
  std::set<std::uint64_t> placed;
  auto first_unplaced = [&](std::span<const std::uint64_t> side) -> std::optional<std::uint64_t> {
    for (const std::uint64_t id : side)
      if (!placed.contains(id)) return id;
    return std::nullopt;
  };
  for (;;) {
    const std::size_t na = out.a.size(), nb = out.b.size();
    bool take_b = nb < na || (na == nb && (seed + static_cast<std::int64_t>(na)) % 2 != 0);
    if (na < nb) take_b = false;
    auto next = first_unplaced(take_b ? b : a);
    // When the chosen side has nothing left, the other side gives its id, and the loop ends once
    // both are used up, so every id of either list is placed exactly once.
    if (!next) {
      take_b = !take_b;
      next = first_unplaced(take_b ? b : a);
      if (!next) break;
    }
    placed.insert(*next);
    out.order.push_back(*next);
    (take_b ? out.b : out.a).push_back(*next);
  }
  return out;
}

std::vector<Pick> order_candidates(std::span<const std::uint64_t> candidates, std::size_t plan_length,
                                   const plan::PlanContext& context, platform::Instant now, std::size_t capacity,
                                   Store& store, std::span<const plan::WorkdaySpan> spans) {
  const calendar::Date today = today_of(now);
  // The free slots: capacity 8 with a plan of 5 gives 3; a plan at or over capacity gives 0.
  const std::size_t fill = plan_length >= capacity ? 0 : capacity - plan_length;
  std::map<std::uint64_t, const cache::Issue*> tickets;
  for (const cache::Issue* ticket : context.tickets) tickets.try_emplace(ticket->id, ticket);
  const plan::WorkdayBounds bounds = plan::workday_bounds(now);
  const unsigned dow = iso_weekday(today);
  FeaturesById features_by_id;
  // The spans are used only when there is one per candidate, matched by index.
  const bool spans_known = spans.size() == candidates.size();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::uint64_t id = candidates[i];
    if (features_by_id.contains(id)) continue;
    const auto t = tickets.find(id);
    if (t == tickets.end()) {
      // A candidate without a ticket gets no features, so its score is the bias minus its position
      // penalty.
      features_by_id[id] = FeatureMap{};
    } else {
      features_by_id[id] =
          features_of(*t->second, spans_known ? spans[i] : plan::workday_span(*t->second, context, bounds), dow);
    }
  }

  Day day{today, Mode::Cold, {}, {}, {}, std::nullopt, false};
  const auto stored = std::find_if(store.days.begin(), store.days.end(), [&](const Day& d) { return d.on == today; });
  if (stored != store.days.end()) {
    // A day already saved is reused as it stands, without learning, so the order holds for the
    // rest of the day.
    day = *stored;
  } else if (fill > 0) {
    const Evidence evidence(context.habits, context.cache.myDays);
    learning_step(store, evidence, today);
    day.mode = choose_mode(store, evidence, today);
    const auto ranking = rank_by_score(store, candidates, features_by_id);
    std::vector<std::uint64_t> ranked_ids;
    for (const auto& [id, s] : ranking) ranked_ids.push_back(id);
    const std::int64_t d = day_number(today);
    // On odd day numbers, outside Cold mode, the model's ranking (side a) is interleaved with the
    // given candidate order (side b). Those checked days are the ones that choose_mode compares.
    if (day.mode != Mode::Cold && d % 2 != 0) {
      Interleaved merged = interleave_rankings(ranked_ids, candidates, d / 2);
      day.order = std::move(merged.order);
      day.model = std::move(merged.a);
      day.rules = std::move(merged.b);
      day.checked = true;
    } else if (day.mode == Mode::Model) {
      day.order = ranked_ids;
      // Exploration happens only in Model mode on day numbers divisible by 4, all of them even
      // days.
      if (d % 4 == 0) {
        day.explored = pick_exploration(store, ranking, candidates, features_by_id, fill, today);
        if (day.explored) {
          std::erase(day.order, *day.explored);
          // The explored ticket goes to the last free slot, fill − 1: with fill 3 it lands at
          // index 2. pick_exploration needs k ≥ 3, so the index is valid.
          day.order.insert(day.order.begin() + static_cast<std::ptrdiff_t>(fill - 1), *day.explored);
        }
      }
    }
    // The day is saved even when it is Cold or in Rules mode with an empty order, so the same
    // order is used on later calls.
    store.days.push_back(day);
  }

  std::vector<Pick> picks;
  // With no order, the first `fill` candidates are taken as given, with no reasons.
  if (day.order.empty()) {
    for (std::size_t i = 0; i < candidates.size() && picks.size() < fill; ++i) picks.push_back(Pick{i, std::nullopt});
  } else {
    // The current ranking is walked after the saved order, so candidates missing from it can still
    // fill slots that are left over.
    const auto ranking = rank_by_score(store, candidates, features_by_id);
    std::vector<std::uint64_t> walk = day.order;
    for (const auto& [id, s] : ranking) walk.push_back(id);
    std::set<std::uint64_t> taken;
    for (const std::uint64_t id : walk) {
      if (picks.size() >= fill) break;
      const auto at = std::find(candidates.begin(), candidates.end(), id);
      // Ids that are not among today's candidates, or that were already taken, are skipped.
      if (at == candidates.end() || !taken.insert(id).second) continue;
      Pick pick{static_cast<std::size_t>(at - candidates.begin()), std::nullopt};
      const bool explored = day.explored == id;
      // On a checked day, ids outside the model's side came from the rules. Those picks and the
      // explored one carry no reason.
      const bool rules_side = day.checked && std::find(day.model.begin(), day.model.end(), id) == day.model.end();
      if (!explored && !rules_side) {
        if (const auto t = tickets.find(id); t != tickets.end())
          pick.reason = pick_reason(store, *t->second, features_by_id.at(id), context, now);
      }
      picks.push_back(std::move(pick));
    }
  }

  // Picks are recorded first as shown, at row plan_length + i; all candidates are then recorded as
  // unshown, which leaves already recorded tickets unchanged. The rank stored is the place in
  // `candidates`.
  TodaysExamples todays(store, today);
  store.examples.reserve(store.examples.size() + candidates.size());
  for (std::size_t i = 0; i < picks.size(); ++i) {
    const std::uint64_t id = candidates[picks[i].candidate];
    if (const auto t = tickets.find(id); t != tickets.end())
      todays.record(store, *t->second, features_by_id.at(id), context.cache, picks[i].candidate, true,
                    plan_length + i);
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (const auto t = tickets.find(candidates[i]); t != tickets.end())
      todays.record(store, *t->second, features_by_id.at(candidates[i]), context.cache, i, false, std::nullopt);
  }
  return picks;
}

}  // namespace learn

namespace files {

std::expected<learn::Store, json::Error> parse_learn_store_json(std::string_view text) {
  return json::read<learn::Store>(text);
}

}  // namespace files

namespace store {

// Reads the named file of the folder with the learn-store parser. A malformed file is passed as
// OnMalformed::Error, and an empty Store is passed along.
std::expected<learn::Store, Error> load_learn_store(const std::filesystem::path& folder, std::string_view name) {
  return read_file_with<learn::Store>(data_path(folder, name), OnMalformed::Error, files::parse_learn_store_json,
                                      learn::Store{});
}

}  // namespace store
