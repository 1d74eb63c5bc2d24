/*
 * Answers questions about the running process by asking the system each time: its program path
 * from /proc/self/exe, its id, whether another id is gone, and an environment variable.
 */
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/files.h"

namespace platform {

std::expected<std::filesystem::path, std::string> executable_path() {
  std::string buffer(4096, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::unexpected(error_text(errno));
    // readlink adds no terminator and truncates silently, so a result that fills the whole buffer
    // may be cut; the buffer then doubles (4096, 8192, ...) and the link is read again.
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

long process_id() { return static_cast<long>(getpid()); }

bool process_gone(long pid) {
  // 0 and negative ids would signal whole process groups.
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace platform
