/*
 * Places a log-time proposal's hours on the calendar, built on read_week_hours: each day looked at
 * becomes a day record, and its "left" value is read back from it. Each search and context
 * function has a form taking a WeekHours and one taking the ServerState. The ServerState form
 * loads the week first and passes a load failure on as its error. The before-write factories
 * return closures that the proposals file's write calls later. Those closures fill the caller's
 * `context`, which must therefore outlive that call.
 */
#include "mcp/tools/hours_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "calendar/calendar.h"
#include "text/unicode.h"
#include "velloran/my_week.h"

namespace mcp {
namespace {

// One value bounds both the forward search and resolve_spent_on, and is also printed in their
// messages, so changing it changes both the limits and the wording.
constexpr int kHorizon = 5;
// How far back resolve_spent_on accepts a day, counted in calendar days, not working days.
constexpr int kOldestDays = 56;
constexpr std::string_view kNextFree = "next-free";
constexpr std::string_view kNoRoom = "No workday in the next {} has room for {} h; days checked: {}";
constexpr std::string_view kNotADate = "spentOn must be a date like {} or {}";
constexpr std::string_view kNotAComingDay =
    "spentOn {} is not one of the next {} workdays; a coming day must be a workday, from {} to {}";
constexpr std::string_view kTooOld = "spentOn {} is older than {} days; the oldest day is {}";

// Stepping through sys_days rolls months and years over: 2020-02-28 gives 2020-02-29, which gives
// 2020-03-01.
calendar::Date next_day(calendar::Date day) { return std::chrono::sys_days{day} + std::chrono::days{1}; }

}  // namespace

// `day` itself is never counted. If weekends are not working days, Friday 2020-03-06 gives Friday
// 2020-03-13.
calendar::Date fifth_working_day(calendar::Date day) {
  int counted = 0;
  while (counted < kHorizon) {
    day = next_day(day);
    if (calendar::is_working_day(day)) ++counted;
  }
  return day;
}

FreeDay find_free_day(const WeekHours& week, double hours, calendar::Date from,
                      std::optional<std::uint64_t> excluded) {
  const calendar::Date horizon = fifth_working_day(from);
  std::string checked;
  // The loop includes `from` and the horizon day, so a working `from` makes six days to check.
  for (calendar::Date day = from; day <= horizon; day = next_day(day)) {
    if (!calendar::is_working_day(day)) continue;
    const json::Object record = read_week_hours(week, day, from, excluded);
    const double* left = record.find("left")->as_float();
    // Equal counts as room: 2 h left holds a 2 h proposal. A day whose "left" is not a number is
    // listed as unknown and never chosen.
    if (left && *left >= hours) return day;
    if (!checked.empty()) checked += ", ";
    checked += calendar::format_ymd(day);
    checked += left ? fmt::format(" {} h", *left) : std::string(" unknown");
  }
  // The text carries the horizon, the hours asked for and each checked day with its left hours.
  return NoRoom{fmt::format(fmt::runtime(kNoRoom), kHorizon, hours, checked)};
}

std::expected<FreeDay, std::string> find_free_day(const ServerState& state, double hours, calendar::Date from,
                                                  std::optional<std::uint64_t> excluded) {
  W5_TRY(week, load_week_hours(state));
  return find_free_day(week, hours, from, excluded);
}

void hours_context(const WeekHours& week, json::Object& reply, std::optional<std::uint64_t> excluded, double hours,
                   calendar::Date day, calendar::Date today) {
  // "myDay" counts every pending proposal. `without` leaves out `excluded`, so the proposal being
  // placed is not weighed against its own day.
  reply.set("myDay", read_week_hours(week, day, today, std::nullopt));
  const json::Object without = read_week_hours(week, day, today, excluded);
  const double* left = without.find("left")->as_float();
  // Nothing more is added when left is unknown or the hours fit. With 1.5 h left and 2 h asked,
  // "over" gets left 1.5 and a next free day.
  if (!left || !(hours > *left)) return;
  // The search starts at today, not at `day`. When it finds no room, "nextFree" is null and the
  // NoRoom text is dropped.
  const FreeDay free = find_free_day(week, hours, today, excluded);
  const auto* found = std::get_if<calendar::Date>(&free);
  json::Object over;
  over.push_back("left", *left);
  over.push_back("nextFree", found ? json::Value(calendar::format_ymd(*found)) : json::Value());
  reply.set("over", std::move(over));
}

std::expected<void, std::string> hours_context(const ServerState& state, json::Object& reply,
                                               std::optional<std::uint64_t> excluded, double hours,
                                               calendar::Date day, calendar::Date today) {
  W5_TRY(week, load_week_hours(state));
  hours_context(week, reply, excluded, hours, day, today);
  return {};
}

proposals::BeforeWrite hours_context_before_write(const ServerState& state, double hours, calendar::Date day,
                                                  calendar::Date today, json::Object& context) {
  // my_week.json is read once, when the step is made; the pending list comes from the write
  // itself.
  std::optional<files::MyWeek> week = files::read_my_week(state.data / files::kMyWeekFile);
  // The written proposal's id becomes `excluded`, so "over" leaves it out while "myDay" counts it.
  return [week = std::move(week), hours, day, today, &context](const proposals::Wire& wire,
                                                               std::uint64_t id) -> std::expected<void, std::string> {
    hours_context(WeekHours{week, wire.list}, context, id, hours, day, today);
    return {};
  };
}

proposals::BeforeWrite revised_hours_context_before_write(const ServerState& state, calendar::Date today,
                                                          json::Object& context) {
  // Unlike the step above, this one reads my_week.json only when the write runs. It holds `state`
  // and `context` by reference.
  return [&state, today, &context](const proposals::Wire& wire,
                                   std::uint64_t id) -> std::expected<void, std::string> {
    const auto revised = std::ranges::find(wire.list, id, &proposals::Proposal::id);
    // An id not in the list, or a proposal of another kind, leaves `context` untouched, and the
    // write goes on.
    if (revised == wire.list.end()) return {};
    const auto* log_time = std::get_if<proposals::LogTime>(&revised->action);
    if (!log_time) return {};
    hours_context(WeekHours{files::read_my_week(state.data / files::kMyWeekFile), wire.list}, context, id,
                  log_time->hours, log_time->spent_on.date, today);
    return {};
  };
}

std::expected<calendar::Date, std::string> resolve_spent_on(std::optional<std::string_view> text,
                                                            calendar::Date today) {
  // No text means today, with no further check.
  if (!text) return today;
  const auto read = calendar::parse_ymd(unicode::trim_white_space(*text));
  if (!read) return std::unexpected(fmt::format(fmt::runtime(kNotADate), calendar::format_ymd(today), kNextFree));
  const calendar::Date day = *read;
  // With weekends off and today Friday 2020-03-06, 2020-03-13 passes, while Saturday 2020-03-07
  // and Monday 2020-03-16 are refused.
  if (day > today) {
    const calendar::Date last = fifth_working_day(today);
    if (day > last || !calendar::is_working_day(day)) {
      return std::unexpected(fmt::format(fmt::runtime(kNotAComingDay), calendar::format_ymd(day), kHorizon,
                                         calendar::format_ymd(calendar::next_working_day(today)),
                                         calendar::format_ymd(last)));
    }
    return day;
  }
  // Today and past days need not be working days. With today 2020-03-10 the oldest day is
  // 2020-01-14, which is itself accepted.
  const calendar::Date oldest = std::chrono::sys_days{today} - std::chrono::days{kOldestDays};
  if (day < oldest) {
    return std::unexpected(
        fmt::format(fmt::runtime(kTooOld), calendar::format_ymd(day), kOldestDays, calendar::format_ymd(oldest)));
  }
  return day;
}

}  // namespace mcp
