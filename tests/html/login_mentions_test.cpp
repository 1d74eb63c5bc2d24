#include "html/login_mentions.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "text/unicode.h"

namespace sanitize {
namespace {

TEST(MentionsLogin, WholeWordInAnyCase) {
  struct Case {
    const char* text;
    const char* login;
    bool expected;
  };
  const Case cases[] = {
      {"ping @jan.kowalski please", "jan.kowalski", true},
      {"@jan", "jan", true},
      {"ping @JAN now", "jan", true},
      {"ping @jan now", "JAN", true},
      {"ask @jan.", "jan", true},
      {"ask @jan. Then", "jan", true},
      {"ask @jan, or", "jan", true},
      {"(@jan)", "jan", true},
      {"ask @jan.x", "jan", false},
      {"ask @jan-x", "jan", false},
      {"ask @jan_x", "jan", false},
      {"ask @janek", "jan", false},
      {"ask @jan2", "jan", false},
      {"ask @janó", "jan", false},
      {"mail a@jan", "jan", false},
      {"mail 1@jan", "jan", false},
      {"mail .@jan", "jan", false},
      {"mail _@jan", "jan", false},
      {"first @janek, then @jan", "jan", true},
      {"@ŁUKASZ", "łukasz", true},
      {"no mention", "jan", false},
      {"@", "", false},
      {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(mentions_login(c.text, c.login), c.expected) << c.text << " / " << c.login;
}

// One reading of a text answers for a list of logins as `mentions_login`
// answers for each; a byte outside ASCII around a candidate is read through
// the full case mapping.
TEST(MentionedLogins, AnswersEachLoginOfTheList) {
  const std::vector<std::string> logins = {"jan", "janek", "ja", "JANEK", "kate", "i", "iva", "\xC5\x82ukasz", ""};
  struct Case {
    std::string_view text;
    std::set<std::string_view> mentioned;
  };
  const Case cases[] = {
      {"no sign", {}},
      {"ping @JaN and @jAnEk.", {"jan", "janek", "JANEK"}},  // logins that begin others
      {"@ja-n @ja_ @ja2 x.@ja a@ja", {}},                    // word characters and "." on either side
      {"@ja. end", {"ja"}},                                  // a "." that ends the sentence
      {"@ja.", {"ja"}},
      {"@ja.n @ja.\xC3\xA9", {}},  // a "." before a word character, one outside ASCII too
      {"@ja.\xE2\x80\x94", {"ja"}},  // a "." before a dash that is no word character
      {"\xC3\xA9@jan @jan\xC3\xB3", {}},  // letters outside ASCII next to the sign or after the login
      {"\xE2\x80\x94@jan\xE2\x80\x94", {"jan"}},
      {"@@jan @jan@ja @@ja", {"jan", "ja"}},  // several signs in a row
      {"@\xE2\x84\xAA" "ate", {"kate"}},  // the Kelvin sign lower-cases to "k"
      {"@\xC4\xB0va", {"i"}},              // a dotted capital I gives "i" and a dot above, no word character
      {"@\xC5\x81UKASZ!", {"\xC5\x82ukasz"}},
      {"@jan \xFF@janek", {"jan", "janek", "JANEK"}},  // a byte that is not UTF-8 reads as U+FFFD, no word character
  };
  for (const Case& c : cases) {
    const std::vector<bool> mentioned = mentioned_logins(c.text, logins);
    ASSERT_EQ(mentioned.size(), logins.size());
    for (std::size_t i = 0; i < logins.size(); ++i) {
      const bool expected = c.mentioned.contains(logins[i]);
      EXPECT_EQ(mentioned[i], expected) << c.text << " / " << logins[i];
      EXPECT_EQ(mentions_login(c.text, logins[i]), expected) << c.text << " / " << logins[i];
    }
  }
}

// The markup's signs read once answer for every login as the markup itself.
TEST(HtmlMentionSigns, AnswerEachLoginAsTheMarkup) {
  const std::vector<std::string> logins = {"jan", "janek", "ja", "ola", "\xC5\x82ukasz", ""};
  struct Case {
    std::string_view html;
    std::set<std::string_view> may;
  };
  const Case cases[] = {
      {"<p>no sign</p>", {}},
      {"<p>@JAN, @ola</p>", {"jan", "ja", "ola", "\xC5\x82ukasz"}},
      {"<p>@ja</p>", {"jan", "janek", "ja", "\xC5\x82ukasz"}},  // a tag ends the run: longer logins may go on
      {"<p>@janusz</p>", {"jan", "ja", "\xC5\x82ukasz"}},
      {"<p>Q&amp;A</p>", {"\xC5\x82ukasz"}},
      {"<p>&#64;ola</p>", {"jan", "janek", "ja", "ola", "\xC5\x82ukasz"}},
  };
  for (const Case& c : cases) {
    const MentionSigns signs = html_mention_signs(c.html);
    for (std::size_t i = 0; i < logins.size(); ++i) {
      EXPECT_EQ(html_may_mention_login(signs, logins[i]), c.may.contains(logins[i])) << c.html << " / " << logins[i];
      EXPECT_EQ(html_may_mention_login(c.html, logins[i]), c.may.contains(logins[i])) << c.html << " / " << logins[i];
    }
  }
}

// Signs read once answer as the markup read for one login, and the index
// finds those logins: an entity after another "&", signs beside an "&", runs
// that several logins begin, and a login twice over.
TEST(HtmlMentionSigns, EntitiesAfterOtherAmpersandsAndManyRuns) {
  const std::vector<std::string> logins = {"ola", "jan", "Janek", "o", "jan", "ja", "zed"};
  const LoginIndex index(logins);
  const std::string_view cases[] = {
      "<p>Q&amp;A &#64;ola</p>",
      "<p>Q&amp;A &commat;ola</p>",
      "<p>Q&amp;A &#x40;ola</p>",
      "<p>@ola &amp; @jan</p>",
      "<p>@janek @o @ZED</p>",
      "<p>Q&amp;A @j</p>",
      "<p>a & b</p>",
      "<p>&</p>",
      "<p>@jan&amp;co</p>",
      "@",
      "<p>@ja",
  };
  for (const std::string_view html : cases) {
    const MentionSigns signs = html_mention_signs(html);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < logins.size(); ++i) {
      const bool may = html_may_mention_login(html, logins[i]);
      EXPECT_EQ(html_may_mention_login(signs, logins[i]), may) << html << " / " << logins[i];
      if (may) expected.push_back(i);
    }
    EXPECT_EQ(index.may_mention(signs), expected) << html;
  }
}

// A list's index finds, from the signs alone, exactly the logins the markup
// may mention: prefixes either way, a sign with no run, logins in upper
// case, twice over, outside ASCII or empty.
TEST(LoginIndex, FindsTheLoginsTheMarkupMayMention) {
  const std::vector<std::string> logins = {"jan", "Janek", "ja", "ola", "\xC5\x82ukasz", "", "jan", "o"};
  const LoginIndex index(logins);
  struct Case {
    std::string_view html;
    std::vector<std::uint32_t> places;
  };
  const Case cases[] = {
      {"<p>no sign</p>", {}},
      {"<p>Q&amp;A</p>", {4}},                            // only a login outside ASCII is left open
      {"<p>@JAN, @ola</p>", {0, 2, 3, 4, 6, 7}},            // "jan," and "ola" each begin or are begun
      {"<p>@ja</p>", {0, 1, 2, 4, 6}},                      // a tag ends the run: longer logins may go on
      {"<p>@janusz and @zed</p>", {0, 2, 4, 6}},
      {"<p>@o</p>", {3, 4, 7}},
      {"<p>@</p><p>@<b>x</b></p>", {0, 1, 2, 3, 4, 6, 7}},  // a sign with no run may be followed by anything
      {"<p>&#64;ola</p>", {0, 1, 2, 3, 4, 6, 7}},           // an entity may write a sign anywhere
      {"<p>mail@example.com</p>", {4}},
  };
  for (const Case& c : cases) {
    const MentionSigns signs = html_mention_signs(c.html);
    EXPECT_EQ(index.may_mention(signs), c.places) << c.html;
    for (std::uint32_t i = 0; i < logins.size(); ++i) {
      EXPECT_EQ(html_may_mention_login(signs, logins[i]), std::ranges::binary_search(c.places, i))
          << c.html << " / " << logins[i];
    }
  }
  EXPECT_EQ(LoginIndex({}).may_mention(html_mention_signs("<p>@jan</p>")), std::vector<std::uint32_t>{});
}

// Pasted runs without blanks hold thousands of "@", each starting a run
// that is the tail of the one before: the signs answer as the markup read
// for one login, and hold no more bytes than the markup.
TEST(LoginIndex, ThousandsOfSignsInOneRun) {
  const std::vector<std::string> logins = {"jan", "Janek", "ja", "ola", "\xC5\x82ukasz", "", "jan", "o"};
  const LoginIndex index(logins);
  const auto times = [](std::string_view unit, std::size_t n) {
    std::string text;
    for (std::size_t k = 0; k < n; ++k) text += unit;
    return text;
  };
  struct Case {
    std::string html;
    std::vector<std::uint32_t> places;
  };
  const Case cases[] = {
      {"<p>" + times("@", 3000) + "</p>", {0, 1, 2, 3, 4, 6, 7}},      // the last sign has no run
      {"<p>" + times("@", 3000) + "OLA</p>", {3, 4, 7}},               // only the last run begins a login
      {"<p>" + times("jan.kowalski@firma.pl,", 2000) + "</p>", {4}},  // every run begins "firma.pl,"
      {"<p>" + times("jan@firma.pl;", 3000) + "</p>", {4}},
      {"<p>" + times("@ja", 3000) + "</p>", {0, 1, 2, 4, 6}},          // each run names "ja" again
      {"<p>" + times("a@", 3000) + "x</p>", {4}},
  };
  for (const Case& c : cases) {
    const MentionSigns signs = html_mention_signs(c.html);
    EXPECT_LE(signs.stretches.size(), c.html.size()) << c.html.substr(0, 40);
    EXPECT_EQ(index.may_mention(signs), c.places) << c.html.substr(0, 40);
    for (std::uint32_t i = 0; i < logins.size(); ++i) {
      const bool may = std::ranges::binary_search(c.places, i);
      EXPECT_EQ(html_may_mention_login(signs, logins[i]), may) << c.html.substr(0, 40) << " / " << logins[i];
      EXPECT_EQ(html_may_mention_login(c.html, logins[i]), may) << c.html.substr(0, 40) << " / " << logins[i];
    }
  }
}

// Asked only about some logins, the text answers for those, in their order.
TEST(MentionedLogins, OnlyThePlacesAsked) {
  const std::vector<std::string> logins = {"jan", "janek", "ola", "o", "\xC5\x82ukasz"};
  struct Case {
    std::string_view text;
    std::vector<std::uint32_t> asked;
    std::vector<std::uint32_t> mentioned;
  };
  const Case cases[] = {
      {"ping @JaN and @ola.", {0, 1, 2, 3, 4}, {0, 2}},
      {"ping @JaN and @ola.", {1, 2}, {2}},
      {"ping @JaN and @ola.", {}, {}},
      {"no sign at all", {0, 2}, {}},
      {"@\xC5\x81UKASZ, @o", {3, 4}, {3, 4}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mentioned_logins(c.text, logins, c.asked), c.mentioned) << c.text;
}

// The quick test may say yes wrongly, never no wrongly; case mapping outside
// ASCII is where a byte scan could miss a mention.
TEST(MayMentionLogin, NeverRulesOutAMention) {
  struct Case {
    std::string_view text;
    std::string_view login;
    bool may;
    bool mentions;
  };
  const Case cases[] = {
      {"ping @JAN now", "jan", true, true},
      {"ask @janek", "jan", true, false},
      {"ask @jab", "jan", false, false},
      {"ask @ja", "jan", false, false},
      {"jan@", "jan", false, false},
      {"no mention of jan", "jan", false, false},
      {"@jan", "", false, false},
      {"@\xE2\x84\xAA" "asia", "kasia", true, true},  // the Kelvin sign is a "k" in lower case
      {"@k", "\xE2\x84\xAA", true, true},
      {"@zed", "\xC5\x82ukasz", true, false},  // a login outside ASCII: any "@" may do
      {"@\xC5\x81UKASZ", "\xC5\x82ukasz", true, true},
      {"first @janek, then @Jan", "jan", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(may_mention_login(c.text, c.login), c.may) << c.text << " / " << c.login;
    EXPECT_EQ(mentions_login(c.text, c.login), c.mentions) << c.text << " / " << c.login;
  }
}

// The markup test may say yes wrongly, never no wrongly, whatever the
// parser makes of tags, entities and white space around the "@".
TEST(HtmlMayMentionLogin, NeverRulesOutAMentionOfTheText) {
  struct Case {
    std::string_view html;
    std::string_view login;
    bool may;
  };
  const Case cases[] = {
      {"<p>ping @JAN now</p>", "jan", true},
      {"<p>ask @jab, mail jan@example.com</p>", "jan", false},
      {"<p>@ja<b>n</b></p>", "jan", true},  // a tag inside the login
      {"<p>@ja&#110;</p>", "jan", true},    // an entity inside the login
      {"<p>&#64;jan</p>", "jan", true},     // entities that write an "@"
      {"<p>&#x40;jan</p>", "jan", true},
      {"<p>&commat;jan</p>", "jan", true},
      {"<p>Q&amp;A: @jab</p>", "jan", false},  // an entity that writes no "@"
      {"<p>@ja\r\nn</p>", "jan", true},
      {"<p>@ja", "jan", true},  // the markup ends inside the login
      {"<!-- @jan -->", "jan", true},  // says yes wrongly: comments are dropped
      {"<p>@âª" "asia</p>", "kasia", true},
      {"<p>@zed</p>", "Åukasz", true},
      {"<p>Q&amp;A</p>", "Åukasz", true},
      {"<p>no sign</p>", "Åukasz", false},
      {"<p>@jan</p>", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(html_may_mention_login(c.html, c.login), c.may) << c.html << " / " << c.login;
    if (c.may) continue;
    EXPECT_FALSE(may_mention_login(html_to_text(c.html), c.login)) << c.html;
    EXPECT_FALSE(may_mention_login(html_to_lines(c.html), c.login)) << c.html;
  }
}

}  // namespace
}  // namespace sanitize
