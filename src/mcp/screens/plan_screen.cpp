/*
 * Reads the day's store inputs in a fixed order, builds the week plan, and turns it into the My
 * plan reply. show_plan stops with the refusal of the first input that fails. It then loads the
 * learned ordering and team settings, builds the plan through the memo cached for this loaded
 * data, and fits the ranked entries into the budget before the other open tickets, so those
 * tickets get only what the entries leave. Every subject and status goes through the shared mask
 * state.
 */
#include "mcp/screens/plan_screen.h"

#include <algorithm>
#include <string>

#include "json/record.h"
#include "mcp/screens/budget.h"
#include "mcp/rows/accepted.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "privacy/shown.h"
#include "velloran/briefing.h"
#include "velloran/habits.h"
#include "velloran/ticket_reminders.h"

namespace screen {
namespace {

constexpr std::string_view kPlanUnreadable = "The plan can't be read here (";
constexpr std::string_view kPlanUnreadableEnd = "); it can be read on the My plan screen in Velloran.";
constexpr std::string_view kLearnKey = "team";

// The store's message is placed between the two fixed texts, pointing the user to the screen in
// Velloran.
mcp::ToolError unreadable(const store::Error& error) {
  return mcp::ToolError{std::string(kPlanUnreadable) + error.message + std::string(kPlanUnreadableEnd)};
}

// What the plan reads of the day; the refusal of the first input that does
// not read, in the order the screen reads them.
std::expected<plan::PlanInputs, mcp::ToolError> read_inputs(const std::filesystem::path& shared, calendar::Date today,
                                                            std::string_view base_url) {
  plan::PlanInputs day;
  // The order sets which failure is reported: reminders, then today's skips, then picks, then
  // accepted journals.
  auto reminders = ticket_reminders::load_reminders(shared);
  if (!reminders) return std::unexpected(unreadable(reminders.error()));
  day.reminders = std::move(reminders->reminders);
  auto skips = briefing::load_skips(shared, today);
  if (!skips) return std::unexpected(unreadable(skips.error()));
  day.skips = std::move(*skips);
  auto picks = briefing::load_picks(shared, today);
  if (!picks) return std::unexpected(unreadable(picks.error()));
  day.picks = std::move(*picks);
  auto accepted = mcp::read_accepted(shared);
  // This error is passed to ToolError as it stands, without the fixed wording that the other
  // inputs get.
  if (!accepted) return std::unexpected(mcp::ToolError{std::move(accepted.error())});
  for (const auto& [ticket, journal] : *accepted) day.accepted.emplace(ticket, journal);
  // A habits read failure is treated as no habits instead of refusing the screen.
  day.habits = habits::load_habits(shared).value_or(std::vector<habits::Entry>{});
  day.view = std::string(base_url);
  return day;
}

}  // namespace

PlanRow plan_row(const plan::PlanEntry& entry, const plan::WeekPlan& week, const cache::LoadedData& loaded,
                 mask::MaskState& mask) {
  using mask::TextKind;
  PlanRow row{.id = entry.ticket_id};
  // A subject from the plan's ticket views takes precedence over the cached ticket's. If neither
  // has the ticket, the field is left out.
  if (auto view = week.views.find(entry.ticket_id); view != week.views.end())
    row.subject = mask::show(mask, TextKind::Name, view->second.subject);
  else if (auto cached = loaded.issues.find(entry.ticket_id); cached != loaded.issues.end())
    row.subject = mask::show(mask, TextKind::Name, cached->second.subject);
  // The reason text is added only when the plan has one for this ticket.
  if (auto text = week.reasons.find(entry.ticket_id); text != week.reasons.end())
    row.reason = mask::show(mask, TextKind::Name, text->second);
  row.kind = plan::plan_reason_name(entry.reason);
  row.tier = entry.tier;
  row.days = entry.days;
  row.due = json::to_value(entry.due_soon);
  return row;
}

PlanWaitingRow plan_waiting_row(const plan::AssignedRow& ticket, mask::MaskState& mask) {
  return PlanWaitingRow{.id = ticket.ticket_id,
                        .subject = mask::show(mask, mask::TextKind::Name, ticket.subject),
                        .status = mask::show(mask, mask::TextKind::Vocabulary, ticket.status),
                        .days = ticket.days_in_status};
}

std::vector<const plan::AssignedRow*> assigned_in_screen_order(std::span<const plan::AssignedRow> rows,
                                                               bool newest_first) {
  std::vector<const plan::AssignedRow*> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(&row);
  // This sorts ascending by days in status, and ties keep the plan's order. For example, days A=3,
  // B=1, C=3 give B, A, C, and reversing gives C, A, B. The pointers point into `rows`, which must
  // outlive the result.
  std::ranges::stable_sort(out, {}, &plan::AssignedRow::days_in_status);
  if (!newest_first) std::ranges::reverse(out);
  return out;
}

std::expected<PlanReply, mcp::ToolError> show_plan(mcp::CallContext& context,
                                                   const std::shared_ptr<const cache::LoadedData>& loaded,
                                                   mask::MaskState& mask, std::size_t& budget, bool newest_first,
                                                   std::string_view base_url) {
  // A single instant feeds both today's date and the plan, so the two cannot straddle midnight.
  const platform::Instant now = platform::now();
  const calendar::Date today = platform::local_date(now);
  mcp::ServerState& state = context.state();
  auto day = read_inputs(state.shared, today, base_url);
  if (!day) return std::unexpected(std::move(day.error()));
  learn::Store store = learn::load_learn_store(state.shared, kLearnKey);
  const files::TeamSettings& team = mcp::load_team_settings(context);

  // The memo belongs to this loaded data's cache entry, so building again on the same data can
  // reuse it.
  plan::PlanMemo& memo = mcp::cache_memo(state, loaded).plan;
  const plan::WeekPlan week =
      plan::build_week_plan(team, *loaded, loaded->me, *day, now, /*polish=*/false, store, memo);

  const auto& entries = week.ranking.entries;
  Fitted fitted_entries =
      fit_each(entries, budget, [&](const auto& entry) { return plan_row(entry, week, *loaded, mask); });

  // The ranked entries above have already charged the budget, so this list is fitted from what
  // remains.
  const auto assigned = assigned_in_screen_order(week.assigned, newest_first);
  Fitted fitted_assigned =
      fit_each(assigned, budget, [&](const auto* waiting) { return plan_waiting_row(*waiting, mask); });

  std::optional<PlanLeftOff> left_off;
  // When the plan has no left-off ticket, this stays empty and the record omits it.
  if (week.leftOff)
    left_off = PlanLeftOff{.id = week.leftOff->id,
                           .subject = mask::show(mask, mask::TextKind::Name, week.leftOff->subject)};

  return PlanReply{.entries = std::move(fitted_entries.rows),
                   .entriesMore = fitted_entries.more,
                   .rest = week.ranking.rest,
                   .waiting = week.ranking.waiting,
                   .reminders = week.ranking.reminders,
                   .leftOff = std::move(left_off),
                   .week = week.week,
                   .assigned = std::move(fitted_assigned.rows),
                   .assignedMore = fitted_assigned.more,
                   .newestFirst = newest_first};
}

}  // namespace screen
