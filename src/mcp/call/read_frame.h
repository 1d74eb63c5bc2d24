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
//   const Row row{ticket.id, shown_subject(*frame, ticket), ticket_url(frame->base_url, ticket.id)};
//   ...
//   return finish_reply(*frame, std::move(reply));  // a record, written whole
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "json/record.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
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

// The texts of a ticket that rows of several tools show, each made the same
// way: subject and project name masked as names, status and priority as the
// server names them, the assignee by label (none without one). Nothing where
// the level withholds the kind.
[[nodiscard]] std::optional<mask::Shown> shown_subject(ReadFrame& frame, const cache::Issue& ticket);
[[nodiscard]] std::optional<mask::Shown> shown_project(ReadFrame& frame, const cache::Issue& ticket);
[[nodiscard]] std::optional<mask::Shown> shown_status(ReadFrame& frame, const cache::Issue& ticket);
[[nodiscard]] std::optional<mask::Shown> shown_priority(ReadFrame& frame, const cache::Issue& ticket);
[[nodiscard]] std::optional<mask::Shown> shown_assignee(ReadFrame& frame, const cache::Issue& ticket);

// The cache's `fetchedAt` text as Velloran wrote it; null without one.
[[nodiscard]] json::Value fetched_at(const cache::LoadedData& loaded);

// The ticket's link on the ticket server: `issue_link` (cache/ticket_view.h)
// under the name the read tools know it by.
[[nodiscard]] std::string ticket_url(std::string_view base_url, std::uint64_t id);

// Saves the pseudonyms handed out during the call; the reply, or the
// refusal when they cannot be saved or changed under the call.
[[nodiscard]] ToolOutcome finish_reply(ReadFrame& frame, json::Object reply);
// The same for a reply record, written whole; a record handed over with
// std::move is written without copying its texts.
template <typename Reply>
  requires(!std::is_same_v<std::remove_cvref_t<Reply>, json::Object>)
[[nodiscard]] ToolOutcome finish_reply(ReadFrame& frame, Reply&& reply) {
  return finish_reply(frame, std::move(*json::to_value(std::forward<Reply>(reply)).as_object()));
}

}  // namespace mcp
