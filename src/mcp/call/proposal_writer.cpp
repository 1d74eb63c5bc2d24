/*
 * Finishes every proposal a tool builds and answers for it. write_proposal restores the sealed
 * markers in the masked texts, hands a NewProposal to proposals::add, and turns the stored id and
 * replaced flag into a ProposalAnswer record, then into a JSON object. propose_for_ticket feeds it
 * a cached ticket's id and subject. Beside the write sit two reads the propose tools share. One
 * counts pending hand-offs per assignee. The other is find_person, which turns a person id into a
 * name from the team settings, then from the cache's people, or into the refusal the assistant
 * sees.
 */
#include "mcp/call/proposal_writer.h"

#include <fmt/format.h>

#include <utility>

#include "json/record.h"
#include "proposals/proposals_file.h"

namespace mcp {

namespace {

// What every written proposal answers; nothing of the data folders but the
// cache's fetch time.
struct ProposalAnswer {
  json::Value fetchedAt;
  std::uint64_t id = 0;
  bool replaced = false;
  std::string message;
};

}  // namespace
}  // namespace mcp

// The answer's keys, in the order json::to_value writes them; all four are required.
template <>
struct json::Record<mcp::ProposalAnswer> {
  static constexpr std::string_view name = "ProposalAnswer";
  static constexpr auto fields = std::tuple{
      json::required("fetchedAt", &mcp::ProposalAnswer::fetchedAt),
      json::required("id", &mcp::ProposalAnswer::id),
      json::required("replaced", &mcp::ProposalAnswer::replaced),
      json::required("message", &mcp::ProposalAnswer::message),
  };
};

namespace mcp {
namespace {

constexpr std::string_view kUnknownPerson =
    "Person #{} is not known to Velloran. Pick a teammate or someone seen on the team's tickets.";
constexpr std::string_view kUnreadable = "The proposals file can't be read: {}";

}  // namespace

std::expected<json::Object, std::string> write_proposal(const ServerState& state, const cache::LoadedData& loaded,
                                                        std::uint64_t ticket_id, std::string subject, std::string why,
                                                        const json::Object& masked, proposals::Action action,
                                                        const proposals::BeforeWrite& before_write) {
  // Without a placeholder table the texts are stored as the assistant sent them. With one, each
  // string value gets its markers restored, while the keys and their order stay.
  json::Object restored = state.placeholders ? restore_markers_in_map(*state.placeholders, masked) : masked;
  auto added = proposals::add(state.shared,
                              proposals::NewProposal{state.client_name, std::move(subject), std::move(why),
                                                     std::move(restored), std::move(action), ticket_id},
                              before_write);
  // The store's refusal or failure text passes through unchanged, and no answer is built.
  if (!added) return std::unexpected(std::move(added.error()));
  // A cache without fetchedAt answers null there. The message is always kWaitingForUser, whether
  // or not the proposal replaced an earlier one.
  const ProposalAnswer answer{loaded.fetchedAt ? json::Value(*loaded.fetchedAt) : json::Value(), added->id,
                              added->replaced, std::string(kWaitingForUser)};
  // The record becomes a JSON object, and its content is moved out as the answer.
  return std::move(*json::to_value(answer).as_object());
}

std::expected<json::Object, std::string> propose_for_ticket(const ServerState& state, const cache::LoadedData& loaded,
                                                            const cache::Issue& ticket, std::string why,
                                                            const json::Object& masked, proposals::Action action,
                                                            const proposals::BeforeWrite& before_write) {
  return write_proposal(state, loaded, ticket.id, ticket.subject, std::move(why), masked, std::move(action),
                        before_write);
}

std::expected<std::vector<proposals::Proposal>, std::string> proposals_file_error(
    std::expected<std::vector<proposals::Proposal>, std::string> pending) {
  // Only a failure changes: its text gets the prefix "The proposals file can't be read: ". A
  // successful read is returned as it came.
  if (!pending) return std::unexpected(fmt::format(fmt::runtime(kUnreadable), pending.error()));
  return pending;
}

std::expected<std::map<std::uint64_t, std::uint32_t>, std::string> load_pending_handoffs(
    const std::filesystem::path& shared, const cache::LoadedData& loaded) {
  W5_TRY(pending, proposals_file_error(proposals::load_pending(shared)));
  std::map<std::uint64_t, std::uint32_t> counts;
  // Example: suppose there are hand-offs to person 5 on ticket 10 (open, assigned to 3), ticket 11
  // (open, already assigned to 5) and ticket 12 (not cached). These give {5: 1}, because only
  // ticket 10 counts.
  for (const proposals::Proposal& p : pending) {
    const auto* hand_off = std::get_if<proposals::HandOff>(&p.action);
    // Proposals with any other action are not counted.
    if (!hand_off) continue;
    const auto ticket = loaded.issues.find(p.issue_id);
    // A ticket missing from the cache, or one whose status is outside openStatusIds, is skipped.
    if (ticket == loaded.issues.end() || !loaded.openStatusIds.contains(ticket->second.status.id)) continue;
    if (ticket->second.assigned_to && ticket->second.assigned_to->id == hand_off->assignee_id) continue;
    ++counts[hand_off->assignee_id];
  }
  return counts;
}

std::expected<std::string, std::string> find_person(const files::TeamSettings& team, const mask::CachePeople& people,
                                                    std::uint64_t person_id) {
  // Teammates are searched first, so a teammate's name wins when the cache also names the same id.
  // Within each list, the first match is taken.
  for (const files::Teammate& mate : team.people)
    if (mate.id == person_id) return mate.name;
  for (const mask::PersonName& person : people.named)
    if (person.id == person_id) return person.name;
  return std::unexpected(fmt::format(fmt::runtime(kUnknownPerson), person_id));
}

std::expected<std::string, std::string> find_person(CallContext& context, std::uint64_t person_id) {
  // Uses the people the context keeps with its cache, rather than gathering them again as the
  // overload below does.
  return find_person(context.team_settings(), context.cache_people(), person_id);
}

std::expected<std::string, std::string> find_person(const files::TeamSettings& team, const cache::LoadedData& loaded,
                                                    std::uint64_t person_id) {
  return find_person(team, mask::cache_people(loaded), person_id);
}

json::Object restore_markers_in_map(secrets::PlaceholderTable& placeholders, const json::Object& map) {
  json::Object out;
  out.reserve(map.size());
  for (const auto& [key, value] : map) {
    // Only string values are restored; numbers, booleans and other values are copied as they are.
    if (const std::string* text = value.as_string())
      out.push_back(key, secrets::restore_markers(placeholders, *text));
    else
      out.push_back(key, value);
  }
  return out;
}

}  // namespace mcp
