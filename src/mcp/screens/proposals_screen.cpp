/*
 * Wraps the proposals tool's reply for the screen. It fits the proposals array into the budget,
 * then appends the count left out and the id the user has open. Any outcome that is not a JSON
 * object passes through unchanged as the refusal.
 */
#include "mcp/screens/proposals_screen.h"

#include "mcp/screens/budget.h"
#include "mcp/rows/pending_proposals.h"

namespace screen {

std::expected<json::Object, mcp::ToolOutcome> show_proposals(mcp::CallContext& context, std::size_t& budget,
                                                             std::optional<std::uint64_t> viewing) {
  mcp::ToolOutcome listed = mcp::list_proposals(context);
  json::Value* value = std::get_if<json::Value>(&listed);
  json::Object* reply = value == nullptr ? nullptr : value->as_object();
  if (reply == nullptr) return std::unexpected(std::move(listed));

  json::Array rows;
  // A reply with no proposals key, or with one that is not an array, is fitted as an empty list.
  if (json::Value* proposals = reply->find("proposals"))
    if (json::Array* items = proposals->as_array()) rows = std::move(*items);
  FittedList fitted = fit_rows(std::move(rows), budget);
  // `set` replaces the existing key in place, while the two keys below are appended at the end.
  reply->set("proposals", std::move(fitted.rows));
  reply->push_back("proposalsMore", fitted.more);
  // With no proposal open, viewing is JSON null.
  reply->push_back("viewing", viewing ? json::Value(*viewing) : json::Value());
  return std::move(*reply);
}

}  // namespace screen
