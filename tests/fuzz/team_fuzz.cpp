// team.json into its record: reading the text and reading its parsed value
// agree but for a repeated key (both_ways.h), and what is written reads back
// to the same text.
#include "both_ways.h"
#include "check.h"
#include "json/reader.h"
#include "json/record.h"
#include "json/writer.h"
#include "velloran/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto from_text = fuzz::read_both_ways<files::TeamSettings>(
      fuzz::bytes(data, size), [](const json::Value& value) { return json::from_value<files::TeamSettings>(value); });
  if (!from_text) return 0;
  const std::string written = json::write_compact(json::to_value(*from_text));
  const auto back = json::read<files::TeamSettings>(written);
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(json::write_compact(json::to_value(*back)) == written);
  return 0;
}
