/*
 * Sorts open tickets into marked, detected and not standing. `read_standing_overrides` loads the
 * user's marks, and `standing_of_ticket` pairs a ticket with its `myWeeks` dates and its mark
 * before calling `classify_standing`. That applies the mark first, then the cheap count of recent
 * planned dates, and only then the creation and status dates. `standing_tickets` runs this over
 * every cached ticket in an open status.
 */
#include "analytics/standing.h"

#include <chrono>
#include <string>

#include <fmt/format.h>

#include "cache/status_facts.h"
#include "calendar/calendar.h"
#include "core/log.h"
#include "velloran/store_standing.h"

namespace standing {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

constexpr std::string_view kLogTarget = "qm_team_lib::standing";
constexpr std::string_view kReadFailed = "reading standing tickets failed: {}";

// 49 days are seven weeks.
constexpr days kWeeksBack{49};      // seven weeks before this week's Monday
constexpr std::size_t kMinDates = 4;
constexpr days kMinAge{90};         // since creation
constexpr days kMinStay{60};        // in the current status

// Shared empty set, so tickets without `myWeeks` dates bind a reference without building one.
const std::set<calendar::Date> kNoDates;

// The UTC date of an RFC 3339 text.
std::optional<sys_days> utc_date(std::string_view text) {
  const auto moment = calendar::parse_date(text);
  if (!moment) return std::nullopt;
  // Flooring to whole days gives the UTC calendar date.
  return std::chrono::floor<days>(*moment);
}

}  // namespace

std::map<std::uint64_t, bool> read_standing_overrides(const std::filesystem::path& shared) {
  auto overrides = store::load_standing(shared);
  if (!overrides) {
    logging::warn(kLogTarget, fmt::format(fmt::runtime(kReadFailed), overrides.error().message));
    // A store that fails to read leaves every ticket to detection alone.
    return {};
  }
  return std::move(overrides->standing);
}

StandingClass classify_standing(const cache::Issue& ticket, const std::set<calendar::Date>& dates,
                                calendar::Date as_of, std::optional<bool> mark) {
  if (mark) return *mark ? StandingClass::Marked : StandingClass::NotStanding;

  const sys_days today{as_of};
  const std::chrono::weekday weekday{today};
  // iso_encoding runs 1 for Monday to 7 for Sunday, so this lands on this week's Monday. Example:
  // Sunday 2025-06-22 has encoding 7, which gives Monday 2025-06-16, and minus 49 days gives
  // 2025-04-28.
  const sys_days cut_off = today - days{weekday.iso_encoding() - 1} - kWeeksBack;
  // Counts the dates on or after the cut-off, dates after `as_of` included.
  const auto recent = static_cast<std::size_t>(std::distance(dates.lower_bound(calendar::Date{cut_off}), dates.end()));
  // The planned weeks first: most tickets have too few, and need no journal read.
  if (recent < kMinDates) return StandingClass::NotStanding;

  const auto created = utc_date(ticket.created_on);
  // An unreadable creation time means not standing; exactly 90 days qualifies.
  if (!created || today - *created < kMinAge) return StandingClass::NotStanding;
  const auto since = utc_date(cache::status_since(ticket));
  if (!since) return StandingClass::NotStanding;
  // An unreadable status start means not standing; exactly 60 days qualifies.
  return today - *since >= kMinStay ? StandingClass::Detected : StandingClass::NotStanding;
}

std::pair<std::uint64_t, StandingClass> standing_of_ticket(const cache::LoadedData& loaded,
                                                           const std::map<std::uint64_t, bool>& overrides,
                                                           const cache::Issue& ticket, calendar::Date as_of) {
  const auto weeks = loaded.myWeeks.find(ticket.id);
  const auto mark = overrides.find(ticket.id);
  return {ticket.id, classify_standing(ticket, weeks == loaded.myWeeks.end() ? kNoDates : weeks->second, as_of,
                                       mark == overrides.end() ? std::nullopt : std::optional<bool>(mark->second))};
}

std::map<std::uint64_t, bool> standing_tickets(const cache::LoadedData& loaded,
                                               const std::map<std::uint64_t, bool>& overrides, calendar::Date as_of) {
  std::map<std::uint64_t, bool> result;
  for (const auto& [id, ticket] : loaded.issues) {
    if (!loaded.openStatusIds.contains(ticket.status.id)) continue;
    const StandingClass cls = standing_of_ticket(loaded, overrides, ticket, as_of).second;
    // Marked false and undetected tickets are left out; the value tells detected apart from
    // marked.
    if (cls != StandingClass::NotStanding) result.emplace_hint(result.end(), ticket.id, cls == StandingClass::Detected);
  }
  return result;
}

}  // namespace standing
