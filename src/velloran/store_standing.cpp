/*
 * Reads `standing.json` from a folder as Overrides, with malformed text returned as an error.
 */
#include "velloran/store_standing.h"

#include "store/store.h"

namespace store {

std::expected<Overrides, Error> load_standing(const std::filesystem::path& folder) {
  return load<Overrides>(folder, "standing", OnMalformed::Error);
}

}  // namespace store
