/*
 * Builds the Search reply as hand-made JSON objects from the ids a search listed. split_cached_ids
 * keeps the first 20 ids and sorts them by whether the cache holds them, search_row writes each
 * cached ticket with its subject and project masked, and show_search adds the masked query and the
 * uncached ids.
 */
#include "mcp/screens/search.h"

#include <algorithm>

#include "privacy/labels.h"
#include "privacy/mask_text.h"
#include "text/unicode.h"

namespace screen {
namespace {

constexpr std::size_t kLookedAt = 20;

}  // namespace

SplitIds split_cached_ids(std::span<const std::uint64_t> ids, const cache::LoadedData& loaded) {
  SplitIds out;
  // Only the first min(size, 20) ids are looked at and repeats are kept: with ids [7, 9, 7] and
  // only 7 cached, cached is [7, 7] and not_cached is [9].
  for (std::uint64_t id : ids.first(std::min(ids.size(), kLookedAt)))
    (loaded.issues.contains(id) ? out.cached : out.not_cached).push_back(id);
  return out;
}

std::optional<std::string> search_assignee_label(mask::MaskState& mask, const files::TeamSettings& team,
                                                 const cache::Issue& ticket) {
  if (!ticket.assigned_to) return std::nullopt;
  // A teammate with the same id wins over the ticket's own name, so the label comes from
  // team.json's name whenever the id matches.
  for (const files::Teammate& mate : team.people)
    if (mate.id == ticket.assigned_to->id) return mask::person_label(mask, mate.id, mate.name);
  return mask::person_label_by_name(mask, ticket.assigned_to->name);
}

json::Object search_row(const cache::LoadedData& loaded, mask::MaskState& mask, const files::TeamSettings& team,
                        std::uint64_t id) {
  // show_search only passes ids that split_cached_ids found in loaded.issues.
  const cache::Issue& ticket = loaded.issues.at(id);
  json::Object row;
  row.push_back("id", id);
  row.push_back("subject", mask::mask_text_own_table(mask, ticket.subject));
  row.push_back("project", mask::mask_text_own_table(mask, ticket.project.name));
  // The status name is written as stored, without masking.
  row.push_back("status", ticket.status.name);
  auto assignee = search_assignee_label(mask, team, ticket);
  // A ticket with no assignee gets an explicit null rather than a missing key.
  row.push_back("assignee", assignee ? json::Value(std::move(*assignee)) : json::Value());
  return row;
}

json::Object show_search(const cache::LoadedData& loaded, mask::MaskState& mask, const files::TeamSettings& team,
                         std::string_view query, std::span<const std::uint64_t> ids) {
  const SplitIds split = split_cached_ids(ids, loaded);
  json::Array tickets;
  for (std::uint64_t id : split.cached) tickets.push_back(search_row(loaded, mask, team, id));
  json::Array not_cached;
  for (std::uint64_t id : split.not_cached) not_cached.push_back(id);
  json::Object reply;
  reply.push_back("query", mask::mask_text_own_table(mask, unicode::trim_white_space(query)));
  reply.push_back("tickets", std::move(tickets));
  reply.push_back("notCached", std::move(not_cached));
  return reply;
}

}  // namespace screen
