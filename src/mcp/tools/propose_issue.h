// The tool `propose_issue`: a new ticket for the user to create. Accepted,
// Velloran opens its new-ticket form filled in with it and the user picks
// the remaining fields there.
//
// The new ticket comes from a related ticket (`issueId`, waited for when
// it is not cached; with `parent` it becomes that ticket's subtask) or
// stands alone in a project (`projectId`). The project is always one that a
// cached or fetched ticket belongs to, never typed in, and is settled before
// any text is looked at. Without a related ticket the proposal names no
// ticket (id 0) and carries the project's name as its subject; a new one
// replaces a pending proposal with the same related ticket, project and
// title (in any case).
#pragma once

#include <cstdint>
#include <optional>

#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "velloran/cache_records.h"

namespace mcp {

// The project of the first cached ticket, by ascending id, in project
// `project_id`, else of the first fetched one; none when no ticket is in it.
[[nodiscard]] std::optional<cache::Named> find_project(const cache::LoadedData& loaded, std::uint64_t project_id);

[[nodiscard]] ToolOutcome propose_issue(CallContext& context, const IssueArgs& args);

}  // namespace mcp
