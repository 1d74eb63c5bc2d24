// The Notes screen: the user's notes on tickets (`notes.json`) and free
// notes (`free-notes.json`), newest first, narrowed by the group or person
// chosen on the screen and by its search text, fitted into the reply budget.
//
// A who that matches no note lists every note, without saying so. At the
// assistant level metadata the rows carry no note text and the reply says
// the texts are hidden; the search then looks only at what a row shows, the
// masked subject and "#<id>", so that a query cannot probe the withheld
// texts. At the other levels it looks at the note's text, the subject and
// "#<id>" as they are stored. Never fails.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.h"
#include "json/value.h"
#include "mcp/call/screen_view.h"
#include "mcp/screens/budget.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"
#include "velloran/notes.h"
#include "velloran/settings.h"

namespace screen {

// One note of the list, a ticket note (with `issueId`) or a free note (with
// `freeKey`); the ticket's fields are set when it is cached.
struct NoteItem {
  std::optional<std::uint64_t> issueId;
  std::optional<std::string> freeKey;
  bool onTeam = false;  // the cached ticket's assignee is one of the people of team.json
  std::optional<std::uint64_t> assigneeId;
  std::string text;
  std::string updatedAt;
  std::optional<std::string> subject;
  std::optional<std::string> status;
  std::optional<std::string> assigneeName;
  friend bool operator==(const NoteItem&, const NoteItem&) = default;
};

// The items of both files, unsorted: ticket notes by ascending ticket id,
// then free notes by ascending key.
[[nodiscard]] std::vector<NoteItem> collect_note_rows(const std::map<std::uint64_t, files::Note>& notes,
                                                      const std::map<std::string, files::FreeNote>& free_notes,
                                                      const cache::LoadedData& loaded, const files::TeamSettings& team);

// The items, newest `updatedAt` first (compared as bytes); on a tie free
// notes first, ticket notes by id, free notes by key.
[[nodiscard]] std::vector<NoteItem> collect_note_list(const std::map<std::uint64_t, files::Note>& notes,
                                                      const std::map<std::string, files::FreeNote>& free_notes,
                                                      const cache::LoadedData& loaded, const files::TeamSettings& team);

// Whether the item's search text holds the query (trimmed and lower-cased
// already; empty passes all). With `show_texts` the search text is the
// note's text, its subject and "#<id>" as stored; without, the subject as
// masked for the row and "#<id>".
[[nodiscard]] bool note_matches_query(std::string_view query, const NoteItem& item, mask::MaskState& mask,
                                      bool show_texts);

// The items that pass `who` and the query, in order.
[[nodiscard]] std::vector<const NoteItem*> keep_notes(const std::vector<NoteItem>& items, const Who& who,
                                                      std::string_view query, mask::MaskState& mask, bool show_texts);

// A note's row; its text where the level shows notes.
struct ScreenNoteRow {
  std::optional<std::uint64_t> issueId;
  std::optional<mask::Shown> subject;
  std::optional<mask::Shown> status;
  std::optional<mask::Shown> assignee;
  std::string updatedAt;  // as stored
  std::optional<mask::Shown> text;
};
[[nodiscard]] ScreenNoteRow note_row(const NoteItem& item, mask::MaskState& mask);

// The reply: the notes kept, and where the level withholds the notes'
// texts the words that say so.
struct NotesReply {
  Rows<ScreenNoteRow> notes;
  std::uint64_t notesMore = 0;
  std::optional<std::string> hidden;
};

[[nodiscard]] NotesReply show_notes(const std::map<std::uint64_t, files::Note>& notes,
                                    const std::map<std::string, files::FreeNote>& free_notes,
                                    const cache::LoadedData& loaded, const files::TeamSettings& team,
                                    mask::MaskState& mask, std::size_t& budget, const Who& who,
                                    std::string_view query);

}  // namespace screen

template <>
struct json::Record<screen::ScreenNoteRow> {
  static constexpr std::string_view name = "ScreenNoteRow";
  static constexpr auto fields = std::tuple{
      json::optional("issueId", &screen::ScreenNoteRow::issueId),
      json::optional("subject", &screen::ScreenNoteRow::subject),
      json::optional("status", &screen::ScreenNoteRow::status),
      json::optional("assignee", &screen::ScreenNoteRow::assignee),
      json::required("updatedAt", &screen::ScreenNoteRow::updatedAt),
      json::omitted("text", &screen::ScreenNoteRow::text),
  };
};

template <>
struct json::Record<screen::NotesReply> {
  static constexpr std::string_view name = "NotesReply";
  static constexpr auto fields = std::tuple{
      json::required("notes", &screen::NotesReply::notes),
      json::required("notesMore", &screen::NotesReply::notesMore),
      json::omitted("hidden", &screen::NotesReply::hidden),
  };
};
