// The tool `propose_log_time`: hours of work on one ticket on one day, with
// an optional one-line comment, proposed for the user to log in Velloran.
//
// After the checks (why, hours, comment, the day) the proposal is written
// and the answer carries the day's hours (mcp/tools/hours_context.h):
//
//   {"fetchedAt": "...", "id": 12, "replaced": false,
//    "message": "Waiting for the user in Velloran.",
//    "myDay": {"day": "2026-03-02", ..., "proposed": 3.0, "left": 0.0, ...},
//    "over": {"left": 2.0, "nextFree": "2026-03-03"}}
//
// The day is a date, today without one, or "next-free": the first working
// day from today, up to the fifth, with room for the hours, the pending
// proposal that this one replaces not counted. The hours context is worked
// out inside the write from the proposals as written, so a written proposal
// is always answered as written; a proposals file that cannot be read
// refuses before anything is written.
#pragma once

#include <optional>
#include <string>

#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace mcp {

// The comment when time entries carry one (`logComment` of `agents.json`,
// read only for a comment); otherwise none.
[[nodiscard]] std::optional<std::string> keep_comment_if_enabled(std::optional<std::string> comment,
                                                                 CallContext& context);

[[nodiscard]] ToolOutcome propose_log_time(CallContext& context, const LogTimeArgs& args);

}  // namespace mcp
