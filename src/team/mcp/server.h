// The server's state and its JSON-RPC surface.
//
// `ServerState` is built once at start-up and lives until the process ends;
// the message loop hands it by reference to `handle_message`, and from there
// to every tool. Everything runs on the main thread, one message at a time.
//
// `handle_message` turns one input line into at most one reply line: it
// parses the message, tells requests from notifications, refreshes the
// process-wide server kind from the instance record, answers `ping`,
// `initialize`, `tools/list` and `tools/call`, and builds every error reply.
// No fault of a message ends the process.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.h"
#include "platform/files.h"
#include "team/secrets.h"

namespace mcp {

// The running program file as it was at start: its canonical path and its
// last-write time at full resolution.
struct ProgramStamp {
  std::filesystem::path path;
  platform::FileTime written;
};

struct ServerState {
  std::filesystem::path data;
  std::filesystem::path shared;
  // Written into every proposal's `source`; "agent", W5_MCP_CLIENT, or the
  // name a client's `initialize` gives.
  std::string client_name = "agent";
  std::optional<ProgramStamp> stamp;
  std::chrono::milliseconds fetch_wait_limit{8000};
  // Gates the memory tools and the memory paragraph; nothing sets it yet.
  bool memory_mark = false;
  // Shared by every tool of the process, so placeholders keep their numbers
  // from call to call.
  std::shared_ptr<secrets::PlaceholderTable> placeholders;
};

// A new, empty placeholder table for the server state.
[[nodiscard]] std::shared_ptr<secrets::PlaceholderTable> make_placeholder_table();

// The reply line for one input line (without its line feed), or none.
[[nodiscard]] std::optional<std::string> handle_message(ServerState& state, std::string_view line);

// The compact text of a JSON-RPC error reply.
[[nodiscard]] std::string error_reply(const json::Value& id, std::int64_t code, std::string_view message);

}  // namespace mcp
