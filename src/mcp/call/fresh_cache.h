// Making sure the call's cache holds the ticket (or the subtasks list) that a
// tool works on, asking Velloran to fetch it when it does not.
//
// A ticket of the ordinary sync, or one that Velloran fetched on demand,
// answers at once from the call's cache; one fetched on demand more than
// five minutes ago also gets a refresh request on the way. A missing one
// gets a request in the shared folder's `fetch-requests.json`, and the wait
// polls: it sleeps a quarter of a second at a time, up to the server
// state's fetch-wait limit, reloads `cache.json` (through the server
// state's keeper) whenever the file changed, and ends early on Velloran's
// failure answer in `fetch-results.json`:
//
//   auto loaded = await_fresh_ticket(context, 999, on_demand::Kind::Ticket);
//   // the cache holding #999, now also the call's; or the text, e.g.
//   // "Velloran isn't running, so #999 can't be loaded. Ask the user to open Velloran."
//
// Time comes from the platform: the wall clock for requests and answers, the
// monotonic clock and its sleep for the deadline, so a test runs the whole
// wait in no real time. This is the only place where a tool call sleeps.
// The wait writes no file itself but through `on_demand::request_fetch`,
// and never takes its request back.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "json/datetime.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "platform/files.h"
#include "velloran/cache_records.h"
#include "velloran/on_demand.h"

namespace mcp {

// A ticket fetched on demand longer ago than this gets a refresh request.
inline constexpr std::chrono::seconds kRefreshAge{300};
// The longest single sleep of the wait.
inline constexpr std::chrono::milliseconds kSleepSlice{250};

// What tells one version of `cache.json` from the next without reading it:
// device, inode, size, last-write and change time. None when the metadata
// cannot be read (a missing file included).
using FileStamp = std::optional<platform::FileIdentity>;
[[nodiscard]] FileStamp file_stamp(const std::filesystem::path& path);

// The answer of the first entry, in list order, for this id and kind given
// at or after `requested`; none when there is none.
[[nodiscard]] std::optional<on_demand::Answer> find_fetch_answer(std::span<const on_demand::Answered> answers,
                                                                 std::uint64_t id, on_demand::Kind kind,
                                                                 const json::DateTime& requested);

// The call's cache once it holds the ticket (kind `Ticket`: among the
// tickets or the fetched tickets) or its subtasks list; a cache reloaded
// during the wait becomes the call's cache. Otherwise the text that ends
// the call.
[[nodiscard]] std::expected<std::shared_ptr<const cache::LoadedData>, ToolError> await_fresh_ticket(
    CallContext& context, std::uint64_t id, on_demand::Kind kind);

// `await_fresh_ticket` for the ticket itself, whose cache also holds it
// among its tickets: one held only among the fetched tickets is copied in
// (the cache copied once for it, and only then).
[[nodiscard]] std::expected<std::shared_ptr<const cache::LoadedData>, ToolError> with_fresh_cache(CallContext& context,
                                                                                                 std::uint64_t id);

}  // namespace mcp
