#include "team/mcp/text.h"

#include <gtest/gtest.h>

namespace {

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
  for (const auto& c : cases) EXPECT_EQ(mcp::is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, BrokenSequencesBecomeReplacementCharacters) {
  EXPECT_EQ(mcp::to_valid_utf8("ok"), "ok");
  EXPECT_EQ(mcp::to_valid_utf8("a\xff" "b"), "a\xEF\xBF\xBD" "b");
  // A cut sequence is replaced once, and the byte after it is kept.
  EXPECT_EQ(mcp::to_valid_utf8("\xe2\x82" "x"), "\xEF\xBF\xBD" "x");
  EXPECT_EQ(mcp::to_valid_utf8("\xed\xa0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(mcp::trim_white_space(" \t\r\n x y \n"), "x y");
  EXPECT_EQ(mcp::trim_white_space("\u00a0\u3000W5 Team\u2029"), "W5 Team");
  EXPECT_EQ(mcp::trim_white_space("\u200b"), "\u200b");  // zero width space is no white space
  EXPECT_EQ(mcp::trim_white_space(" \u00a0 "), "");
}

TEST(Utf8, TakesCharactersNotBytes) {
  EXPECT_EQ(mcp::take_chars("abc", 5), "abc");
  EXPECT_EQ(mcp::take_chars("żółw", 2), "żó");
  EXPECT_EQ(mcp::take_chars("𝄞𝄞𝄞", 1), "𝄞");
  std::string long_name;
  for (int i = 0; i < 150; ++i) long_name += "ą";
  EXPECT_EQ(mcp::take_chars(long_name, 100).size(), 200u);
}

}  // namespace
