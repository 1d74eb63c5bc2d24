// For the AFL++ build of a target fuzzed in persistent mode, linked with
// AFL++'s compiler runtime (which runs the fork server and the persistent
// loop). Code built with afl-g++ starts a fork server of its own at the
// first instrumented branch unless a coverage map is already set, and the
// sanitizers' constructors run instrumented code before the runtime maps the
// fuzzer's shared memory. So the shared memory is mapped here first, in the
// earliest constructor, and handed to that code; the runtime maps the same
// memory again for itself. The section keeps afl-as from instrumenting this
// function.
#include <sys/shm.h>

#include <cstdlib>

extern "C" unsigned char* __afl_global_area_ptr;  // NOLINT: AFL++'s name

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wprio-ctor-dtor"
__attribute__((constructor(0), section("w5_afl_map"), used)) static void map_coverage_first() {
  const char* id = std::getenv("__AFL_SHM_ID");
  if (id == nullptr) return;
  void* map = shmat(std::atoi(id), nullptr, 0);
  if (map != reinterpret_cast<void*>(-1)) __afl_global_area_ptr = static_cast<unsigned char*>(map);
}
#pragma GCC diagnostic pop
