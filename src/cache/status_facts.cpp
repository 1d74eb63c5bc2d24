/*
 * Estimates how long tickets usually stay in a status, from per-project, per-status norms of
 * finished stays and of stays still open. The estimate is a product-limit survival curve: finished
 * stays count as endings, and open stays count as still running up to their current age. A stay's
 * start is the latest journal that set the current status, and a quantile is where the curve first
 * drops to the wanted level. UsualTimes keeps each norm's estimate and each start day's
 * working-day count for one fixed today.
 */
#include "cache/status_facts.h"

#include <algorithm>
#include <functional>

#include "cache/cache.h"
#include "calendar/calendar.h"
#include "platform/zone.h"

namespace cache {
namespace {

// Norms need this many finished stays before they say anything.
constexpr std::uint64_t kMinimumSamples = 8;
// Double steps of the estimate land a hair above exact fractions (0.2 comes
// out as 0.20000000000000004).
constexpr double kTolerance = 1e-9;
// The median is the first duration where at most half the stays survive.
constexpr double kMedianLevel = 0.5;
// The slow mark is where at most a fifth of the stays still survive.
constexpr double kSlowLevel = 0.2;

calendar::Date local_date_of(calendar::Timestamp t) {
  return platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(t));
}

// Whether the detail is an "attr" change of `name` to exactly `id`.
bool sets_to(const Detail& detail, std::string_view name, std::uint64_t id) {
  return detail.property == "attr" && detail.name == name && exact_id_value(detail.new_value) == id;
}

// Of the journals that pass `test`, the one with the greatest id; of equal
// ids the later in the list.
template <class Test>
const Journal* latest_by_id(const std::vector<Journal>& journals, const Test& test) {
  const Journal* best = nullptr;
  for (const Journal& journal : journals)
    if ((best == nullptr || journal.id >= best->id) && test(journal)) best = &journal;
  return best;
}

// Each open stay's age in working days to `today`, ascending. Walking the
// start dates newest first sums the calendar once over the whole span.
std::vector<std::uint32_t> open_ages(const std::vector<calendar::Timestamp>& entered, calendar::Date today) {
  std::vector<calendar::Date> dates;
  dates.reserve(entered.size());
  for (const calendar::Timestamp t : entered) dates.push_back(local_date_of(t));
  // Newest first makes the ages come out ascending, the order survival_quantile needs for its
  // lower_bound.
  std::sort(dates.begin(), dates.end(), std::greater<>());
  std::vector<std::uint32_t> ages;
  ages.reserve(dates.size());
  std::uint32_t sum = 0;
  calendar::Date cursor = today;
  for (const calendar::Date d : dates) {
    // A start on or after the cursor, such as one dated after today, adds nothing, so it gets the
    // age reached so far; a first such date gets 0.
    if (d < cursor) {
      // Each step counts only the gap to the previous, newer date. For today D and starts D-1 and
      // D-3, the ages are wd(D-1,D) and then that plus wd(D-3,D-1).
      sum += calendar::count_working_days(d, cursor);
      cursor = d;
    }
    ages.push_back(sum);
  }
  return ages;
}

}  // namespace

std::string_view status_since(const Issue& ticket) {
  const std::uint64_t status = ticket.status.id;
  const Journal* latest = latest_by_id(ticket.journals, [status](const Journal& journal) {
    return std::ranges::any_of(journal.details, [status](const Detail& d) { return sets_to(d, "status_id", status); });
  });
  // With no journal setting the current status, the stay is taken to have begun when the ticket
  // was created.
  return latest ? std::string_view(latest->created_on) : std::string_view(ticket.created_on);
}

bool is_closed_status(const Lookups& lookups, std::uint64_t status) {
  if (lookups.closed_status_ids && lookups.closed_status_ids->contains(status)) return true;
  return resolved_status(lookups) == status;
}

const StatusNorm* find_status_norm(const std::unordered_map<IdPair, StatusNorm, IdPairHash>& norms,
                                   std::uint64_t project, std::uint64_t status) {
  const auto it = norms.find({project, status});
  // A norm with fewer than kMinimumSamples finished stays is treated as absent.
  if (it == norms.end() || it->second.samples < kMinimumSamples) return nullptr;
  return &it->second;
}

std::pair<bool, std::uint32_t> survival_quantile(std::span<const std::uint32_t> durations,
                                                 std::span<const std::uint32_t> open_ages, double level) {
  // `durations` must be ascending, since equal values are grouped with upper_bound.
  if (durations.empty()) return {false, 0};
  const double total = static_cast<double>(durations.size() + open_ages.size());
  double survival = 1.0;
  auto value = durations.begin();
  while (value != durations.end()) {
    const std::uint32_t t = *value;
    const auto past = std::upper_bound(value, durations.end(), t);
    const auto deaths = static_cast<double>(past - value);
    const auto ended_before = static_cast<double>(value - durations.begin());
    const auto open_before =
        static_cast<double>(std::lower_bound(open_ages.begin(), open_ages.end(), t) - open_ages.begin());
    // Stays at risk at t are all stays less those that ended earlier and those still open with an
    // age below t. For example, durations {1,1,2,3} with no open stays: at t=1, 2 of 4 end and
    // survival is 0.5, which meets level 0.5. At level 0.2 it goes on: t=2 gives 0.25, and t=3
    // gives 0, so it returns 3.
    const double at_risk = total - ended_before - open_before;
    survival *= 1.0 - deaths / at_risk;
    if (survival <= level + kTolerance) return {true, t};
    value = past;
  }
  // The curve never reached the level, so the largest finished duration comes back, flagged as not
  // reached.
  return {false, durations.back()};
}

namespace {

// The median and slow stays of a norm as of `today`; none when the median is
// never reached.
std::optional<std::pair<std::uint32_t, std::uint32_t>> estimate(const StatusNorm& norm, calendar::Date today) {
  const std::vector<std::uint32_t> ages = open_ages(norm.entered, today);
  const auto [reached, median] = survival_quantile(norm.days, ages, kMedianLevel);
  if (!reached) return std::nullopt;
  auto [slow_reached, slow] = survival_quantile(norm.days, ages, kSlowLevel);
  // When the slow level is never reached, the slow mark is the longest stay seen, finished or
  // still open.
  if (!slow_reached) {
    slow = norm.days.back();
    if (!ages.empty()) slow = std::max(slow, ages.back());
  }
  return std::pair{median, slow};
}

// The local date a stay began, none when the text does not read.
std::optional<calendar::Date> stay_start(std::string_view since_text) {
  const auto since = calendar::parse_date(since_text);
  return since ? std::optional(local_date_of(*since)) : std::nullopt;
}

Usual with_stay(const Issue& ticket, const StatusNorm& norm, std::pair<std::uint32_t, std::uint32_t> times,
                std::uint32_t stay) {
  return Usual{ticket.status.name, times.first, times.second, norm.samples, stay};
}

}  // namespace

std::optional<Usual> usual_time_in_status(const std::unordered_map<IdPair, StatusNorm, IdPairHash>& norms,
                                          const Issue& ticket, calendar::Timestamp now) {
  const StatusNorm* norm = find_status_norm(norms, ticket.project.id, ticket.status.id);
  if (norm == nullptr) return std::nullopt;
  const calendar::Date today = local_date_of(now);
  const auto times = estimate(*norm, today);
  if (!times) return std::nullopt;
  const auto start = stay_start(status_since(ticket));
  // A start date that does not parse counts as a stay of 0 days.
  return with_stay(ticket, *norm, *times, start ? calendar::count_working_days(*start, today) : 0);
}

UsualTimes::UsualTimes(const std::unordered_map<IdPair, StatusNorm, IdPairHash>& norms, calendar::Timestamp now)
    : norms_(norms), today_(local_date_of(now)) {}

std::optional<Usual> UsualTimes::of(const Issue& ticket) {
  const StatusNorm* norm = find_status_norm(norms_, ticket.project.id, ticket.status.id);
  // A ticket without a usable norm returns none before its status history is searched.
  return norm == nullptr ? std::nullopt : of(ticket, status_since(ticket));
}

std::optional<Usual> UsualTimes::of(const Issue& ticket, std::string_view since) {
  const StatusNorm* norm = find_status_norm(norms_, ticket.project.id, ticket.status.id);
  if (norm == nullptr) return std::nullopt;
  auto found = estimates_.find(norm);
  // An estimate is kept per norm even when it is none, so a norm whose median is never reached is
  // not estimated again.
  if (found == estimates_.end()) found = estimates_.emplace(norm, estimate(*norm, today_)).first;
  if (!found->second) return std::nullopt;
  std::uint32_t stay = 0;
  if (const auto start = stay_start(since)) {
    // Stays are kept by start day, counted as days since the epoch, so tickets that began on the
    // same local day share one working-day count.
    const auto [counted, fresh] = stays_.try_emplace(std::chrono::sys_days{*start}.time_since_epoch().count());
    if (fresh) counted->second = calendar::count_working_days(*start, today_);
    stay = counted->second;
  }
  return with_stay(ticket, *norm, *found->second, stay);
}

std::optional<StayNote> stay_note(const Usual& usual, bool show_within) {
  // Only a stay past the slow mark gives a Longer note. A stay within it gives an UpTo note only
  // when asked for.
  if (usual.now > usual.slow) return StayNote{StayKind::Longer, usual};
  if (show_within) return StayNote{StayKind::UpTo, usual};
  return std::nullopt;
}

const Journal* latest_assignment_journal(const std::vector<Journal>& journals, std::uint64_t person) {
  return latest_by_id(journals, [person](const Journal& journal) {
    const Detail* change = find_attr_detail(journal, "assigned_to_id");
    return change != nullptr && exact_id_value(change->new_value) == person;
  });
}

std::optional<Dated> pick_date(const std::vector<Journal>& journals, std::uint64_t person,
                               std::span<const std::string_view> further) {
  std::optional<Dated> best;
  const auto offer = [&best](std::string_view text) {
    Dated candidate{text, calendar::parse_date(text)};
    // A candidate whose time parses always replaces a best whose time does not. Between parsed
    // times, the later wins, and on a tie the one offered later wins. The person's own journals
    // are offered first, then `further`.
    if (!best || !best->moment || (candidate.moment && *candidate.moment >= *best->moment)) best = candidate;
  };
  for (const Journal& journal : journals)
    if (journal.user.id == person) offer(journal.created_on);
  for (const std::string_view text : further) offer(text);
  return best;
}

std::pair<std::string_view, std::optional<std::string>> find_assignment(const Issue& ticket, std::uint64_t person) {
  // Every assignee change of a journal counts here, as in the bounce count.
  const Journal* assigning = latest_by_id(ticket.journals, [person](const Journal& journal) {
    return std::ranges::any_of(journal.details,
                               [person](const Detail& d) { return sets_to(d, "assigned_to_id", person); });
  });
  const std::string_view assigned = assigning ? std::string_view(assigning->created_on) : ticket.created_on;
  const std::string_view further[] = {assigned, status_since(ticket)};
  // There are always the two further candidates.
  const std::string_view chosen = pick_date(ticket.journals, person, further)->text;

  const Journal* at_that_time =
      latest_by_id(ticket.journals, [chosen](const Journal& journal) { return journal.created_on == chosen; });
  // The author of the latest journal written at exactly the chosen time is named.
  if (at_that_time) return {chosen, at_that_time->user.name};
  // When no journal has that time but it is the ticket's creation, the ticket's author is named.
  if (chosen == ticket.created_on) return {chosen, ticket.author.name};
  return {chosen, std::nullopt};
}

}  // namespace cache

json::Value json::Codec<cache::StayNote>::write(const cache::StayNote& note) {
  json::Object out;
  out.push_back("kind", json::to_value(note.kind));
  const json::Value usual = json::to_value(note.usual);
  // The usual-time fields are flattened into the same object after "kind". This relies on the
  // Usual value being written as a JSON object.
  for (const auto& [key, value] : *usual.as_object()) out.push_back(key, value);
  return out;
}
