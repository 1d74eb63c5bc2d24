#include "privacy/shown.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/mask_world.h"

namespace {

using mask::TextKind;
using files::Level;

TEST(Shown, EachLevelShowsItsKindsMasked) {
  struct Case {
    Level level;
    TextKind kind;
    std::string text;
    std::optional<std::string> shown;
  };
  // A note's no-break space reads as a blank, so "hasło" still makes a key.
  const std::string note = "Anna Nowak: tel. 600700800, hasło\u00a0: Xy7qZt9w";
  const Case cases[] = {
      {Level::Full, TextKind::Note, note, "Anna Nowak: tel. [phone 1], hasło : [password]"},
      {Level::NoPeople, TextKind::Note, note, "Person-1: tel. [phone 1], hasło : [password]"},
      {Level::Metadata, TextKind::Note, note, std::nullopt},
      {Level::Full, TextKind::Name, "Portal Anny Nowak", "Portal Anny Nowak"},
      {Level::NoPeople, TextKind::Name, "Portal Anny Nowak", "Portal Person-1"},
      {Level::Metadata, TextKind::Name, "Portal Anny Nowak", "Portal Person-1"},
  };
  for (const Case& c : cases) {
    testing_support::MaskPeople people;
    people.team = {{"Anna Nowak", "anowak", 3}};
    people.level = c.level;
    mask::MaskState state = testing_support::mask_state(people);
    const auto got = mask::show(state, c.kind, c.text);
    EXPECT_EQ(got.has_value(), mask::level_shows(c.level, c.kind)) << c.text;
    EXPECT_EQ(got ? std::optional(got->text()) : std::nullopt, c.shown) << static_cast<int>(c.level) << " " << c.text;
  }
}

}  // namespace
