#include "core/on_demand.h"

#include <vector>

#include "core/store.h"

namespace on_demand {

std::map<std::uint64_t, std::string> load_people(const std::filesystem::path& shared) {
  using Logins = std::map<std::uint64_t, std::string>;
  auto logins = store::load<Logins>(shared, kLoginsStore, store::OnMalformed::Error);
  Logins out = logins ? std::move(*logins) : Logins{};
  // A person's own login wins over the logins file; a later person over an
  // earlier one.
  if (auto people = store::load<std::vector<Me>>(shared, kPeopleStore, store::OnMalformed::Error)) {
    for (Me& person : *people) out.insert_or_assign(person.id, std::move(person.login));
  }
  return out;
}

}  // namespace on_demand
