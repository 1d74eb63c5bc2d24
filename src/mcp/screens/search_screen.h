// The Search screen: the tickets that a search in Velloran listed, as far
// as the cache holds them. Only the first 20 ids of the view are looked at,
// in the view's order and without merging repeats; the others are dropped
// without a count. It draws nothing from the reply budget and never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.h"
#include "json/value.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace screen {

struct SplitIds {
  std::vector<std::uint64_t> cached;
  std::vector<std::uint64_t> not_cached;
};

// The first 20 ids, split by whether the cache's tickets hold them.
[[nodiscard]] SplitIds split_cached_ids(std::span<const std::uint64_t> ids, const cache::LoadedData& loaded);

// The label of the ticket's assignee: through the teammate of that id when
// `team.json` has one, else through the name the ticket carries; none when
// the ticket has no assignee.
[[nodiscard]] std::optional<mask::Shown> search_assignee_label(mask::MaskState& mask, const files::TeamSettings& team,
                                                               const cache::Issue& ticket);

// A cached ticket's row.
struct ScreenSearchRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::optional<mask::Shown> project;
  std::optional<mask::Shown> status;
  std::optional<mask::Shown> assignee;
};
[[nodiscard]] ScreenSearchRow search_row(const cache::LoadedData& loaded, mask::MaskState& mask,
                                      const files::TeamSettings& team, std::uint64_t id);

// The reply: the query said back, the cached tickets' rows, the ids the
// cache does not hold.
struct SearchScreenReply {
  std::optional<mask::Shown> query;
  std::vector<ScreenSearchRow> tickets;
  std::vector<std::uint64_t> notCached;
};

[[nodiscard]] SearchScreenReply show_search(const cache::LoadedData& loaded, mask::MaskState& mask,
                                            const files::TeamSettings& team, std::string_view query,
                                            std::span<const std::uint64_t> ids);

}  // namespace screen

template <>
struct json::Record<screen::ScreenSearchRow> {
  static constexpr std::string_view name = "ScreenSearchRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::ScreenSearchRow::id),
      json::optional("subject", &screen::ScreenSearchRow::subject),
      json::optional("project", &screen::ScreenSearchRow::project),
      json::optional("status", &screen::ScreenSearchRow::status),
      json::optional("assignee", &screen::ScreenSearchRow::assignee),
  };
};

template <>
struct json::Record<screen::SearchScreenReply> {
  static constexpr std::string_view name = "SearchScreenReply";
  static constexpr auto fields = std::tuple{
      json::optional("query", &screen::SearchScreenReply::query),
      json::required("tickets", &screen::SearchScreenReply::tickets),
      json::required("notCached", &screen::SearchScreenReply::notCached),
  };
};
