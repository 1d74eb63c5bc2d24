/*
 * Builds the Stash screen reply as a JSON object. Reminder rows come first, then rows for the
 * stash entries that no reminder names. Both lists are passed through fit_each against the same
 * budget, so the reminders draw on it before the saved tickets do. Subjects, projects, assignees
 * and the query all go through the caller's one MaskState, in that call order.
 */
#include "mcp/screens/stash.h"

#include <algorithm>

#include "mcp/screens/budget.h"
#include "privacy/labels.h"
#include "privacy/mask_text.h"
#include "text/unicode.h"

namespace screen {

// With no instant, the time is returned as written. Otherwise it is rebuilt from its UTC instant
// and the original offset is put back: a zero offset keeps the UTC form, and an offset of 120 is
// reapplied with with_offset(120).
std::string reminder_time_text(const json::DateTime& at) {
  const auto instant = at.instant();
  if (!instant) return at.to_string();
  const json::DateTime utc = json::DateTime::from_utc(*instant);
  return (at.offset_minutes() == 0 ? utc : utc.with_offset(at.offset_minutes())).to_string();
}

json::Object stash_reminder_row(const ticket_reminders::Reminder& reminder, mask::MaskState& mask) {
  json::Object row;
  row.push_back("id", reminder.issueId);
  row.push_back("subject", mask::mask_text_own_table(mask, reminder.subject));
  row.push_back("project", mask::mask_text_own_table(mask, reminder.project));
  row.push_back("at", reminder_time_text(reminder.at));
  return row;
}

// For each stash entry, scans every reminder and keeps the entry only if no reminder has its
// issueId, in stash order. Duplicate stash ids are each kept. The pointers refer into `stash`,
// which must outlive the result.
std::vector<const files::StashEntry*> stash_saved_entries(std::span<const files::StashEntry> stash,
                                                          std::span<const ticket_reminders::Reminder> reminders) {
  std::vector<const files::StashEntry*> out;
  for (const files::StashEntry& entry : stash)
    if (std::ranges::none_of(reminders, [&](const auto& r) { return r.issueId == entry.issueId; }))
      out.push_back(&entry);
  return out;
}

json::Object stash_saved_row(const files::StashEntry& entry, mask::MaskState& mask) {
  json::Object row;
  row.push_back("id", entry.issueId);
  row.push_back("subject", mask::mask_text_own_table(mask, entry.subject));
  row.push_back("project", mask::mask_text_own_table(mask, entry.project));
  row.push_back("status", entry.status);
  // A missing assignee becomes JSON null rather than a missing key.
  row.push_back("assignee",
                entry.assignee ? json::Value(mask::person_label_by_name(mask, *entry.assignee)) : json::Value());
  row.push_back("addedAt", entry.addedAt);
  return row;
}

json::Object show_stash(std::span<const files::StashEntry> stash, std::span<const ticket_reminders::Reminder> reminders,
                        mask::MaskState& mask, std::size_t& budget, std::string_view query) {
  FittedList fitted_reminders = fit_each(
      reminders, budget, [&](const ticket_reminders::Reminder& reminder) { return stash_reminder_row(reminder, mask); });

  const auto saved = stash_saved_entries(stash, reminders);
  FittedList fitted_saved = fit_each(saved, budget, [&](const auto* entry) { return stash_saved_row(*entry, mask); });

  json::Object reply;
  reply.push_back("reminders", std::move(fitted_reminders.rows));
  reply.push_back("remindersMore", fitted_reminders.more);
  reply.push_back("saved", std::move(fitted_saved.rows));
  reply.push_back("savedMore", fitted_saved.more);
  // A query that is only white space is left out of the reply entirely.
  if (const std::string_view trimmed = unicode::trim_white_space(query); !trimmed.empty())
    reply.push_back("query", mask::mask_text_own_table(mask, trimmed));
  return reply;
}

}  // namespace screen
