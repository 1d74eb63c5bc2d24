// The end of every propose_ tool.
//
// `write_proposal` completes the proposal a tool built (the client name as its
// source, the personal numbers of the assistant's wording restored), adds it
// to `proposals.json` of the shared folder and answers the assistant:
//
//   {"fetchedAt": "...", "id": 7, "replaced": false,
//    "message": "Waiting for the user in Velloran."}
//
// The argument checks the tools share are proposals/checks.h.
//
// Also here, for the tools that show a person's load: the count of pending
// hand-offs to each person.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/state.h"
#include "proposals/proposals.h"
#include "proposals/proposals_file.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace mcp {

// The message of every answer that leaves a proposal waiting in Velloran.
inline constexpr std::string_view kWaitingForUser = "Waiting for the user in Velloran.";

// The answer object, or the store's refusal or failure text. `before_write`
// runs inside the locked write (proposals_file.h): what a tool adds to its
// answer about the pending proposals is worked out there, so that nothing
// can fail once the proposal is written.
[[nodiscard]] std::expected<json::Object, std::string> write_proposal(
    const ServerState& state, const cache::LoadedData& loaded, std::uint64_t ticket_id, std::string subject,
    std::string why, const json::Object& masked, proposals::Action action,
    const proposals::BeforeWrite& before_write = {});

// `write_proposal` for a cached ticket: its id and subject name the target.
[[nodiscard]] std::expected<json::Object, std::string> propose_for_ticket(
    const ServerState& state, const cache::LoadedData& loaded, const cache::Issue& ticket, std::string why,
    const json::Object& masked, proposals::Action action, const proposals::BeforeWrite& before_write = {});

// The pending proposals as read, or "The proposals file can't be read: "
// and the reason.
[[nodiscard]] std::expected<std::vector<proposals::Proposal>, std::string> proposals_file_error(
    std::expected<std::vector<proposals::Proposal>, std::string> pending);

// Pending hand-offs by the person they go to, counting only open cached
// tickets not yet assigned to that person; or "The proposals file can't be
// read: " and the reason.
[[nodiscard]] std::expected<std::map<std::uint64_t, std::uint32_t>, std::string> load_pending_handoffs(
    const std::filesystem::path& shared, const cache::LoadedData& loaded);

// A teammate's name, else the first name under which the cache names the
// person (its users, then the people on cached, fetched and subtask
// tickets), so that every Person-<number> a tool hands out comes back to a
// name; the refusal for the assistant otherwise.
[[nodiscard]] std::expected<std::string, std::string> find_person(const files::TeamSettings& team,
                                                                  const mask::CachePeople& people,
                                                                  std::uint64_t person_id);
// The same with the call's team settings and the people of its cache, kept
// with the cache.
[[nodiscard]] std::expected<std::string, std::string> find_person(CallContext& context, std::uint64_t person_id);
// The same, gathering the cache's people afresh.
[[nodiscard]] std::expected<std::string, std::string> find_person(const files::TeamSettings& team,
                                                                  const cache::LoadedData& loaded,
                                                                  std::uint64_t person_id);

// The same keys in the same order; numbered personal-number markers in text
// values become the sealed values they stand for.
[[nodiscard]] json::Object restore_markers_in_map(secrets::PlaceholderTable& placeholders, const json::Object& map);

}  // namespace mcp
