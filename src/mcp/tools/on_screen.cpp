/*
 * Builds the JSON object of one screen for the `on_screen` handler. Call bundles what the builders
 * may read. Builders is the visitor handed to std::visit over the resolved View, with one overload
 * per view kind, and each overload passes its fields to that screen's show function. The two
 * `built` overloads turn a reply record into an object, or turn a ToolError into the outcome that
 * ends the call.
 */
#include "mcp/tools/on_screen.h"


#include <string>
#include <variant>

#include "mcp/call/read_frame.h"
#include "mcp/screens/budget.h"
#include "mcp/screens/history_screen.h"
#include "mcp/screens/moved_screen.h"
#include "mcp/screens/notes_screen.h"
#include "mcp/screens/plan_screen.h"
#include "mcp/screens/proposals_screen.h"
#include "mcp/screens/roadmap_screen.h"
#include "mcp/screens/search_screen.h"
#include "mcp/screens/stash_screen.h"
#include "mcp/screens/standup_screen.h"
#include "mcp/screens/stuck_screen.h"
#include "mcp/screens/team_screen.h"
#include "mcp/screens/time_screen.h"
#include "mcp/call/screen_view.h"
#include "privacy/labels.h"

namespace screen {
namespace {

constexpr std::string_view kNoView =
    "No screen was given. Pass view, the screen and its filters as the hand-off prompt names them.";

// A builder's object, or the outcome that ends the call instead.
using Built = std::expected<json::Object, mcp::ToolOutcome>;

// A screen's reply record as its object.
template <class Reply>
Built built(Reply reply) {
  // as_object is dereferenced without a check, so every reply record passed here must write as a
  // JSON object.
  json::Value written = json::to_value(std::move(reply));
  return std::move(*written.as_object());
}

template <class Reply>
Built built(std::expected<Reply, mcp::ToolError> reply) {
  // A builder's error becomes the call's outcome before `screen` or `fetchedAt` is added.
  if (!reply) return std::unexpected(mcp::ToolOutcome{std::move(reply.error())});
  return built(std::move(*reply));
}

// What a builder may take: the call's context, its loaded cache and mask
// state, and the reply budget.
struct Call {
  mcp::CallContext& context;
  // The same cache is held twice: as the shared pointer that some builders take, and as a plain
  // reference for the rest.
  const std::shared_ptr<const cache::LoadedData>& kept;
  const cache::LoadedData& loaded;
  mask::MaskState& mask;
  // This copy is moved in from check_server's result and passed to the builders that make links.
  std::string base_url;
  // Every builder except the search and team builders is handed this value.
  std::size_t budget = kReplyBudget;
};

// The dispatch table: one overload per screen.
struct Builders {
  // This is held by reference, so the Builders value copied into std::visit still reads the one
  // Call.
  Call& call;

  Built operator()(const views::Notes& view) const {
    auto& c = call.context;
    // Team settings are loaded afresh on each notes, search or team call.
    return built(show_notes(c.notes(), c.free_notes(), call.loaded, mcp::load_team_settings(c), call.mask,
                            call.budget, view.who, view.query));
  }
  Built operator()(const views::Stash& view) const {
    return built(show_stash(call.context.stash(), call.context.reminders(), call.mask, call.budget, view.query));
  }
  Built operator()(const views::Time& view) const {
    return built(show_time(call.context.offline_time(), call.mask, call.budget, view.monday, view.day));
  }
  Built operator()(const views::Stuck& view) const {
    return built(show_stuck(call.context, call.kept, call.mask, call.budget, view.projects, view.cell, call.base_url));
  }
  Built operator()(const views::Moved& view) const {
    return built(show_moved(call.context, call.loaded, call.mask, call.budget, view, call.base_url));
  }
  Built operator()(const views::Standup& view) const {
    return built(
        show_standup(call.context, call.kept, call.mask, call.budget, view.projects, view.personId, call.base_url));
  }
  Built operator()(const views::History& view) const {
    return built(show_history(call.context, call.loaded, call.mask, call.budget, view));
  }
  Built operator()(const views::Roadmap& view) const {
    return built(show_roadmap(call.context, call.loaded, call.mask, call.budget, view.only));
  }
  Built operator()(const views::Plan& view) const {
    return built(show_plan(call.context, call.kept, call.mask, call.budget, view.newestFirst, call.base_url));
  }
  Built operator()(const views::Search& view) const {
    return built(show_search(call.loaded, call.mask, mcp::load_team_settings(call.context), view.query, view.ids));
  }
  Built operator()(const views::Team& view) const {
    return built(show_team(call.loaded, call.mask, mcp::load_team_settings(call.context), view.section));
  }
  Built operator()(const views::Proposals& view) const {
    // This builder already returns a Built, so it skips `built`, and it reads neither the cache
    // nor the mask from the Call.
    return show_proposals(call.context, call.budget, view.viewing);
  }
};

}  // namespace

mcp::ToolOutcome on_screen(mcp::CallContext& context, const mcp::ScreenArgs& args) {
  W5_TRY(base_url, mcp::check_server(context));
  W5_TRY(loaded, context.loaded_cache());
  W5_TRY(mask, context.mask_state());

  View view;
  // A view sent as JSON null counts as no view, so the fallback view or the refusal applies.
  if (args.view && !args.view->is_null()) {
    auto resolved = resolve_view(*mask, *args.view);
    // A view that fails to resolve ends the call with its error and does not fall back.
    if (!resolved) return mcp::ToolError{std::move(resolved.error())};
    view = std::move(*resolved);
  } else if (context.state().fallback_view) {
    view = *context.state().fallback_view;
  } else {
    return mcp::ToolError{std::string(kNoView)};
  }

  Call call{context, loaded, *loaded, *mask, std::move(base_url)};
  Built reply = std::visit(Builders{call}, view);
  if (!reply) return std::move(reply.error());
  // Both keys are set after the builder returns, so no screen's record has to carry them.
  reply->set("screen", std::string(kind_name(view)));
  reply->set("fetchedAt", mcp::fetched_at(*loaded));
  return mask::save_new_pseudonyms(*mask, json::Value(std::move(*reply)));
}

}  // namespace screen
