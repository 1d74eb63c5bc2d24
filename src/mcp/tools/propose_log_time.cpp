/*
 * Checks a log-time call step by step and writes it as a LogTime proposal on one ticket. The
 * ticket's frame is opened first, then the why, the hours (capped at kMaxHours) and the comment
 * are checked, and the day is settled: "next-free" searches the week's hours, and anything else
 * goes to resolve_spent_on against today. The write is handed the hours context from
 * hours_context_before_write, and every key that ends up in hours_keys is copied onto the reply
 * afterwards.
 */
#include "mcp/tools/propose_log_time.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

#include "calendar/calendar_types.h"
#include "mcp/tools/hours_context.h"
#include "mcp/call/proposal_steps.h"
#include "mcp/call/proposal_writer.h"
#include "platform/zone.h"
#include "proposals/checks.h"
#include "text/unicode.h"

namespace mcp {
namespace {

constexpr double kMaxHours = 24;
constexpr std::uint64_t kCommentLimit = 255;
// Compared after trimming white space but otherwise exactly, so any other spelling is handed to
// resolve_spent_on like an ordinary day text.
constexpr std::string_view kNextFreeArgument = "next-free";

// The first working day from today with room for the hours, the pending
// log-time proposal on the same ticket (the one this one replaces) not
// counted; or the refusal: no room, or the proposals file unread.
std::expected<calendar::Date, ToolError> next_free_day(CallContext& context, std::uint64_t ticket_id, double hours,
                                                       calendar::Date today) {
  auto week = load_week_hours(context.state());
  if (!week) return std::unexpected(ToolError{std::move(week.error())});
  // Only a pending proposal on this same ticket whose action is LogTime counts, and the first one
  // found is taken, so its hours do not block the day that the new proposal replaces them on.
  const auto replaced = std::ranges::find_if(week->pending, [&](const proposals::Proposal& p) {
    return p.issue_id == ticket_id && std::holds_alternative<proposals::LogTime>(p.action);
  });
  // The id is excluded only when such a proposal exists; otherwise every pending proposal counts
  // against the room.
  const std::optional<std::uint64_t> excluded =
      replaced != week->pending.end() ? std::optional(replaced->id) : std::nullopt;
  const FreeDay free = find_free_day(*week, hours, today, excluded);
  // NoRoom carries its own refusal text; any other result holds the chosen date.
  if (const auto* room = std::get_if<NoRoom>(&free)) return std::unexpected(ToolError{room->text});
  return std::get<calendar::Date>(free);
}

}  // namespace

std::optional<std::string> keep_comment_if_enabled(std::optional<std::string> comment, CallContext& context) {
  if (!comment || !is_log_comment_on(context)) return std::nullopt;
  return comment;
}

ToolOutcome propose_log_time(CallContext& context, const LogTimeArgs& args) {
  W5_TRY(frame, open_proposal(context, args.issue_id));
  W5_TRY(why, why_text(frame, args.why));
  auto hours = check_hours(args.hours, kMaxHours);
  if (!hours) return ToolError{std::move(hours.error())};
  const std::optional<std::string> comment = keep_comment_if_enabled(args.comment, context);
  // Built from the comment after the setting is applied, so a comment that was dropped is not
  // recorded either.
  const json::Object masked = collect_text_map({{"why", args.why}, {"comment", view_of(comment)}});
  W5_TRY(kept, optional_user_text(frame, "comment", view_of(comment), kCommentLimit));

  const calendar::Date today = platform::today();
  calendar::Date day = today;
  if (args.spent_on && unicode::trim_white_space(*args.spent_on) == kNextFreeArgument) {
    W5_TRY(free, next_free_day(context, args.issue_id, *hours, today));
    day = free;
  } else {
    // An absent spent_on is resolved here too, against the same today that next-free would start
    // from.
    auto resolved = resolve_spent_on(view_of(args.spent_on), today);
    if (!resolved) return ToolError{std::move(resolved.error())};
    day = *resolved;
  }

  json::Object hours_keys;
  // An absent or dropped comment is stored as the empty string.
  auto reply = propose_for_ticket(context.state(), *frame.loaded, *frame.ticket, std::move(why), masked,
                                  proposals::LogTime{*hours, proposals::Day{day}, kept.value_or("")},
                                  hours_context_before_write(context.state(), *hours, day, today, hours_keys));
  if (!reply) return ToolError{std::move(reply.error())};
  // Keys are set on the reply only after the write succeeded; a refusal returns before them.
  for (auto& [key, value] : hours_keys) reply->set(key, std::move(value));
  return json::Value(std::move(*reply));
}

}  // namespace mcp
