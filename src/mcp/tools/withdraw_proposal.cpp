/*
 * Withdraws a pending proposal by id from the shared folder's proposals file. A file error is
 * passed through. A false result is refused with either the not-pending or the newer-Velloran
 * text. Success answers with the stored cache's fetch time.
 */
#include "mcp/tools/withdraw_proposal.h"

#include <fmt/format.h>

#include "mcp/call/read_frame.h"
#include "proposals/proposals_file.h"

namespace mcp {
namespace {

constexpr std::string_view kNewer =
    "Proposal {} comes from a newer Velloran. Ask the user to update Velloran before changing it.";
constexpr std::string_view kNotPending = "Proposal {} is not pending.";
constexpr std::string_view kWithdrawn = "Withdrawn.";

}  // namespace

std::string not_pending_text(const std::filesystem::path& shared, std::uint64_t id, std::string_view not_pending) {
  // A file that does not read says nothing of newer entries.
  const auto newer = proposals::is_newer_entry(shared, id);
  // Both texts hold one {} for the id: withdrawing 4 when it is not pending gives "Proposal 4 is
  // not pending.".
  return fmt::format(fmt::runtime(newer && *newer ? kNewer : not_pending), id);
}

ToolOutcome withdraw_proposal(CallContext& context, std::uint64_t id) {
  const std::filesystem::path& shared = context.state().shared;
  auto removed = proposals::withdraw(shared, id);
  if (!removed) return ToolError{std::move(removed.error())};
  if (!*removed) return ToolError{not_pending_text(shared, id, kNotPending)};
  return json::to_value(WithdrawnReply{fetched_at(*context.stored_cache()), id, std::string(kWithdrawn)});
}

}  // namespace mcp
