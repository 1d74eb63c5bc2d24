/*
 * Checks the text helpers. format fills the named server words and then the positional holes,
 * while fill_holes fills only positional holes from a list of strings.
 */
#include "core/texts.h"

#include <gtest/gtest.h>

#include "velloran/instance.h"

namespace {

TEST(Texts, ServerWordsFollowTheKind) {
  constexpr std::string_view text = "{server}|{server_label}|{a_server}";
  EXPECT_EQ(texts::format(text, texts::server_words(true)), "Redmine|Redmine|a Redmine");
  EXPECT_EQ(texts::format(text, texts::server_words(false)), "Easy8|Easy8 (Easy Redmine)|an Easy8");

  // server_words without an argument follows the instance's Redmine flag, and the test leaves that
  // flag false when it ends.
  instance::set_redmine_flag(true);
  EXPECT_EQ(texts::server_words().word, "Redmine");
  instance::set_redmine_flag(false);
  EXPECT_EQ(texts::server_words().word, "Easy8");
}

TEST(Texts, TextsArePickedByLanguageAndFilledByPosition) {
  constexpr texts::ByLanguage<std::string_view> kTicket{
      .en = "Ticket #{} is not on {server}; {} left.",
      .pl = "Zgłoszenia #{} nie ma w {server}; zostało {}.",
  };
  const auto& easy8 = texts::server_words(false);
  // Arguments of any printable type, such as 42, 2.5 or "3 h", fill the {} holes in order, and
  // {server} comes from the words passed.
  EXPECT_EQ(texts::format(kTicket[texts::Language::En], easy8, 42, 2.5), "Ticket #42 is not on Easy8; 2.5 left.");
  EXPECT_EQ(texts::format(kTicket[texts::Language::Pl], easy8, 42, "3 h"), "Zgłoszenia #42 nie ma w Easy8; zostało 3 h.");
}

TEST(Texts, HolesAreFilledInOrderWithWhatThereIs) {
  struct Case {
    std::string_view pattern;
    std::initializer_list<std::string_view> args;
    std::string_view expected;
  };
  // A hole with no argument stays as {} and extra arguments are dropped. {{ is no escape: only the
  // {} after it is filled.
  const Case cases[] = {
      {"{} mentioned you", {"Anna"}, "Anna mentioned you"},
      {"Wzmianka o Tobie: {}", {"Łucja"}, "Wzmianka o Tobie: Łucja"},
      {"#{} {} ({})", {"12", "Login", ""}, "#12 Login ()"},
      {"{}{}", {"a", "b"}, "ab"},
      {"{} and {}", {"one"}, "one and {}"},
      {"{} only", {"one", "two"}, "one only"},
      {"no hole", {"left out"}, "no hole"},
      {"{{} x", {"y"}, "{y x"},
      {"", {"z"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(texts::fill_holes(c.pattern, c.args), c.expected) << c.pattern;
}

}  // namespace
