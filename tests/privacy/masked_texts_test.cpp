#include "privacy/masked_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "privacy/mask_state.h"
#include "privacy/secrets.h"

namespace mask {
namespace {

MaskState base_state() {
  MaskState state;
  state.level = files::Level::NoPeople;
  state.signed_in_user = 1;
  state.placeholders = std::make_shared<secrets::PlaceholderTable>();
  state.pseudonyms.ids = {{2, 1}, {3, 2}};
  state.pseudonyms.next = 3;
  return state;
}

// A set is handed to the next state only when that state masks exactly as
// the one that filled it: each change below starts an empty set.
TEST(MaskedTexts, KeptOnlyForTheSameMasking) {
  struct Case {
    const char* what;
    void (*change)(MaskState&);
    bool kept;
  };
  const Case cases[] = {
      {"nothing", [](MaskState&) {}, true},
      {"a new pseudonym file's `next` alone", [](MaskState& s) { s.pseudonyms.next = 9; }, true},
      {"the level", [](MaskState& s) { s.level = files::Level::Full; }, false},
      {"the language", [](MaskState& s) { s.polish = true; }, false},
      {"the word for someone", [](MaskState& s) { s.someone_word = "ktoś"; }, false},
      {"the user", [](MaskState& s) { s.signed_in_user = 2; }, false},
      {"no user", [](MaskState& s) { s.signed_in_user.reset(); }, false},
      {"the name tables", [](MaskState& s) { s.tables = std::make_shared<const NameTables>(); }, false},
      {"the placeholder table", [](MaskState& s) { s.placeholders = std::make_shared<secrets::PlaceholderTable>(); },
       false},
      {"a pseudonym's number", [](MaskState& s) { s.pseudonyms.ids[3] = 7; }, false},
      {"one more pseudonym", [](MaskState& s) { s.pseudonyms.ids[4] = 3; }, false},
  };
  const auto tables = std::make_shared<const NameTables>();
  for (const Case& c : cases) {
    MaskState first = base_state();
    first.tables = tables;
    std::shared_ptr<MaskedTexts> kept;
    keep_masked_texts(first, kept);
    ASSERT_EQ(first.texts, kept);
    first.texts->keep(first, MaskedTexts::Kind::Own, "Jan", "Person-1");
    first.texts->keep(first, MaskedTexts::Kind::Fresh, "Jan", "Person-1");

    MaskState next = base_state();
    next.tables = tables;
    next.placeholders = first.placeholders;
    c.change(next);
    keep_masked_texts(next, kept);
    EXPECT_EQ(next.texts, kept) << c.what;
    EXPECT_EQ(next.texts->find(next, MaskedTexts::Kind::Fresh, "Jan") != nullptr, c.kept) << c.what;
  }
}

// A number handed out while texts are masked may show in them: the set
// holds for the next call only once the call saved its numbers.
TEST(MaskedTexts, ANumberHandedOutHoldsOnlyOnceSaved) {
  const auto tables = std::make_shared<const NameTables>();
  for (const bool saved : {false, true}) {
    MaskState first = base_state();
    first.tables = tables;
    std::shared_ptr<MaskedTexts> kept;
    keep_masked_texts(first, kept);
    unsettle_masked_texts(first);
    first.pseudonyms.ids[9] = 3;
    first.texts->keep(first, MaskedTexts::Kind::Own, "Ola Wrona", "Person-3");
    if (saved) settle_masked_texts(first);

    MaskState next = base_state();
    next.tables = tables;
    next.placeholders = first.placeholders;
    next.pseudonyms.ids[9] = 3;
    keep_masked_texts(next, kept);
    EXPECT_EQ(next.texts->find(next, MaskedTexts::Kind::Own, "Ola Wrona") != nullptr, saved) << saved;
  }
}

// Texts numbered in the call's table are not given to a state that numbers
// in another; those numbered in a table of their own are.
TEST(MaskedTexts, OwnTableTextsFollowTheStatesTable) {
  MaskState state = base_state();
  std::shared_ptr<MaskedTexts> kept;
  keep_masked_texts(state, kept);
  state.texts->keep(state, MaskedTexts::Kind::Own, "tel. 600700800", "tel. [phone 1]");
  state.texts->keep(state, MaskedTexts::Kind::Fresh, "tel. 600700800", "tel. [phone 1]");
  ASSERT_NE(state.texts->find(state, MaskedTexts::Kind::Own, "tel. 600700800"), nullptr);
  state.placeholders = std::make_shared<secrets::PlaceholderTable>();
  EXPECT_EQ(state.texts->find(state, MaskedTexts::Kind::Own, "tel. 600700800"), nullptr);
  EXPECT_EQ(state.texts->find(state, MaskedTexts::Kind::Excerpt, "tel. 600700800"), nullptr);
  EXPECT_NE(state.texts->find(state, MaskedTexts::Kind::Fresh, "tel. 600700800"), nullptr);
}

}  // namespace
}  // namespace mask
