// The mask state of one tool call: whether people are masked, who the known
// people are, their stable pseudonym numbers, the name tables that find them
// in free text, and the placeholder table of personal numbers.
//
// `load_mask_state` reads `lang.json` and `pseudonyms.json` of the data
// folder and, while masking is on, numbers every known person who has no
// number yet under the table's lock. A helper thread writes the table and
// syncs it while the call goes on, holding the lock until it is in place;
// the call waits for it before its reply (`finish_pseudonyms_write`), so
// that a number shown to the assistant is already on disk. A broken
// table is moved aside by the store and numbering resumes above every digit
// run the broken file still shows. With level "full" nothing is written.
//
// The state belongs to one call on one thread; only `pseudonyms` and
// `new_pseudonyms` change after it is built, through `pseudonym_of`. What
// it derives from the people list and the cache alone (the names, the name
// tables, the outsider pairs) a caller may keep in a `PeopleMemo` beside
// the cache, so that a repeat call on the same people builds none of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "privacy/masked_texts.h"
#include "privacy/people/name_index.h"
#include "privacy/pseudonyms.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace secrets {
class PlaceholderTable;
}

namespace mask {

// Whether the level gives the assistant people as pseudonyms (and masks the
// texts); at `full` it sees them as they are.
[[nodiscard]] inline bool masks_people(files::Level level) { return level != files::Level::Full; }

// Name tables that a helper thread builds while the call goes on with work
// that needs none (loading, reading settings, walking the tickets). Their
// place is known from the start (`tables`), so a state can be compared and
// kept by it; they are read only after `wait`, which joins the thread and
// hands on what it threw. The destructor joins too.
class TablesBuild {
 public:
  explicit TablesBuild(std::function<NameTables()> make);
  ~TablesBuild();
  TablesBuild(const TablesBuild&) = delete;
  TablesBuild& operator=(const TablesBuild&) = delete;

  // The place of the tables, sharing this build's life.
  [[nodiscard]] static std::shared_ptr<const NameTables> tables(const std::shared_ptr<const TablesBuild>& build);
  void wait() const;

 private:
  NameTables tables_;
  std::exception_ptr failure_;
  mutable std::mutex mutex_;
  mutable std::atomic<bool> joined_{false};
  mutable std::thread thread_;
};

struct MaskState {
  files::Level level = files::Level::NoPeople;
  std::optional<std::uint64_t> signed_in_user;
  std::filesystem::path data_dir;
  // The team in `team.json` order, then the signed-in user unless a member.
  std::vector<MaskPerson> people;
  // Person id to the first display name the user table or a ticket gives.
  std::map<std::uint64_t, std::string> names;
  // Shared with the `PeopleMemo` they were built for, so that a repeat call
  // on the same people builds none of them again.
  std::shared_ptr<const NameTables> tables = std::make_shared<const NameTables>();
  // The build of `tables` while a helper thread may still be at it; none
  // when they were built in place.
  std::shared_ptr<const TablesBuild> tables_build;
  // (person, project): a person seen on a ticket of a project they are no member of.
  std::set<std::pair<std::uint64_t, std::uint64_t>> outsider_pairs;
  std::string someone_word = "someone";
  std::shared_ptr<secrets::PlaceholderTable> placeholders;
  store::Pseudonyms pseudonyms;
  // The write of the numbers this state handed out at its start, while a
  // helper thread may still be at it (see `finish_pseudonyms_write`).
  std::shared_ptr<store::BackgroundWrite> pseudonyms_write;
  // Numbers handed out after the state was built, saved when the call ends.
  std::map<std::uint64_t, std::uint64_t> new_pseudonyms;
  // A number was asked for with no number left below the largest 64-bit
  // value; the call's save refuses instead of handing out a number twice.
  bool pseudonyms_exhausted = false;
  bool polish = false;
  // The texts masked under this state by earlier calls, kept for later
  // ones (see `masked_texts.h`); none masks every text afresh.
  std::shared_ptr<MaskedTexts> texts;

  [[nodiscard]] bool masking() const { return masks_people(level); }
  // The name tables, once their build is done.
  [[nodiscard]] const NameTables& name_tables() const {
    if (tables_build) tables_build->wait();
    return *tables;
  }
};

// The people a cache names: each (id, name) once, in the order first met,
// and the (person, project) pairs of the tickets they appear on. It depends
// on the cache alone, so a caller may keep it while the cache is unchanged.
struct CachePeople {
  std::vector<PersonName> named;
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
};
[[nodiscard]] CachePeople cache_people(const cache::LoadedData& loaded);

// What a state derives from its people list and one cache alone, with the
// list it was derived for. Kept by the caller with that cache (and dropped
// with it); built again when the people list differs, so a changed
// `team.json` or signed-in user is seen by the next call.
struct PeopleMemo {
  std::vector<MaskPerson> people;
  std::map<std::uint64_t, std::string> names;
  std::shared_ptr<const NameTables> tables;
  std::shared_ptr<const TablesBuild> tables_build;
  std::set<std::pair<std::uint64_t, std::uint64_t>> outsider_pairs;
};

// Builds the state for one call; the error is the text the tool answers.
[[nodiscard]] std::expected<MaskState, std::string> load_mask_state(files::Level level,
                                                                    const std::filesystem::path& data_dir,
                                                                    const files::TeamSettings& team,
                                                                    const cache::LoadedData& loaded);
// The same with the cache's people gathered already and `lang.json` read
// by the caller.
[[nodiscard]] std::expected<MaskState, std::string> load_mask_state(files::Level level,
                                                                    const std::filesystem::path& data_dir,
                                                                    const files::TeamSettings& team,
                                                                    const cache::LoadedData& loaded,
                                                                    const CachePeople& cache_people,
                                                                    std::optional<files::Language> saved_language);
// The same, reusing `kept` when it was made for this people list from this
// cache, and otherwise replacing it with what this call derives.
// `pseudonyms.json` is read afresh either way.
[[nodiscard]] std::expected<MaskState, std::string> load_mask_state(files::Level level,
                                                                    const std::filesystem::path& data_dir,
                                                                    const files::TeamSettings& team,
                                                                    const cache::LoadedData& loaded,
                                                                    const CachePeople& cache_people,
                                                                    std::optional<files::Language> saved_language,
                                                                    std::optional<PeopleMemo>& kept);

// Waits until the numbers the state handed out at its start are on disk;
// the text the tool answers when they could not be saved. Every reply that
// may show a number waits for it first.
[[nodiscard]] std::expected<void, std::string> finish_pseudonyms_write(MaskState& state);

// The ids that need a number: the people list in order, then the other
// known people by ascending id, never the signed-in user; repeats allowed.
[[nodiscard]] std::vector<std::uint64_t> ids_to_number(const std::vector<MaskPerson>& people,
                                                       const std::map<std::uint64_t, std::string>& names,
                                                       std::optional<std::uint64_t> user);

// The largest run of ASCII digits in the bytes that fits 64 bits; 0 without one.
[[nodiscard]] std::uint64_t salvage_floor(std::string_view bytes);

// Whether (person, project) is an outsider pair.
[[nodiscard]] bool contains_id_pair(const MaskState& state, std::uint64_t person, std::uint64_t project);
// Whether the person is first in any outsider pair.
[[nodiscard]] bool contains_first_id(const MaskState& state, std::uint64_t person);

}  // namespace mask
