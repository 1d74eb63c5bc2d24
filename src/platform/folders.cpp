#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files.h"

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

std::optional<FolderProblem> folder_problem(const std::filesystem::path& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FolderProblem{FolderProblem::Kind::Missing, {}};
    return FolderProblem{FolderProblem::Kind::Unreadable, error_text(errno)};
  }
  if (!S_ISDIR(status.st_mode)) return FolderProblem{FolderProblem::Kind::NotAFolder, {}};
  // Listing needs read and opening a file inside needs search permission.
  if (::access(folder.c_str(), R_OK | X_OK) != 0) return FolderProblem{FolderProblem::Kind::Unreadable, error_text(errno)};
  return std::nullopt;
}

}  // namespace platform
