/*
 * Runs the `revise_proposal` handler. It builds the assistant-side texts of the revision, wraps
 * this call's cache, mask state and date in a `CallRevisionWorld`, and hands both to the store,
 * which uses the world to check each revised field. The store's outcome then becomes either a
 * refusal or a `RevisedAnswer`. The world and the hours buffer live on the handler's stack and are
 * only used during `store::revise_pending_proposal`.
 */
#include "mcp/tools/revise_proposal.h"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "json/record.h"
#include "mcp/tools/hours_context.h"
#include "mcp/call/proposal_writer.h"
#include "mcp/call/propose_frame.h"
#include "mcp/call/read_frame.h"
#include "mcp/tools/propose_field.h"
#include "mcp/tools/propose_story_points.h"
#include "mcp/tools/withdraw_proposal.h"
#include "platform/zone.h"
#include "privacy/labels.h"
#include "proposals/checks.h"
#include "proposals/proposals_revision.h"

namespace mcp {
namespace {

// Filled with the proposal id through `fmt::runtime`, because the format string is a `string_view`
// constant.
constexpr std::string_view kDoesNotExist = "Proposal {} does not exist.";
// Not formatted here: it is handed to `not_pending_text`, which gets the id separately.
constexpr std::string_view kNoLongerPending = "Proposal {} is no longer pending.";
// The texts a revision may send, in the order `masked` takes them; "why"
// follows them.
constexpr std::array<std::string_view, 5> kRevisableTextKeys{"text", "note", "comment", "title", "description"};

// The checks of a revision over this call's cache, mask state and files.
class CallRevisionWorld final : public proposals::MaskedRevisionWorld {
 public:
  // Holds references to the context and the frame, so a world must not outlive the call that
  // opened the frame. `today` is fixed once, so `free_day` and `spent_on` judge against the same
  // date.
  CallRevisionWorld(CallContext& context, const ProposeFrame& frame, calendar::Date today)
      : MaskedRevisionWorld(*frame.mask), context_(context), frame_(frame), today_(today) {}

  std::expected<proposals::Person, std::string> person(const json::Value& sent) const override {
    return resolve_proposal_person(context_, *frame_.mask, sent);
  }
  std::expected<std::string, std::string> status_name(std::uint64_t status_id) const override {
    return mcp::status_name(frame_.loaded->lookups.statuses, status_id);
  }
  // Refuses in the same way a new proposal would: first the ticket must be an open team ticket
  // (refusals name it with `kStoryPointsLabel`), then the points must be one of its project's
  // values.
  std::expected<double, std::string> story_points(std::uint64_t issue_id, double points) const override {
    auto ticket = find_open_team_ticket(frame_.loaded->issues, issue_id, kStoryPointsLabel);
    if (!ticket) return std::unexpected(std::move(ticket.error()));
    return check_story_points(*frame_.loaded, (*ticket)->project.id, points);
  }
  std::expected<proposals::FieldChange, std::string> field_change(std::uint64_t issue_id, proposals::Field field,
                                                                  const json::Value& value) const override {
    // The same open-ticket lookup as for story points, but refusals are worded with
    // `kFieldChangeLabel`.
    auto ticket = find_open_team_ticket(frame_.loaded->issues, issue_id, kFieldChangeLabel);
    if (!ticket) return std::unexpected(std::move(ticket.error()));
    return check_field_change(*frame_.mask, *frame_.loaded, **ticket, field, value);
  }
  std::expected<proposals::Day, std::string> free_day(double hours, std::uint64_t leave_out) const override {
    // Three results are possible. A lookup error passes through, `NoRoom` becomes a refusal
    // carrying its own text, and anything else is the free date. `leave_out` is passed on
    // unchanged.
    auto found = find_free_day(context_.state(), hours, today_, leave_out);
    if (!found) return std::unexpected(std::move(found.error()));
    if (const auto* none = std::get_if<NoRoom>(&*found)) return std::unexpected(none->text);
    return proposals::Day{std::get<calendar::Date>(*found)};
  }
  std::expected<proposals::Day, std::string> spent_on(std::string_view day) const override {
    // The day is wrapped as a present optional, so `resolve_spent_on` always parses it rather than
    // falling back to `today_`.
    auto resolved = resolve_spent_on(std::optional<std::string_view>(day), today_);
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    return proposals::Day{*resolved};
  }
  bool log_comment_on() const override { return context_.log_comment_on(); }

 private:
  CallContext& context_;
  const ProposeFrame& frame_;
  calendar::Date today_;
};

// The answer: the proposal waits for the user again; a reminder says back
// the time it was moved to, a time entry its day's hours.
struct RevisedAnswer {
  json::Value fetchedAt;
  std::uint64_t id = 0;
  std::string message;
  std::optional<std::string> now;
  std::optional<std::string> at;
  // Stays empty unless the store's hours callback filled it.
  json::Object hours;  // the hours context of a revised time entry
};

}  // namespace
}  // namespace mcp

template <>
struct json::Record<mcp::RevisedAnswer> {
  using R = mcp::RevisedAnswer;
  static constexpr std::string_view name = "RevisedAnswer";
  static constexpr auto fields = std::tuple{
      json::required("fetchedAt", &R::fetchedAt),
      json::required("id", &R::id),
      json::required("message", &R::message),
      json::omitted("now", &R::now),
      json::omitted("at", &R::at),
      json::rest(&R::hours),
  };
};

namespace mcp {
namespace {

// The texts the revision sends as the assistant wrote them, then its why.
json::Object revision_masked_texts(const json::Object& fields, std::string_view why, bool log_comment_on) {
  json::Object masked;
  // Keys are visited in `kRevisableTextKeys` order. A field that is absent or not a string adds
  // nothing, and `comment` is left out while comment logging is off. `masked_one` may give several
  // pairs for one key, and all of them are kept.
  for (std::string_view key : kRevisableTextKeys) {
    if (key == "comment" && !log_comment_on) continue;
    const json::Value* sent = fields.find(key);
    const std::string* text = sent ? sent->as_string() : nullptr;
    if (!text) continue;
    for (auto& [k, v] : masked_one(key, *text)) masked.push_back(k, std::move(v));
  }
  // `why` is always added, and always last.
  for (auto& [k, v] : masked_one("why", why)) masked.push_back(k, std::move(v));
  return masked;
}

}  // namespace

ToolOutcome revise_proposal(CallContext& context, ReviseArgs args) {
  // Opens the frame with the new `why`. A failure is returned before any text is masked or the
  // store is touched.
  W5_TRY(frame, open_propose_frame(context, args.why));
  const ServerState& state = context.state();
  json::Object masked = revision_masked_texts(args.fields, args.why, context.log_comment_on());
  // Read once, so the world and the hours callback both see the same day.
  const calendar::Date today = platform::today();
  // Markers are restored in the masked texts before the store sees them. This happens only when
  // the process keeps placeholders.
  if (state.placeholders) masked = restore_markers_in_map(*state.placeholders, masked);

  const CallRevisionWorld world(context, frame, today);
  // `args.fields` is moved into the request here, so later code may use `args.id` but not the
  // fields.
  const proposals::RevisionRequest request{args.id, std::move(args.fields), frame.why, std::move(masked)};
  // A revised time entry's hours are set beside its day before the file is
  // written, so that nothing can fail once the revision stands.
  json::Object hours;
  // The callback fills `hours` while the store still holds its lock, before the file is written.
  proposals::RevisionOutcome outcome = store::revise_pending_proposal(
      state.shared, request, world, revised_hours_context_before_write(state, today, hours));

  // The outcomes are tested one by one. Each one other than `Revised` ends as a `ToolError`, so
  // the `std::get` below only runs once the others are ruled out.
  if (std::holds_alternative<proposals::DoesNotExist>(outcome))
    return ToolError{fmt::format(fmt::runtime(kDoesNotExist), args.id)};
  if (std::holds_alternative<proposals::NotPending>(outcome))
    return ToolError{not_pending_text(state.shared, args.id, kNoLongerPending)};
  if (auto* refused = std::get_if<proposals::Refused>(&outcome)) return ToolError{std::move(refused->text)};
  if (auto* failed = std::get_if<proposals::StoreFailed>(&outcome)) return ToolError{std::move(failed->error.message)};

  const proposals::Proposal& revised = std::get<proposals::Revised>(outcome).proposal;
  RevisedAnswer answer{fetched_at(*frame.loaded), revised.id, std::string(kWaitingForUser)};
  if (const auto* reminder = std::get_if<proposals::Reminder>(&revised.action)) {
    // The local time now and the reminder's time, both to the minute, so the user can compare
    // them.
    answer.now = minute_text(platform::to_local(platform::now()));
    answer.at = minute_text(reminder->at.at);
  }
  answer.hours = std::move(hours);
  return json::to_value(answer);
}

}  // namespace mcp
