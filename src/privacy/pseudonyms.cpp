#include "privacy/pseudonyms.h"

#include <algorithm>
#include <limits>

namespace store {

namespace {

constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

Error exhausted() { return Error{Error::Kind::Io, std::string(kPseudonymsExhausted)}; }

}  // namespace

std::expected<Pseudonyms, Error> load_pseudonyms(const std::filesystem::path& folder, std::string_view name) {
  return load<Pseudonyms>(folder, name, OnMalformed::Error);
}

std::expected<Pseudonyms, Error> read_pseudonyms_locked(const std::filesystem::path& path) {
  return read_file<Pseudonyms>(path, OnMalformed::Quarantine);
}

namespace {

// Numbers the people who have none, none below `floor + 1`.
std::expected<void, Error> number_new(Pseudonyms& table, std::uint64_t floor,
                                      const std::vector<std::uint64_t>& person_ids) {
  table.next = std::max(table.next, floor == kLargest ? kLargest : floor + 1);
  for (std::uint64_t id : person_ids) {
    if (table.ids.contains(id)) continue;
    std::uint64_t n = table.next == 0 ? 1 : table.next;
    // `next` must end above n; wrapping would hand out numbers in use.
    if (n == kLargest) return std::unexpected(exhausted());
    table.ids[id] = n;
    table.next = n + 1;
  }
  return {};
}

}  // namespace

std::expected<Pseudonyms, Error> assign_pseudonyms(const std::filesystem::path& folder, std::string_view name,
                                                   std::uint64_t floor, const std::vector<std::uint64_t>& person_ids) {
  return update<Pseudonyms>(folder, name, OnMalformed::Quarantine,
                            [&](Pseudonyms& table) { return number_new(table, floor, person_ids); });
}

std::expected<std::pair<Pseudonyms, std::shared_ptr<BackgroundWrite>>, Error> assign_pseudonyms_in_background(
    const std::filesystem::path& folder, std::string_view name, std::uint64_t floor,
    const std::vector<std::uint64_t>& person_ids) {
  return update_in_background<Pseudonyms>(folder, name, OnMalformed::Quarantine,
                                          [&](Pseudonyms& table) { return number_new(table, floor, person_ids); });
}

std::expected<Pseudonyms, Error> commit_call_pseudonyms(const std::filesystem::path& folder, std::string_view name,
                                                        bool& changed,
                                                        const std::map<std::uint64_t, std::uint64_t>& pairs) {
  changed = false;
  return update<Pseudonyms>(folder, name, OnMalformed::Quarantine,
                            [&](Pseudonyms& table) -> std::expected<void, Error> {
                              std::map<std::uint64_t, std::uint64_t> owner_of;
                              for (const auto& [id, n] : table.ids) owner_of[n] = id;
                              for (const auto& [id, n] : pairs) {
                                auto stored = table.ids.find(id);
                                bool other_number = stored != table.ids.end() && stored->second != n;
                                auto owner = owner_of.find(n);
                                bool other_person = owner != owner_of.end() && owner->second != id;
                                if (other_number || other_person) {
                                  changed = true;
                                  return {};
                                }
                              }
                              for (const auto& [id, n] : pairs) {
                                if (n == kLargest) return std::unexpected(exhausted());
                              }
                              for (const auto& [id, n] : pairs) {
                                table.ids.emplace(id, n);
                                table.next = std::max(table.next, n + 1);
                              }
                              return {};
                            });
}

}  // namespace store
