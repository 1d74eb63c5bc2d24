/*
 * Answers the `my_notes` tool from the stored cache and mask state. When the mask level withholds
 * notes, the list stays empty and `hidden` gives the reason. Otherwise the notes are sorted by
 * update time and each text is masked. Both paths end in save_new_pseudonyms, so any pseudonym
 * handed out while masking is recorded.
 */
#include "mcp/tools/my_notes.h"

#include <algorithm>
#include <vector>

#include "mcp/call/read_frame.h"
#include "privacy/labels.h"
#include "privacy/shown.h"
#include "velloran/readers.h"

namespace mcp {

std::optional<FreeNoteRow> free_note_row(const files::FreeNote& note, mask::MaskState& mask) {
  auto text = mask::show(mask, mask::TextKind::Note, note.text);
  // When the level withholds the text, the note gets no row at all rather than an empty one.
  if (!text) return std::nullopt;
  return FreeNoteRow{std::move(*text), note.updatedAt};
}

ToolOutcome my_notes(CallContext& context) {
  const auto loaded = context.stored_cache();
  W5_TRY(mask, context.stored_mask_state());
  MyNotesReply reply{fetched_at(*loaded), {}, std::nullopt};
  if (!mask::level_shows(mask->level, mask::TextKind::Note)) {
    reply.hidden = std::string(mask::kWithheldText);
    return mask::save_new_pseudonyms(*mask, json::to_value(std::move(reply)));
  }
  const std::map<std::string, files::FreeNote>& notes = context.free_notes();
  std::vector<const files::FreeNote*> newest_first;
  newest_first.reserve(notes.size());
  // Pointers are collected in the map's key order, so the stable sort below keeps that order among
  // notes with equal updatedAt.
  for (const auto& [id, note] : notes) newest_first.push_back(&note);
  // Byte order of the texts: of two texts where one begins the other, the
  // longer counts as newer.
  std::ranges::stable_sort(newest_first, std::greater<>{}, &files::FreeNote::updatedAt);
  reply.notes.reserve(newest_first.size());
  for (const files::FreeNote* note : newest_first)
    if (auto row = free_note_row(*note, *mask)) reply.notes.push_back(std::move(*row));
  return mask::save_new_pseudonyms(*mask, json::to_value(std::move(reply)));
}

}  // namespace mcp
