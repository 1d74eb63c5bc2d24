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
//
// The range is asked to be backed by large pages where the system grants
// them, and so is every other block mimalloc asks the system for. A call
// that reads a few fields of many tickets lies on many pages of the loaded
// cache, and right after a load none of them is in the processor's cache of
// addresses: with small pages it waits on the page tables for nearly every
// ticket. A first load also faults its memory in: one fault per large page
// instead of one per small page takes thousands of faults off a new
// process's first call.
#include <mimalloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kReserved = std::size_t{2} << 30;
// mimalloc takes a range that starts on a boundary of its largest unit.
constexpr std::size_t kBoundary = std::size_t{64} << 20;
constexpr long kReturnAfterMs = 10'000;

// The range mapped here, or else as mimalloc reserves it.
bool reserve() {
  const std::size_t size = kReserved + kBoundary;
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped != MAP_FAILED) {
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(mapped) + kBoundary - 1) & ~(kBoundary - 1);
    void* range = reinterpret_cast<void*>(start);
    // Only a hint: refused, the range keeps small pages.
    madvise(range, kReserved, MADV_HUGEPAGE);
    if (mi_manage_os_memory(range, kReserved, /*is_committed=*/true, /*is_large=*/false, /*is_zero=*/true,
                            /*numa_node=*/-1)) {
      return true;
    }
    munmap(mapped, size);
  }
  return mi_reserve_os_memory(kReserved, /*commit=*/true, /*allow_large=*/true) == 0;
}

// mimalloc settles how it maps memory when it starts, on the first
// allocation, which comes before any constructor of the program runs: the
// option is set from the program's pre-initialisation, which runs first.
// Set later, the block mimalloc maps at its start (where the first tens of
// megabytes of a load go) stays on small pages.
void ask_for_large_pages() { mi_option_set(mi_option_large_os_pages, 1); }
__attribute__((section(".preinit_array"), used)) void (*const ask_early)() = ask_for_large_pages;

const bool configured = [] {
  mi_option_set(mi_option_decommit_delay, kReturnAfterMs);
  mi_option_set(mi_option_segment_decommit_delay, kReturnAfterMs);
  return reserve();
}();

}  // namespace
