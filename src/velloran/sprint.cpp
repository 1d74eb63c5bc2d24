/*
 * Finds the team's current sprint and its window from the sprints carried on cached tickets.
 * team_sprints gathers one Candidate per sprint, current_sprint picks one, sprint_weeks takes its
 * length from dates in its name or else from the due date of a numbered peer, and is_stale drops a
 * sprint long past. current_window turns the result into a start and a week count. The Candidate
 * pointers returned point into the vector passed in, so that vector must outlive them.
 */
#include "velloran/sprint.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>

namespace sprint {
namespace {

using calendar::Date;

// Negative when `to` is earlier than `from`.
std::int64_t days_between(Date from, Date to) {
  return (std::chrono::sys_days{to} - std::chrono::sys_days{from}).count();
}

// "3.3.2025" or "03.03.2025": day and month of one or two digits, a year
// of four.
std::optional<Date> read_dotted_date(std::string_view piece) {
  // Two dots are needed; everything after the second dot is the year, so a third dot makes the
  // year fail its digit check.
  const auto first = piece.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = piece.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  // A minimum of one rejects empty parts, and at most four digits keeps the int from overflowing.
  auto number = [](std::string_view digits, std::size_t min, std::size_t max) -> std::optional<int> {
    if (digits.size() < min || digits.size() > max) return std::nullopt;
    int value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  auto day = number(piece.substr(0, first), 1, 2);
  auto month = number(piece.substr(first + 1, second - first - 1), 1, 2);
  auto year = number(piece.substr(second + 1), 4, 4);
  if (!day || !month || !year) return std::nullopt;
  Date d{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
         std::chrono::day{static_cast<unsigned>(*day)}};
  // ok() rejects dates such as 31.02.2025, month 13 or day 0.
  if (!d.ok()) return std::nullopt;
  return d;
}

// Rounds toward negative infinity: floor_div(-3, 7) is -1, where -3 / 7 is 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

// For example, "Sprint 12" gives ("Sprint ", 12); a name of only digits gives an empty prefix, and
// a name without trailing digits gives none.
std::optional<std::pair<std::string_view, std::uint32_t>> split_trailing_number(std::string_view name) {
  std::size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  if (start == name.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : name.substr(start)) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // The limit is checked after each digit, so the 64-bit value cannot overflow; leading zeros
    // are allowed, so "007" reads as 7.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return std::pair{name.substr(0, start), static_cast<std::uint32_t>(value)};
}

std::optional<std::pair<Date, std::uint32_t>> parse_sprint_dates_from_name(std::string_view name) {
  std::vector<Date> dates;
  std::size_t i = 0;
  // Each run of digits and dots is tried as a date, and runs that do not read are ignored; "Sprint
  // 03.03.2025 - 14.03.2025" gives two runs.
  while (i < name.size()) {
    std::size_t end = i;
    while (end < name.size() && ((name[end] >= '0' && name[end] <= '9') || name[end] == '.')) ++end;
    if (end > i) {
      if (auto d = read_dotted_date(name.substr(i, end - i))) dates.push_back(*d);
      i = end;
    } else {
      ++i;
    }
  }
  if (dates.size() != 2) return std::nullopt;
  const std::int64_t span = days_between(dates[0], dates[1]);
  // Rounds the inclusive length span + 1 to whole weeks: 03.03 to 14.03 has span 11, so (11 + 4) /
  // 7 gives 2, and |12 − 14| = 2 is within tolerance; dates in reverse order give a week count
  // below 1 and none.
  const std::int64_t weeks = floor_div(span + 4, 7);
  if (weeks < 1 || weeks > 4 || std::abs(span + 1 - 7 * weeks) > 2) return std::nullopt;
  // Since weeks is at least 1, the span is positive, so the first date is the earlier one.
  return std::pair{dates[0], static_cast<std::uint32_t>(weeks)};
}

std::optional<std::int64_t> infer_sprint_step_from_numbers(const Candidate& chosen, Date due,
                                                            const std::vector<Candidate>& candidates) {
  auto own = split_trailing_number(chosen.sprint.name);
  if (!own) return std::nullopt;
  const auto [prefix, number] = *own;
  const Candidate* reference = nullptr;
  std::uint32_t reference_number = 0;
  auto distance = [&](std::uint32_t n) { return n > number ? n - number : number - n; };
  for (const Candidate& peer : candidates) {
    // A peer counts only when it has the same project and prefix and a different number.
    if (peer.project != chosen.project) continue;
    auto theirs = split_trailing_number(peer.sprint.name);
    if (!theirs || theirs->first != prefix || theirs->second == number) continue;
    const std::uint32_t n = theirs->second;
    // A nearer number wins; at equal distance on both sides the one below is kept, so for Sprint
    // 12 with peers 11 and 13 the reference is 11.
    const bool better = reference == nullptr || distance(n) < distance(reference_number) ||
                        (distance(n) == distance(reference_number) && n < number && reference_number > number);
    if (better) {
      reference = &peer;
      reference_number = n;
    }
  }
  if (reference == nullptr) return std::nullopt;
  const std::int64_t days = days_between(reference->due, due);
  const std::int64_t diff = static_cast<std::int64_t>(number) - static_cast<std::int64_t>(reference_number);
  // diff is never zero because equal numbers were skipped; for example, Sprint 10 due 28 days
  // before Sprint 12 gives 28 / 2 = 14.
  if (days % diff != 0) return std::nullopt;
  const std::int64_t step = days / diff;
  // A reference numbered above gives negative days and a negative diff, so the step is still
  // positive; due dates running against the numbers give a step of zero or less and none.
  if (step <= 0) return std::nullopt;
  return step;
}

std::vector<Candidate> team_sprints(const std::map<std::uint64_t, cache::Issue>& tickets,
                                    const files::TeamSettings& team) {
  std::vector<Candidate> candidates;
  // The map iterates in ascending ticket id, so the lowest-numbered carrier supplies the project.
  for (const auto& [id, ticket] : tickets) {
    if (std::ranges::find(team.projects, ticket.project.id) == team.projects.end()) continue;
    if (!ticket.easy_sprint || !ticket.easy_sprint->due_date) continue;
    auto due = calendar::parse_ymd(*ticket.easy_sprint->due_date);
    if (!due) continue;
    // Duplicates are found by sprint id with a linear search.
    if (std::ranges::any_of(candidates, [&](const Candidate& c) { return c.sprint.id == ticket.easy_sprint->id; }))
      continue;
    candidates.push_back({*ticket.easy_sprint, *due, ticket.project.id});
  }
  return candidates;
}

const Candidate* current_sprint(const std::vector<Candidate>& candidates, Date today) {
  const Candidate* chosen = nullptr;
  for (const Candidate& c : candidates) {
    // Sprints already past are skipped; among the rest the earliest due wins, and ties go to the
    // lower id.
    if (c.due < today) continue;
    if (!chosen || c.due < chosen->due || (c.due == chosen->due && c.sprint.id < chosen->sprint.id)) chosen = &c;
  }
  if (chosen == nullptr) {
    // Reached only when every sprint is past; the latest due wins, and an empty list leaves
    // nullptr.
    for (const Candidate& c : candidates) {
      if (!chosen || c.due > chosen->due || (c.due == chosen->due && c.sprint.id < chosen->sprint.id)) chosen = &c;
    }
  }
  return chosen;
}

std::optional<std::uint32_t> sprint_weeks(const Candidate& chosen, const std::vector<Candidate>& candidates) {
  // Dates in the name take precedence; the series step is used only when the name lacks two
  // fitting dates.
  if (auto named = parse_sprint_dates_from_name(chosen.sprint.name)) return named->second;
  auto step = infer_sprint_step_from_numbers(chosen, chosen.due, candidates);
  // The step must be a whole number of weeks from 1 to 4.
  if (!step || *step % 7 != 0 || *step / 7 < 1 || *step / 7 > 4) return std::nullopt;
  return static_cast<std::uint32_t>(*step / 7);
}

bool is_stale(const Candidate& chosen, std::uint32_t weeks, Date today) {
  // For example, a two-week sprint due 14.03 stays current through 11.04, which is 28 days later,
  // and is stale from 12.04.
  return today > calendar::add_days(chosen.due, 14 * static_cast<std::int64_t>(weeks));
}

std::optional<files::Sprint> current_window(const std::map<std::uint64_t, cache::Issue>& tickets,
                                            const files::TeamSettings& team, Date today) {
  const std::vector<Candidate> candidates = team_sprints(tickets, team);
  // chosen points into the local candidates and is used only before they go out of scope.
  const Candidate* chosen = current_sprint(candidates, today);
  if (chosen == nullptr) return std::nullopt;
  const auto weeks = sprint_weeks(*chosen, candidates);
  if (!weeks || is_stale(*chosen, *weeks, today)) return std::nullopt;
  // Dates in the name give the start itself; a series step counts back from the due date.
  if (auto named = parse_sprint_dates_from_name(chosen->sprint.name)) return files::Sprint{named->first, *weeks};
  // The window covers 7·weeks days ending on the due date: two weeks due 14.03 start on 01.03.
  return files::Sprint{calendar::add_days(chosen->due, -(7 * static_cast<std::int64_t>(*weeks) - 1)), *weeks};
}

std::optional<Date> sprint_window(const std::map<std::uint64_t, cache::Issue>& tickets,
                                  const files::TeamSettings& team, Date today) {
  const auto window = current_window(tickets, team, today);
  if (!window) return std::nullopt;
  return window->start;
}

}  // namespace sprint
