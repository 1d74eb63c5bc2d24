/*
 * Builds the My time reply for one week. show_time finds the saved copy for the week starting at
 * `monday` and passes it with its queued part through apply_time_queue. It then turns each entry
 * into a row with time_entry_row, masking names and texts along the way. Rows are kept only while
 * the shared budget lasts.
 */
#include "mcp/screens/time_screen.h"

#include "calendar/calendar_types.h"
#include "mcp/screens/budget.h"
#include "privacy/shown.h"

namespace screen {
namespace {

constexpr std::string_view kNoSavedWeek =
    "Velloran keeps no saved copy of this week on this computer; it can be read only on the My time screen in "
    "Velloran.";

}  // namespace

TimeEntryRow time_entry_row(const files::Entry& entry, const files::Timesheet& week, mask::MaskState& mask) {
  using mask::TextKind;
  TimeEntryRow row{.issueId = entry.issueId};
  // An entry without an issue id, or whose id is not among the week's tickets, gets no subject.
  if (entry.issueId)
    if (auto name = week.tickets.find(*entry.issueId); name != week.tickets.end())
      row.subject = mask::show(mask, TextKind::Name, name->second.subject);
  row.project = mask::show(mask, TextKind::Name, entry.projectName);
  row.activity = mask::show(mask, TextKind::Vocabulary, entry.activityName);
  row.day = entry.spentOn;
  row.hours = entry.hours;
  // An empty comment is never passed to mask::show, so the row keeps no comment. Whether a
  // non-empty one appears is up to mask::show for the Text kind.
  if (!entry.comments.empty()) row.comment = mask::show(mask, TextKind::Text, entry.comments);
  return row;
}

std::expected<TimeReply, mcp::ToolError> show_time(const offline::OfflineTime& offline, mask::MaskState& mask,
                                                   std::size_t& budget, const json::Date& monday,
                                                   const std::optional<json::Date>& day) {
  // The lookup is keyed by the Monday's day value. A miss is refused with kNoSavedWeek rather than
  // answered as an empty week.
  auto found = offline::find_offline_entry(offline, monday.day);
  if (!found) return std::unexpected(mcp::ToolError{std::string(kNoSavedWeek)});
  // Both parts of `found` are moved out here, so `found` must not be read after this line.
  const files::Timesheet week =
      offline::apply_time_queue(offline, std::move(found->first), false, std::move(found->second));
  // fit_each draws on `budget` by reference, so what these rows use is gone for the rest of the
  // reply. `entries.more` counts the entries that did not fit.
  Fitted entries = fit_each(week.entries, budget,
                            [&](const files::Entry& entry) { return time_entry_row(entry, week, mask); });
  return TimeReply{.monday = monday,
                   .day = day,
                   .entries = std::move(entries.rows),
                   .entriesMore = entries.more,
                   .pending = week.pending.size(),
                   .failed = week.failed.size(),
                   .asOf = week.asOf,
                   .usualDay = week.usualDay};
}

}  // namespace screen
