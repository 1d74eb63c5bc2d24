// Texts masked by one call, kept for the calls after it.
//
// A read tool masks the same subjects, notes and excerpts call after call.
// What a masked text reads depends on the text and on everything of the
// mask state that the masking reads: the level, the language, the
// signed-in user, the name tables (which stand for the people list and the
// cache they were built from), the pseudonym numbers and, for texts
// numbered in the call's table, that placeholder table. `MaskedTexts`
// holds the outputs made under one such set and `keep_masked_texts` hands
// them to a new state only while every part of it is the same; else the
// state starts an empty set in their place.
//
// The pseudonyms may change under a call: a number handed out while a text
// is masked shows in that text. The set then counts as settled only once
// the call has saved the new numbers (`settle_masked_texts`), and is kept
// for a next call that reads the same numbers from the file. A placeholder
// table only grows and never renumbers a value, so a text masked in it
// reads the same in it later. Outputs are kept up to a bound of bytes, past
// which the set starts afresh.
//
// A set belongs to the thread of the calls that use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "velloran/settings.h"

namespace secrets {
class PlaceholderTable;
}

namespace mask {

struct MaskState;
struct NameTables;

// The outputs of the masking functions under one mask state, by input text.
class MaskedTexts {
 public:
  enum class Kind : std::uint8_t {
    Own,      // `mask_text_own_table`: numbered in the state's table
    Fresh,    // `mask_text_fresh`: numbered in a table of its own
    Excerpt,  // `mcp::mask_excerpt` of a ticket's HTML, in the state's table
    Html,     // `masked_ticket_html` of a ticket's HTML as cached, in the state's table
  };

  // The kept output of the text for the state, or null; never one made
  // for another placeholder table than the state's.
  [[nodiscard]] const std::string* find(const MaskState& state, Kind kind, std::string_view text) const;
  // Keeps the output, unless it was numbered in another table than the
  // set's.
  void keep(const MaskState& state, Kind kind, std::string_view text, const std::string& masked);


 private:
  friend void keep_masked_texts(MaskState& state, std::shared_ptr<MaskedTexts>& kept);
  friend void unsettle_masked_texts(MaskState& state);
  friend void settle_masked_texts(MaskState& state);

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Map = std::unordered_map<std::string, std::string, Hash, std::equal_to<>>;

  // Whether the outputs were made under what the state masks with.
  [[nodiscard]] bool holds_for(const MaskState& state) const;

  // What the outputs were made under.
  files::Level level_ = files::Level::NoPeople;
  bool polish_ = false;
  std::string someone_word_;
  std::optional<std::uint64_t> signed_in_user_;
  std::shared_ptr<const NameTables> tables_;
  std::weak_ptr<secrets::PlaceholderTable> placeholders_;
  std::map<std::uint64_t, std::uint64_t> pseudonyms_;
  // False from a number handed out until the call's numbers are saved.
  bool settled_ = true;

  Map texts_[4];
  std::size_t bytes_ = 0;
};

// Gives the state the kept set when it was made under what the state
// masks with, and otherwise a new, empty one, which `kept` then holds.
void keep_masked_texts(MaskState& state, std::shared_ptr<MaskedTexts>& kept);
// A number was handed out: the state's set may hold texts that show it.
void unsettle_masked_texts(MaskState& state);
// The numbers of the call are saved: the state's set holds for the
// pseudonyms as they stand now.
void settle_masked_texts(MaskState& state);

}  // namespace mask
