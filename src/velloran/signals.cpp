/*
 * Reads Velloran's signal and accepted-journal stores from the shared folder and summarizes the
 * signals. load_signals reads the file as a whole, then turns each entry into a Signal on its own,
 * keeping those that read in file order. outcome_counts_by_name and median_logged_hours filter by
 * feature and by the date written in each signal's `at`, through dated_since and written_date.
 * median_logged_hours hands its ratios to median_rounded, and nothing is kept between calls.
 */
#include "velloran/signals.h"

#include <algorithm>
#include <cmath>
#include <compare>

#include "calendar/glue.h"
#include "store/store.h"

namespace signals {
namespace {

// A signal whose written date cannot be formed never counts as dated since, so both summaries skip
// it.
bool dated_since(const Signal& s, calendar::Date since) {
  auto date = written_date(s.at);
  return date && *date >= since;
}

}  // namespace

std::optional<calendar::Date> written_date(const json::DateTime& at) {
  auto instant = at.instant();
  // Without an instant there is no date to write.
  if (!instant) return std::nullopt;
  // In seconds: near 2262 the offset can carry the wall time past nanoseconds.
  const auto local = std::chrono::floor<std::chrono::seconds>(*instant) + std::chrono::minutes{at.offset_minutes()};
  // Shifting the instant by the written offset and flooring to days gives the wall-clock date as
  // written; for example 00:30 at +02:00 is 22:30 the day before in the instant, and adding 120
  // minutes brings it back to 00:30 on the written day.
  return calendar::Date{std::chrono::floor<std::chrono::days>(local)};
}

std::expected<std::vector<Signal>, store::Error> load_signals(const std::filesystem::path& shared) {
  auto file = store::load_signals(shared, kSignalsStore);
  // An error from reading the whole file is passed up unchanged.
  if (!file) return std::unexpected(std::move(file.error()));
  std::vector<Signal> out;
  for (const json::Value& entry : file->entries) {
    // Entries that are neither object nor array are skipped untried; entries that fail to read are
    // dropped too, so the rest keep their order.
    if (!entry.is_object() && !entry.is_array()) continue;
    if (auto signal = json::from_value<Signal>(entry)) out.push_back(std::move(*signal));
  }
  return out;
}

std::vector<OutcomeCount> outcome_counts_by_name(const std::vector<Signal>& signals, Feature feature,
                                                 calendar::Date since) {
  std::vector<OutcomeCount> out;
  for (const Signal& s : signals) {
    if (s.feature != feature || !dated_since(s, since)) continue;
    // Lines are kept in first-seen order and found by a linear search on the name.
    auto line = std::ranges::find(out, s.kind, &OutcomeCount::name);
    // Inserting at the end returns an iterator to the new line, which the counting below updates.
    if (line == out.end()) line = out.insert(out.end(), OutcomeCount{s.kind, 0, 0});
    ++line->total;
    // Every outcome adds to the total but only Accepted adds to accepted, so dismissals are total
    // minus accepted.
    if (s.outcome == Outcome::Accepted) ++line->accepted;
  }
  // Names are unique here, so the order is fully fixed: larger totals first, equal totals by
  // std::string comparison.
  std::ranges::stable_sort(out, [](const OutcomeCount& a, const OutcomeCount& b) {
    if (a.total != b.total) return a.total > b.total;
    return a.name < b.name;
  });
  return out;
}

std::optional<double> median_logged_hours(const std::vector<Signal>& signals,
                                          const std::map<std::uint64_t, std::map<calendar::Date, double>>& logged,
                                          calendar::Date today, calendar::Date since) {
  // Keyed by ticket and day, so several proposals for one ticket and day add into one sum.
  std::map<std::pair<std::uint64_t, calendar::Date>, double> proposed;
  for (const Signal& s : signals) {
    if (s.feature != Feature::Proposal || s.kind != "logTime" || !dated_since(s, since)) continue;
    // The check !(value > 0) rejects zero, negatives and NaN; the day must exist and lie strictly
    // before today.
    if (!s.value || !(*s.value > 0) || !s.on || !(*s.on < today)) continue;
    proposed[{s.issueId, *s.on}] += *s.value;
  }
  std::vector<double> ratios;
  for (const auto& [key, hours] : proposed) {
    auto ticket = logged.find(key.first);
    if (ticket == logged.end()) continue;
    auto day = ticket->second.find(key.second);
    if (day == ticket->second.end()) continue;
    // For example, 6 logged hours on a day with proposals of 3 and 1 hours gives 6 / 4 = 1.5.
    ratios.push_back(day->second / hours);
  }
  return median_rounded(std::move(ratios));
}

std::optional<double> median_rounded(std::vector<double> values) {
  if (values.size() < 3) return std::nullopt;
  glue::sort_f64(values);
  const std::size_t mid = values.size() / 2;
  // With an even count the two middle values are averaged: {1, 2, 3, 4} has mid 2, giving (2 + 3)
  // / 2 = 2.5.
  const double median = values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) * 0.5;
  // For example, 1.234 becomes 123.4, rounds to 123, and gives 1.23.
  return std::round(median * 100.0) / 100.0;
}

std::expected<AcceptedSet, store::Error> load_accepted(const std::filesystem::path& shared) {
  auto file = store::load_accepted(shared, kAcceptedStore);
  if (!file) return std::unexpected(std::move(file.error()));
  AcceptedSet out;
  // The set collapses duplicate (ticket, journal) pairs.
  for (const Accept& a : file->accepted) out.emplace(a.issueId, a.journalId);
  return out;
}

}  // namespace signals

namespace store {

std::expected<signals::File, Error> load_signals(const std::filesystem::path& folder, std::string_view name) {
  // OnMalformed::Error makes text that does not parse an error rather than an empty file.
  return load<signals::File>(folder, name, OnMalformed::Error);
}

std::expected<signals::AcceptedFile, Error> load_accepted(const std::filesystem::path& folder,
                                                          std::string_view name) {
  return load<signals::AcceptedFile>(folder, name, OnMalformed::Error);
}

}  // namespace store
