#include "privacy/shown.h"

#include <array>

#include "privacy/mask_text.h"

namespace mask {
namespace {

struct LevelRow {
  files::Level level;
  bool name;
  bool note;
};

constexpr std::array<LevelRow, 3> kLevelRule{{
    {files::Level::Full, true, true},
    {files::Level::NoPeople, true, true},
    {files::Level::Metadata, true, false},
}};

}  // namespace

bool level_shows(files::Level level, TextKind kind) {
  for (const LevelRow& row : kLevelRule)
    if (row.level == level) return kind == TextKind::Name ? row.name : row.note;
  return false;
}

std::optional<Shown> show(MaskState& state, TextKind kind, std::string_view text) {
  if (!level_shows(state.level, kind)) return std::nullopt;
  switch (kind) {
    case TextKind::Name: return Shown(mask_text_own_table(state, text));
    case TextKind::Note: return Shown(mask_note_text(state, text));
  }
  return std::nullopt;
}

}  // namespace mask
