/*
 * Answers the `proposals` tool. After the server check, the cache and the mask state, it loads the
 * pending proposals and renders each one through proposal_view. From the signals file it then
 * derives, over the last 56 days, accept and dismiss counts per proposal kind, the median
 * logged-hours ratio and the median estimate ratio. Both returns after the mask state is obtained
 * pass through save_new_pseudonyms, so labels numbered while rendering are kept.
 */
#include "mcp/rows/pending_proposals.h"

#include <chrono>
#include <utility>
#include <vector>

#include "json/record.h"
#include "mcp/rows/estimate_ratio.h"
#include "mcp/rows/proposal_view.h"
#include "mcp/call/proposal_writer.h"
#include "mcp/call/read_frame.h"
#include "platform/zone.h"
#include "privacy/labels.h"
#include "proposals/proposals_file.h"
#include "velloran/signals.h"

namespace mcp {
namespace {

// The history looks eight weeks back from today.
constexpr int kWindowDays = 56;

// How the user answered one kind of proposal.
struct ProposalHistoryEntry {
  std::uint64_t accepted = 0;
  std::uint64_t dismissed = 0;
  bool quiet = false;
};

struct ProposalsReply {
  // From fetched_at on the stored cache.
  json::Value fetchedAt;
  std::string language;
  std::vector<json::Object> proposals;
  json::Object history;  // the kind's name: its entry
  std::optional<double> hoursRatio;
  std::optional<double> estimateRatio;
};

}  // namespace
}  // namespace mcp

// Record specialisations that let json::to_value write the history entry and the reply with these
// keys.
template <>
struct json::Record<mcp::ProposalHistoryEntry> {
  using R = mcp::ProposalHistoryEntry;
  static constexpr std::string_view name = "ProposalHistoryEntry";
  static constexpr auto fields = std::tuple{json::required("accepted", &R::accepted),
                                            json::required("dismissed", &R::dismissed),
                                            json::required("quiet", &R::quiet)};
};

template <>
struct json::Record<mcp::ProposalsReply> {
  using R = mcp::ProposalsReply;
  static constexpr std::string_view name = "ProposalsReply";
  static constexpr auto fields = std::tuple{
      json::required("fetchedAt", &R::fetchedAt),
      json::required("language", &R::language),
      json::required("proposals", &R::proposals),
      json::required("history", &R::history),
      json::omitted("hoursRatio", &R::hoursRatio),
      json::omitted("estimateRatio", &R::estimateRatio),
  };
};

namespace mcp {
namespace {

ProposalHistoryEntry history_entry(const signals::OutcomeCount& count) {
  // (accepted + 1) / (answered + 2) below one in four, in whole numbers.
  const bool quiet = count.total >= 4 && 4 * (count.accepted + 1) < count.total + 2;
  // Every answered proposal that wasn't accepted counts as dismissed here.
  return {count.accepted, count.total - count.accepted, quiet};
}

}  // namespace

ToolOutcome list_proposals(CallContext& context) {
  W5_TRY(base_url, check_server(context));
  const std::shared_ptr<const cache::LoadedData> loaded = context.stored_cache();
  W5_TRY(mask, context.stored_mask_state());
  const ServerState& state = context.state();

  auto pending = proposals_file_error(proposals::load_pending(state.shared));
  // A proposals file that won't read refuses the call, yet still keeps any new pseudonyms.
  if (!pending) return mask::save_new_pseudonyms(*mask, ToolError{std::move(pending.error())});
  // "pl" only for the Polish saved language, "en" for anything else.
  ProposalsReply reply{fetched_at(*loaded), context.saved_language() == files::Language::Pl ? "pl" : "en"};
  reply.proposals.reserve(pending->size());
  // One view per pending proposal, in the file's order.
  for (const proposals::Proposal& proposal : *pending) reply.proposals.push_back(proposal_view(*mask, base_url, proposal));

  // Without a readable signals file there is no history and no ratio.
  const std::vector<signals::Signal> signals = signals::load_signals(state.shared).value_or(std::vector<signals::Signal>{});
  const calendar::Date today = platform::today();
  // The cut-off is 56 days before today, shared by the history and both ratios.
  const calendar::Date since{std::chrono::sys_days{today} - std::chrono::days{kWindowDays}};

  // One history key per proposal kind name found among the signals since the cut-off.
  for (const signals::OutcomeCount& count :
       signals::outcome_counts_by_name(signals, signals::Feature::Proposal, since))
    reply.history.push_back(count.name, json::to_value(history_entry(count)));

  reply.hoursRatio = signals::median_logged_hours(signals, loaded->myDays, today, since);
  // The estimate ratios walk the same signals and window, limited to "estimate" proposals against
  // the cached tickets.
  EstimateRatioWalk walk{signals, "estimate", since, loaded->issues};
  std::vector<double> ratios;
  while (auto ratio = next_estimate_ratio(walk)) ratios.push_back(*ratio);
  reply.estimateRatio = signals::median_rounded(std::move(ratios));
  return mask::save_new_pseudonyms(*mask, json::to_value(std::move(reply)));
}

}  // namespace mcp
