// The road every read tool takes through one `tools/call`: the server check
// (which gives the base URL of ticket links), the tool's own checks of its
// arguments, the loaded cache, the team settings and assistant level, and
// the mask state; then the tool's rows, its reply, and the pseudonyms
// handed out during the call saved at the end.
//
// Everything comes through the call's context (mcp/call/context.h), so each
// file is read once per call. The mask state numbers secrets and personal
// numbers in the server's process-wide placeholder table: a `[phone 1]`
// means the same value in every reply of the process. A read tool answers a
// JSON value or a refusal, never a JSON-RPC error, and writes nothing but
// the pseudonym table.
//
//   auto base_url = check_server(context);        // refusal: the answer
//   if (!base_url) return std::move(base_url.error());
//   auto frame = load_read_frame(context, std::move(*base_url));
//   if (!frame) return std::move(frame.error());
//   json::Object row;
//   add_ticket_keys(row, *frame, ticket, {TicketKey::Id, TicketKey::Subject, TicketKey::Url});
//   ...
//   return finish_reply(*frame, std::move(reply));
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/outcome.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace mcp {

// What a read tool holds for its call, all of it the call's own.
struct ReadFrame {
  std::string base_url;
  std::shared_ptr<const cache::LoadedData> loaded;
  const files::TeamSettings* team = nullptr;
  mask::MaskState* mask = nullptr;
};

// The cache, the team settings, the level and the mask state, for a call
// that passed the server check. The refusal is the tool's answer: Velloran
// never synced, or the pseudonyms could not be saved.
[[nodiscard]] std::expected<ReadFrame, ToolError> load_read_frame(CallContext& context, std::string base_url);

// The keys that ticket rows of several tools share; each is always made
// the same way: texts of the ticket masked, people as their labels, names of
// statuses and priorities, dates and numbers as cached, null for what the
// ticket lacks.
enum class TicketKey {
  Id,              // "id"
  Subject,         // "subject", masked
  Url,             // "url": base URL, "/issues/", id
  Project,         // "project", the project's name masked
  ProjectId,       // "projectId"
  Status,          // "status", the name
  Priority,        // "priority", the name
  Assignee,        // "assignee", the label or null
  DueDate,         // "dueDate", as cached or null
  UpdatedOn,       // "updatedOn", as cached
  EstimatedHours,  // "estimatedHours", a floating-point number or null
};

// Appends the keys to the row in the order given.
void add_ticket_keys(json::Object& row, ReadFrame& frame, const cache::Issue& ticket,
                     std::initializer_list<TicketKey> keys);

// The cache's `fetchedAt` text as Velloran wrote it; null without one.
[[nodiscard]] json::Value fetched_at(const cache::LoadedData& loaded);

// The ticket's link on the ticket server: `issue_link` (cache/ticket_view.h)
// under the name the read tools know it by.
[[nodiscard]] std::string ticket_url(std::string_view base_url, std::uint64_t id);

// Saves the pseudonyms handed out during the call; the reply, or the
// refusal when they cannot be saved or changed under the call.
[[nodiscard]] ToolOutcome finish_reply(ReadFrame& frame, json::Object reply);

}  // namespace mcp
