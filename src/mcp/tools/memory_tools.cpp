/*
 * Runs the two memory tools against the list held in the server state. Each call takes that list's
 * mutex and loads the list from the data folder on first use. check_memory_text or forget_entry
 * then works out the change, which the call answers. `remember` also masks the text first and
 * saves any new pseudonyms with its reply.
 */
#include "mcp/tools/memory_tools.h"

#include <chrono>
#include <mutex>

#include "json/record.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "privacy/labels.h"
#include "privacy/secrets.h"
#include "privacy/shown.h"

namespace memory {
namespace {

// The caller must hold the list's mutex. A file that cannot be read leaves an empty list, which
// counts as loaded, so the file is not read again.
Memory& loaded_list(mcp::ServerState& state) {
  if (!state.memory_list->memory) state.memory_list->memory = read_memory_file(state.data).value_or(Memory{});
  return *state.memory_list->memory;
}

// Now as a UTC instant carrying the local zone's offset, in whole minutes.
json::DateTime local_now() {
  const platform::Instant now = platform::now();
  const auto offset = std::chrono::duration_cast<std::chrono::minutes>(platform::utc_offset(now));
  return json::DateTime::from_utc(now).with_offset(static_cast<int>(offset.count()));
}

}  // namespace

mcp::ToolOutcome remember(mcp::CallContext& context, const mcp::RememberArgs& args) {
  W5_TRY(mask, context.stored_mask_state());
  // The assistant's own text, shown as a name is, then kept without the
  // placeholders' numbers, which belong to this process alone.
  const auto shown = mask::show(*mask, mask::TextKind::Name, args.text);
  const std::string text = secrets::strip_placeholder_numbers(shown ? shown->text() : std::string());
  mcp::ServerState& state = context.state();
  // The lock covers both the first load and the change, so two calls cannot work on the list at
  // once.
  const std::lock_guard lock(state.memory_list->mutex);
  auto change = check_memory_text(loaded_list(state), text, args.replaces, local_now());
  if (!change) return mcp::ToolError{std::move(change.error())};
  return mask::save_new_pseudonyms(*mask, json::to_value(std::move(*change)));
}

mcp::ToolOutcome forget(mcp::CallContext& context, const mcp::ForgetArgs& args) {
  mcp::ServerState& state = context.state();
  const std::lock_guard lock(state.memory_list->mutex);
  auto change = forget_entry(loaded_list(state), args.id);
  if (!change) return mcp::ToolError{std::move(change.error())};
  return json::to_value(std::move(*change));
}

}  // namespace memory
