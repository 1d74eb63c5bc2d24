// What every fuzz target shares: the entry point the fuzzers call, and a
// check that stops the run with a message when something that must always
// hold does not (a plain assert would vanish from release builds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
  std::abort();
}

// The sample folders, examples/ at the top of the source tree. The build
// writes the definition (tests/fuzz/CMakeLists.txt), so that no compiler
// command names the folder the tree lies in.
const char* examples_dir();

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::fail(#condition, __FILE__, __LINE__))
