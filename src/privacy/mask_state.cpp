/*
 * Builds the mask state of one call. `cache_people` gathers each name the cache gives and the
 * (person, project) pairs of the tickets. `derive_people` turns these into the names map, the
 * outsider pairs and a `TablesBuild` that builds the name tables on its own thread.
 * `load_mask_state` reuses such a derivation through a `PeopleMemo` while the people list is
 * unchanged. It then reads the saved language and gets the pseudonym table through
 * `number_people`, which may leave a background write that `finish_pseudonyms_write` must wait for
 * before a reply. The outsider queries rely on the ordered set of pairs.
 */
#include "privacy/mask_state.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cache/reaction.h"
#include "privacy/secrets.h"
#include "store/store_files.h"
#include "velloran/readers.h"

namespace mask {

namespace {

using PairSet = std::set<std::pair<std::uint64_t, std::uint64_t>>;

// Every ticket the cache holds, in the order their people are met: the
// synced tickets, the tickets fetched on demand, then fetched subtasks.
template <class Visit>
void for_each_cached_ticket(const cache::LoadedData& loaded, Visit&& visit) {
  // The order of these loops is the order in which names are first met, so it decides which
  // spelling `names` keeps for an id.
  for (const auto& [id, ticket] : loaded.issues) visit(ticket);
  for (const auto& [id, entry] : loaded.onDemand) visit(entry.issue);
  for (const auto& [id, entry] : loaded.subtasks) {
    for (const cache::Issue& ticket : entry.issues) visit(ticket);
  }
}

// A (person, project) pair hashed as one number mixing both ids.
struct PairHash {
  std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& pair) const {
    // The person id is mixed by a multiply before the xor, so that pairs such as (1, 2) and (2, 1)
    // do not simply swap bits.
    return std::hash<std::uint64_t>{}(pair.first * 0x9E3779B97F4A7C15ULL ^ pair.second);
  }
};

// The user table comes first, then for each ticket its author, assignee, journal users and
// attachment authors. Only ticket appearances record a (person, project) pair.
std::vector<PersonName> users_and_ticket_people(const cache::LoadedData& loaded, PairSet& seen) {
  std::vector<PersonName> out;
  // Each spelling once: a team's cache names the same few people on every
  // journal, so the spellings are looked up by id, and the pairs gathered
  // in a hashed set and sorted once at the end rather than kept sorted one
  // by one.
  std::unordered_map<std::uint64_t, std::vector<std::string_view>> met;
  std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, PairHash> pairs;
  auto add_name = [&](std::uint64_t id, const std::string& name) {
    // The views point into the strings of `loaded`, which outlive this function. `met[id]` starts
    // an empty list the first time an id is met.
    std::vector<std::string_view>& spellings = met[id];
    // Only an identical spelling is skipped. Id 7 met as "Jan Kowalski" and then "Jan K." is added
    // twice to `out`.
    if (std::ranges::find(spellings, name) != spellings.end()) return;
    spellings.push_back(name);
    out.push_back({id, name});
  };
  for (const auto& [id, name] : loaded.lookups.users) add_name(id, name);
  for_each_cached_ticket(loaded, [&](const cache::Issue& ticket) {
    auto add = [&](const cache::Named& person) {
      add_name(person.id, person.name);
      pairs.emplace(person.id, ticket.project.id);
    };
    add(ticket.author);
    if (ticket.assigned_to) add(*ticket.assigned_to);
    for (const cache::Journal& journal : ticket.journals) add(journal.user);
    if (ticket.attachments) {
      for (const cache::Attachment& attachment : *ticket.attachments) {
        if (attachment.author) add(*attachment.author);
      }
    }
  });
  std::vector<std::pair<std::uint64_t, std::uint64_t>> sorted(pairs.begin(), pairs.end());
  std::ranges::sort(sorted);
  seen.insert(sorted.begin(), sorted.end());
  return out;
}

bool in_people(const std::vector<MaskPerson>& people, std::uint64_t id) {
  return std::ranges::any_of(people, [&](const MaskPerson& p) { return p.id == id; });
}

std::string save_failed(const store::Error& error) {
  return std::string(store::kPseudonymsSaveFailed) + error.message;
}

// The table with everyone wanted numbered, and the write that puts new
// numbers on disk, left to a helper thread while the call goes on.
std::expected<std::pair<store::Pseudonyms, std::shared_ptr<store::BackgroundWrite>>, std::string> number_people(
    bool masking, const std::filesystem::path& data_dir, const std::vector<std::uint64_t>& wanted) {
  auto read = store::load_pseudonyms(data_dir, store::kPseudonymsStore);
  std::uint64_t floor = 0;
  if (read) {
    // When every wanted id already has a number, no write is started. With masking off, the table
    // is used as read even when some are missing.
    bool complete = std::ranges::all_of(wanted, [&](std::uint64_t id) { return read->ids.contains(id); });
    if (!masking || complete) return std::pair{std::move(*read), nullptr};
  } else {
    // With masking off an unreadable table becomes an empty one and nothing is written; with it
    // on, `floor` stays 0 when the file is absent or cannot be read.
    if (!masking) return std::pair{store::Pseudonyms{}, nullptr};
    auto bytes = store::read_text(store::data_path(data_dir, store::kPseudonymsStore));
    if (bytes && *bytes) floor = salvage_floor(**bytes);
  }
  // On success this yields the table with the wanted ids numbered and the handle of the write
  // still running.
  auto assigned = store::assign_pseudonyms_in_background(data_dir, store::kPseudonymsStore, floor, wanted);
  if (!assigned) return std::unexpected(save_failed(assigned.error()));
  return std::move(*assigned);
}

// The names, the name tables and the outsider pairs of the state's people
// list and signed-in user on this cache. The tables are built on a helper
// thread, from copies of what they are built from, while the call goes on.
PeopleMemo derive_people(const MaskState& state, const cache::LoadedData& loaded, const CachePeople& cache_people) {
  PeopleMemo out;
  out.people = state.people;
  const std::vector<PersonName>& named = cache_people.named;
  // `emplace` keeps the first name per id: for id 7 met as "Jan Kowalski" then "Jan K.",
  // `names[7]` is "Jan Kowalski".
  for (const PersonName& person : named) out.names.emplace(person.id, person.name);
  out.tables_build = std::make_shared<const TablesBuild>(
      [people = out.people, names = out.names, named, logins = loaded.lookups.shared_people] {
        return build_name_tables(people, names, named, logins);
      });
  // The pointer aims into the build before the thread finishes; readers must go through
  // `MaskState::name_tables`, which waits.
  out.tables = TablesBuild::tables(out.tables_build);
  for (const auto& [person, project] : cache_people.seen) {
    // The signed-in user and the people list never form outsider pairs.
    if (person == state.signed_in_user || in_people(out.people, person)) continue;
    if (reaction::is_outsider(loaded.lookups, person, project)) out.outsider_pairs.emplace(person, project);
  }
  return out;
}

}  // namespace

TablesBuild::TablesBuild(std::function<NameTables()> make)
    : thread_([this, make = std::move(make)] {
        try {
          tables_ = make();
        } catch (...) {
          failure_ = std::current_exception();
        }
      }) {}

TablesBuild::~TablesBuild() {
  // Joins when `wait` never ran, so the thread does not outlive `tables_`.
  if (thread_.joinable()) thread_.join();
}

std::shared_ptr<const NameTables> TablesBuild::tables(const std::shared_ptr<const TablesBuild>& build) {
  // The aliasing constructor shares the build's ownership while pointing at its `tables_`.
  return {build, &build->tables_};
}

void TablesBuild::wait() const {
  // The atomic flag skips the lock once joined. The mutex keeps two waiters from joining at once.
  // The acquire pairs with the release below, so the thread's writes to `tables_` and `failure_`
  // are visible. A stored failure is thrown again on every call.
  if (!joined_.load(std::memory_order_acquire)) {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
    joined_.store(true, std::memory_order_release);
  }
  if (failure_) std::rethrow_exception(failure_);
}

std::vector<std::uint64_t> ids_to_number(const std::vector<MaskPerson>& people,
                                         const std::map<std::uint64_t, std::string>& names,
                                         std::optional<std::uint64_t> user) {
  std::vector<std::uint64_t> out;
  for (const MaskPerson& person : people) {
    // Comparing with an empty `user` is always unequal, so without a signed-in user every id is
    // kept. For people 1 and 2, user 2 and names {1, 3}, the result is [1, 1, 3].
    if (person.id != user) out.push_back(person.id);
  }
  for (const auto& [id, name] : names) {
    if (id != user) out.push_back(id);
  }
  return out;
}

std::uint64_t salvage_floor(std::string_view bytes) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t floor = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] < '0' || bytes[i] > '9') {
      ++i;
      continue;
    }
    std::uint64_t value = 0;
    bool fits = true;
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
      auto digit = static_cast<std::uint64_t>(bytes[i] - '0');
      // This tests value * 10 + digit > max without overflowing. Once a run overflows, its
      // remaining digits are read but not counted.
      if (value > (kLargest - digit) / 10) fits = false;
      if (fits) value = value * 10 + digit;
    }
    // For the bytes `{"17":4,"9"}` the runs are 17, 4 and 9, giving 17. A run of twenty nines does
    // not fit and is skipped.
    if (fits) floor = std::max(floor, value);
  }
  return floor;
}

CachePeople cache_people(const cache::LoadedData& loaded) {
  CachePeople out;
  out.named = users_and_ticket_people(loaded, out.seen);
  return out;
}

std::expected<MaskState, std::string> load_mask_state(files::Level level, const std::filesystem::path& data_dir,
                                                      const files::TeamSettings& team,
                                                      const cache::LoadedData& loaded) {
  return load_mask_state(level, data_dir, team, loaded, cache_people(loaded),
                         files::read_lang(data_dir / files::kLangFile));
}

std::expected<MaskState, std::string> load_mask_state(files::Level level, const std::filesystem::path& data_dir,
                                                      const files::TeamSettings& team, const cache::LoadedData& loaded,
                                                      const CachePeople& cache_people,
                                                      std::optional<files::Language> saved_language) {
  // An empty memo forces a fresh derivation that is dropped afterwards.
  std::optional<PeopleMemo> kept;
  return load_mask_state(level, data_dir, team, loaded, cache_people, saved_language, kept);
}

std::expected<MaskState, std::string> load_mask_state(files::Level level, const std::filesystem::path& data_dir,
                                                      const files::TeamSettings& team, const cache::LoadedData& loaded,
                                                      const CachePeople& cache_people,
                                                      std::optional<files::Language> saved_language,
                                                      std::optional<PeopleMemo>& kept) {
  MaskState state;
  state.level = level;
  for (const files::Teammate& member : team.people) state.people.push_back({member.name, member.login, member.id});
  if (loaded.me) {
    state.signed_in_user = loaded.me->id;
    // The signed-in user is appended only when the team does not list the same id.
    if (!in_people(state.people, loaded.me->id)) state.people.push_back({loaded.me->name, loaded.me->login, loaded.me->id});
  }
  // The whole list is compared, so a changed name, login or order also rebuilds the derivation.
  if (!kept || kept->people != state.people) kept = derive_people(state, loaded, cache_people);
  state.names = kept->names;
  state.tables = kept->tables;
  state.tables_build = kept->tables_build;
  state.outsider_pairs = kept->outsider_pairs;

  // No saved language, or any language but Polish, gives English.
  state.polish = saved_language == files::Language::Pl;
  state.someone_word = state.polish ? "ktoś" : "someone";

  auto table = number_people(state.masking(), data_dir, ids_to_number(state.people, state.names, state.signed_in_user));
  if (!table) return std::unexpected(std::move(table.error()));
  state.pseudonyms = std::move(table->first);
  state.pseudonyms_write = std::move(table->second);

  state.data_dir = data_dir;
  // Each state starts with its own empty placeholder table.
  state.placeholders = std::make_shared<secrets::PlaceholderTable>();
  return state;
}

std::expected<void, std::string> finish_pseudonyms_write(MaskState& state) {
  // No write is pending when the table was complete or masking is off.
  if (!state.pseudonyms_write) return {};
  auto written = state.pseudonyms_write->wait();
  if (!written) return std::unexpected(save_failed(written.error()));
  return {};
}

bool contains_id_pair(const MaskState& state, std::uint64_t person, std::uint64_t project) {
  return state.outsider_pairs.contains({person, project});
}

bool contains_first_id(const MaskState& state, std::uint64_t person) {
  // Project 0 is the smallest, so `lower_bound` lands on the person's first pair. With pairs {(5,
  // 2), (7, 1)}, person 7 finds (7, 1); person 6 also lands there, and the id check rejects it.
  auto it = state.outsider_pairs.lower_bound({person, 0});
  return it != state.outsider_pairs.end() && it->first == person;
}

}  // namespace mask
