/*
 * Builds the Notes screen's reply from the ticket notes and free notes. collect_note_rows joins
 * each ticket note to its cached ticket and to team.json's people, and collect_note_list sorts the
 * result newest first. show_notes then trims and lower-cases the query, replaces a who that
 * matches nothing with all, filters through keep_notes and note_matches_query, and turns the kept
 * items into masked rows through note_row until the shared budget runs out. The mask state is
 * shared by every call, so the subject masked for the search and the one masked for the row come
 * from the same state.
 */
#include "mcp/screens/notes_screen.h"

#include <algorithm>

#include "mcp/screens/budget.h"
#include "privacy/shown.h"
#include "text/unicode.h"

namespace screen {
namespace {

// A person id passes only ticket notes whose cached ticket is assigned to that id and whose
// assignee is on the team. Other passes ticket notes whose assignee is off the team, unassigned or
// not cached. Free passes only notes without a ticket id.
bool passes_who(const Who& who, const NoteItem& item) {
  if (const auto* id = std::get_if<std::uint64_t>(&who)) return item.issueId && item.onTeam && item.assigneeId == *id;
  switch (std::get<Group>(who)) {
    case Group::All: return true;
    case Group::Other: return item.issueId && !item.onTeam;
    case Group::Free: return !item.issueId;
  }
  // Reached only for a Group value that no case handles, which then lets every note through.
  return true;
}

// "all" when the group or person chosen matches no note at all.
Who effective_who(const Who& who, const std::vector<NoteItem>& items) {
  // An empty list also gives all.
  for (const NoteItem& item : items)
    if (passes_who(who, item)) return who;
  return Group::All;
}

// Ticket 42 gives "#42"; a free note gives an empty string.
std::string ticket_reference(const NoteItem& item) {
  return item.issueId ? "#" + std::to_string(*item.issueId) : std::string();
}

}  // namespace

std::vector<NoteItem> collect_note_rows(const std::map<std::uint64_t, files::Note>& notes,
                                        const std::map<std::string, files::FreeNote>& free_notes,
                                        const cache::LoadedData& loaded, const files::TeamSettings& team) {
  std::vector<NoteItem> items;
  // Sized for one item per ticket note plus one per free note.
  items.reserve(notes.size() + free_notes.size());
  for (const auto& [id, note] : notes) {
    NoteItem item{.issueId = id, .text = note.text, .updatedAt = note.updatedAt};
    // A ticket missing from the cache keeps no subject, status or assignee, and onTeam stays
    // false.
    if (auto found = loaded.issues.find(id); found != loaded.issues.end()) {
      const cache::Issue& ticket = found->second;
      item.subject = ticket.subject;
      item.status = ticket.status.name;
      if (ticket.assigned_to) {
        item.assigneeId = ticket.assigned_to->id;
        item.assigneeName = ticket.assigned_to->name;
        // A match on id alone decides team membership; the name is not compared.
        item.onTeam = std::ranges::any_of(
            team.people, [&](const files::Teammate& mate) { return mate.id == ticket.assigned_to->id; });
      }
    }
    items.push_back(std::move(item));
  }
  // Free notes carry only their key, text and time, so no who other than all or Free can pass
  // them.
  for (const auto& [key, note] : free_notes)
    items.push_back(NoteItem{.freeKey = key, .text = note.text, .updatedAt = note.updatedAt});
  return items;
}

std::vector<NoteItem> collect_note_list(const std::map<std::uint64_t, files::Note>& notes,
                                        const std::map<std::string, files::FreeNote>& free_notes,
                                        const cache::LoadedData& loaded, const files::TeamSettings& team) {
  std::vector<NoteItem> items = collect_note_rows(notes, free_notes, loaded, team);
  // The stable sort keeps map order for items that compare equal. For example, free notes with the
  // same updatedAt end up ordered by key, and any free note sorts ahead of a ticket note with that
  // same time.
  std::ranges::stable_sort(items, [](const NoteItem& a, const NoteItem& b) {
    if (a.updatedAt != b.updatedAt) return a.updatedAt > b.updatedAt;
    if (a.issueId.has_value() != b.issueId.has_value()) return !a.issueId.has_value();
    if (a.issueId) return *a.issueId < *b.issueId;
    return a.freeKey < b.freeKey;
  });
  return items;
}

// The item's text is lower-cased and searched as a substring. A query of "#12" therefore matches
// ticket 123 as well as ticket 12.
bool note_matches_query(std::string_view query, const NoteItem& item, mask::MaskState& mask, bool show_texts) {
  if (query.empty()) return true;
  std::string text;
  if (show_texts) {
    text = item.text + " " + item.subject.value_or("") + " " + ticket_reference(item);
  } else {
    // Only what the row shows; a table of its own keeps the call's numbering.
    const auto subject = item.subject ? mask::show(mask, mask::TextKind::Compared, *item.subject) : std::nullopt;
    // A subject the mask does not show adds nothing, leaving only the ticket reference to match.
    text = (subject ? subject->text() : std::string()) + " " + ticket_reference(item);
  }
  return unicode::to_lower(text).find(query) != std::string::npos;
}

// The pointers point into `items`, which must outlive the result.
std::vector<const NoteItem*> keep_notes(const std::vector<NoteItem>& items, const Who& who, std::string_view query,
                                        mask::MaskState& mask, bool show_texts) {
  std::vector<const NoteItem*> kept;
  for (const NoteItem& item : items)
    if (passes_who(who, item) && note_matches_query(query, item, mask, show_texts)) kept.push_back(&item);
  return kept;
}

ScreenNoteRow note_row(const NoteItem& item, mask::MaskState& mask) {
  using mask::TextKind;
  ScreenNoteRow row{.issueId = item.issueId};
  // Absent subject and status stay absent in the row rather than being masked as empty.
  if (item.subject) row.subject = mask::show(mask, TextKind::Name, *item.subject);
  if (item.status) row.status = mask::show(mask, TextKind::Vocabulary, *item.status);
  // A teammate is shown by id so that the mask's per-person label applies. Someone off the team is
  // shown by name only, and with no assignee the field is left out.
  if (item.onTeam && item.assigneeId)
    row.assignee = mask::show_person(mask, *item.assigneeId, item.assigneeName.value_or(""));
  else if (item.assigneeName)
    row.assignee = mask::show_person_named(mask, *item.assigneeName);
  row.updatedAt = item.updatedAt;
  // Depending on the level, the mask may leave this empty, and the JSON record then omits it.
  row.text = mask::show(mask, TextKind::Note, item.text);
  return row;
}

NotesReply show_notes(const std::map<std::uint64_t, files::Note>& notes,
                      const std::map<std::string, files::FreeNote>& free_notes, const cache::LoadedData& loaded,
                      const files::TeamSettings& team, mask::MaskState& mask, std::size_t& budget, const Who& who,
                      std::string_view query) {
  const std::vector<NoteItem> items = collect_note_list(notes, free_notes, loaded, team);
  // Trimming and lower-casing happen once here, which is why note_matches_query expects an already
  // lowered query.
  const std::string lowered = unicode::to_lower(unicode::trim_white_space(query));
  const bool show_texts = mask::level_shows(mask.level, mask::TextKind::Note);
  // The who fallback is decided on all items before the query, so a query that matches nothing
  // under a valid who still returns no rows.
  const auto kept = keep_notes(items, effective_who(who, items), lowered, mask, show_texts);
  // Each row's size is taken from the shared budget, and fitted.more counts the kept items that
  // did not fit.
  Fitted fitted = fit_each(kept, budget, [&](const auto* item) { return note_row(*item, mask); });
  NotesReply reply{.notes = std::move(fitted.rows), .notesMore = fitted.more, .hidden = std::nullopt};
  if (!show_texts) reply.hidden = std::string(mask::kWithheldText);
  return reply;
}

}  // namespace screen
