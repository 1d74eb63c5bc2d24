#include "mcp/rows/pending_proposals.h"

#include <chrono>
#include <utility>
#include <vector>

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

json::Object history_entry(const signals::OutcomeCount& count) {
  json::Object entry;
  entry.push_back("accepted", count.accepted);
  entry.push_back("dismissed", count.total - count.accepted);
  // (accepted + 1) / (answered + 2) below one in four, in whole numbers.
  const bool quiet = count.total >= 4 && 4 * (count.accepted + 1) < count.total + 2;
  entry.push_back("quiet", quiet);
  return entry;
}

}  // namespace

ToolOutcome list_proposals(CallContext& context) {
  W5_TRY(base_url, check_server(context));
  const std::shared_ptr<const cache::LoadedData> loaded = context.stored_cache();
  W5_TRY(mask, context.stored_mask_state());
  const ServerState& state = context.state();

  auto pending = proposals_file_error(proposals::load_pending(state.shared));
  if (!pending) return mask::save_new_pseudonyms(*mask, ToolError{std::move(pending.error())});
  json::Array views;
  views.reserve(pending->size());
  for (proposals::Proposal& proposal : *pending) views.push_back(proposal_view(*mask, base_url, std::move(proposal)));

  // Without a readable signals file there is no history and no ratio.
  const std::vector<signals::Signal> signals = signals::load_signals(state.shared).value_or(std::vector<signals::Signal>{});
  const calendar::Date today = platform::today();
  const calendar::Date since{std::chrono::sys_days{today} - std::chrono::days{kWindowDays}};

  json::Object history;
  for (const signals::OutcomeCount& count :
       signals::outcome_counts_by_name(signals, signals::Feature::Proposal, since))
    history.push_back(count.name, history_entry(count));

  json::Object answer;
  answer.push_back("fetchedAt", fetched_at(*loaded));
  answer.push_back("language", context.saved_language() == files::Language::Pl ? "pl" : "en");
  answer.push_back("proposals", std::move(views));
  answer.push_back("history", std::move(history));
  if (auto hours = signals::median_logged_hours(signals, loaded->myDays, today, since))
    answer.push_back("hoursRatio", *hours);
  EstimateRatioWalk walk{signals, "estimate", since, loaded->issues};
  std::vector<double> ratios;
  while (auto ratio = next_estimate_ratio(walk)) ratios.push_back(*ratio);
  if (auto estimate = signals::median_rounded(std::move(ratios))) answer.push_back("estimateRatio", *estimate);
  return mask::save_new_pseudonyms(*mask, json::Value(std::move(answer)));
}

}  // namespace mcp
