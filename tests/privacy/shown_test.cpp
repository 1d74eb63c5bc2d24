/*
 * Checks what `mask::show`, `show_person` and `show_known_person` return at each level for text
 * kinds, people's ids and free names. Most cases build a fresh `MaskState` from a team and a
 * level, so placeholder numbers start again at 1. The numbering test instead keeps one state
 * across three calls to see which of them take numbers.
 */
#include "privacy/shown.h"

#include <gtest/gtest.h>

#include <cstdint>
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
  // At Full a team member's name stays while the phone and password are masked. NoPeople also
  // turns the name into Person-1. Metadata withholds notes, free texts and excerpts (nullopt), but
  // still masks names.
  const Case cases[] = {
      {Level::Full, TextKind::Note, note, "Anna Nowak: tel. [phone 1], hasło : [password]"},
      {Level::NoPeople, TextKind::Note, note, "Person-1: tel. [phone 1], hasło : [password]"},
      {Level::Metadata, TextKind::Note, note, std::nullopt},
      {Level::Full, TextKind::Name, "Portal Anny Nowak", "Portal Anny Nowak"},
      {Level::NoPeople, TextKind::Name, "Portal Anny Nowak", "Portal Person-1"},
      {Level::Metadata, TextKind::Name, "Portal Anny Nowak", "Portal Person-1"},
      // The server's own words pass as they are, a name in them too.
      {Level::Metadata, TextKind::Vocabulary, "Anna Nowak: tel. 600700800", "Anna Nowak: tel. 600700800"},
      {Level::NoPeople, TextKind::Vocabulary, "W realizacji", "W realizacji"},
      // Other free texts are masked as names are, and withheld with the notes.
      {Level::NoPeople, TextKind::Text, "Zapytaj Anny Nowak, tel. 600700800", "Zapytaj Person-1, tel. [phone 1]"},
      {Level::Metadata, TextKind::Text, "Zapytaj Anny Nowak", std::nullopt},
      {Level::Full, TextKind::Excerpt, "<p>Anna Nowak: tel. 600700800</p>", "Anna Nowak: tel. [phone 1]"},
      {Level::Metadata, TextKind::Excerpt, "<p>Anna Nowak</p>", std::nullopt},
  };
  for (const Case& c : cases) {
    testing_support::MaskPeople people;
    people.team = {{"Anna Nowak", "anowak", 3}};
    people.level = c.level;
    mask::MaskState state = testing_support::mask_state(people);
    const auto got = mask::show(state, c.kind, c.text);
    // Whether a value comes back must agree with `level_shows` for the same level and kind, so the
    // table and the level rule cannot drift apart.
    EXPECT_EQ(got.has_value(), mask::level_shows(c.level, c.kind)) << c.text;
    EXPECT_EQ(got ? std::optional(got->text()) : std::nullopt, c.shown) << static_cast<int>(c.level) << " " << c.text;
  }
}

// A name compared, not shown, takes no number from the call's table.
TEST(Shown, AComparedNameLeavesTheCallsNumbering) {
  for (const Level level : {Level::Full, Level::NoPeople, Level::Metadata}) {
    testing_support::MaskPeople people;
    people.level = level;
    mask::MaskState state = testing_support::mask_state(people);
    // Trace: the compared text gets [phone 1], yet the next Name call, with a different number,
    // also gets [phone 1]. The Name call with the compared number then gets [phone 2], so the
    // compared call took no number.
    EXPECT_EQ(mask::show(state, TextKind::Compared, "Eksport, tel. 500600700")->text(), "Eksport, tel. [phone 1]");
    EXPECT_EQ(mask::show(state, TextKind::Name, "Kontakt, tel. 600700800")->text(), "Kontakt, tel. [phone 1]");
    EXPECT_EQ(mask::show(state, TextKind::Name, "Eksport, tel. 500600700")->text(), "Eksport, tel. [phone 2]");
  }
}

TEST(Shown, PeopleByTheirLabelsAtEachLevel) {
  struct Case {
    Level level;
    std::uint64_t id;
    std::string shown;
  };
  // Id 3 is on the team at each level: shown by name at Full, as Person-1 otherwise. Id 5 at
  // NoPeople comes back as "the user".
  const Case cases[] = {
      {Level::Full, 3, "Anna Nowak"},   {Level::NoPeople, 3, "Person-1"},
      {Level::Metadata, 3, "Person-1"}, {Level::NoPeople, 5, "the user"},
  };
  for (const Case& c : cases) {
    testing_support::MaskPeople people;
    people.team = {{"Anna Nowak", "anowak", 3}, {"Jan Kowalski", "jkowalski", 5}};
    people.level = c.level;
    mask::MaskState state = testing_support::mask_state(people);
    // The name is chosen by id so that it matches the team entry for that id.
    const std::string name = c.id == 3 ? "Anna Nowak" : "Jan Kowalski";
    EXPECT_EQ(mask::show_person(state, c.id, name).text(), c.shown) << static_cast<int>(c.level) << " " << c.id;
  }
}

// A free field's text is a person only where the call knows the name.
TEST(Shown, AKnownPersonOfAFreeField) {
  struct Case {
    Level level;
    std::string name;
    std::optional<std::string> shown;
  };
  // A name not on the team, or an empty one, yields no person at any level. At Full a known name
  // comes back as written.
  const Case cases[] = {
      {Level::NoPeople, "Anna Nowak", "Person-1"},
      {Level::NoPeople, "Kierownik działu", std::nullopt},
      {Level::Metadata, "Kierownik działu", std::nullopt},
      {Level::NoPeople, "", std::nullopt},
      {Level::Full, "Anna Nowak", "Anna Nowak"},
      {Level::Full, "", std::nullopt},
  };
  for (const Case& c : cases) {
    testing_support::MaskPeople people;
    people.team = {{"Anna Nowak", "anowak", 3}};
    people.level = c.level;
    mask::MaskState state = testing_support::mask_state(people);
    const auto got = mask::show_known_person(state, c.name);
    EXPECT_EQ(got ? std::optional(got->text()) : std::nullopt, c.shown) << static_cast<int>(c.level) << " " << c.name;
  }
}

}  // namespace
