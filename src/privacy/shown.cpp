#include "privacy/shown.h"

#include <array>

#include "privacy/labels.h"
#include "privacy/mask_text.h"

namespace mask {
namespace {

struct LevelRow {
  files::Level level;
  bool name;
  bool note;
  bool vocabulary;
  bool compared;
};

constexpr std::array<LevelRow, 3> kLevelRule{{
    {files::Level::Full, true, true, true, true},
    {files::Level::NoPeople, true, true, true, true},
    {files::Level::Metadata, true, false, true, true},
}};

}  // namespace

bool level_shows(files::Level level, TextKind kind) {
  for (const LevelRow& row : kLevelRule)
    if (row.level == level) {
      switch (kind) {
        case TextKind::Name: return row.name;
        case TextKind::Note: return row.note;
        case TextKind::Vocabulary: return row.vocabulary;
        case TextKind::Compared: return row.compared;
      }
    }
  return false;
}

std::optional<Shown> show(MaskState& state, TextKind kind, std::string_view text) {
  if (!level_shows(state.level, kind)) return std::nullopt;
  switch (kind) {
    case TextKind::Name: return Shown(mask_text_own_table(state, text));
    case TextKind::Note: return Shown(mask_note_text(state, text));
    case TextKind::Vocabulary: return Shown(std::string(text));
    case TextKind::Compared: return Shown(mask_text_fresh(state, text));
  }
  return std::nullopt;
}

Shown show_person(MaskState& state, std::uint64_t id, std::string_view name) {
  return Shown(person_label(state, id, name));
}

}  // namespace mask
