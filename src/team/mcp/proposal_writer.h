// The end of every propose_ tool, and the argument checks they share.
//
// `write_proposal` completes the proposal a tool built (the client name as its
// source, the personal numbers of the assistant's wording restored), adds it
// to `proposals.json` of the shared folder and answers the assistant:
//
//   {"fetchedAt": "...", "id": 7, "replaced": false,
//    "message": "Waiting for the user in Velloran."}
//
// The checks turn an argument into its value or into the one-sentence
// refusal the tool returns; none of them reads a file or keeps state.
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

#include "json/value.h"
#include "platform/zone.h"
#include "team/cache_records.h"
#include "team/mcp/server.h"
#include "team/proposals.h"
#include "team/settings.h"

namespace mcp {

// The answer object, or the store's refusal or failure text.
[[nodiscard]] std::expected<json::Object, std::string> write_proposal(const ServerState& state,
                                                                      const cache::LoadedData& loaded,
                                                                      std::uint64_t ticket_id, std::string subject,
                                                                      std::string why, const json::Object& masked,
                                                                      proposals::Action action);

// `write_proposal` for a cached ticket: its id and subject name the target.
[[nodiscard]] std::expected<json::Object, std::string> propose_for_ticket(const ServerState& state,
                                                                          const cache::LoadedData& loaded,
                                                                          const cache::Issue& ticket, std::string why,
                                                                          const json::Object& masked,
                                                                          proposals::Action action);

// Pending hand-offs by the person they go to, counting only open cached
// tickets not yet assigned to that person; or "The proposals file can't be
// read: " and the reason.
[[nodiscard]] std::expected<std::map<std::uint64_t, std::uint32_t>, std::string> load_pending_handoffs(
    const std::filesystem::path& shared, const cache::LoadedData& loaded);

// A teammate's name, else the name of a person the cached tickets name.
[[nodiscard]] std::expected<std::string, std::string> find_person(const files::TeamSettings& team,
                                                                  const cache::LoadedData& loaded,
                                                                  std::uint64_t person_id);

// The same keys in the same order; numbered personal-number markers in text
// values become the sealed values they stand for.
[[nodiscard]] json::Object restore_markers_in_map(secrets::PlaceholderTable& placeholders, const json::Object& map);

// More than 0 and at most `bound`.
[[nodiscard]] std::expected<double, std::string> check_hours(double hours, double bound);

// Trimmed; none when absent or blank; refused above `limit` characters.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> optional_text(std::string_view name,
                                                                                   std::optional<std::string_view> text,
                                                                                   std::uint64_t limit);
// As `optional_text`, refusing none.
[[nodiscard]] std::expected<std::string, std::string> required_text(std::string_view name,
                                                                    std::optional<std::string_view> text,
                                                                    std::uint64_t limit);

// "YYYY-MM-DDTHH:MM" (after trimming), strictly later than `now`; seconds 0.
[[nodiscard]] std::expected<platform::LocalDateTime, std::string> parse_reminder_at(
    std::string_view text, const platform::LocalDateTime& now);

}  // namespace mcp

namespace proposals {

// Absent hours give `fallback`; present ones are checked against 24 (a time
// entry) or 1000 (an estimate).
[[nodiscard]] std::expected<double, std::string> check_log_hours(std::optional<double> hours,
                                                                 std::expected<double, std::string> fallback);
[[nodiscard]] std::expected<double, std::string> check_estimate_hours(std::optional<double> hours,
                                                                      std::expected<double, std::string> fallback);

}  // namespace proposals
