/*
 * Keeps masked outputs by input text from one call to the next, and only while the mask state they
 * were made under stays the same. `keep_masked_texts` asks `holds_for` whether the kept set
 * matches the state. If it does, the state gets that set; if not, it gets a new, empty set stamped
 * with the state's current parts. `unsettle_masked_texts` and `settle_masked_texts` bracket the
 * time in which pseudonym numbers change. `find` and `keep` turn away outputs numbered in a
 * placeholder table other than the set's, except `Fresh` ones.
 */
#include "privacy/masked_texts.h"

#include "privacy/mask_state.h"

namespace mask {

namespace {

// The bytes of input and output kept before a set starts afresh: every
// subject and excerpt of a large team many times over, but a bound on a
// long session that reads ticket after ticket in full.
constexpr std::size_t kByteBound = std::size_t{64} << 20;

}  // namespace

bool MaskedTexts::holds_for(const MaskState& state) const {
  if (!settled_ || level_ != state.level || polish_ != state.polish || someone_word_ != state.someone_word) return false;
  if (signed_in_user_ != state.signed_in_user || tables_ != state.tables) return false;
  // The expiry test comes first: a set whose table is gone must not match a state without a table,
  // where both `lock()` results would be null.
  if (placeholders_.expired() || placeholders_.lock() != state.placeholders) return false;
  return pseudonyms_ == state.pseudonyms.ids;
}

const std::string* MaskedTexts::find(const MaskState& state, Kind kind, std::string_view text) const {
  // `Fresh` outputs are numbered in a table of their own, so they do not depend on the state's
  // table.
  if (kind != Kind::Fresh && placeholders_.lock() != state.placeholders) return nullptr;
  const Map& map = texts_[static_cast<std::size_t>(kind)];
  auto found = map.find(text);
  return found == map.end() ? nullptr : &found->second;
}

void MaskedTexts::keep(const MaskState& state, Kind kind, std::string_view text, const std::string& masked) {
  if (kind != Kind::Fresh && placeholders_.lock() != state.placeholders) return;
  bytes_ += text.size() + masked.size();
  // Past the bound all four maps are cleared and the count restarts with this entry alone. For
  // example, 63 MiB kept plus a 2 MiB entry gives 65 MiB, so the count becomes 2 MiB.
  if (bytes_ > kByteBound) {
    for (Map& map : texts_) map.clear();
    bytes_ = text.size() + masked.size();
  }
  texts_[static_cast<std::size_t>(kind)].insert_or_assign(std::string(text), masked);
}

void keep_masked_texts(MaskState& state, std::shared_ptr<MaskedTexts>& kept) {
  if (!kept || !kept->holds_for(state)) {
    // The new set starts settled, with an empty map of outputs for each kind.
    kept = std::make_shared<MaskedTexts>();
    kept->level_ = state.level;
    kept->polish_ = state.polish;
    kept->someone_word_ = state.someone_word;
    kept->signed_in_user_ = state.signed_in_user;
    kept->tables_ = state.tables;
    kept->placeholders_ = state.placeholders;
    kept->pseudonyms_ = state.pseudonyms.ids;
  }
  state.texts = kept;
}

void unsettle_masked_texts(MaskState& state) {
  if (state.texts) state.texts->settled_ = false;
}

void settle_masked_texts(MaskState& state) {
  // While pseudonyms are exhausted the set stays unsettled, so a later state never takes it.
  if (!state.texts || state.pseudonyms_exhausted) return;
  state.texts->pseudonyms_ = state.pseudonyms.ids;
  state.texts->settled_ = true;
}

}  // namespace mask
