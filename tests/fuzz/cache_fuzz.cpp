// cache.json into the loaded record: never a crash, and nothing that is not
// JSON is ever taken for a cache.
#include "cache/cache.h"
#include "check.h"
#include "json/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::bytes(data, size);
  const auto loaded = cache::parse_cache(text);
  if (loaded) FUZZ_CHECK(json::parse(text).has_value());
  else FUZZ_CHECK(!loaded.error().text.empty());
  return 0;
}
