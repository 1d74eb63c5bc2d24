// The user's briefing choices in `briefing.json` in the shared folder:
// tickets set aside until a date (skips) and tickets picked for a day
// (picks). Velloran writes the file; this program reads it strictly (one bad
// element spoils the file) and without a lock, afresh for every call.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "calendar/calendar_types.h"
#include "json/datetime.h"
#include "json/record.h"
#include "json/value.h"
#include "store/store_files.h"

namespace briefing {

struct Skip {
  std::uint64_t issueId = 0;
  calendar::Date until;
  std::optional<json::DateTime> at;
  json::Object otherKeys;
};

struct Pick {
  std::uint64_t issueId = 0;
  calendar::Date on;
  json::Object otherKeys;
};

struct SkipFile {
  std::uint32_t version = 1;
  std::vector<Skip> skips;
  std::vector<Pick> picks;
  json::Object otherKeys;
};

inline constexpr std::string_view kBriefingStore = "briefing";

// The skips still in force on `day` (their `until` is later), in file order.
[[nodiscard]] std::expected<std::vector<Skip>, store::Error> load_skips(const std::filesystem::path& shared,
                                                                        calendar::Date day);

// The tickets picked for `day`, in file order, repeats kept.
[[nodiscard]] std::expected<std::vector<std::uint64_t>, store::Error> load_picks(const std::filesystem::path& shared,
                                                                                 calendar::Date day);

}  // namespace briefing

namespace store {

[[nodiscard]] std::expected<briefing::SkipFile, Error> load_briefing(const std::filesystem::path& folder,
                                                                     std::string_view name);

}  // namespace store

template <>
struct json::Record<briefing::Skip> {
  static constexpr std::string_view name = "Skip";
  static constexpr auto fields = std::tuple{
      json::required("issueId", &briefing::Skip::issueId),
      json::required("until", &briefing::Skip::until),
      json::optional("at", &briefing::Skip::at),
      json::rest(&briefing::Skip::otherKeys),
  };
};

template <>
struct json::Record<briefing::Pick> {
  static constexpr std::string_view name = "Pick";
  static constexpr auto fields = std::tuple{
      json::required("issueId", &briefing::Pick::issueId),
      json::required("on", &briefing::Pick::on),
      json::rest(&briefing::Pick::otherKeys),
  };
};

template <>
struct json::Record<briefing::SkipFile> {
  static constexpr std::string_view name = "SkipFile";
  static constexpr auto fields = std::tuple{
      json::required("version", &briefing::SkipFile::version),
      json::defaulted("skips", &briefing::SkipFile::skips),
      json::defaulted("picks", &briefing::SkipFile::picks),
      json::rest(&briefing::SkipFile::otherKeys),
  };
};
