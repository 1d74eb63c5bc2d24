// The bound before the parser keeps its promises (bound_oracle.h) on every
// input: the parser's tree unchanged wherever the parser itself stays
// within the bounds while it reads the markup, all the text in its order
// always, and cleaning that settles.
#include <cstdint>

#include "bound_oracle.h"
#include "check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto v = bound_oracle::judge(fuzz::bytes(data, size));
  // A parse whose state could not be read would pass everything.
  FUZZ_CHECK(v.figures.checked);
  FUZZ_CHECK(!(v.within && v.tree_changed));
  FUZZ_CHECK(!v.text_lost);
  FUZZ_CHECK(!v.order_changed);
  FUZZ_CHECK(!v.cleaning_twice_changes);
  return 0;
}
