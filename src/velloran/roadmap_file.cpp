/*
 * Reads the roadmap records from JSON values and from `roadmap.json`. After a Source is read, its
 * importedAt is re-expressed at the local zone's offset for that instant. load_roadmap tells a
 * missing file, which gives the default roadmap, apart from read and parse failures, which become
 * message text; read_roadmap drops that text for the default. The per-record readers forward to
 * json::from_value.
 */
#include "velloran/roadmap_file.h"

#include <chrono>
#include <utility>

#include "platform/files.h"
#include "platform/zone.h"

// The offset is looked up for the stored instant itself, not for now, and is rounded to whole
// minutes. Example: 10:00Z in a zone at UTC+1 becomes 11:00+01:00, with the same instant. A value
// that gives no instant is left as written.
void json::Record<roadmap::Source>::read_done(roadmap::Source& out) {
  const auto instant = out.importedAt.instant();
  if (!instant) return;
  const auto offset = platform::utc_offset(std::chrono::time_point_cast<platform::Instant::duration>(*instant));
  out.importedAt =
      out.importedAt.with_offset(static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(offset).count()));
}

namespace roadmap {

std::expected<RoadmapFile, json::Error> read_roadmap_file(const json::Value& value) {
  return json::from_value<RoadmapFile>(value);
}

std::expected<Column, json::Error> read_column(const json::Value& value) { return json::from_value<Column>(value); }

std::expected<Source, json::Error> read_source(const json::Value& value) { return json::from_value<Source>(value); }

std::expected<Row, json::Error> read_row(const json::Value& value) { return json::from_value<Row>(value); }

std::expected<Moved, json::Error> read_moved(const json::Value& value) { return json::from_value<Moved>(value); }

}  // namespace roadmap

namespace files {

std::expected<std::optional<roadmap::Moved>, json::Error> read_optional_moved(const json::Value& value) {
  return json::from_value<std::optional<roadmap::Moved>>(value);
}

std::expected<std::optional<roadmap::Source>, json::Error> read_optional_source(const json::Value& value) {
  return json::from_value<std::optional<roadmap::Source>>(value);
}

std::expected<roadmap::RoadmapFile, std::string> load_roadmap(const std::filesystem::path& path) {
  auto text = platform::read_file(path);
  if (!text) {
    // Only a not-found error gives the default roadmap; any other read error is passed on as its
    // message.
    if (text.error().not_found()) return roadmap::RoadmapFile{};
    return std::unexpected(std::move(text.error().message));
  }
  auto file = json::read<roadmap::RoadmapFile>(*text);
  // Parse errors keep the reader's message, which carries the line and column.
  if (!file) return std::unexpected(file.error().message());
  return std::move(*file);
}

roadmap::RoadmapFile read_roadmap(const std::filesystem::path& path) {
  // Every error of load_roadmap collapses here to the default, so callers cannot tell a broken
  // file from an empty roadmap.
  return load_roadmap(path).value_or(roadmap::RoadmapFile{});
}

}  // namespace files
