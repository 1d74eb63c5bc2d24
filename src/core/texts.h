// The texts of this program by language and by server kind.
//
// Texts for the user come in English and Polish, as `lang.json` says (none
// counts as English); texts that name the ticket server use the words of
// the process-wide server kind (core/server_kind.h). Each module keeps its own
// texts as data in one table, an English and a Polish entry side by side:
//
//   constexpr texts::ByLanguage<std::string_view> kNoConnection{
//       .en = "Velloran is not connected to {a_server} server. ...",
//       .pl = "Velloran nie ma połączenia z serwerem {server}. ..."};
//   texts::format(kNoConnection[language], words)
//
// `texts::format` fills the server's words by name: {server} ("Redmine",
// "Easy8"), {server_label} ("Redmine", "Easy8 (Easy Redmine)") and
// {a_server} ("a Redmine", "an Easy8"), then any further arguments by
// position.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <fmt/args.h>
#include <fmt/format.h>

namespace texts {

enum class Language { En, Pl };

// How texts name the ticket server of one kind.
struct ServerWords {
  std::string_view word;          // "Redmine", "Easy8"
  std::string_view label;         // "Redmine", "Easy8 (Easy Redmine)"
  std::string_view with_article;  // "a Redmine", "an Easy8"
};

[[nodiscard]] const ServerWords& server_words(bool redmine);
// The words of the process-wide server kind.
[[nodiscard]] const ServerWords& server_words();

// One text, or any value, in both languages.
template <class T>
struct ByLanguage {
  T en;
  T pl;
  [[nodiscard]] constexpr const T& operator[](Language language) const { return language == Language::Pl ? pl : en; }
};

// `text` with the server's words filled in by name and `args` by position.
template <class... Args>
[[nodiscard]] std::string format(std::string_view text, const ServerWords& words, const Args&... args) {
  fmt::dynamic_format_arg_store<fmt::format_context> store;
  (store.push_back(args), ...);
  store.push_back(fmt::arg("server", words.word));
  store.push_back(fmt::arg("server_label", words.label));
  store.push_back(fmt::arg("a_server", words.with_article));
  return fmt::vformat(text, store);
}

// `pattern` with its "{}" holes filled in order by `args`, in a string sized
// once, for texts made many times a call. Arguments beyond the holes are
// left out, and holes beyond the arguments stay as written.
[[nodiscard]] std::string fill_holes(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace texts
