// The tool `ticket`: everything the assistant may know about one ticket,
// made safe. Its detail (mcp cache/issue_detail.h) masked in a fixed order
// (the ticket row, the subtasks, the description, the comments, the files),
// then what only this tool adds: the fetch time, the project and parent,
// whether the author is on the team, the hours, the user's note, reminders
// and pending proposals on the ticket. A ticket that is not cached is asked
// of Velloran first and waited for (mcp/call/fresh_cache.h).
//
// At the assistant level metadata the free texts stay home: the
// description, comments, files and note are taken out (each removal moves
// the reply's last key into the freed place), `hidden` says why, and the
// ticket row loses its latest comment the same way. They are emptied
// before anything is masked, so none of their people gets a pseudonym.
#pragma once

#include <cstdint>

#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "velloran/settings.h"

namespace mcp {

// The first teammate of `team.json` with this id; none when nobody has it.
[[nodiscard]] const files::Teammate* find_teammate(const files::TeamSettings& team, std::uint64_t id);

// The reply; its keys are listed in ticket.cpp.
[[nodiscard]] ToolOutcome ticket(CallContext& context, std::uint64_t id);

}  // namespace mcp
