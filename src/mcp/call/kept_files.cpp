#include "mcp/call/kept_files.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

namespace mcp {

namespace {

std::chrono::nanoseconds since_epoch(const platform::StatTime& t) {
  return std::chrono::seconds(t.seconds) + std::chrono::nanoseconds(t.nanoseconds);
}

// The time the file system stamps files with. Asked of the kernel itself:
// a clock faked for the process (libfaketime, as the benchmarks run the
// program) moves no file time.
std::chrono::nanoseconds file_system_now() {
  timespec now{};
  if (::syscall(SYS_clock_gettime, CLOCK_REALTIME, &now) != 0) return std::chrono::nanoseconds::min();
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

std::optional<KeptFiles::Looks> KeptFiles::look(std::initializer_list<std::filesystem::path> paths,
                                                bool& settled) const {
  const auto now = file_system_now();
  settled = now != std::chrono::nanoseconds::min();
  Looks looks;
  looks.reserve(paths.size());
  for (const std::filesystem::path& path : paths) {
    auto identity = platform::file_identity(path);
    if (identity) {
      if (settled && (now - since_epoch(identity->written) < settle_ || now - since_epoch(identity->changed) < settle_))
        settled = false;
      looks.emplace_back(*identity);
    } else if (identity.error().not_found())
      looks.emplace_back(std::nullopt);
    else
      return std::nullopt;
  }
  return looks;
}

std::string KeptFiles::key_of(std::initializer_list<std::filesystem::path> paths, const std::type_info& type) {
  std::string key = type.name();
  for (const std::filesystem::path& path : paths) {
    key += '\0';
    key += path.native();
  }
  return key;
}

KeptFiles& kept_files() {
  static KeptFiles files;
  return files;
}

}  // namespace mcp
