// The team roadmap that Velloran keeps in `roadmap.json` (data folder): its
// columns (sprint-long periods, and undated "later" buckets), its team
// names, and its rows, each linked to a ticket and planned for a run of
// columns.
//
// Velloran writes the file; this program only reads it, afresh for every
// call that needs it, and never changes it. Each record reads from an object
// by key or from an array of its values in declaration order:
//
//   {"version": 1, "columns": [{"key": "c1", "label": "March", "later": false}],
//    "current": "c1", "anchor": "2025-03-03", "teams": ["Core"],
//    "rows": [{"id": "r1", "team": "Core", "title": "Login", "from": "c1"}]}
//   ["r1", "Core", "Login"]        a row: id, team, title, the rest defaulted
//   ["c1", "March"]                no column: a column needs all three values
//
// A key no record names is skipped with its value. A key given twice, null
// where the record takes none, a value of the wrong kind, an integer out of
// range or written with a fraction, a date that is no calendar day, a missing
// column, source or move key, or an array longer than its record makes the
// whole file unreadable: one bad row spoils the file.
//
// Texts are kept exactly as stored. A source's `importedAt` is held in the
// local zone (the instant kept, the written offset not).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar_types.h"
#include "json/datetime.h"
#include "json/error.h"
#include "json/record.h"

namespace roadmap {

struct Column {
  std::string key;    // what `current` and a row's `from` and `to` name
  std::string label;  // the caption the Roadmap screen shows
  bool later = false; // an undated bucket: never dated, never current
  friend bool operator==(const Column&, const Column&) = default;
};

// Where the roadmap was imported from; nothing here decides on it.
struct Source {
  std::string file;
  json::DateTime importedAt;
  friend bool operator==(const Source&, const Source&) = default;
};

// A move of a row's plan that Velloran recorded; nothing here decides on it.
struct Moved {
  std::optional<std::string> from;
  std::optional<std::string> to;
  calendar::Date on;
  friend bool operator==(const Moved&, const Moved&) = default;
};

struct Row {
  std::string id;
  std::string team;
  std::string title;
  std::string info;  // the description
  std::string ac;    // the acceptance criteria
  std::string pm;
  std::string pmBackup;
  std::optional<std::string> from;  // the key of the plan's first column
  std::optional<std::string> to;    // the key of the plan's last column
  std::optional<std::uint64_t> issueId;  // none: the row is unlinked
  std::optional<Moved> moved;
  bool detected = false;
  friend bool operator==(const Row&, const Row&) = default;
};

// The whole file. The default record (version 1, nothing else) stands for a
// missing or unreadable file.
struct RoadmapFile {
  std::uint32_t version = 1;
  std::vector<Column> columns;
  std::optional<std::string> current;      // the key of the column that starts on `anchor`
  std::optional<calendar::Date> anchor;
  std::vector<std::string> teams;          // in display order
  std::vector<Row> rows;                   // in display order
  std::optional<Source> source;
  std::vector<std::uint64_t> dismissed;    // kept by Velloran; nothing here decides on it
  friend bool operator==(const RoadmapFile&, const RoadmapFile&) = default;
};

// One JSON value as each record, or the reader's error (no position).
[[nodiscard]] std::expected<RoadmapFile, json::Error> read_roadmap_file(const json::Value& value);
[[nodiscard]] std::expected<Column, json::Error> read_column(const json::Value& value);
[[nodiscard]] std::expected<Source, json::Error> read_source(const json::Value& value);
[[nodiscard]] std::expected<Row, json::Error> read_row(const json::Value& value);
[[nodiscard]] std::expected<Moved, json::Error> read_moved(const json::Value& value);

}  // namespace roadmap

namespace files {

inline constexpr std::string_view kRoadmapFile = "roadmap.json";

// A row's `moved` and the file's `source`: null is none, anything else is
// read as the record (its failure passed on). A missing key is none too.
[[nodiscard]] std::expected<std::optional<roadmap::Moved>, json::Error> read_optional_moved(const json::Value& value);
[[nodiscard]] std::expected<std::optional<roadmap::Source>, json::Error> read_optional_source(
    const json::Value& value);

// `roadmap.json` at `path`, telling a missing file from an unreadable one: a
// missing file is the default roadmap; a file that cannot be read gives the
// system's error text, one that is not a roadmap the reader's error with its
// line and column ("duplicate field `rows` at line 1 column 21").
[[nodiscard]] std::expected<roadmap::RoadmapFile, std::string> load_roadmap(const std::filesystem::path& path);

// `roadmap.json` at `path`; the default roadmap when the file is missing or
// unreadable in any way. Never fails, and keeps no error.
[[nodiscard]] roadmap::RoadmapFile read_roadmap(const std::filesystem::path& path);

}  // namespace files

template <>
struct json::Record<roadmap::Column> {
  static constexpr std::string_view name = "Column";
  static constexpr auto fields = std::tuple{
      json::required("key", &roadmap::Column::key),
      json::required("label", &roadmap::Column::label),
      json::required("later", &roadmap::Column::later),
  };
};

template <>
struct json::Record<roadmap::Source> {
  static constexpr std::string_view name = "Source";
  static constexpr auto fields = std::tuple{
      json::required("file", &roadmap::Source::file),
      json::required("importedAt", &roadmap::Source::importedAt),
  };
  static void read_done(roadmap::Source& out);
};

template <>
struct json::Record<roadmap::Moved> {
  static constexpr std::string_view name = "Moved";
  // The array form holds all three values; in an object only `on` is required.
  static constexpr auto fields = std::tuple{
      json::optional("from", &roadmap::Moved::from),
      json::optional("to", &roadmap::Moved::to),
      json::required("on", &roadmap::Moved::on),
  };
};

template <>
struct json::Record<roadmap::Row> {
  static constexpr std::string_view name = "Row";
  // Every key defaulted, so that the array form may stop anywhere.
  static constexpr auto fields = std::tuple{
      json::defaulted("id", &roadmap::Row::id),
      json::defaulted("team", &roadmap::Row::team),
      json::defaulted("title", &roadmap::Row::title),
      json::defaulted("info", &roadmap::Row::info),
      json::defaulted("ac", &roadmap::Row::ac),
      json::defaulted("pm", &roadmap::Row::pm),
      json::defaulted("pmBackup", &roadmap::Row::pmBackup),
      json::defaulted("from", &roadmap::Row::from),
      json::defaulted("to", &roadmap::Row::to),
      json::defaulted("issueId", &roadmap::Row::issueId),
      json::defaulted("moved", &roadmap::Row::moved),
      json::defaulted("detected", &roadmap::Row::detected),
  };
};

template <>
struct json::Record<roadmap::RoadmapFile> {
  static constexpr std::string_view name = "RoadmapFile";
  // Every key defaulted, so that `[]` is the default roadmap and `[2]` the
  // same with version 2.
  static constexpr auto fields = std::tuple{
      json::defaulted("version", &roadmap::RoadmapFile::version),
      json::defaulted("columns", &roadmap::RoadmapFile::columns),
      json::defaulted("current", &roadmap::RoadmapFile::current),
      json::defaulted("anchor", &roadmap::RoadmapFile::anchor),
      json::defaulted("teams", &roadmap::RoadmapFile::teams),
      json::defaulted("rows", &roadmap::RoadmapFile::rows),
      json::defaulted("source", &roadmap::RoadmapFile::source),
      json::defaulted("dismissed", &roadmap::RoadmapFile::dismissed),
  };
};
