// team.json into its record: reading the text and reading its parsed value
// agree, and what is written reads back to the same text.
#include "check.h"
#include "json/reader.h"
#include "json/record.h"
#include "json/writer.h"
#include "velloran/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::bytes(data, size);
  const auto from_text = json::read<files::TeamSettings>(text);
  const auto value = json::parse(text);
  if (from_text) FUZZ_CHECK(value.has_value());
  if (value) {
    const auto from_value = json::from_value<files::TeamSettings>(*value);
    FUZZ_CHECK(from_text.has_value() == from_value.has_value());
  }
  if (!from_text) return 0;
  const std::string written = json::write_compact(json::to_value(*from_text));
  const auto back = json::read<files::TeamSettings>(written);
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(json::write_compact(json::to_value(*back)) == written);
  return 0;
}
