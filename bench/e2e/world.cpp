// The helper of the end-to-end benchmark (bench/e2e/e2e.sh): writes the
// generated team's folders, or times `cache::load_cache` of folders in this
// process, with the program's allocator.
//
//   e2e_world write <root> [named]  writes <root>/data and <root>/shared, with
//                               `named` people in the cache (default 700)
//   e2e_world people [named]       prints everyone the cache of `named` people
//                               names, one JSON object a line: id, name,
//                               login, the first name's and the surname's
//                               five cases, teammate, user
//   e2e_world load <root> [runs]    loads <root>'s cache `runs` times (default 20)
//                               and prints the first load and the median of
//                               the others, in milliseconds
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cache/cache.h"
#include "json/value.h"
#include "json/writer.h"
#include "generate.h"

namespace {

constexpr std::string_view kUsage =
    "usage: e2e_world write <root> [named] | e2e_world people [named] | e2e_world load <root> [runs]\n";

int usage() {
  std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
  return 2;
}

double load_ms(const std::filesystem::path& root) {
  const auto start = std::chrono::steady_clock::now();
  auto loaded = cache::load_cache(root / "data", root / "shared");
  const auto took = std::chrono::steady_clock::now() - start;
  if (!loaded) {
    std::fputs("the cache does not load\n", stderr);
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(took).count();
}

json::Value forms_of(const std::array<std::string, 5>& forms) {
  json::Array out;
  for (const std::string& form : forms) out.push_back(form);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && argc <= 3 && std::string_view(argv[1]) == "people") {
    bench_data::Params params;
    if (argc == 3) params.named = std::stoul(argv[2]);
    for (const bench_data::NamedPerson& p : bench_data::named_people(params)) {
      json::Object person;
      person.push_back("id", p.id);
      person.push_back("name", p.name);
      person.push_back("login", p.login);
      person.push_back("first", forms_of(p.first));
      person.push_back("surname", forms_of(p.surname));
      person.push_back("teammate", p.teammate);
      person.push_back("user", p.user);
      fmt::print("{}\n", json::write_compact(person));
    }
    return 0;
  }
  if (argc < 3) return usage();
  const std::string_view command = argv[1];
  const std::filesystem::path root = argv[2];
  if (command == "write" && argc <= 4) {
    bench_data::Params params;
    if (argc == 4) params.named = std::stoul(argv[3]);
    bench_data::write_folders(params, root);
    fmt::print("{}: {:.1f} MB of cache.json\n", root.string(),
               static_cast<double>(std::filesystem::file_size(root / "data" / "cache.json")) / 1e6);
    return 0;
  }
  if (command == "load" && argc <= 4) {
    const int runs = argc == 4 ? std::max(2, std::stoi(argv[3])) : 20;
    const double first = load_ms(root);
    std::vector<double> later;
    for (int i = 1; i < runs; ++i) later.push_back(load_ms(root));
    std::ranges::sort(later);
    fmt::print("first {:.1f} median {:.1f}\n", first, later[later.size() / 2]);
    return 0;
  }
  return usage();
}
