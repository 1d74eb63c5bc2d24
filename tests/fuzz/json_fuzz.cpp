// The JSON reader into a value: what the writers make of a value reads back
// as the same value, compact or pretty.
#include "check.h"
#include "json/reader.h"
#include "json/writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = json::parse(fuzz::bytes(data, size));
  if (!value) return 0;
  const std::string compact = json::write_compact(*value);
  const auto again = json::parse(compact);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *value);
  FUZZ_CHECK(json::write_compact(*again) == compact);
  const auto pretty = json::parse(json::write_pretty(*value));
  FUZZ_CHECK(pretty.has_value());
  FUZZ_CHECK(*pretty == *value);
  return 0;
}
