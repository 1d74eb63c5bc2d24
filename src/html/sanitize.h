// Ticket HTML made safe, and the words of it for the rules that read notes.
//
// Descriptions and notes arrive as HTML written in the ticket server's web
// editor. Every operation here parses its input as an HTML5 fragment (the
// way a browser reads `body.innerHTML`), so unclosed, misnested or hostile
// markup never fails: what cannot be placed is dropped or written as text.
// Output text is written the way HTML writes text: "&" as "&amp;", "<" as
// "&lt;", ">" as "&gt;" and the no-break space as "&nbsp;".
//
// The tree is walked without recursion, so nesting depth costs memory in
// proportion, never stack. All functions are pure and thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sanitize {

// The ticket's HTML made safe to show: only the tags and attributes of the
// ticket rules stay (no script, style, event handler, form or frame),
// images keep only alt, data-att, lang and title, pre and code keep only the
// classes that name a code language, every link gets
// rel="noopener noreferrer", links whose scheme is not on the allowed list
// lose their address, and relative links are resolved against `base_url`
// (the server's base URL; trailing slashes count as one). A base that does
// not read as a web URL leaves relative links as written. Last, a paragraph
// that ends in a blank and "&gt;" right before a quoted block loses that
// quote sign. Cleaning the output again changes nothing.
[[nodiscard]] std::string clean_ticket_html(std::string_view html, std::string_view base_url);

// The fragment as Markdown (CommonMark with pipe tables), without white
// space at either end. "#" headings, "**bold**", "*emphasis*", "~~struck~~",
// backtick code, fenced code blocks with the language of their class,
// "- " and "1. " lists, "> " quotes, "[text](url)" links, "![alt](src)"
// images and "  " line breaks; Markdown signs in the text are escaped with a
// backslash. Script and style are left out. It converts what it is given:
// clean the HTML first when it comes from outside.
[[nodiscard]] std::string html_to_markdown(std::string_view html);

// The text content of the fragment: every tag removed with its content kept,
// except script and style, whose content goes too; comments removed. No line
// breaks are added for block elements: "<p>a</p><p>b</p>" gives "ab".
[[nodiscard]] std::string html_to_text(std::string_view html);

// Whether `html_to_text` of the fragment, trimmed of white space at both
// ends, is not empty. Plain markup is decided by a scan of the bytes; the
// rest is parsed as `html_to_text` parses it.
[[nodiscard]] bool carries_text(std::string_view html);

// The text content line by line: a line feed after each "</p>", "<br>",
// "<br/>", "<br />", "</div>" and "</li>" as written (lower case, exactly
// those forms); blockquote, script and style removed with their content;
// lines that begin with "&gt;" after their leading white space (quoted lines)
// dropped. Lines are joined with a line feed, with none at the end.
[[nodiscard]] std::string html_to_lines(std::string_view html);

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
