// The tool `propose_reminder`: a reminder of a ticket at a local date and
// time, which Velloran sets once the user accepts it. The answer adds the
// time it was checked against and the time read, both to the minute:
//
//   {"fetchedAt": "...", "id": 13, "replaced": false,
//    "message": "Waiting for the user in Velloran.",
//    "now": "2026-03-02T10:15", "at": "2026-03-03T09:00"}
//
// The time must lie after the current minute; nothing bounds it ahead.
#pragma once

#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace mcp {

[[nodiscard]] ToolOutcome propose_reminder(CallContext& context, const ReminderArgs& args);

}  // namespace mcp
