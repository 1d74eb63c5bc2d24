#include "privacy/mask_text.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "privacy/excerpt.h"
#include "privacy/labels.h"
#include "privacy/secrets.h"
#include "support/mask_world.h"

namespace {

// A team of Jan Kowalski (7), Anna Nowak (3) and the user Piotr Zieliński
// (5); Ewa Lis (2) known from tickets only.
mask::MaskState make_mask_state(files::Level level = files::Level::NoPeople) {
  return testing_support::mask_state(
      {.team = {{"Jan Kowalski", "jkowalski", 7}, {"Anna Nowak", "anowak", 3}, {"Piotr Zieliński", "pzielinski", 5}},
       .outsiders = {{2, "Ewa Lis"}},
       .pseudonyms = {3, {{7, 1}, {3, 2}}},
       .level = level,
       .polish = true});
}

constexpr std::string_view kTicketText =
    "Ania pisała do Kowalskiego i Piotrowi: dzwoń +48 600 700 800, PESEL 44051401359.\n"
    "password: hunter2\n"
    "@jkowalski zobacz https://tracker.example.com/users/7/raw/ghp_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij "
    "albo napisz na biuro@example.com, zadanie <a href=\"/issues/5\">#5</a>.";

TEST(MaskText, EveryPersonSecretAndNumberIsReplacedAndNothingElse) {
  auto state = make_mask_state();
  EXPECT_EQ(mask::mask_text_own_table(state, kTicketText),
            "Person-2 pisała do Person-1 i Person-0: dzwoń [phone 1], PESEL [pesel 1].\n"
            "password: [password]\n"
            "@Person-1 zobacz https://tracker.example.com/users/Person-1/raw/[secret:%20GitHub%20token] "
            "albo napisz na [email], zadanie <a href=\"/issues/5\">#5</a>.");
  EXPECT_TRUE(state.new_pseudonyms.empty());
}

TEST(MaskText, WithPeopleShownOnlySecretsAreMasked) {
  auto state = make_mask_state(files::Level::Full);
  EXPECT_EQ(mask::mask_text_own_table(state, kTicketText),
            "Ania pisała do Kowalskiego i Piotrowi: dzwoń [phone 1], PESEL [pesel 1].\n"
            "password: [password]\n"
            "@jkowalski zobacz https://tracker.example.com/users/7/raw/[secret:%20GitHub%20token] "
            "albo napisz na biuro@example.com, zadanie <a href=\"/issues/5\">#5</a>.");
  // Not normalised either: "e" and a combining acute stay two characters.
  EXPECT_EQ(mask::mask_text_own_table(state, "Caf\u0065\u0301"), "Caf\u0065\u0301");
  auto on = make_mask_state();
  EXPECT_EQ(mask::mask_text_own_table(on, "Caf\u0065\u0301"), "Caf\u00e9");
}

TEST(MaskText, LinksAndTheSegmentsAroundThem) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      // A key word before a link reaches the words after it on the same line.
      {"the token lives at https://x.pl/a then xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa",
       "the token lives at https://x.pl/a then [secret]"},
      {"see https://x.pl/a then xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa",
       "see https://x.pl/a then xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa"},
      {"token\nhttps://x.pl/a xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa", "token\nhttps://x.pl/a xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa"},
      // Escapes of one letter are read as the letter and written back as they were.
      {"https://x.pl/%C5%81ukasz?a=b%2", "https://x.pl/%C5%81ukasz?a=b%2"},
      {"https://x.pl/wiki/Jan_Kowalski", "https://x.pl/wiki/Person-1"},
      {"https://x.pl/%41nna", "https://x.pl/Person-2"},
      {"https://x.pl/?to=biuro@example.com&x=1", "https://x.pl/?to=%5Bemail%5D&x=1"},
      {"xhttps://x.pl/users/7", "xhttps://x.pl/users/Person-1"},
      {"<img src=''>", "<img src=''>"},
      {"<a href='https://x.pl/?password=p4ss'>", "<a href='https://x.pl/?password=[password]'>"},
      {"", ""},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mask::mask_text_own_table(state, c.text), c.expected) << c.text;
  }
}

TEST(MaskText, LettersBeyondAsciiAroundLinks) {
  const std::string token = "ghp_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij";
  const std::string random = "xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa";
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      // A link opens after a blank or a dash, not after a letter or digit of any script.
      {"ż https://x.pl/" + token, "ż https://x.pl/[secret:%20GitHub%20token]"},
      {"—https://x.pl/" + token, "—https://x.pl/[secret:%20GitHub%20token]"},
      {"żhttps://x.pl/" + token, "żhttps://x.pl/[secret: GitHub token]"},
      {"²https://x.pl/" + token, "²https://x.pl/[secret: GitHub token]"},
      // The key word of a line with Polish letters reaches past the link; the next line's does not.
      {"zażółć token https://x.pl/ą potem " + random, "zażółć token https://x.pl/ą potem [secret]"},
      {"token zażółć\nżółw https://x.pl/ą " + random, "token zażółć\nżółw https://x.pl/ą " + random},
      {"<a href=\"/wiki/Zieliński\">Łódź</a>", "<a href=\"/wiki/Person-0\">Łódź</a>"},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mask::mask_text_own_table(state, c.text), c.expected) << c.text;
  }
}

TEST(MaskText, BytesThatAreNoCharacterReadAsReplacement) {
  auto on = make_mask_state();
  EXPECT_EQ(mask::mask_text_own_table(on, "Ania\xff https://x.pl/\xfe"), "Person-2\uFFFD https://x.pl/\uFFFD");
  auto off = make_mask_state(files::Level::Full);
  EXPECT_EQ(mask::mask_text_own_table(off, "Ania\xff x\xe2\x80y"), "Ania\uFFFD x\uFFFD\uFFFDy");
}

TEST(MaskText, CaseMarksFollowThePreposition) {
  auto state = make_mask_state();
  EXPECT_EQ(mask::mask_text(state, "dla Ani, z Kowalskim, Jan", *state.placeholders, true),
            "dla Person-2:gen, z Person-1:ins, Person-1");
}

TEST(MaskText, TablesOfTheWrappers) {
  auto state = make_mask_state();
  EXPECT_EQ(mask::mask_text_own_table(state, "tel. 600700800"), "tel. [phone 1]");
  EXPECT_EQ(mask::mask_text_fresh(state, "tel. 500600700"), "tel. [phone 1]");
  EXPECT_EQ(mask::mask_text_own_table(state, "tel. 500600700, tel. 600700800"), "tel. [phone 2], tel. [phone 1]");

  secrets::PlaceholderTable table;
  EXPECT_EQ(secrets::placeholder_for(table, secrets::MarkerKind::Phone, "111222333"), "[phone 1]");
  EXPECT_EQ(secrets::mask_kept_markers(table, "Oddzwoń \x1Fphone\x1F" "600700800\x1F, nie [phone 7], Ania", state),
            "Oddzwoń [phone 2], nie [phone], Person-2");
}

TEST(MaskExcerpt, OneMaskedLineCutBeforeAWordOrAMarker) {
  const std::string a108(108, 'a'), a115(115, 'a'), a119(119, 'a'), a120(120, 'a');
  std::string polish;
  for (int i = 0; i < 120; ++i) polish += "ł";
  struct Case {
    std::string html;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"<p> \n </p>", ""},
      {"<p>  Ania\n\tpisze&nbsp;tu </p>", "Person-2 pisze tu"},
      {a120, a120},
      {a119 + " b", a119 + "…"},
      {a120 + " b", a120 + "…"},
      {a120 + "a", "…"},
      {polish, polish},
      {a108 + " see 600 700 800 and more", a108 + " see …"},
      {a115 + " [WIP rest", a115 + " [WIP…"},
      {a115 + " [sec rest", a115 + " …"},
      {a108 + " [phone 1] and more", a108 + " [phone] and…"},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mcp::mask_excerpt(state, c.html), c.expected) << c.html;
  }
}

TEST(MaskExcerpt, MarkerBeginnings) {
  struct Case {
    std::string text;
    bool kept;
  };
  const Case cases[] = {{"[", true},          {"[sec", true}, {"[secret: Git", true}, {"[phone]", true},
                        {"[secret: private", true}, {"[WIP", false}, {"[phone]x", false}, {"[ticket", false}};
  for (const Case& c : cases) EXPECT_EQ(mcp::keep_marker_closure(c.text), c.kept) << c.text;
}

}  // namespace
