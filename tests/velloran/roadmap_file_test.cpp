// Reading `roadmap.json`: every record in its object and array forms, and
// any fault anywhere giving the default roadmap, or its error to the caller
// that asks for it.
#include "velloran/roadmap_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "json/reader.h"
#include "platform/zone.h"
#include "support/data_files.h"

namespace {

using roadmap::Column;
using roadmap::Moved;
using roadmap::RoadmapFile;
using roadmap::Row;
using testing_support::DataFolder;
using testing_support::ymd;

// The reading error, empty when the value read.
template <class T>
std::string error_of(const std::expected<T, json::Error>& read) {
  // Turns a reader's result into its error text, or the empty string when it read, so the table
  // below can compare failures as plain strings.
  return read ? std::string() : read.error().text;
}

// Gives a default roadmap with only its rows set, so each expected case names just what its input
// changes.
RoadmapFile with_rows(std::vector<Row> rows) {
  RoadmapFile file;
  file.rows = std::move(rows);
  return file;
}

TEST(RoadmapFile, ReadsTheFileAsVelloranWritesIt) {
  // The zone must be set before reading, because the import time is held in local time once read,
  // and under this zone March is at +01:00.
  const platform::ScopedZone zone("Europe/Warsaw");
  DataFolder data;
  const RoadmapFile file = files::read_roadmap(data.put_fixture("roadmap.json"));

  RoadmapFile expected;
  expected.version = 3;
  expected.columns = {{"c1", "March", false}, {"c2", "April", false}, {"c3", "Later", true}};
  expected.current = "c1";
  expected.anchor = ymd(2025, 3, 3);
  expected.teams = {"Core", "Web"};
  expected.rows = {
      Row{.id = "r1",
          .team = "Core",
          .title = "Sign-in with passkeys",
          .info = "Replace passwords",
          .ac = "Works on phones",
          .pm = "Anna Nowak",
          .pmBackup = "Jan Kowalski",
          .from = "c1",
          .to = "c2",
          .issueId = 12,
          .moved = Moved{.from = "c2", .to = std::nullopt, .on = ymd(2025, 3, 10)},
          .detected = true},
      Row{.id = "r2", .team = "Web", .title = "Search"},
  };
  // The expected time is written in UTC while the file's is held in local time, so equality here
  // compares the instant, not the written offset.
  expected.source = roadmap::Source{.file = "plan.xlsx", .importedAt = *json::DateTime::parse("2025-03-01T10:00:00Z")};
  // The largest unsigned 64-bit value survives reading exactly, so dismissed ids are kept as whole
  // integers.
  expected.dismissed = {4, 18446744073709551615u};
  EXPECT_EQ(file, expected);
  // Held in the local zone: 10:00 UTC is 11:00 in Warsaw in March.
  ASSERT_TRUE(file.source);
  EXPECT_EQ(file.source->importedAt.to_string(), "2025-03-01T11:00:00+01:00");
}

TEST(RoadmapFile, EachFileReadsAsItsRecordOrAsTheDefault) {
  const RoadmapFile fallback;
  // The default is version 1 with every list empty and every optional absent, and every unreadable
  // input below must equal it exactly.
  EXPECT_EQ(fallback.version, 1u);
  EXPECT_TRUE(fallback.columns.empty() && fallback.teams.empty() && fallback.rows.empty() &&
              fallback.dismissed.empty());
  EXPECT_FALSE(fallback.current || fallback.anchor || fallback.source);

  RoadmapFile version2;
  version2.version = 2;
  RoadmapFile later_only;
  later_only.columns = {{"c1", "March", false}};

  struct Case {
    std::string text;
    RoadmapFile expected;
  };
  // Records read from an object keyed by field name or from an array by position, so [2] sets only
  // version and [] sets nothing. Row fields may be left off, but a column needs later and a moved
  // needs on, and their arrays need exactly three slots. Unknown keys are skipped, while a
  // repeated key fails, both at the top level and inside a row.
  const Case cases[] = {
      {"{}", fallback},
      {"[]", fallback},
      {"[2]", version2},
      {R"( {"version": 2} )", version2},
      // Keys no record names are skipped, at any level.
      {R"({"rows": [{"id": "r1", "color": "red"}], "theme": {"deep": [1, null]}})", with_rows({Row{.id = "r1"}})},
      {R"({"columns": [{"key": "c1", "label": "March", "later": false, "width": 3}]})", later_only},
      {R"({"rows": [{}]})", with_rows({Row{}})},
      {R"({"rows": [["r1", "Core", "Login"]]})", with_rows({Row{.id = "r1", .team = "Core", .title = "Login"}})},
      {R"({"rows": [[]]})", with_rows({Row{}})},
      // Null where the record takes it is absent.
      {R"({"current": null, "anchor": null, "source": null,
           "rows": [{"from": null, "to": null, "issueId": null, "moved": null}]})",
       with_rows({Row{}})},
      {R"({"rows": [{"moved": {"on": "2025-03-10"}}]})", with_rows({Row{.moved = Moved{.on = ymd(2025, 3, 10)}}})},
      {R"({"rows": [{"moved": [null, "c2", "2025-03-10"]}]})",
       with_rows({Row{.moved = Moved{.to = "c2", .on = ymd(2025, 3, 10)}}})},
      {R"({"rows": [{"issueId": 18446744073709551615}]})", with_rows({Row{.issueId = 18446744073709551615u}})},
      // Anything else unreadable anywhere gives the default roadmap.
      {R"({"columns": [{"key": "c1", "label": "March"}]})", fallback},
      {R"({"columns": [["c1", "March"]]})", fallback},
      {R"({"columns": [["c1", "March", false, 1]]})", fallback},
      {R"({"rows": [{"moved": {"from": "c1"}}]})", fallback},
      {R"({"rows": [{"moved": ["c1", "2025-03-10"]}]})", fallback},
      {R"({"source": {"file": "plan.xlsx"}})", fallback},
      {R"({"source": {"file": "plan.xlsx", "importedAt": "2025-03-01T10:00:00"}})", fallback},
      {R"({"rows": [{"title": null}]})", fallback},
      {R"({"rows": [{"detected": null}]})", fallback},
      {R"({"teams": null})", fallback},
      {R"({"rows": null})", fallback},
      {R"({"teams": ["Core", null]})", fallback},
      {R"({"rows": [{"issueId": -1}]})", fallback},
      {R"({"rows": [{"issueId": 12.0}]})", fallback},
      {R"({"rows": [{"issueId": 1e1}]})", fallback},
      {R"({"rows": [{"issueId": "12"}]})", fallback},
      {R"({"version": 4294967296})", fallback},
      {R"({"anchor": "2025-02-30"})", fallback},
      {R"({"anchor": "2025-3-3"})", fallback},
      {R"({"rows": [], "rows": []})", fallback},
      {R"({"rows": [{"id": "a", "id": "b"}]})", fallback},
      {R"({"rows": [["r1", "Core", "Login", "", "", "", "", null, null, null, null, false, "extra"]]})", fallback},
      {R"([1, [], null, null, [], [], null, [], "extra"])", fallback},
      {R"({"rows": [{"id": "r1"}, "r2"]})", fallback},
      {R"({} {})", fallback},
      {R"({"rows": [)", fallback},
      {"", fallback},
      {"null", fallback},
  };
  // Null counts as absent only where the field is optional, so null for title, detected, teams,
  // rows or one team fails. Ids must be non-negative integers no larger than the largest 64-bit
  // value, with no fraction, exponent or quotes, and version must fit 32 bits. Dates must be real
  // and zero-padded, and a date-time needs an offset. Every case writes roadmap.json again in the
  // one folder before reading it.
  DataFolder data;
  // The input text is streamed into any failure, so a failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(files::read_roadmap(data.put("roadmap.json", c.text)), c.expected) << c.text;
  // A missing file gives the default too, and since read_roadmap returns the record alone, no
  // reason reaches this caller.
  EXPECT_EQ(files::read_roadmap(data.at("missing.json")), fallback);
}

// Only the caller that asks learns why a file did not read; a missing file
// is no fault.
TEST(RoadmapFile, LoadingTellsAnUnreadableFileFromAMissingOne) {
  DataFolder data;
  // load_roadmap returns an expected, and a file that is not there is a value, the default, not an
  // error.
  const auto missing = files::load_roadmap(data.at("roadmap.json"));
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(*missing, RoadmapFile{});

  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {R"({"rows": [], "rows": []})", "duplicate field `rows` at line 1 column 19"},
      {R"({"anchor": "2025-02-30"})", "invalid value: string \"2025-02-30\", expected a date written %Y-%m-%d at line 1 column 23"},
      {"{\n  \"columns\": [{\"key\": \"c1\", \"label\": \"March\"}]\n}",
       "missing field `later` at line 2 column 45"},
      {R"({"version": 4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 22"},
  };
  for (const Case& c : cases) {
    const auto loaded = files::load_roadmap(data.put("roadmap.json", c.text));
    ASSERT_FALSE(loaded.has_value()) << c.text;
    EXPECT_EQ(loaded.error(), c.error) << c.text;
  }

  std::filesystem::remove(data.at("roadmap.json"));
  // Putting a folder where the file was makes opening fail for a reason other than absence, so
  // load_roadmap passes the system's error text on.
  std::filesystem::create_directories(data.at("roadmap.json"));
  const auto folder = files::load_roadmap(data.at("roadmap.json"));
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error(), "Is a directory (os error 21)");
  // The same folder gives read_roadmap the default, with nothing to report.
  EXPECT_EQ(files::read_roadmap(data.at("roadmap.json")), RoadmapFile{});
}

TEST(RoadmapFile, RecordReadersTakeOneValueEach) {
  // The parse result is dereferenced, so every text given here must be valid JSON.
  const auto value = [](std::string_view text) { return *json::parse(text); };

  // Each reader takes one parsed value, not a file, so a record can be read on its own, and the
  // array forms work here as they do in files.
  EXPECT_EQ(roadmap::read_roadmap_file(value("[2]"))->version, 2u);
  EXPECT_EQ(roadmap::read_column(value(R"(["c3", "Later", true])")), (Column{"c3", "Later", true}));
  EXPECT_EQ(roadmap::read_row(value(R"(["r1", "Core"])")), (Row{.id = "r1", .team = "Core"}));
  EXPECT_EQ(roadmap::read_moved(value(R"({"to": "c2", "on": "2025-03-10"})")),
            (Moved{.to = "c2", .on = ymd(2025, 3, 10)}));
  EXPECT_EQ(roadmap::read_source(value(R"(["plan.xlsx", "2025-03-01T10:00:00Z"])"))->file, "plan.xlsx");

  // A null becomes an empty optional rather than an error, and value() would throw if the read had
  // failed.
  EXPECT_FALSE(files::read_optional_moved(value("null")).value().has_value());
  EXPECT_EQ(files::read_optional_moved(value(R"(["c1", null, "2025-03-10"])")).value(),
            std::optional<Moved>(Moved{.from = "c1", .on = ymd(2025, 3, 10)}));
  EXPECT_FALSE(files::read_optional_source(value("null")).value().has_value());

  struct Case {
    std::string name;
    std::string error;  // empty when the value read
    std::string text;
  };
  // These messages have no line and column, unlike load_roadmap's, since the readers see a value
  // rather than the file's text.
  const Case cases[] = {
      {"column of two", error_of(roadmap::read_column(value(R"(["c1", "March"])"))),
       "invalid length 2, expected struct Column with 3 elements"},
      {"column without later", error_of(roadmap::read_column(value(R"({"key": "c1", "label": "March"})"))),
       "missing field `later`"},
      {"moved of two", error_of(files::read_optional_moved(value(R"(["c1", "2025-03-10"])"))),
       "invalid length 2, expected struct Moved with 3 elements"},
      {"moved as text", error_of(files::read_optional_moved(value(R"("c1")"))),
       "invalid type: string \"c1\", expected struct Moved"},
      {"source without importedAt", error_of(files::read_optional_source(value(R"({"file": "plan.xlsx"})"))),
       "missing field `importedAt`"},
      {"row too long", error_of(roadmap::read_row(value(R"(["", "", "", "", "", "", "", null, null, null, null, false, 1])"))),
       "invalid length 13, expected fewer elements in array"},
      {"null title", error_of(roadmap::read_row(value(R"({"title": null})"))),
       "invalid type: null, expected a string"},
  };
  // Each error was taken when the table was built, so the loop only compares strings, and a read
  // that succeeds yields the empty string and fails its case.
  for (const Case& c : cases) EXPECT_EQ(c.error, c.text) << c.name;
}

}  // namespace
