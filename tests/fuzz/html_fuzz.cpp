// Ticket HTML cleaning: the output, parsed again as a browser would, holds
// only allowed tags, attributes and link schemes; cleaning it again changes
// nothing; the text forms and the Markdown never fail; and the parsed tree
// stays within its bounds of depth whatever the markup.
#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "html/bound.h"
#include "html/clean.h"
#include "html/login_mentions.h"
#include "html/markdown.h"
#include "html/sanitize_plain.h"
#include "html/text.h"
#include "html/text_tables.h"
#include "html/tree.h"
#include "text/unicode.h"

namespace {

constexpr std::string_view kBase = "https://tickets.example.com/redmine";

constexpr std::array<std::string_view, 75> kTags = {
    "a",      "abbr",    "acronym", "area",   "article", "aside",  "b",       "bdi",      "bdo",    "blockquote",
    "br",     "caption", "center",  "cite",   "code",    "col",    "colgroup", "data",    "dd",     "del",
    "details", "dfn",    "div",     "dl",     "dt",      "em",     "figcaption", "figure", "footer", "h1",
    "h2",     "h3",      "h4",      "h5",     "h6",      "header", "hgroup",  "hr",       "i",      "img",
    "ins",    "kbd",     "li",      "map",    "mark",    "nav",    "ol",      "p",        "pre",    "q",
    "rp",     "rt",      "rtc",     "ruby",   "s",       "samp",   "small",   "span",     "strike", "strong",
    "sub",    "summary", "sup",     "table",  "tbody",   "td",     "th",      "thead",    "time",   "tr",
    "tt",     "u",       "ul",      "var",    "wbr"};

constexpr std::array<std::string_view, 25> kSchemes = {
    "bitcoin", "ftp",  "ftps", "geo",  "http",  "https", "im",     "irc",   "ircs",        "magnet",
    "mailto",  "mms",  "mx",   "news", "nntp",  "openpgp4fpr", "sip", "sms", "smsto", "ssh",
    "tel",     "url",  "webcal", "wtai", "xmpp"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

bool attribute_allowed(std::string_view tag, std::string_view name) {
  struct Allowed {
    std::string_view tag;
    std::string_view names;  // space-separated, each also framed by spaces
  };
  static constexpr Allowed kPerTag[] = {
      {"a", " href hreflang rel "},
      {"bdo", " dir "},
      {"blockquote", " cite "},
      {"col", " align char charoff span "},
      {"colgroup", " align char charoff span "},
      {"del", " cite datetime "},
      {"ins", " cite datetime "},
      {"hr", " align size width "},
      {"img", " alt data-att "},
      {"ol", " start "},
      {"q", " cite "},
      {"table", " align char charoff summary "},
      {"tbody", " align char charoff "},
      {"thead", " align char charoff "},
      {"tr", " align char charoff "},
      {"td", " align char charoff colspan headers rowspan "},
      {"th", " align char charoff colspan headers rowspan scope "},
      {"pre", " class "},
      {"code", " class "},
  };
  if (name == "lang" || name == "title") return true;
  for (const Allowed& a : kPerTag)
    if (a.tag == tag && a.names.find(" " + std::string(name) + " ") != std::string_view::npos) return true;
  return false;
}

// The scheme of a URL as a browser reads it (after dropping tabs and line
// feeds and leading blanks), or empty for a relative URL.
std::string scheme_of(std::string_view url) {
  std::string plain;
  for (const char c : url)
    if (c != '\t' && c != '\n' && c != '\r') plain += c;
  const std::size_t start = plain.find_first_not_of(" \f");
  if (start == std::string::npos) return {};
  std::string scheme;
  for (std::size_t i = start; i < plain.size(); ++i) {
    const char c = plain[i];
    if (c == ':') return scheme;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return {};
}

void check_node(const GumboNode* node) {
  if (node->type == GUMBO_NODE_COMMENT) FUZZ_CHECK(!"a comment survived the cleaning");
  if (node->type != GUMBO_NODE_ELEMENT) return;
  const GumboElement& element = node->v.element;
  std::string tag;
  if (element.tag == GUMBO_TAG_UNKNOWN) {
    GumboStringPiece name = element.original_tag;
    gumbo_tag_from_original_text(&name);
    tag.assign(name.data, name.length);
    for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  } else {
    tag = gumbo_normalized_tagname(element.tag);
  }
  const bool root = tag == "html" || tag == "head" || tag == "body";
  if (!root) {
    FUZZ_CHECK(element.tag_namespace == GUMBO_NAMESPACE_HTML);
    FUZZ_CHECK(listed(kTags, tag));
  }
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
    const std::string_view name = attribute->name;
    FUZZ_CHECK(!root);
    FUZZ_CHECK(attribute_allowed(tag, name));
    if (name == "href" || name == "cite") {
      const std::string scheme = scheme_of(attribute->value);
      FUZZ_CHECK(scheme.empty() || listed(kSchemes, scheme));
    }
  }
  for (unsigned i = 0; i < element.children.length; ++i)
    check_node(static_cast<const GumboNode*>(element.children.data[i]));
}

// The most elements open around a node of the fragment's tree.
std::size_t depth_of(std::string_view html) {
  const sanitize::tree::Fragment fragment(html);
  std::size_t depth = 0;
  std::size_t most = 0;
  sanitize::tree::walk(
      fragment.root(),
      [&](const GumboNode* node) {
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) most = std::max(most, ++depth);
        return true;
      },
      [&](const GumboNode*) { --depth; });
  return most;
}

bool is_word_char(char32_t c) { return c == '-' || c == '_' || unicode::is_alphanumeric(c); }

// A mention read the plain way: the whole text and the login lower-cased,
// then every "@login" with what stands on both sides.
bool mentions_by_chars(std::string_view text, std::string_view login) {
  if (login.empty()) return false;
  const std::u32string haystack = unicode::to_chars(unicode::to_lower(text));
  const std::u32string needle = unicode::to_chars(unicode::to_lower(std::string("@").append(login)));
  for (std::size_t at = haystack.find(needle); at != std::u32string::npos; at = haystack.find(needle, at + 1)) {
    const std::size_t end = at + needle.size();
    const bool before = at == 0 || (!is_word_char(haystack[at - 1]) && haystack[at - 1] != '.');
    const bool after = end == haystack.size() || (!is_word_char(haystack[end]) && haystack[end] != '.') ||
                       (haystack[end] == '.' && (end + 1 == haystack.size() || !is_word_char(haystack[end + 1])));
    if (before && after) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html = fuzz::bytes(data, size);
  const std::string cleaned = sanitize::clean_ticket_html(html, kBase);
  FUZZ_CHECK(sanitize::clean_ticket_html(cleaned, kBase) == cleaned);

  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, cleaned.data(), cleaned.size());
  check_node(output->root);
  gumbo_destroy_output(&kGumboDefaultOptions, output);

  // Past the bound of open elements a new one goes in as a sibling; the
  // formatting elements a block reopens, a table's implied sections and
  // rows and a column group may stand on top of that.
  FUZZ_CHECK(depth_of(html) <= sanitize::bound::kMostDepth + sanitize::bound::kMostReopened + 4);
  (void)sanitize::html_to_markdown(html);
  (void)sanitize::html_to_markdown(cleaned);

  const std::string text = sanitize::html_to_text(html);
  FUZZ_CHECK(text.find('<') == std::string::npos);
  FUZZ_CHECK(sanitize::carries_text(html) == !unicode::trim_white_space(text).empty());
  const std::string lines = sanitize::html_to_lines(html);
  FUZZ_CHECK(lines.find('<') == std::string::npos);
  // Markup read without the parser reads as the parser reads it.
  if (const auto plain = sanitize::plain::text(html)) FUZZ_CHECK(*plain == sanitize::detail::parsed_text(html));
  if (const auto plain = sanitize::plain::line_text(html))
    FUZZ_CHECK(*plain == sanitize::detail::parsed_line_text(html));
  for (const std::string_view markup : {html, std::string_view(cleaned)}) {
    if (const auto plain = sanitize::detail::plain_tables(markup))
      FUZZ_CHECK(*plain == sanitize::detail::parsed_tables(markup));
  }
  const std::vector<std::string> logins = {"jan.kowalski", "k", "\xC5\x82ukasz", "jan", "i"};
  for (const std::string_view form : {std::string_view(html), std::string_view(text), std::string_view(lines)}) {
    const std::vector<bool> mentioned = sanitize::mentioned_logins(form, logins);
    for (std::size_t i = 0; i < logins.size(); ++i) {
      FUZZ_CHECK(mentioned[i] == mentions_by_chars(form, logins[i]));
      FUZZ_CHECK(sanitize::mentions_login(form, logins[i]) == mentioned[i]);
    }
  }
  const sanitize::MentionSigns signs = sanitize::html_mention_signs(html);
  for (const std::string& login : logins)
    FUZZ_CHECK(sanitize::html_may_mention_login(signs, login) == sanitize::html_may_mention_login(html, login));
  const std::vector<std::uint32_t> may = sanitize::LoginIndex(logins).may_mention(signs);
  for (std::uint32_t i = 0; i < logins.size(); ++i)
    FUZZ_CHECK(std::ranges::binary_search(may, i) == sanitize::html_may_mention_login(signs, logins[i]));
  FUZZ_CHECK(sanitize::mentioned_logins(text, logins, may) == [&] {
    std::vector<std::uint32_t> mentioned;
    for (const std::uint32_t i : may)
      if (sanitize::mentions_login(text, logins[i])) mentioned.push_back(i);
    return mentioned;
  }());
  for (const std::string_view login : {"jan.kowalski", "k", "\xC5\x82ukasz"}) {
    FUZZ_CHECK(!sanitize::mentions_login(html, login) || sanitize::may_mention_login(html, login));
    FUZZ_CHECK(!sanitize::mentions_login(text, login) || sanitize::may_mention_login(text, login));
    FUZZ_CHECK(sanitize::html_may_mention_login(html, login) ||
               (!sanitize::may_mention_login(text, login) && !sanitize::may_mention_login(lines, login)));
  }
  return 0;
}
