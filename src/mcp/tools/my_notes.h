// The `my_notes` tool: the user's free notes, kept in Velloran outside any
// ticket (`free-notes.json`), newest change first, each text masked:
//
//   {"fetchedAt": "...", "notes": [{"text": "Ask Person-3 about [phone 1]",
//                                   "updatedAt": "2025-05-01T09:00:00Z"}]}
//
// At the level metadata the notes are withheld: "notes" is empty and
// "hidden" says why. It reads `cache.json` with the reader that never fails,
// so it answers before Velloran ever synced. It writes nothing but the
// pseudonym table.
#pragma once

#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/outcome.h"
#include "privacy/mask_state.h"
#include "velloran/notes.h"

namespace mcp {

// {"text": the text masked, "updatedAt": as stored}
[[nodiscard]] json::Object free_note_row(const files::FreeNote& note, mask::MaskState& mask);

[[nodiscard]] ToolOutcome my_notes(CallContext& context);

}  // namespace mcp
