/*
 * Cleans a ticket's HTML in three steps. First it writes the HTML through a fixed policy that
 * allows a list of tags, drops script and style, and resolves references against a base URL when
 * that URL is a web URL with a host. Next it reads the result again while the writer reports
 * rearranging, with up to four extra readings. Last it strips stray "&gt;" signs from paragraphs
 * that stand right before a quoted block.
 */
#include "html/clean.h"

#include <string>

#include "html/serialize.h"
#include "html/url.h"
#include "text/unicode.h"

namespace sanitize {
namespace {

// The policy is built once in a function-local static. clean_ticket_html copies it by value before
// setting a base, so the shared policy never changes.
const serialize::Policy& ticket_policy_tags() {
  static const serialize::Policy policy{
      .allowed = tree::tag_set({GUMBO_TAG_A,       GUMBO_TAG_ABBR,    GUMBO_TAG_ACRONYM,    GUMBO_TAG_AREA,
                          GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,   GUMBO_TAG_B,          GUMBO_TAG_BDI,
                          GUMBO_TAG_BDO,     GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BR,      GUMBO_TAG_CAPTION,
                          GUMBO_TAG_CENTER,  GUMBO_TAG_CITE,    GUMBO_TAG_CODE,       GUMBO_TAG_COL,
                          GUMBO_TAG_COLGROUP, GUMBO_TAG_DATA,   GUMBO_TAG_DD,         GUMBO_TAG_DEL,
                          GUMBO_TAG_DETAILS, GUMBO_TAG_DFN,     GUMBO_TAG_DIV,        GUMBO_TAG_DL,
                          GUMBO_TAG_DT,      GUMBO_TAG_EM,      GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,
                          GUMBO_TAG_FOOTER,  GUMBO_TAG_H1,      GUMBO_TAG_H2,         GUMBO_TAG_H3,
                          GUMBO_TAG_H4,      GUMBO_TAG_H5,      GUMBO_TAG_H6,         GUMBO_TAG_HEADER,
                          GUMBO_TAG_HGROUP,  GUMBO_TAG_HR,      GUMBO_TAG_I,          GUMBO_TAG_IMG,
                          GUMBO_TAG_INS,     GUMBO_TAG_KBD,     GUMBO_TAG_LI,         GUMBO_TAG_MAP,
                          GUMBO_TAG_MARK,    GUMBO_TAG_NAV,     GUMBO_TAG_OL,         GUMBO_TAG_P,
                          GUMBO_TAG_PRE,     GUMBO_TAG_Q,       GUMBO_TAG_RP,         GUMBO_TAG_RT,
                          GUMBO_TAG_RTC,     GUMBO_TAG_RUBY,    GUMBO_TAG_S,          GUMBO_TAG_SAMP,
                          GUMBO_TAG_SMALL,   GUMBO_TAG_SPAN,    GUMBO_TAG_STRIKE,     GUMBO_TAG_STRONG,
                          GUMBO_TAG_SUB,     GUMBO_TAG_SUMMARY, GUMBO_TAG_SUP,        GUMBO_TAG_TABLE,
                          GUMBO_TAG_TBODY,   GUMBO_TAG_TD,      GUMBO_TAG_TH,         GUMBO_TAG_THEAD,
                          GUMBO_TAG_TIME,    GUMBO_TAG_TR,      GUMBO_TAG_TT,         GUMBO_TAG_U,
                          GUMBO_TAG_UL,      GUMBO_TAG_VAR,     GUMBO_TAG_WBR}),
      .removed = tree::tag_set({GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE}),
      .references = true,
  };
  return policy;
}

// Steps back one code point at a time through unicode::previous and stops at the first point that
// is not white space. So "ab \n" gives "ab", and empty or all-white text gives "".
std::string_view trim_end_white_space(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t at = end;
    if (!unicode::is_white_space(unicode::previous(text, at))) break;
    end = at;
  }
  return text.substr(0, end);
}

// A paragraph that ends in a blank and "&gt;" right before a quoted block
// loses that stray quote sign (each of them, when several stand in a row).
std::string without_quote_sign(std::string_view piece) {
  // `aside` keeps the trailing white space so it can be written back after the new "</p>".
  std::string_view body = trim_end_white_space(piece);
  std::string_view aside = piece.substr(body.size());
  if (!body.ends_with("</p>")) return std::string(piece);
  std::string_view text = body.substr(0, body.size() - 4);
  bool changed = false;
  for (;;) {
    std::string_view trimmed = trim_end_white_space(text);
    // A sign counts only when white space comes before it. "<p>see &gt;</p>" becomes "<p>see</p>",
    // but "<p>a&gt;</p>" and "<p>&gt;</p>" stay as they are, because 'a' or '>' comes before the
    // sign.
    if (!trimmed.ends_with("&gt;")) break;
    std::string_view before = trimmed.substr(0, trimmed.size() - 4);
    std::size_t at = before.size();
    if (before.empty() || !unicode::is_white_space(unicode::previous(before, at))) break;
    text = trim_end_white_space(before);
    changed = true;
  }
  if (!changed) return std::string(piece);
  std::string out(text);
  out += "</p>";
  out += aside;
  return out;
}

std::string without_quote_signs(std::string_view html) {
  constexpr std::string_view kQuote = "<blockquote";
  std::string out;
  out.reserve(html.size());
  std::size_t start = 0;
  // Each piece before a "<blockquote" is checked, and the tag text itself is copied as it stands.
  // Text after the last one comes before no quote, so it is appended unchanged.
  for (std::size_t at = html.find(kQuote); at != std::string_view::npos; at = html.find(kQuote, start)) {
    out += without_quote_sign(html.substr(start, at - start));
    out += kQuote;
    start = at + kQuote.size();
  }
  out.append(html.substr(start));
  return out;
}

}  // namespace

std::string clean_ticket_html(std::string_view html, std::string_view base_url) {
  std::string base_text(base_url);
  while (base_text.ends_with('/')) base_text.pop_back();
  base_text.push_back('/');
  auto base = url::parse(base_text);
  serialize::Policy policy = ticket_policy_tags();
  // policy.base points into `base`, which lives until the function returns and so lasts through
  // every write below. Without a web scheme and a host, the policy has no base.
  if (base && url::is_web_scheme(base->scheme) && base->host) policy.base = &*base;
  bool rearranged = false;
  std::string cleaned = serialize::write(html, policy, &rearranged);
  // More readings settle what dropping such elements, or the parser moving
  // them out of a table, left, so cleaning the result again changes
  // nothing; a reading that rearranges nothing ends them.
  for (int reading = 0; rearranged && reading < 4; ++reading) {
    // The flag is reset so that only this reading's own rearranging keeps the loop going. Counting
    // the first write, that makes five readings at most.
    rearranged = false;
    cleaned = serialize::write(cleaned, policy, &rearranged);
  }
  // Quote signs are stripped once, from the final text, after the readings have settled.
  return without_quote_signs(cleaned);
}

}  // namespace sanitize
