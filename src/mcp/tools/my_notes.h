// The `my_notes` tool: the user's free notes, kept in Velloran outside any
// ticket (`free-notes.json`), newest change first, each text masked:
//
//   {"fetchedAt": "...", "notes": [{"text": "Ask Person-3 about [phone 1]",
//                                   "updatedAt": "2025-05-01T09:00:00Z"}]}
//
// Where the level withholds notes (metadata) "notes" is empty and "hidden"
// says why. It reads `cache.json` with the reader that never fails, so it
// answers before Velloran ever synced. It writes nothing but the pseudonym
// table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/record.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/notes.h"

namespace mcp {

struct FreeNoteRow {
  mask::Shown text;
  std::string updatedAt;  // as stored
};

struct MyNotesReply {
  json::Value fetchedAt;
  std::vector<FreeNoteRow> notes;
  std::optional<std::string> hidden;
};

// The row of a note the level shows; nothing where it withholds notes.
[[nodiscard]] std::optional<FreeNoteRow> free_note_row(const files::FreeNote& note, mask::MaskState& mask);

[[nodiscard]] ToolOutcome my_notes(CallContext& context);

}  // namespace mcp

template <>
struct json::Record<mcp::FreeNoteRow> {
  static constexpr std::string_view name = "FreeNoteRow";
  static constexpr auto fields = std::tuple{
      json::required("text", &mcp::FreeNoteRow::text),
      json::required("updatedAt", &mcp::FreeNoteRow::updatedAt),
  };
};

template <>
struct json::Record<mcp::MyNotesReply> {
  static constexpr std::string_view name = "MyNotesReply";
  static constexpr auto fields = std::tuple{
      json::required("fetchedAt", &mcp::MyNotesReply::fetchedAt),
      json::required("notes", &mcp::MyNotesReply::notes),
      json::omitted("hidden", &mcp::MyNotesReply::hidden),
  };
};
