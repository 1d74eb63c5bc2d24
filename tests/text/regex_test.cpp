#include "text/regex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rx {
namespace {

TEST(Regex, FindFromPositionKeepsContext) {
  const Regex re(R"(\bkey\b)");
  const std::string text = "monkey key";
  // Searching from inside "monkey" still sees the letters before it.
  const auto m = re.find(text, 3);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->span(), (Span{7, 10}));
  EXPECT_FALSE(re.find(text, 8).has_value());
  EXPECT_FALSE(re.find(text, 99).has_value());
  // An upper bound keeps the text after it as context too.
  EXPECT_FALSE(re.find("a keyz", 0, 5).has_value());
  EXPECT_EQ(re.find("a key z", 0, 5)->span(), (Span{2, 5}));
  EXPECT_EQ(re.find_all("key key key", 2, 8).size(), 1u);
}

TEST(Regex, FindSpanIsWhereFindsMatchLies) {
  struct SpanCase {
    const char* pattern;
    const char* text;
    std::size_t from;
    std::size_t to;
    std::optional<Span> span;
  };
  const SpanCase cases[] = {
      {R"(\bkey\b)", "monkey key", 3, 99, Span{7, 10}},
      {R"(\bkey\b)", "a keyz", 0, 5, std::nullopt},
      {R"((?m)^(?:a|ab)(?P<rest>c*?)d?)", "x\nabd ab", 1, 99, Span{2, 3}},
      {R"(a(?P<b>b+?)c|ab)", "zabbbc", 0, 99, Span{1, 6}},
      {R"(a(?P<b>b+?)c|ab)", "zabbbc", 0, 4, Span{1, 3}},
      {R"(x+)", "abc", 0, 99, std::nullopt},
      {R"(x*)", "abc", 5, 99, std::nullopt},
  };
  for (const SpanCase& c : cases) {
    const Regex re(c.pattern);
    EXPECT_EQ(re.find_span(c.text, c.from, c.to), c.span) << c.pattern << " in " << c.text;
    const auto m = re.find(c.text, c.from, c.to);
    EXPECT_EQ(m ? std::optional<Span>(m->span()) : std::nullopt, c.span) << c.pattern << " in " << c.text;
  }
}

TEST(Regex, NamedAndNumberedGroups) {
  const Regex re(R"((?P<k>[a-z]+)=(?P<v>\d+)?(x)?)");
  const auto m = re.find("id=42");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->group("k"), (Span{0, 2}));
  EXPECT_EQ(m->group("v"), (Span{3, 5}));
  EXPECT_EQ(m->group(3), std::nullopt);
  EXPECT_EQ(m->group("nope"), std::nullopt);
  EXPECT_EQ(m->group(9), std::nullopt);
}

TEST(Regex, ReplaceAll) {
  struct Case {
    const char* pattern;
    const char* text;
    const char* rewrite;
    const char* expected;
  };
  static constexpr Case kCases[] = {
      {R"(\[(phone|nip) ([0-9]+)\])", "a [phone 1] b [nip 22]", "[$1]", "a [phone] b [nip]"},
      {R"((?P<w>\w+)@)", "x@ y@", "${w}$$", "x$ y$"},
      {R"(b*)", "abc", "-", "-a-c-"},
      {R"(ż)", "żółw", "z", "zółw"},
      {R"(x)", "none", "y", "none"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Regex(c.pattern).replace_all(c.text, c.rewrite), c.expected) << c.pattern;
}

TEST(Regex, FlagsAndUnicode) {
  EXPECT_TRUE(Regex("(?i)HASŁO").is_match("moje hasło"));
  EXPECT_TRUE(Regex("(?m)^b").is_match("a\nb"));
  EXPECT_FALSE(Regex("^b").is_match("a\nb"));
  EXPECT_TRUE(Regex(R"(\x{2010})").is_match("a\u2010b"));
  // The engine's \b is ASCII: a Polish letter is not a word character.
  EXPECT_EQ(Regex(R"(\b[0-9]+\b)").find("ż123ż")->span(), (Span{2, 5}));
}

TEST(Regex, CompileErrorIsAValue) {
  const auto bad = Regex::compile("(unclosed");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "missing ): (unclosed");
}

TEST(Regex, LinearOnAdversarialInput) {
  // A backtracking engine would take exponential time here.
  const Regex re(R"((a+)+$)");
  const std::string text = std::string(100000, 'a') + "!";
  EXPECT_FALSE(re.is_match(text));
}

TEST(RegexSet, TellsWhichPatternsOccur) {
  const std::vector<std::string> patterns = {"foo", R"(\d{3})", "(?i)BAR", "zzz"};
  const Set set(patterns);
  EXPECT_EQ(set.size(), 4u);
  EXPECT_EQ(set.matches("a bar and 123"), (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(set.matches(""), (std::vector<bool>{false, false, false, false}));
  const std::vector<std::string> broken = {"ok", "(bad"};
  EXPECT_FALSE(Set::compile(broken).has_value());
}

}  // namespace
}  // namespace rx
