// The user's own verdicts on standing tickets (`standing.json` in the shared
// folder), read as a plain store read without its lock.
//
// Velloran writes the file; this program never does. A ticket marked true
// is standing, one marked false is not; any other ticket is judged by the
// standing rule.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

#include "json/record.h"
#include "store/store_files.h"

namespace store {

struct Overrides {
  std::map<std::uint64_t, bool> standing;  // ticket id to the user's mark
  std::set<std::uint64_t> ids;             // form checked, not used
  friend bool operator==(const Overrides&, const Overrides&) = default;
};

// `standing.json` in `folder`: empty when missing; any other read error, or
// text that does not parse as Overrides, is returned.
[[nodiscard]] std::expected<Overrides, Error> load_standing(const std::filesystem::path& folder);

}  // namespace store

template <>
struct json::Record<store::Overrides> {
  static constexpr std::string_view name = "Overrides";
  static constexpr auto fields = std::tuple{
      json::defaulted("standing", &store::Overrides::standing),
      json::defaulted("ids", &store::Overrides::ids),
  };
};
