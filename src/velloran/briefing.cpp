/*
 * Reads the briefing store afresh for each call and filters it by day: load_skips keeps the skips
 * still in force, load_picks the issue ids picked for exactly that day. Both go through
 * load_briefing, and any load error passes straight to the caller.
 */
#include "velloran/briefing.h"

#include <utility>

#include "store/store.h"

namespace briefing {

std::expected<std::vector<Skip>, store::Error> load_skips(const std::filesystem::path& shared, calendar::Date day) {
  auto file = store::load_briefing(shared, kBriefingStore);
  if (!file) return std::unexpected(std::move(file.error()));
  std::vector<Skip> out;
  for (Skip& skip : file->skips) {
    // Strictly later: a skip whose until equals the day has lapsed. Moving is fine, since the
    // loaded file is local.
    if (skip.until > day) out.push_back(std::move(skip));
  }
  return out;
}

std::expected<std::vector<std::uint64_t>, store::Error> load_picks(const std::filesystem::path& shared,
                                                                   calendar::Date day) {
  auto file = store::load_briefing(shared, kBriefingStore);
  if (!file) return std::unexpected(std::move(file.error()));
  std::vector<std::uint64_t> out;
  for (const Pick& pick : file->picks) {
    if (pick.on == day) out.push_back(pick.issueId);
  }
  return out;
}

}  // namespace briefing

namespace store {

std::expected<briefing::SkipFile, Error> load_briefing(const std::filesystem::path& folder, std::string_view name) {
  // With OnMalformed::Error, a malformed file comes back as an error.
  return load<briefing::SkipFile>(folder, name, OnMalformed::Error);
}

}  // namespace store
