// The current sprint's start, found from the sprints of the team's tickets.
//
// A ticket's sprint has an id, a name and a due date, but no start and no
// length. The current sprint is the one due soonest from today (or, when all
// are past, the one due last). Its length in weeks comes from two dates in
// its name ("Sprint 03.03.2025 - 14.03.2025") or, failing that, from the due
// date of a sprint of the same series ("Sprint 10" due two weeks before
// "Sprint 12"). A sprint stays current for two of its lengths after its due
// date. Nothing here fails: what cannot be settled gives none.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/calendar_types.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace sprint {

// A sprint found on a ticket of the team's projects.
struct Candidate {
  cache::Sprint sprint;
  calendar::Date due;
  std::uint64_t project = 0;  // of the ticket it was first found on
};

// The sprints that the team's tickets carry with a due date that reads, each
// once, with the project of the lowest-numbered ticket that carries it.
[[nodiscard]] std::vector<Candidate> team_sprints(const std::map<std::uint64_t, cache::Issue>& tickets,
                                                  const files::TeamSettings& team);

// The sprint due soonest from today (when none is, the one due last), ties
// to the lower sprint id; none for an empty list.
[[nodiscard]] const Candidate* current_sprint(const std::vector<Candidate>& candidates, calendar::Date today);

// The sprint's length: from the dates in its name, else from the step of
// its series among `candidates` when that is 1 to 4 whole weeks.
[[nodiscard]] std::optional<std::uint32_t> sprint_weeks(const Candidate& chosen,
                                                        const std::vector<Candidate>& candidates);

// Whether `today` is more than two sprint lengths after the sprint's end.
[[nodiscard]] bool is_stale(const Candidate& chosen, std::uint32_t weeks, calendar::Date today);

// The current sprint as team.json would set it, its start and its weeks;
// none when no sprint is current.
[[nodiscard]] std::optional<files::Sprint> current_window(const std::map<std::uint64_t, cache::Issue>& tickets,
                                                          const files::TeamSettings& team, calendar::Date today);

// The start of the current sprint, or none.
[[nodiscard]] std::optional<calendar::Date> sprint_window(const std::map<std::uint64_t, cache::Issue>& tickets,
                                                          const files::TeamSettings& team, calendar::Date today);

// Exactly two "%d.%m.%Y" dates in the name, within two days of 1 to 4 whole
// weeks apart counting both ends: the first date and the weeks.
[[nodiscard]] std::optional<std::pair<calendar::Date, std::uint32_t>> parse_sprint_dates_from_name(
    std::string_view name);

// The days between sprints of the chosen one's series, from the nearest
// numbered peer of its project; none unless it divides exactly and is
// positive.
[[nodiscard]] std::optional<std::int64_t> infer_sprint_step_from_numbers(const Candidate& chosen, calendar::Date due,
                                                                          const std::vector<Candidate>& candidates);

// The name's trailing decimal number (fitting in 32 bits) and the text
// before it.
[[nodiscard]] std::optional<std::pair<std::string_view, std::uint32_t>> split_trailing_number(std::string_view name);

}  // namespace sprint
