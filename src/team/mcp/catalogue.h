// The `tools/list` catalogue: the tools offered to the assistant, in their
// fixed order, worded for the current server kind and the user's settings.
#pragma once

#include <string_view>

#include "json/value.h"

namespace mcp {

// The tool entries, each with its name, description and input schema.
[[nodiscard]] json::Array list_tools(std::string_view reminder_choices, bool log_comment_on, bool memory_allowed);

}  // namespace mcp
