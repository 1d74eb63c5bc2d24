// For the AFL++ build of a target fuzzed in persistent mode, linked with
// AFL++'s compiler runtime (which runs the fork server and the persistent
// loop). Code built with afl-g++ starts a fork server of its own at the
// first instrumented branch unless a coverage map is already set, so the
// runtime's map is handed to it here, before any static constructor of the
// instrumented code runs. The section keeps afl-as from instrumenting this
// function itself.
extern "C" unsigned char* __afl_area_ptr;         // NOLINT: AFL++'s name
extern "C" unsigned char* __afl_global_area_ptr;  // NOLINT: AFL++'s name

__attribute__((constructor(101), section("w5_afl_map"), used)) static void share_coverage_map() {
  __afl_global_area_ptr = __afl_area_ptr;
}
