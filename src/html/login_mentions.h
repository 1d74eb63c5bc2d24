// Mentions of a user's login ("@jan") in a text, and the cheap tests that
// rule a mention out before the text is parsed or lower-cased.
//
//   mentions_login("Thanks @Jan.", "jan")             // true: any case, a sentence's end
//   mentions_login("mail jan@x.pl, @janek", "jan")    // false: neither is the whole login
//   html_may_mention_login("<p>@ja<b>n</b></p>", "jan")  // true: the text may go on past the tag
//
// Pure and thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sanitize {

// Whether `text` mentions the user `login` as "@login", as a whole word and
// in any letter case. The character before the "@" must be neither a word
// character (letters, digits, "-", "_") nor "."; after the login may come the
// end, a character that is neither, or a "." that ends the sentence (followed
// by the end or by a character that is not a word character). An empty login
// is never mentioned.
[[nodiscard]] bool mentions_login(std::string_view text, std::string_view login);

// Per login of `logins`, in order, `mentions_login(text, login)`, the text's
// "@" signs found once for all of them.
[[nodiscard]] std::vector<bool> mentioned_logins(std::string_view text, std::span<const std::string> logins);
// Of the logins at `places` (ascending), the places of those the text
// mentions, in the same order.
[[nodiscard]] std::vector<std::uint32_t> mentioned_logins(std::string_view text, std::span<const std::string> logins,
                                                          std::span<const std::uint32_t> places);

// False only when `mentions_login` is false: no "@" in the text is followed
// by the login in ASCII letters of any case, nor by a byte outside ASCII
// within the login's length. A cheap test to ask before it.
[[nodiscard]] bool may_mention_login(std::string_view text, std::string_view login);

// False only when `may_mention_login` is false for the text of the fragment,
// both as `html_to_text` and as `html_to_lines` give it, decided from the
// markup without parsing it: every "@" of the text is one of the markup's,
// and the text after it is the markup's own bytes up to the first tag,
// entity, white space or byte outside printable ASCII. An entity that may
// stand for an "@" leaves the answer to the parsed text.
[[nodiscard]] bool html_may_mention_login(std::string_view html, std::string_view login);

// What of the markup decides `html_may_mention_login` for any login, read
// once to be asked for many.
struct MentionSigns {
  bool any = false;     // an "@" or an "&" anywhere
  bool entity = false;  // an entity that may write an "@"
  // After each "@", lower-cased, the markup's own bytes up to the first
  // tag, entity, white space or byte outside printable ASCII: a run. A later
  // "@" of the same stretch of such bytes starts a tail of the run before
  // it, so each stretch is kept once, ended by a zero byte, and every "@"
  // within it starts one more run: a line of "@" costs its length, not its
  // square.
  std::string stretches;
};
[[nodiscard]] MentionSigns html_mention_signs(std::string_view html);
// `html_may_mention_login` of the markup the signs were read from.
[[nodiscard]] bool html_may_mention_login(const MentionSigns& signs, std::string_view login);

// A list of logins arranged so that a markup's signs are looked up in it
// once, instead of asking `html_may_mention_login` of every login: each run
// is compared only with the ASCII logins that start with its first byte.
//
//   const LoginIndex team({"jan", "janek", "ola"});
//   team.may_mention(html_mention_signs("<p>@Jan</p>"));  // {0, 1}: "janek" may go on past the tag
class LoginIndex {
 public:
  explicit LoginIndex(std::span<const std::string> logins);
  // The places of the logins for which `html_may_mention_login(signs, login)`
  // holds, ascending.
  [[nodiscard]] std::vector<std::uint32_t> may_mention(const MentionSigns& signs) const;

 private:
  struct Entry {
    std::string lower;
    std::uint32_t place = 0;
  };
  std::vector<Entry> ascii_;                // by lower-cased login, then place
  std::array<std::uint32_t, 129> starts_{};  // by first byte, where its logins begin in `ascii_`
  std::vector<std::uint32_t> wide_;         // logins with a byte outside ASCII: any sign may mention them
  std::vector<std::uint32_t> named_;        // every login that is not empty
};

}  // namespace sanitize
