// Runs a fuzz target over saved inputs: each argument is a file or a folder
// of files (taken in name order). Used to replay the seed corpora as tests.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <string>
#include <vector>

#include "check.h"

namespace {

void run(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace

#ifdef W5_FUZZ_PERSISTENT
// AFL++ persistent mode: what every run shares (compiled patterns, tables,
// and the stream library's first reading of a file, which under the
// sanitizers takes most of a second) is set up once, then the fork server
// starts and one process runs input after input, each read again from the
// file AFL++ rewrites.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  constexpr std::string_view kWarmUp =
      "token=x hasło: y Jan Kowalski 600 700 800 https://x.pl/?a=1 <table><tr><th>Hasło</th></tr><tr><td>z</td></tr></table>";
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(kWarmUp.data()), kWarmUp.size());
  run(argv[1]);
  __AFL_INIT();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"  // AFL++'s macro is a statement expression
  while (__AFL_LOOP(10000)) run(argv[1]);
#pragma GCC diagnostic pop
  return 0;
}
#else
int main(int argc, char** argv) {
  std::size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(argv[i])) {
      for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
    } else {
      files.emplace_back(argv[i]);
    }
    for (const auto& file : files) {
      run(file);
      ++count;
    }
  }
  std::printf("replayed %zu inputs\n", count);
  return count == 0 ? 1 : 0;
}
#endif
