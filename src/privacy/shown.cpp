#include "privacy/shown.h"

#include <array>

#include "privacy/excerpt.h"
#include "privacy/labels.h"
#include "privacy/mask_text.h"
#include "privacy/secrets.h"

namespace mask {
namespace {

struct LevelRow {
  files::Level level;
  bool name;
  bool note;
  bool text;
  bool vocabulary;
  bool excerpt;
  bool compared;
};

constexpr std::array<LevelRow, 3> kLevelRule{{
    {files::Level::Full, true, true, true, true, true, true},
    {files::Level::NoPeople, true, true, true, true, true, true},
    {files::Level::Metadata, true, false, false, true, false, true},
}};

}  // namespace

bool level_shows(files::Level level, TextKind kind) {
  for (const LevelRow& row : kLevelRule)
    if (row.level == level) {
      switch (kind) {
        case TextKind::Name: return row.name;
        case TextKind::Note: return row.note;
        case TextKind::Text: return row.text;
        case TextKind::Vocabulary: return row.vocabulary;
        case TextKind::Excerpt: return row.excerpt;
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
    case TextKind::Text: return Shown(mask_text_own_table(state, text));
    case TextKind::Vocabulary: return Shown(std::string(text));
    case TextKind::Excerpt: return Shown(mcp::mask_excerpt(state, text));
    case TextKind::Compared: return Shown(mask_text_fresh(state, text));
  }
  return std::nullopt;
}

Shown show_person(MaskState& state, std::uint64_t id, std::string_view name) {
  return Shown(person_label(state, id, name));
}

Shown show_person_named(MaskState& state, std::string_view name) { return Shown(person_label_by_name(state, name)); }

ShownId show_person_id(MaskState& state, std::uint64_t id) { return ShownId(person_id_json(state, id)); }

std::optional<Shown> show_known_person(MaskState& state, std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (state.level != files::Level::Full && !state.name_tables().ids_by_name.contains(std::string(name))) return std::nullopt;
  return Shown(person_label_by_name(state, name));
}

std::optional<Shown> show_ticket_html(MaskState& state, std::string_view html,
                                     std::optional<std::span<const cache::Attachment>> files,
                                     std::string_view base_url) {
  if (!level_shows(state.level, TextKind::Text)) return std::nullopt;
  if (html.empty()) return Shown(std::string());
  return Shown(files ? ticket_html_view(state, html, *files, base_url) : ticket_html_view(state, html, base_url));
}

std::optional<Shown> show_ticket_markdown(MaskState& state, std::string_view html) {
  if (!level_shows(state.level, TextKind::Text)) return std::nullopt;
  return Shown(ticket_markdown_view(state, html));
}

ProposalText draft_proposal_text(MaskState& state, std::string_view text) {
  return ProposalText(mask_text_own_table(state, text));
}

void word_proposal_text(MaskState& state, ProposalText& text, const std::string* kept) {
  text.text_ = kept != nullptr ? secrets::mask_kept_markers(*state.placeholders, *kept, state)
                               : secrets::mask_personal_numbers(text.text_, *state.placeholders);
}

void withhold_free_texts(const MaskState& state, json::Object& reply, std::span<const std::string_view> keys) {
  if (level_shows(state.level, TextKind::Text)) return;
  for (std::string_view key : keys) reply.erase(key);
}

}  // namespace mask
