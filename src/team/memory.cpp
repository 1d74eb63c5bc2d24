/*
 * Reads the memory record from JSON text or from its file in the data folder; a missing file reads
 * as a default Memory, and any other read or parse failure becomes its message.
 */
#include "team/memory.h"

#include "platform/files.h"

namespace memory {

std::expected<Memory, json::Error> read_memory(std::string_view text) { return json::read<Memory>(text); }

std::expected<Memory, std::string> read_memory_file(const std::filesystem::path& data_folder) {
  auto text = platform::read_file_detailed(data_folder / kMemoryFile);
  if (!text) {
    if (text.error().not_found()) return Memory{};
    return std::unexpected(std::move(text.error().message));
  }
  auto memory = read_memory(*text);
  if (!memory) return std::unexpected(memory.error().message());
  return std::move(*memory);
}

}  // namespace memory
