/*
 * Makes the empty placeholder table the server state starts with.
 */
#include "team/mcp/state.h"

namespace mcp {

std::shared_ptr<secrets::PlaceholderTable> make_placeholder_table() {
  return std::make_shared<secrets::PlaceholderTable>();
}

}  // namespace mcp
