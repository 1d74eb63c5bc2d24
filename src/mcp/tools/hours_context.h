// Where a log-time proposal's hours fit: the search for a working day with
// room for them, and the hour context that the time-proposal replies carry.
//
// The search walks from a day up to the fifth working day after it and
// takes the first working day whose left hours hold the hours; a day whose
// hours are unknown never has room. The context adds to a reply the day
// record of the proposal's day (mcp/tools/my_day.h) and, when the hours do
// not fit what is left, how much is left and the next day with room:
//
//   "myDay": {"day": "2020-03-10", ..., "left": 0.0, ...},
//   "over": {"left": 2.0, "nextFree": "2020-03-11"}
//
// Every function comes in two forms: one reads `my_week.json` and the
// pending proposals afresh, the other takes them (a caller that holds the
// proposals file locked passes what it holds). Only an unreadable proposals
// file fails, with "The proposals file can't be read: " and the reason.
//
// A tool that writes a log-time proposal works the context out inside the
// write (`hours_context_before_write`), from the pending proposals as the
// write leaves them: once a proposal is written, its reply cannot fail.
//
// Also here, since it bounds the days by the same five working days: the
// check of the day a log-time proposal books (`resolve_spent_on`).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "calendar/calendar_types.h"
#include "json/value.h"
#include "mcp/call/state.h"
#include "mcp/tools/my_day.h"
#include "proposals/proposals_file.h"

namespace mcp {

// The fifth working day after `day`, `day` itself not counted.
[[nodiscard]] calendar::Date fifth_working_day(calendar::Date day);

// The search's end without a day: "No workday in the next 5 has room for
// 2 h; days checked: 2020-03-09 0.5 h, 2020-03-10 unknown, ...".
struct NoRoom {
  std::string text;
};
using FreeDay = std::variant<calendar::Date, NoRoom>;

// The first working day from `from` up to its fifth working day with room
// for `hours`, `from` standing for today; the proposal `excluded` does not
// count.
[[nodiscard]] FreeDay find_free_day(const WeekHours& week, double hours, calendar::Date from,
                                    std::optional<std::uint64_t> excluded);
[[nodiscard]] std::expected<FreeDay, std::string> find_free_day(const ServerState& state, double hours,
                                                                calendar::Date from,
                                                                std::optional<std::uint64_t> excluded);

// Adds "myDay" (every pending proposal counted) and, when `hours` exceed
// what is left on `day` without the proposal `excluded`, "over" to `reply`.
void hours_context(const WeekHours& week, json::Object& reply, std::optional<std::uint64_t> excluded, double hours,
                   calendar::Date day, calendar::Date today);
[[nodiscard]] std::expected<void, std::string> hours_context(const ServerState& state, json::Object& reply,
                                                             std::optional<std::uint64_t> excluded, double hours,
                                                             calendar::Date day, calendar::Date today);

// The step of the proposals file's locked write (proposals::add, or the
// revision of a pending proposal) that puts into `context` what
// `hours_context` adds for the proposal it wrote: "myDay" counting every
// proposal of the list as written, "over" leaving that one out. It reads
// `my_week.json` when made and never refuses. Once the write is done the
// caller copies `context` into its reply.
[[nodiscard]] proposals::BeforeWrite hours_context_before_write(const ServerState& state, double hours,
                                                                calendar::Date day, calendar::Date today,
                                                                json::Object& context);

// The same step for the revision of a pending proposal, whose hours and day
// are known only once it is revised: the context of the revised proposal
// when it is a log-time proposal, nothing for another kind.
[[nodiscard]] proposals::BeforeWrite revised_hours_context_before_write(const ServerState& state,
                                                                        calendar::Date today, json::Object& context);

// The day a log-time proposal books: today without a text; else the text,
// trimmed, read as "YYYY-MM-DD", no more than 56 days back and, ahead, a
// working day up to the fifth working day after today. The refusal names the
// bounds. "next-free" is the caller's to handle: here it is no date.
[[nodiscard]] std::expected<calendar::Date, std::string> resolve_spent_on(std::optional<std::string_view> text,
                                                                          calendar::Date today);

}  // namespace mcp
