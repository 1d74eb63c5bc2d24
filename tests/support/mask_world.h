// A mask state built by hand: the team, the people known from tickets only,
// the pseudonyms already handed out, and the user.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "privacy/mask_state.h"
#include "privacy/people/name_index.h"
#include "privacy/pseudonyms.h"
#include "privacy/secrets.h"
#include "velloran/settings.h"

namespace testing_support {

struct MaskPeople {
  std::vector<mask::MaskPerson> team;
  std::vector<mask::PersonName> outsiders;
  store::Pseudonyms pseudonyms;
  files::Level level = files::Level::NoPeople;
  bool polish = false;
  std::uint64_t user = 5;
};

inline mask::MaskState mask_state(const MaskPeople& people) {
  mask::MaskState state;
  state.level = people.level;
  state.polish = people.polish;
  state.signed_in_user = people.user;
  state.people = people.team;
  for (const mask::PersonName& outsider : people.outsiders) state.names.emplace(outsider.id, outsider.name);
  state.tables = std::make_shared<const mask::NameTables>(mask::build_name_tables(state.people, state.names, people.outsiders, {}));
  state.pseudonyms = people.pseudonyms;
  state.placeholders = std::make_shared<secrets::PlaceholderTable>();
  return state;
}

}  // namespace testing_support
