// proposals.json: a file that reads is written back in a form that reads
// again to the same file, entries of unknown kinds included.
#include "check.h"
#include "json/reader.h"
#include "json/writer.h"
#include "proposals/proposals_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::bytes(data, size);
  const auto wire = files::parse_proposals_json(text);
  if (!wire) return 0;
  FUZZ_CHECK(json::parse(text).has_value());
  const std::string written = json::write_pretty(proposals::write_wire(*wire));
  const auto again = files::parse_proposals_json(written);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(json::write_pretty(proposals::write_wire(*again)) == written);
  return 0;
}
