// Seeded, realistic Velloran folders for benchmarks.
//
// A data folder with `cache.json` (N tickets with J journals each: HTML
// descriptions and comments in Polish and English, status changes, hand-offs,
// mentions, the helpdesk flag, time entries and lookups), `team.json`,
// `lang.json` and `agents.json`; and a shared folder with the instance
// record, `people.json` and `logins.json`. A team of P people with Polish
// names. The same parameters always give the same bytes.
//
//   bench_data::Folders folders = bench_data::generate({.tickets = 5000, .journals = 20});
//   ... folders.data(), folders.shared() ...   // removed when `folders` goes
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace bench_data {

struct Params {
  std::size_t tickets = 100;
  std::size_t journals = 5;  // per ticket
  std::size_t people = 8;
  std::uint64_t seed = 1;
};

// The text of `cache.json` for the parameters, as Velloran writes it
// (pretty, two-space indent).
[[nodiscard]] std::string cache_json(const Params& params);

// A temporary folder holding `data/` and `shared/`; removed when destroyed.
class Folders {
 public:
  explicit Folders(std::filesystem::path root);
  ~Folders();
  Folders(Folders&& other) noexcept;
  Folders(const Folders&) = delete;
  Folders& operator=(const Folders&) = delete;
  Folders& operator=(Folders&&) = delete;

  [[nodiscard]] std::filesystem::path data() const { return root_ / "data"; }
  [[nodiscard]] std::filesystem::path shared() const { return root_ / "shared"; }

 private:
  std::filesystem::path root_;
};

// Writes both folders under a fresh temporary folder.
[[nodiscard]] Folders generate(const Params& params);

}  // namespace bench_data
