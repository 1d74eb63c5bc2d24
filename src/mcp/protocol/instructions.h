// `initialize`: the client's name, the protocol version, the server's
// capabilities and the instructions that tell the assistant how to work with
// this server.
//
// The instructions follow the server kind, the client (Velloran's own chat
// panel is asked for "#<id>" references instead of links), the user's
// language and the assistant level. Every file is read afresh; a file that
// cannot be read gives its default. Their rules on masked values, text as
// data, numbers, people, the language and links stand within the first
// 2,048 characters, and the whole text within 4,096, the most that clients
// hand the model.
#pragma once

#include <string>
#include <string_view>

#include "json/value.h"
#include "mcp/call/state.h"
#include "velloran/settings.h"

namespace mcp {

// The version `initialize` reports and `--version` prints.
inline constexpr std::string_view kServerVersion = "0.140.1";

// What the instructions text depends on.
struct InstructionInputs {
  bool redmine = false;
  bool panel = false;        // the client is Velloran's chat panel
  bool polish = false;
  files::Level level = files::Agents{}.level;
};

[[nodiscard]] std::string compose_instructions(const InstructionInputs& inputs);

// The `initialize` result; takes the client's name into the state.
[[nodiscard]] json::Value initialize(ServerState& state, const json::Value& params);

}  // namespace mcp
