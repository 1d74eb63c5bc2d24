/*
 * Builds the typed Stash screen reply. Reminder rows come first, then rows for the stash entries
 * no reminder names, each list fitted by fit_each against one shared budget in that order. Every
 * shown text goes through mask::show with the caller's MaskState: subjects, projects and the query
 * as TextKind::Name, the status as TextKind::Vocabulary. The query is masked last, after both
 * lists.
 */
#include "mcp/screens/stash_screen.h"

#include <algorithm>

#include "mcp/screens/budget.h"
#include "privacy/shown.h"
#include "text/unicode.h"

namespace screen {

// An unparsable instant falls back to the text as written. Otherwise the time is rebuilt from UTC,
// and any nonzero offset is reapplied to it.
std::string reminder_time_text(const json::DateTime& at) {
  const auto instant = at.instant();
  if (!instant) return at.to_string();
  const json::DateTime utc = json::DateTime::from_utc(*instant);
  return (at.offset_minutes() == 0 ? utc : utc.with_offset(at.offset_minutes())).to_string();
}

StashReminderRow stash_reminder_row(const ticket_reminders::Reminder& reminder, mask::MaskState& mask) {
  return StashReminderRow{.id = reminder.issueId,
                          .subject = mask::show(mask, mask::TextKind::Name, reminder.subject),
                          .project = mask::show(mask, mask::TextKind::Name, reminder.project),
                          .at = reminder_time_text(reminder.at)};
}

// Scans all reminders for each entry. The returned pointers refer into `stash` and keep its order.
std::vector<const files::StashEntry*> stash_saved_entries(std::span<const files::StashEntry> stash,
                                                          std::span<const ticket_reminders::Reminder> reminders) {
  std::vector<const files::StashEntry*> out;
  for (const files::StashEntry& entry : stash)
    if (std::ranges::none_of(reminders, [&](const auto& r) { return r.issueId == entry.issueId; }))
      out.push_back(&entry);
  return out;
}

StashSavedRow stash_saved_row(const files::StashEntry& entry, mask::MaskState& mask) {
  StashSavedRow row{.id = entry.issueId,
                    .subject = mask::show(mask, mask::TextKind::Name, entry.subject),
                    .project = mask::show(mask, mask::TextKind::Name, entry.project),
                    .status = mask::show(mask, mask::TextKind::Vocabulary, entry.status),
                    .assignee = std::nullopt,
                    .addedAt = entry.addedAt};
  // The assignee stays nullopt unless the entry names one, and a named one is masked as a person.
  if (entry.assignee) row.assignee = mask::show_person_named(mask, *entry.assignee);
  return row;
}

StashReply show_stash(std::span<const files::StashEntry> stash, std::span<const ticket_reminders::Reminder> reminders,
                      mask::MaskState& mask, std::size_t& budget, std::string_view query) {
  Fitted fitted_reminders = fit_each(reminders, budget, [&](const ticket_reminders::Reminder& reminder) {
    return stash_reminder_row(reminder, mask);
  });

  const auto saved = stash_saved_entries(stash, reminders);
  Fitted fitted_saved = fit_each(saved, budget, [&](const auto* entry) { return stash_saved_row(*entry, mask); });

  StashReply reply{.reminders = std::move(fitted_reminders.rows),
                   .remindersMore = fitted_reminders.more,
                   .saved = std::move(fitted_saved.rows),
                   .savedMore = fitted_saved.more,
                   .query = std::nullopt};
  // The query is echoed only when something is left after trimming white space; otherwise it stays
  // nullopt.
  if (const std::string_view trimmed = unicode::trim_white_space(query); !trimmed.empty())
    reply.query = mask::show(mask, mask::TextKind::Name, trimmed);
  return reply;
}

}  // namespace screen
