#include "platform/folders.h"

#include <cstdlib>

namespace platform {

std::optional<std::filesystem::path> roaming_app_data_folder() {
  // A relative value would put the data wherever the client started the
  // program, so it counts as unset (as the XDG base directory rules say).
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    return std::filesystem::path(xdg);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "share";
  }
  return std::nullopt;
}

}  // namespace platform
