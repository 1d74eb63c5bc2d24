/*
 * Builds the day record of hours for one date from my_week.json and the pending proposals. The
 * my_day tool answers with it, and the hour-context code reads it for its searches.
 * load_week_hours gathers both sources. read_week_hours works out logged, proposed and left hours
 * and a note. my_day reads the optional date and answers the record, counting every pending
 * proposal.
 */
#include "mcp/tools/my_day.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include "calendar/calendar.h"
#include "json/datetime.h"
#include "json/record.h"
#include "mcp/call/proposal_writer.h"
#include "platform/zone.h"
#include "privacy/labels.h"
#include "proposals/proposals_file.h"
#include "text/unicode.h"

namespace mcp {
namespace {

constexpr std::string_view kBadDate = "date must be YYYY-MM-DD, like {}";
constexpr std::string_view kNoWeek =
    "Velloran has not saved this week's hours yet; open My time in Velloran to load them.";
constexpr std::string_view kAssumed = "Assumes nothing is logged yet on {}.";
constexpr std::string_view kHoursAsOf = "Hours as of {}; open My time in Velloran to refresh.";
constexpr std::string_view kOutsideWeek =
    "Velloran keeps hours only for the week of {}; ask the user what is logged on {}.";

// Known: the saved week lists the day. AssumedZero: a week is saved and the day is after today but
// unlisted, so nothing is taken as logged. Missing: no week at all, or today or a past day the
// week does not list.
enum class Logged { Known, AssumedZero, Missing };

// Whether the week was saved today or later, in the local zone.
bool saved_since(const std::string& updated_at, calendar::Date today) {
  // A timestamp that does not parse, or has no instant, counts as not saved since, so the caller
  // adds the "as of" note.
  auto at = json::DateTime::parse(updated_at);
  if (!at) return false;
  auto instant = at->instant();
  if (!instant) return false;
  return platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(*instant)) >= today;
}

// The day's record: nothing of the data folders but the week's dates and
// hours, no text a person wrote.
struct DayHours {
  std::string day;
  bool workday = false;
  std::optional<double> logged;
  double usualDay = 0;
  double proposed = 0;
  std::optional<double> left;
  std::optional<std::string> updatedAt;
  std::optional<std::string> note;
};

}  // namespace
}  // namespace mcp

template <>
struct json::Record<mcp::DayHours> {
  static constexpr std::string_view name = "DayHours";
  static constexpr auto fields = std::tuple{
      json::required("day", &mcp::DayHours::day),
      json::required("workday", &mcp::DayHours::workday),
      json::optional("logged", &mcp::DayHours::logged),
      json::required("usualDay", &mcp::DayHours::usualDay),
      json::required("proposed", &mcp::DayHours::proposed),
      json::optional("left", &mcp::DayHours::left),
      json::optional("updatedAt", &mcp::DayHours::updatedAt),
      json::optional("note", &mcp::DayHours::note),
  };
};

namespace mcp {

// Rounds to two decimals: 7.333 gives 7.33.
double round_hours(double hours) { return std::round(hours * 100.0) / 100.0; }

std::expected<WeekHours, std::string> load_week_hours(const ServerState& state) {
  // Only an unreadable proposals file fails. A missing my_week.json just leaves WeekHours without
  // a week.
  W5_TRY(pending, proposals_file_error(proposals::load_pending(state.shared)));
  return WeekHours{files::read_my_week(state.data / files::kMyWeekFile), std::move(pending)};
}

json::Object read_week_hours(const WeekHours& hours, calendar::Date day, calendar::Date today,
                             std::optional<std::uint64_t> excluded) {
  const std::string day_text = calendar::format_ymd(day);
  const std::optional<files::MyWeek>& week = hours.week;

  Logged state = Logged::Missing;
  double logged = 0;
  if (week) {
    // A week is saved, so a future day it does not list is assumed empty rather than unknown.
    state = day > today ? Logged::AssumedZero : Logged::Missing;
    for (const files::LoggedDay& entry : week->days) {
      if (entry.day == day_text) {
        state = Logged::Known;
        logged = entry.logged;
        break;
      }
    }
  }
  // The usual day comes from the week, or from the calendar's default when the week gives none or
  // is absent.
  const double usual = week && week->usualDay ? *week->usualDay : calendar::working_hours_per_day();

  double proposed = 0;
  for (const proposals::Proposal& p : hours.pending) {
    // The excluded proposal is skipped so it is not counted against the hours it is being checked
    // for.
    if (excluded && p.id == *excluded) continue;
    const auto* log_time = std::get_if<proposals::LogTime>(&p.action);
    if (log_time && log_time->spent_on.date == day) proposed += log_time->hours;
  }
  proposed = round_hours(proposed);

  const bool workday = calendar::is_working_day(day);
  std::optional<double> left;
  // Left is set only when logged is known or assumed; a non-working day always has 0 left. With
  // usual 8, logged 5 and proposed 1.25, left is 1.75. With logged 6.5 and proposed 2, left is
  // clamped to 0.
  if (state != Logged::Missing) left = workday ? round_hours(std::max(usual - logged - proposed, 0.0)) : 0.0;

  std::optional<std::string> note;
  // Exactly one note applies: no week, an assumed day, a known day from a week saved before today,
  // or a day outside the saved week.
  if (!week) {
    note = std::string(kNoWeek);
  } else if (state == Logged::AssumedZero) {
    note = fmt::format(fmt::runtime(kAssumed), day_text);
  } else if (state == Logged::Known) {
    if (!saved_since(week->updatedAt, today)) note = fmt::format(fmt::runtime(kHoursAsOf), week->updatedAt);
  } else {
    note = fmt::format(fmt::runtime(kOutsideWeek), week->monday, day_text);
  }

  const DayHours record{day_text,
                        workday,
                        state == Logged::Missing ? std::nullopt : std::optional(logged),
                        usual,
                        proposed,
                        left,
                        week ? std::optional(week->updatedAt) : std::nullopt,
                        std::move(note)};
  // DayHours serialises to an object, and that object is moved out.
  return std::move(*json::to_value(record).as_object());
}

std::expected<json::Object, std::string> read_week_hours(const ServerState& state, calendar::Date day,
                                                         calendar::Date today, std::optional<std::uint64_t> excluded) {
  W5_TRY(hours, load_week_hours(state));
  return read_week_hours(hours, day, today, excluded);
}

ToolOutcome my_day(CallContext& context, const DayArgs& args) {
  W5_TRY(mask, context.stored_mask_state());
  const calendar::Date today = platform::today();
  calendar::Date day = today;
  if (args.date) {
    auto read = calendar::parse_ymd(unicode::trim_white_space(*args.date));
    // A date that does not parse is refused with today as the example. Unlike resolve_spent_on, no
    // range is enforced here.
    if (!read) return ToolError{fmt::format(fmt::runtime(kBadDate), calendar::format_ymd(today))};
    day = *read;
  }
  auto record = read_week_hours(context.state(), day, today, std::nullopt);
  if (!record) return ToolError{std::move(record.error())};
  // The record goes through save_new_pseudonyms before it is answered, as remember's reply does.
  return mask::save_new_pseudonyms(*mask, json::Value(std::move(*record)));
}

}  // namespace mcp
