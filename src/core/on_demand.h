// The on-demand exchange with Velloran: what it keeps in the shared folder
// about people.
//
// Velloran saves two files there that tie people to their logins on the
// ticket server: `people.json`, a list of people, and `logins.json`, a map
// from person id to login. `load_people` merges both into one map; the
// ticket-cache loader keeps it with every loaded cache. Both files are only
// read, without their locks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "json/record.h"

namespace on_demand {

// One person of `people.json`; the signed-in user of `cache.json` has the
// same shape.
struct Me {
  std::uint64_t id = 0;
  std::string login;
  std::string name;
  friend bool operator==(const Me&, const Me&) = default;
};

inline constexpr std::string_view kPeopleStore = "people";
inline constexpr std::string_view kLoginsStore = "logins";

// Person id to login: the logins of `logins.json`, then each person of
// `people.json` in file order replacing the entry of its id. A missing or
// broken file counts as empty, each file on its own. Never fails.
[[nodiscard]] std::map<std::uint64_t, std::string> load_people(const std::filesystem::path& shared);

}  // namespace on_demand

template <>
struct json::Record<on_demand::Me> {
  static constexpr std::string_view name = "Me";
  static constexpr auto fields = std::tuple{
      json::required("id", &on_demand::Me::id),
      json::required("login", &on_demand::Me::login),
      json::required("name", &on_demand::Me::name),
  };
};
