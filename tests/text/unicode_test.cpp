#include "text/unicode.h"

#include <gtest/gtest.h>

#include <string_view>

namespace unicode {
namespace {

TEST(Unicode, Properties) {
  struct Case {
    char32_t c;
    bool alphabetic;
    bool numeric;
    bool white_space;
  };
  static constexpr Case kCases[] = {
      {U'a', true, false, false},      {U'ł', true, false, false},      {U'Ż', true, false, false},
      {U'7', false, true, false},      {U'\u0663', false, true, false},  // Arabic-Indic three
      {U'\u2167', true, true, false},  // Roman numeral eight: a letter number
      {U'\u00BD', false, true, false}, {U' ', false, false, true},      {U'\u00A0', false, false, true},
      {U'\u3000', false, false, true}, {U'\u2028', false, false, true}, {U'\u200B', false, false, false},
      {U'-', false, false, false},     {U'_', false, false, false},
      // The ASCII controls: tab to carriage return are blanks, the file
      // and unit separators and backspace are not.
      {U'\t', false, false, true},     {U'\v', false, false, true},     {U'\r', false, false, true},
      {U'\x08', false, false, false},  {U'\x1C', false, false, false},  {U'\x1F', false, false, false},
      {U'\u0085', false, false, true},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(is_alphabetic(c.c), c.alphabetic) << static_cast<unsigned>(c.c);
    EXPECT_EQ(is_numeric(c.c), c.numeric) << static_cast<unsigned>(c.c);
    EXPECT_EQ(is_white_space(c.c), c.white_space) << static_cast<unsigned>(c.c);
  }
}

TEST(Unicode, FullCaseMapping) {
  struct Case {
    std::string_view in;
    std::string_view lower;
    std::string_view upper;
  };
  static constexpr Case kCases[] = {
      {"Straße", "straße", "STRASSE"},
      {"İstanbul", "i\u0307stanbul", "İSTANBUL"},
      {"ŁÓDŹ żółw", "łódź żółw", "ŁÓDŹ ŻÓŁW"},
      {"ﬁ", "ﬁ", "FI"},
      {"", "", ""},
      // Latin letters mapped one by one must agree with the full mapping,
      // and those that map to more than one character must keep it.
      {"Ab-9_Z@x.PL", "ab-9_z@x.pl", "AB-9_Z@X.PL"},
      {"ŉ ǰ", "ŉ ǰ", "ʼN J̌"},
      {"ǅ ǈ Ǆ", "ǆ ǉ ǆ", "Ǆ Ǉ Ǆ"},
      {"µ ÿ ſ ƚ ȿ", "µ ÿ ſ ƚ ȿ", "Μ Ÿ S Ƚ Ȿ"},
      {"ĲÀĞɏ", "ĳàğɏ", "ĲÀĞɎ"},
      {"Zoe\u0308 ŒΣ", "zoe\u0308 œς", "ZOE\u0308 ŒΣ"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(to_lower(c.in), c.lower) << c.in;
    EXPECT_EQ(to_upper(c.in), c.upper) << c.in;
  }
  EXPECT_EQ(lower_char(U'Ą'), U'ą');
  EXPECT_EQ(upper_char(U'ß'), U'ß');
}

TEST(Unicode, Nfc) {
  EXPECT_EQ(nfc("a\u0328"), "ą");
  EXPECT_EQ(nfc("Za\u0328z\u0307"), "Ząż");
  EXPECT_EQ(nfc("już NFC"), "już NFC");
}

TEST(Unicode, Utf8Walk) {
  const std::string_view text = "aż€😀";
  EXPECT_EQ(char_count(text), 4u);
  EXPECT_EQ(to_chars(text), U"aż€😀");
  EXPECT_EQ(to_utf8(U"aż€😀"), text);
  std::size_t pos = text.size();
  EXPECT_EQ(previous(text, pos), U'😀');
  EXPECT_EQ(previous(text, pos), U'€');
  EXPECT_EQ(previous(text, pos), U'ż');
  EXPECT_EQ(pos, 1u);
}

TEST(Unicode, InvalidBytesReadAsReplacementOneByteAtATime) {
  struct Case {
    std::string_view bytes;
    std::u32string_view chars;
  };
  static constexpr Case kCases[] = {
      {"a\xff" "b", U"a\uFFFDb"},
      {"\xc5", U"\uFFFD"},                 // cut-off sequence
      {"\xc0\x80", U"\uFFFD\uFFFD"},       // overlong
      {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
  };
  for (const Case& c : kCases) EXPECT_EQ(to_chars(c.bytes), c.chars);
  std::size_t pos = 2;
  EXPECT_EQ(previous("a\x80", pos), kReplacement);
  EXPECT_EQ(pos, 1u);
}

}  // namespace
TEST(Utf8, StrictCheck) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"zażółć €𝄞", true},
      {"\xff", false},
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xc5", false},              // cut
      {"a\x80", false},             // lone continuation
  };
  for (const auto& c : cases) EXPECT_EQ(unicode::is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, BrokenSequencesBecomeReplacementCharacters) {
  EXPECT_EQ(unicode::to_valid_utf8("ok"), "ok");
  EXPECT_EQ(unicode::to_valid_utf8("a\xff" "b"), "a\xEF\xBF\xBD" "b");
  // A cut sequence is replaced once, and the byte after it is kept.
  EXPECT_EQ(unicode::to_valid_utf8("\xe2\x82" "x"), "\xEF\xBF\xBD" "x");
  EXPECT_EQ(unicode::to_valid_utf8("\xed\xa0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(unicode::trim_white_space(" \t\r\n x y \n"), "x y");
  EXPECT_EQ(unicode::trim_white_space("\u00a0\u3000W5 Team\u2029"), "W5 Team");
  EXPECT_EQ(unicode::trim_white_space("\u200b"), "\u200b");  // zero width space is no white space
  EXPECT_EQ(unicode::trim_white_space(" \u00a0 "), "");
}

TEST(Utf8, TakesCharactersNotBytes) {
  EXPECT_EQ(unicode::take_chars("abc", 5), "abc");
  EXPECT_EQ(unicode::take_chars("żółw", 2), "żó");
  EXPECT_EQ(unicode::take_chars("𝄞𝄞𝄞", 1), "𝄞");
  std::string long_name;
  for (int i = 0; i < 150; ++i) long_name += "ą";
  EXPECT_EQ(unicode::take_chars(long_name, 100).size(), 200u);
}

}  // namespace unicode
