/*
 * Builds the typed Search reply from the ids a search listed. split_cached_ids picks the first 20
 * ids and sorts them by whether the cache holds them, search_row makes a ScreenSearchRow for each
 * cached ticket, and show_search masks the trimmed query only after those rows.
 */
#include "mcp/screens/search_screen.h"

#include <algorithm>

#include "privacy/shown.h"
#include "text/unicode.h"

namespace screen {
namespace {

constexpr std::size_t kLookedAt = 20;

}  // namespace

SplitIds split_cached_ids(std::span<const std::uint64_t> ids, const cache::LoadedData& loaded) {
  SplitIds out;
  // Ids past the 20th are dropped without a count and repeats are not merged; with 25 ids, 18 of
  // the first 20 cached, cached gets 18 and not_cached 2.
  for (std::uint64_t id : ids.first(std::min(ids.size(), kLookedAt)))
    (loaded.issues.contains(id) ? out.cached : out.not_cached).push_back(id);
  return out;
}

std::optional<mask::Shown> search_assignee_label(mask::MaskState& mask, const files::TeamSettings& team,
                                                 const cache::Issue& ticket) {
  if (!ticket.assigned_to) return std::nullopt;
  for (const files::Teammate& mate : team.people)
    if (mate.id == ticket.assigned_to->id) return mask::show_person(mask, mate.id, mate.name);
  return mask::show_person_named(mask, ticket.assigned_to->name);
}

ScreenSearchRow search_row(const cache::LoadedData& loaded, mask::MaskState& mask, const files::TeamSettings& team,
                           std::uint64_t id) {
  const cache::Issue& ticket = loaded.issues.at(id);
  ScreenSearchRow row{.id = id,
                      .subject = mask::show(mask, mask::TextKind::Name, ticket.subject),
                      .project = mask::show(mask, mask::TextKind::Name, ticket.project.name),
                      .status = mask::show(mask, mask::TextKind::Vocabulary, ticket.status.name),
                      .assignee = std::nullopt};
  row.assignee = search_assignee_label(mask, team, ticket);
  return row;
}

SearchScreenReply show_search(const cache::LoadedData& loaded, mask::MaskState& mask, const files::TeamSettings& team,
                              std::string_view query, std::span<const std::uint64_t> ids) {
  SplitIds split = split_cached_ids(ids, loaded);
  std::vector<ScreenSearchRow> tickets;
  for (std::uint64_t id : split.cached) tickets.push_back(search_row(loaded, mask, team, id));
  // The rows are masked before the query, so placeholders number in reply order.
  return SearchScreenReply{.query = mask::show(mask, mask::TextKind::Name, unicode::trim_white_space(query)),
                           .tickets = std::move(tickets),
                           .notCached = std::move(split.not_cached)};
}

}  // namespace screen
