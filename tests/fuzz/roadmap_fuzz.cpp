// roadmap.json into its record and on to the dated plan: reading the text
// and reading its parsed value agree but for a repeated key (both_ways.h),
// what is written reads back to the same text, and the plan is built
// without fault for any sprint length and anchor the file brings.
#include "analytics/roadmap.h"
#include "both_ways.h"
#include "cache/cache.h"
#include "check.h"
#include "json/reader.h"
#include "json/record.h"
#include "json/writer.h"
#include "velloran/roadmap_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto from_text =
      fuzz::read_both_ways<roadmap::RoadmapFile>(fuzz::bytes(data, size), roadmap::read_roadmap_file);
  if (!from_text) return 0;
  const std::string written = json::write_compact(json::to_value(*from_text));
  const auto back = json::read<roadmap::RoadmapFile>(written);
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(json::write_compact(json::to_value(*back)) == written);

  // The file's version stands in for the sprint's weeks, so that the input
  // chooses every length up to 4294967295 weeks.
  const files::Sprint sprint{.start = {}, .weeks = from_text->version};
  const cache::LoadedData loaded = cache::default_loaded_data();
  const calendar::Date today = from_text->anchor.value_or(calendar::Date{std::chrono::year{2025}, std::chrono::March,
                                                                         std::chrono::day{3}});
  const auto plan = roadmap::roadmap_rows(*from_text, loaded, sprint, today);
  FUZZ_CHECK(plan.columns.size() == from_text->columns.size());
  FUZZ_CHECK(plan.rows == from_text->rows.size());
  for (const auto& column : plan.columns) {
    FUZZ_CHECK(column.from.has_value() == column.to.has_value());
    if (column.from) FUZZ_CHECK(*column.from <= *column.to);
  }
  return 0;
}
