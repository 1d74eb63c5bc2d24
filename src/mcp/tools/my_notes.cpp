#include "mcp/tools/my_notes.h"

#include <algorithm>
#include <vector>

#include "mcp/call/read_frame.h"
#include "privacy/labels.h"
#include "privacy/mask_text.h"
#include "velloran/readers.h"

namespace mcp {
namespace {

constexpr std::string_view kHidden = "Hidden by the user's privacy setting.";

}  // namespace

json::Object free_note_row(const files::FreeNote& note, mask::MaskState& mask) {
  json::Object row;
  row.push_back("text", mask::mask_note_text(mask, note.text));
  row.push_back("updatedAt", note.updatedAt);
  return row;
}

ToolOutcome my_notes(CallContext& context) {
  const auto loaded = context.stored_cache();
  W5_TRY(mask, context.stored_mask_state());
  json::Object reply;
  reply.push_back("fetchedAt", fetched_at(*loaded));
  if (context.level() == files::Level::Metadata) {
    reply.push_back("notes", json::Array{});
    reply.push_back("hidden", std::string(kHidden));
    return mask::save_new_pseudonyms(*mask, json::Value(std::move(reply)));
  }
  const std::map<std::string, files::FreeNote>& notes = context.free_notes();
  std::vector<const files::FreeNote*> newest_first;
  newest_first.reserve(notes.size());
  for (const auto& [id, note] : notes) newest_first.push_back(&note);
  // Byte order of the texts: of two texts where one begins the other, the
  // longer counts as newer.
  std::ranges::stable_sort(newest_first, std::greater<>{}, &files::FreeNote::updatedAt);
  json::Array rows;
  rows.reserve(newest_first.size());
  for (const files::FreeNote* note : newest_first) rows.push_back(free_note_row(*note, *mask));
  reply.push_back("notes", std::move(rows));
  return mask::save_new_pseudonyms(*mask, json::Value(std::move(reply)));
}

}  // namespace mcp
