#include "html/text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "html/sanitize_plain.h"
#include "html/serialize.h"
#include "html/tree.h"
#include "text/unicode.h"

namespace sanitize {
namespace {

using tree::is_html_space;

// Blocks, cells, list items and line breaks: the words on either side of
// one are never one word ("<p>Pozdrawiam</p><p>Jan</p>").
const tree::TagSet& parting_tags() {
  static const tree::TagSet tags = tree::tag_set(
      {GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE,    GUMBO_TAG_ASIDE,   GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BR,
       GUMBO_TAG_CAPTION, GUMBO_TAG_CENTER,     GUMBO_TAG_DD,      GUMBO_TAG_DETAILS,    GUMBO_TAG_DIV,
       GUMBO_TAG_DL,      GUMBO_TAG_DT,         GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER,
       GUMBO_TAG_H1,      GUMBO_TAG_H2,         GUMBO_TAG_H3,      GUMBO_TAG_H4,         GUMBO_TAG_H5,
       GUMBO_TAG_H6,      GUMBO_TAG_HEADER,     GUMBO_TAG_HGROUP,  GUMBO_TAG_HR,         GUMBO_TAG_LI,
       GUMBO_TAG_MAIN,    GUMBO_TAG_NAV,        GUMBO_TAG_OL,      GUMBO_TAG_P,          GUMBO_TAG_PRE,
       GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY,    GUMBO_TAG_TABLE,   GUMBO_TAG_TBODY,      GUMBO_TAG_TD,
       GUMBO_TAG_TFOOT,   GUMBO_TAG_TH,         GUMBO_TAG_THEAD,   GUMBO_TAG_TR,         GUMBO_TAG_UL});
  return tags;
}

const serialize::Policy& text_policy() {
  static const serialize::Policy policy{
      .allowed = {}, .removed = tree::tag_set({GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE}), .parted = parting_tags()};
  return policy;
}

const serialize::Policy& lines_policy() {
  static const serialize::Policy policy{
      .allowed = {},
      .removed = tree::tag_set({GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE}),
      .parted = parting_tags()};
  return policy;
}

constexpr std::array<std::string_view, 6> kLineBreakTags{"</p>", "<br>", "<br/>", "<br />", "</div>", "</li>"};

std::string with_line_feeds_after(std::string_view html, std::string_view tag) {
  std::string out;
  out.reserve(html.size() + 64);
  std::size_t copied = 0;
  for (std::size_t at = html.find(tag); at != std::string_view::npos; at = html.find(tag, copied)) {
    std::size_t end = at + tag.size();
    out.append(html.substr(copied, end - copied));
    out.push_back('\n');
    copied = end;
  }
  out.append(html.substr(copied));
  return out;
}

// Tags that leave the tokenizer reading text and keep their content as text:
// no raw-text, foreign, form or frame element among them.
constexpr std::array<std::string_view, 34> kPlainTags{
    "a",  "abbr", "b",  "blockquote", "br", "code", "dd",    "del",   "div",   "dl",    "dt", "em",
    "h1", "h2",   "h3", "h4",         "h5", "h6",   "hr",    "i",     "ins",   "li",    "ol", "p",
    "pre", "s",   "small", "span",    "strike", "strong", "sub", "sup", "u", "ul"};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The end of a plain start or end tag opening at `at` (one past its ">"), the
// way the tokenizer reads a tag's attributes; none for any other markup, an
// unknown name or a tag the input ends inside.
std::optional<std::size_t> plain_tag_end(std::string_view html, std::size_t at) {
  std::size_t i = at + 1;
  if (i < html.size() && html[i] == '/') ++i;
  if (i >= html.size() || !is_ascii_letter(html[i])) return std::nullopt;
  std::string name;
  for (; i < html.size() && !is_html_space(html[i]) && html[i] != '/' && html[i] != '>'; ++i) {
    if (name.size() > 10) return std::nullopt;
    name.push_back(static_cast<char>(html[i] | (is_ascii_letter(html[i]) ? 0x20 : 0)));
  }
  if (std::ranges::find(kPlainTags, name) == kPlainTags.end()) return std::nullopt;
  // The attributes as the tokenizer reads them: a quote opens a value that
  // may hold ">" only where a value may begin, right after "=" that follows
  // an attribute's name; anywhere else it is an ordinary character.
  enum class State { BeforeName, Name, AfterName, BeforeValue, Quoted, Unquoted, AfterQuoted };
  State state = State::BeforeName;
  char quote = 0;
  for (; i < html.size(); ++i) {
    const char c = html[i];
    if (state == State::Quoted) {
      if (c == quote) state = State::AfterQuoted;
      continue;
    }
    if (c == '>') return i + 1;
    const bool space = is_html_space(c);
    switch (state) {
      case State::BeforeName:
        if (!space && c != '/') state = State::Name;
        break;
      case State::Name:
      case State::AfterName:
        if (c == '=') state = State::BeforeValue;
        else if (space) state = State::AfterName;
        else if (c == '/') state = State::BeforeName;
        else state = State::Name;
        break;
      case State::BeforeValue:
        if (c == '"' || c == '\'') {
          quote = c;
          state = State::Quoted;
        } else if (!space) {
          state = State::Unquoted;
        }
        break;
      case State::Unquoted:
        if (space) state = State::BeforeName;
        break;
      case State::AfterQuoted:
        state = space || c == '/' ? State::BeforeName : State::Name;
        break;
      case State::Quoted: break;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string detail::parsed_text(std::string_view html) { return serialize::write(html, text_policy()); }

std::string detail::parsed_line_text(std::string_view html) {
  std::string marked(html);
  for (std::string_view tag : kLineBreakTags) marked = with_line_feeds_after(marked, tag);
  return serialize::write(marked, lines_policy());
}

std::string html_to_text(std::string_view html) {
  if (auto text = plain::text(html)) return *std::move(text);
  return detail::parsed_text(html);
}

bool carries_text(std::string_view html) {
  // Text outside markup is the fragment's own: a printable ASCII character
  // there is kept whatever comes before or after it. Other bytes may be
  // white space or dropped; entities, comments and other tags may hide or
  // make text: all of those are left to the parser.
  bool blank = true;
  for (std::size_t i = 0; i < html.size();) {
    const char c = html[i];
    if (c == '<') {
      const auto end = plain_tag_end(html, i);
      if (!end) return !unicode::trim_white_space(html_to_text(html)).empty();
      i = *end;
      continue;
    }
    if (c == '&') return !unicode::trim_white_space(html_to_text(html)).empty();
    if (c > ' ' && c < '\x7F') return true;
    blank = blank && is_html_space(c);
    ++i;
  }
  return !blank && !unicode::trim_white_space(html_to_text(html)).empty();
}

std::string html_to_lines(std::string_view html) {
  auto plain = plain::line_text(html);
  const std::string text = plain ? *std::move(plain) : detail::parsed_line_text(html);

  std::string out;
  std::size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    std::size_t lead = 0;
    while (lead < line.size()) {
      std::size_t next = lead;
      if (!unicode::is_white_space(unicode::next(line, next))) break;
      lead = next;
    }
    if (!line.substr(lead).starts_with("&gt;")) {
      if (!first) out.push_back('\n');
      out.append(line);
      first = false;
    }
    start = end + 1;
  }
  return out;
}

}  // namespace sanitize
