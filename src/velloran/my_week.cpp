/*
 * Reads the week file and parses it, turning a read error, a parse error or JSON null alike into
 * none.
 */
#include "velloran/my_week.h"

#include "platform/files.h"

namespace files {

std::optional<MyWeek> read_my_week(const std::filesystem::path& path) {
  auto text = platform::read_file(path);
  if (!text) return std::nullopt;
  auto week = json::read<std::optional<MyWeek>>(*text);
  if (!week) return std::nullopt;
  return std::move(*week);
}

}  // namespace files
