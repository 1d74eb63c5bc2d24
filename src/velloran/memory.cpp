#include "velloran/memory.h"

#include <chrono>

#include "platform/files.h"
#include "platform/zone.h"

namespace memory {

std::expected<Memory, json::Error> read_memory(std::string_view text) {
  auto memory = json::read<Memory>(text);
  if (!memory) return memory;
  // Held in the local zone: the instant stays, the offset written in the file does not.
  for (Entry& entry : memory->entries) {
    const auto instant = entry.at.instant();
    if (!instant) continue;
    const auto offset = platform::utc_offset(std::chrono::time_point_cast<platform::Instant::duration>(*instant));
    entry.at = entry.at.with_offset(static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(offset).count()));
  }
  return memory;
}

std::expected<Memory, std::string> read_memory_file(const std::filesystem::path& data_folder) {
  auto text = platform::read_file(data_folder / kMemoryFile);
  if (!text) {
    if (text.error().not_found()) return Memory{};
    return std::unexpected(std::move(text.error().message));
  }
  auto memory = read_memory(*text);
  if (!memory) return std::unexpected(memory.error().message());
  return std::move(*memory);
}

}  // namespace memory
