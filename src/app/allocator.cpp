// Linked into the program and the benchmarks (never into the sanitized build,
// whose runtime replaces malloc itself): mimalloc takes over malloc and new
// by being linked; this sets it up for how the program uses memory.
//
// A large cache parses into hundreds of thousands of small nodes, freed
// together, and its texts into blocks of tens of megabytes. By default
// mimalloc hands freed pages back to the system within milliseconds and maps
// large blocks afresh each time, so every reading faults the same memory in
// again, which costs more than the small allocations save. Freed pages wait
// ten seconds before they go back, and large blocks come from one reserved
// range whose pages stay mapped once touched: the process keeps its peak
// memory until it ends. Should the range not be granted, mimalloc maps large
// blocks as it would without it.
#include <mimalloc.h>

#include <cstddef>

namespace {

constexpr std::size_t kReserved = std::size_t{2} << 30;
constexpr long kReturnAfterMs = 10'000;

const bool configured = [] {
  mi_option_set(mi_option_decommit_delay, kReturnAfterMs);
  mi_option_set(mi_option_segment_decommit_delay, kReturnAfterMs);
  return mi_reserve_os_memory(kReserved, /*commit=*/true, /*allow_large=*/true) == 0;
}();

}  // namespace
