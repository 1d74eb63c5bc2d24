// The user's hours of one day, and the `my_day` tool that answers them.
//
// Velloran saves the current week's hours in `my_week.json`: what is logged
// on each day, the usual hours of a working day and when it last saved. The
// day record adds what pending log-time proposals already claim on the day
// and how much is left:
//
//   {"day": "2020-03-10", "workday": true, "logged": 6.5, "usualDay": 8.0,
//    "proposed": 1.25, "left": 0.25, "updatedAt": "2020-03-13T17:00:00+01:00",
//    "note": "Hours as of 2020-03-13T17:00:00+01:00; open My time in Velloran to refresh."}
//
// A day the week does not list counts as nothing logged when it lies after
// today, and as unknown (`logged` and `left` null) otherwise. The time
// proposals' hour context (mcp/tools/hours_context.h) builds on the same record.
// Nothing here writes a file but the pseudonym table, at the end of `my_day`.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calendar/calendar_types.h"
#include "json/value.h"
#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "proposals/proposals.h"
#include "velloran/my_week.h"

namespace mcp {

// What a day's hours are worked out from: the saved week (none when
// Velloran saved none or the file does not read) and the pending proposals.
struct WeekHours {
  std::optional<files::MyWeek> week;
  std::vector<proposals::Proposal> pending;
};

// `my_week.json` of the data folder and the pending proposals of the shared
// folder; "The proposals file can't be read: " and the reason when those
// do not read.
[[nodiscard]] std::expected<WeekHours, std::string> load_week_hours(const ServerState& state);

// The day record of `day`, leaving out the pending proposal `excluded`.
[[nodiscard]] json::Object read_week_hours(const WeekHours& hours, calendar::Date day, calendar::Date today,
                                           std::optional<std::uint64_t> excluded);
// The same, reading the files afresh.
[[nodiscard]] std::expected<json::Object, std::string> read_week_hours(const ServerState& state, calendar::Date day,
                                                                       calendar::Date today,
                                                                       std::optional<std::uint64_t> excluded);

// Hours rounded to hundredths, halves away from zero.
[[nodiscard]] double round_hours(double hours);

// The `my_day` tool: the day record of `date` ("YYYY-MM-DD", blanks around
// it allowed), today without one.
[[nodiscard]] ToolOutcome my_day(CallContext& context, const DayArgs& args);

}  // namespace mcp
