#include "team/mcp/catalogue.h"

namespace mcp {

json::Array list_tools(std::string_view /*reminder_choices*/, bool /*log_comment_on*/, bool /*memory_allowed*/) {
  return {};
}

}  // namespace mcp
