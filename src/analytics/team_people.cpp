/*
 * Builds each person's load record. loads_of widens the requested people with everyone who has a
 * count in either daily table, tallies the open cached tickets per assignee in one pass, and then
 * fills the usual load, the recorded days and the current count for each person. The two public
 * functions differ only in the people they seed the set with.
 */
#include "analytics/team_people.h"

#include <algorithm>
#include <set>

#include "cache/usual_load.h"

namespace plan {
namespace {

std::map<std::uint64_t, PersonLoad> loads_of(const cache::LoadedData& loaded, const files::LoadFile& loads,
                                             std::set<std::uint64_t> people) {
  // Both tables add people, and the set keeps each person once even when they appear in both
  // tables and are also requested.
  for (const files::CountsByDay* table : {&loads.days, &loads.estimated}) {
    for (const auto& [date, counts] : *table) {
      for (const auto& [person, count] : counts) people.insert(person);
    }
  }
  std::map<std::uint64_t, std::uint32_t> open_by_assignee;
  for (const auto& [id, ticket] : loaded.issues) {
    // Only tickets with an assignee and an open status count, so an unassigned ticket adds to
    // nobody's load.
    if (ticket.assigned_to && loaded.openStatusIds.contains(ticket.status.id)) ++open_by_assignee[ticket.assigned_to->id];
  }
  std::map<std::uint64_t, PersonLoad> out;
  for (const std::uint64_t person : people) {
    PersonLoad load;
    load.usual = mcp::usual_load(loads, person);
    // Only dates in loads.days are counted here. A person who appears only in the estimated table
    // still gets a record, with recordedDays 0.
    load.recordedDays = static_cast<std::uint64_t>(
        std::ranges::count_if(loads.days, [&](const auto& day) { return day.second.contains(person); }));
    // A person who holds no open ticket keeps now at 0.
    if (const auto held = open_by_assignee.find(person); held != open_by_assignee.end()) load.now = held->second;
    out.emplace(person, load);
  }
  return out;
}

}  // namespace

std::map<std::uint64_t, PersonLoad> team_people_for_load(const cache::LoadedData& loaded,
                                                         const files::LoadFile& loads,
                                                         std::span<const files::Teammate> people) {
  std::set<std::uint64_t> extra;
  for (const files::Teammate& mate : people) extra.insert(mate.id);
  return loads_of(loaded, loads, std::move(extra));
}

std::map<std::uint64_t, PersonLoad> team_people_for_standup(const cache::LoadedData& loaded,
                                                            const files::LoadFile& loads, std::uint64_t person) {
  return loads_of(loaded, loads, {person});
}

}  // namespace plan
