/*
 * Proposes a new ticket, either tied to a related ticket or standing alone in a project.
 * propose_issue picks the cache, settles the project, opens the proposal frame, checks the why,
 * title and description, and resolves an optional assignee. With a related ticket the proposal
 * goes through write_for_ticket; without one, write_proposal is called directly with the project's
 * name.
 */
#include "mcp/tools/propose_issue.h"

#include <fmt/format.h>

#include <memory>
#include <string_view>
#include <utility>

#include "mcp/call/fresh_cache.h"
#include "mcp/call/proposal_steps.h"
#include "mcp/call/proposal_writer.h"
#include "privacy/labels.h"

namespace mcp {
namespace {

constexpr std::uint64_t kTitleLimit = 255;
constexpr std::uint64_t kDescriptionLimit = 8000;
constexpr std::string_view kParentNeedsIssue =
    "parent needs issueId: the new ticket becomes a subtask of that ticket.";
constexpr std::string_view kNoProject =
    "Pass issueId of a related ticket or projectId of the project for the new ticket.";
constexpr std::string_view kUnknownProject =
    "Project #{} is not known to Velloran. Use the projectId of a ticket from ticket, my_tickets or search_tickets.";

// The related ticket's cache, or the saved cache at once without one.
std::expected<std::shared_ptr<const cache::LoadedData>, ToolError> issue_cache(CallContext& context,
                                                                               const IssueArgs& args) {
  if (args.issue_id) return with_fresh_cache(context, *args.issue_id);
  return context.loaded_cache();
}

std::expected<cache::Named, ToolError> new_ticket_project(const cache::LoadedData& loaded, const IssueArgs& args,
                                                          const cache::Issue* related) {
  // The order of the refusals: a parent without a related ticket, then no project at all. After
  // that, the related ticket's project is used when no projectId is passed; otherwise projectId
  // must be known.
  if (!related && args.parent) return std::unexpected(ToolError{std::string(kParentNeedsIssue)});
  if (!related && !args.project_id) return std::unexpected(ToolError{std::string(kNoProject)});
  // An explicit projectId wins over the related ticket's project.
  if (!args.project_id) return related->project;
  auto project = find_project(loaded, *args.project_id);
  if (!project) return std::unexpected(ToolError{fmt::format(fmt::runtime(kUnknownProject), *args.project_id)});
  return std::move(*project);
}

}  // namespace

// Projects are known only through tickets. The first cached ticket in id order with that project
// supplies its id and name, then the on-demand fetched tickets are searched. A project with no
// such ticket is unknown.
std::optional<cache::Named> find_project(const cache::LoadedData& loaded, std::uint64_t project_id) {
  for (const auto& [id, ticket] : loaded.issues)
    if (ticket.project.id == project_id) return ticket.project;
  for (const auto& [id, fetched] : loaded.onDemand)
    if (fetched.issue.project.id == project_id) return fetched.issue.project;
  return std::nullopt;
}

ToolOutcome propose_issue(CallContext& context, const IssueArgs& args) {
  W5_TRY(loaded, issue_cache(context, args));
  // at() throws std::out_of_range when the id is absent, so this line expects the cache from
  // issue_cache to hold the related ticket.
  const cache::Issue* related = args.issue_id ? &loaded->issues.at(*args.issue_id) : nullptr;
  W5_TRY(project, new_ticket_project(*loaded, args, related));
  W5_TRY(frame, open_proposal(context, loaded, related));
  W5_TRY(why, why_text(frame, args.why));
  W5_TRY(title, user_text(frame, "title", args.title, kTitleLimit));
  W5_TRY(description, optional_user_text(frame, "description", view_of(args.description), kDescriptionLimit));

  // The assignee fields stay empty until an assignee is resolved below. A missing description
  // becomes an empty string, and parent is passed on as given, since new_ticket_project has
  // already refused it without a related ticket.
  proposals::NewIssue action{project.id, project.name, std::move(title), description.value_or(""), std::nullopt,
                             std::nullopt, args.parent};
  if (args.assignee_id) {
    // The assignee argument is resolved through the mask first, then looked up with find_person.
    // An unknown person gets the mask's error, built from the argument as passed.
    auto person_id = mask::resolve_person_arg(*frame.mask, *args.assignee_id);
    if (!person_id) return ToolError{std::move(person_id.error())};
    auto name = find_person(context, *person_id);
    if (!name) return ToolError{mask::unknown_person_error(*frame.mask, *args.assignee_id, std::move(name.error()))};
    action.assignee_id = *person_id;
    action.assignee = std::move(*name);
  }
  const json::Object masked =
      collect_text_map({{"why", args.why}, {"title", args.title}, {"description", view_of(args.description)}});

  if (related) return write_for_ticket(context, frame, std::move(why), masked, std::move(action));
  // Without a related ticket there is no ticket frame to write for, so the proposal is written on
  // the state and cache directly, under the project's name.
  auto reply =
      write_proposal(context.state(), *loaded, 0, project.name, std::move(why), masked, std::move(action));
  if (!reply) return ToolError{std::move(reply.error())};
  // The writer's reply becomes the tool's JSON result.
  return json::Value(std::move(*reply));
}

}  // namespace mcp
