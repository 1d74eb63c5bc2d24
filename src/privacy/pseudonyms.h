// The pseudonym table file, `pseudonyms.json` in the data folder.
//
// People reach the assistant as `Person-<number>`. For a person to keep a
// number across calls, processes and days, the numbers are kept in this
// store, and numbers are given out only under its lock: every process reads
// the table as the previous one left it, so `next` only grows and a number
// once written goes to nobody else. Numbers a call hands out in memory are
// checked against the file when they are saved at the call's end.
//
// Number 0 is never given (`Person-0` is the user). No number reaches the
// largest 64-bit value: `next` must stay above every number given, so a
// table that would need it refuses instead of wrapping to a number in use.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "json/record.h"
#include "store/store.h"

namespace store {

struct Pseudonyms {
  std::uint64_t next = 0;                          // the lowest number the next new person may get
  std::map<std::uint64_t, std::uint64_t> ids;      // person id → number
  friend bool operator==(const Pseudonyms&, const Pseudonyms&) = default;
};

inline constexpr std::string_view kPseudonymsStore = "pseudonyms";
// The caller's text for an error of either locked operation, before the error.
inline constexpr std::string_view kPseudonymsSaveFailed = "Velloran could not save its pseudonyms: ";
// The words of a `PseudonymsChanged` outcome (core/outcome.h) when a
// commit found a conflict on every run of the call.
inline constexpr std::string_view kPseudonymsChanged =
    "Velloran's pseudonyms changed during this call; call the tool again.";
// The error when a new number would have to pass the largest 64-bit value.
inline constexpr std::string_view kPseudonymsExhausted = "no pseudonym number is left above the largest one in use";

// Plain read (no lock): missing gives the empty table; malformed text is an
// error and the file stays.
[[nodiscard]] std::expected<Pseudonyms, Error> load_pseudonyms(const std::filesystem::path& folder,
                                                               std::string_view name);

// The quarantining read of the full path; only while holding the store's lock.
[[nodiscard]] std::expected<Pseudonyms, Error> read_pseudonyms_locked(const std::filesystem::path& path);

// Numbers the people of `person_ids` who have none, in list order, none
// below `floor + 1`; writes the table (also when nobody was new) and returns
// it as written.
[[nodiscard]] std::expected<Pseudonyms, Error> assign_pseudonyms(const std::filesystem::path& folder,
                                                                 std::string_view name, std::uint64_t floor,
                                                                 const std::vector<std::uint64_t>& person_ids);

// The same, the table written by a helper thread that holds the store's
// lock until it is on disk (see `BackgroundWrite`); the table as it will be
// written, and its write, which the caller waits for before it shows a
// number.
[[nodiscard]] std::expected<std::pair<Pseudonyms, std::shared_ptr<BackgroundWrite>>, Error>
assign_pseudonyms_in_background(const std::filesystem::path& folder, std::string_view name, std::uint64_t floor,
                                const std::vector<std::uint64_t>& person_ids);

// Saves the (person id → number) pairs a call handed out. When the file gave
// one of them another number, or one of the numbers to someone else, nothing
// is merged, `changed` is set and the table is written back as read.
[[nodiscard]] std::expected<Pseudonyms, Error> commit_call_pseudonyms(
    const std::filesystem::path& folder, std::string_view name, bool& changed,
    const std::map<std::uint64_t, std::uint64_t>& pairs);

}  // namespace store

template <>
struct json::Record<store::Pseudonyms> {
  static constexpr std::string_view name = "Pseudonyms";
  static constexpr auto fields = std::tuple{
      json::defaulted("next", &store::Pseudonyms::next),
      json::defaulted("ids", &store::Pseudonyms::ids),
  };
};
