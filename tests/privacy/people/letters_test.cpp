/*
 * Checks the letter helpers: fold_name_chars strips diacritics from names letter by letter,
 * keyboard_rows gives a lower-case ASCII letter's zero-based row and column, and
 * keyboard_neighbours tells whether two letters sit next to each other.
 */
#include "privacy/people/letters.h"

#include <gtest/gtest.h>

#include <optional>

namespace mask {
namespace {

TEST(Letters, Folding) {
  EXPECT_EQ(fold_name_chars("Łukasz Źdźbło-Żółć ąęń ĄĘŃŚ"), "Lukasz Zdzblo-Zolc aen AENS");
  // Letters beyond Polish fold as ICU's Latin-ASCII writes them; one it
  // writes as two letters, and any other script, stays.
  EXPECT_EQ(fold_name_chars("Müller Yılmaz Nguyễn Văn Đặng Şahin Øre"), "Muller Yilmaz Nguyen Van Dang Sahin Ore");
  EXPECT_EQ(fold_name_chars("Straße Ольга"), "Straße Ольга");
}

TEST(Letters, Keyboard) {
  EXPECT_EQ(keyboard_rows(U'a'), (KeyPosition{1, 0}));
  EXPECT_EQ(keyboard_rows(U'p'), (KeyPosition{0, 9}));
  EXPECT_EQ(keyboard_rows(U'm'), (KeyPosition{2, 6}));
  // Capitals, Polish letters, digits and blanks have no key position.
  for (char32_t c : {U'A', U'ą', U'1', U' '}) EXPECT_EQ(keyboard_rows(c), std::nullopt);

  struct Case {
    char32_t a, b;
    bool neighbours;
  };
  // From these pairs, 's' (1,1) touches 'e' (0,2) but not 'q' (0,0); a letter is never its own
  // neighbour.
  static constexpr Case kCases[] = {
      {U'e', U'r', true},  {U'r', U'e', true},  {U's', U'w', true},  {U'a', U'w', true}, {U's', U'e', true},
      {U'z', U'a', true},  {U'z', U's', true},  {U's', U'q', false}, {U'q', U'z', false}, {U'e', U'e', false},
      {U'p', U'a', false}, {U'l', U'p', true},  {U'k', U'm', true},  {U'm', U'j', true}, {U'A', U'S', false},
  };
  // The casts to char print readably only because every letter here is ASCII.
  for (const Case& c : kCases)
    EXPECT_EQ(keyboard_neighbours(c.a, c.b), c.neighbours) << static_cast<char>(c.a) << static_cast<char>(c.b);
}

}  // namespace
}  // namespace mask
