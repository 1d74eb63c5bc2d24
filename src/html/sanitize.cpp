#include "html/sanitize.h"

#include <gumbo.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "html/sanitize_plain.h"
#include "html/tables.h"
#include "html/url.h"
#include "text/unicode.h"

namespace sanitize {
namespace {

using TagSet = std::bitset<GUMBO_TAG_LAST + 1>;

TagSet tag_set(std::initializer_list<GumboTag> tags) {
  TagSet set;
  for (GumboTag tag : tags) set.set(tag);
  return set;
}

// One parsed fragment, in the context of a body element.
class Fragment {
 public:
  explicit Fragment(std::string_view html) {
    options_.fragment_context = GUMBO_TAG_BODY;
    options_.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options_.max_errors = 0;  // parse errors are never reported; do not collect them
    output_ = gumbo_parse_with_options(&options_, html.data(), html.size());
  }
  ~Fragment() {
    if (output_ != nullptr) gumbo_destroy_output(&options_, output_);
  }
  Fragment(const Fragment&) = delete;
  Fragment& operator=(const Fragment&) = delete;

  // The element whose children are the fragment's nodes.
  [[nodiscard]] const GumboNode* root() const { return output_ == nullptr ? nullptr : output_->root; }

 private:
  GumboOptions options_ = kGumboDefaultOptions;
  GumboOutput* output_ = nullptr;
};

const GumboVector& children_of(const GumboNode* node) {
  return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

// Visits the root's descendants in document order without recursion:
// `enter(node)` for every node reached, returning whether to visit its
// children, then `leave(node)` for each element entered once its children
// are done.
template <class Enter, class Leave>
void walk(const GumboNode* root, Enter&& enter, Leave&& leave) {
  if (root == nullptr) return;
  struct Frame {
    const GumboNode* node;
    unsigned next;
  };
  std::vector<Frame> stack{{root, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    const GumboVector& children = children_of(top.node);
    if (top.next == children.length) {
      const GumboNode* done = top.node;
      stack.pop_back();
      if (!stack.empty()) leave(done);
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(children.data[top.next++]);
    bool is_element = child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE;
    if (enter(child) && is_element) stack.push_back({child, 0});
  }
}

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// The length of the character at `at` when a parser reading it as written
// would replace it with U+FFFD (a control character other than tab, line
// feed and form feed, CR, DEL, a C1 control a reference leaves as it is, a
// non-character), with the code point; 0 otherwise. A numeric reference
// gives such characters, so the cleaned text writes them as references.
std::size_t unreadable_length(std::string_view text, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t k) { return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u; };
  const unsigned lead = byte(0);
  if (lead < 0x20 || lead == 0x7F) {
    code = lead;
    return lead == '\t' || lead == '\n' || lead == '\f' ? 0 : 1;
  }
  if (lead == 0xC2) {
    code = byte(1) & 0x3Fu;
    code |= 0x80;
    return code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D ? 2 : 0;
  }
  if (lead == 0xEF && (byte(1) == 0xB7 || byte(1) == 0xBF)) {
    code = 0xF000 | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    return (code >= 0xFDD0 && code <= 0xFDEF) || code >= 0xFFFE ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    code = ((lead & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
    return (code & 0xFFFE) == 0xFFFE ? 4 : 0;
  }
  return 0;
}

std::string numeric_reference(char32_t code) { return "&#" + std::to_string(static_cast<unsigned long>(code)) + ";"; }

// Text written as HTML text: "&", "<", ">" and the no-break space escaped;
// with `references`, characters a reading would replace written as numeric
// references too.
void append_escaped_text(std::string& out, std::string_view text, bool references) {
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    std::size_t length = 1;
    std::string reference;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '\xC2':
        if (i + 1 < text.size() && text[i + 1] == '\xA0') {
          entity = "&nbsp;";
          length = 2;
          break;
        }
        [[fallthrough]];
      default:
        if (char32_t code = 0; references && (length = unreadable_length(text, i, code)) > 0) {
          reference = numeric_reference(code);
          entity = reference;
        }
        break;
    }
    if (entity.empty()) continue;
    out.append(text.substr(copied, i - copied));
    out.append(entity);
    i += length - 1;
    copied = i + 1;
  }
  out.append(text.substr(copied));
}

std::string_view node_text(const GumboNode* node) { return node->v.text.text; }

bool is_text(const GumboNode* node) {
  return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA;
}

// Attribute values written inside double quotes; "<" and ">" are escaped
// too, so no tag-like text ever stands in the output outside a tag, and
// characters a reading would replace are written as numeric references.
void append_escaped_attribute(std::string& out, std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    char32_t code = 0;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        if (c == '\xC2' && i + 1 < value.size() && value[i + 1] == '\xA0') {
          out += "&nbsp;";
          ++i;
        } else if (const std::size_t length = unreadable_length(value, i, code); length > 0) {
          out += numeric_reference(code);
          i += length - 1;
        } else {
          out.push_back(c);
        }
    }
  }
}

// What the sanitiser keeps. Elements in `allowed` stay with the attributes
// of the ticket rules; other elements are dropped with their content kept,
// except those in `removed`, which go with their content. Comments always go.
struct Policy {
  TagSet allowed;
  TagSet removed;
  // Relative links are resolved against it; without one they stay as written.
  const url::Url* base = nullptr;
  // Text characters a reading of the output would replace are written as
  // numeric references, so that reading gives the same text.
  bool references = false;
};

constexpr std::array<std::string_view, 25> kUrlSchemes{
    "bitcoin", "ftp",  "ftps", "geo", "http",   "https", "im",   "irc",     "ircs",   "magnet", "mailto", "mms", "mx",
    "news",    "nntp", "openpgp4fpr", "sip", "sms", "smsto", "ssh", "tel", "url", "webcal", "wtai", "xmpp"};

constexpr std::array<std::string_view, 20> kLanguages{"json", "javascript", "js",   "typescript", "ts",
                                                      "php",  "ruby",       "python", "yaml",     "yml",
                                                      "sql",  "bash",       "shell", "sh",        "xml",
                                                      "html", "css",        "go",   "rust",       "diff"};

bool is_code_class(std::string_view name) {
  if (name.starts_with("language-")) name.remove_prefix(9);
  return std::find(kLanguages.begin(), kLanguages.end(), name) != kLanguages.end();
}

bool is_url_attribute(std::string_view name) { return name == "href" || name == "src" || name == "cite"; }

bool allowed_attribute(GumboTag tag, std::string_view name) {
  if (name == "lang" || name == "title") return true;
  auto any = [&](std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  switch (tag) {
    case GUMBO_TAG_A: return any({"href", "hreflang"});
    case GUMBO_TAG_BDO: return name == "dir";
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_Q: return name == "cite";
    case GUMBO_TAG_COL:
    case GUMBO_TAG_COLGROUP: return any({"align", "char", "charoff", "span"});
    case GUMBO_TAG_DEL:
    case GUMBO_TAG_INS: return any({"cite", "datetime"});
    case GUMBO_TAG_HR: return any({"align", "size", "width"});
    case GUMBO_TAG_IMG: return any({"alt", "data-att"});
    case GUMBO_TAG_OL: return name == "start";
    case GUMBO_TAG_TABLE: return any({"align", "char", "charoff", "summary"});
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TR: return any({"align", "char", "charoff"});
    case GUMBO_TAG_TD: return any({"align", "char", "charoff", "colspan", "headers", "rowspan"});
    case GUMBO_TAG_TH: return any({"align", "char", "charoff", "colspan", "headers", "rowspan", "scope"});
    default: return false;
  }
}

// The link as it may stand in the output, or none when it must go: a URL
// with a scheme keeps its text when the scheme is allowed; a relative one is
// resolved against the base (and kept as written without a base).
std::optional<std::string> clean_url(std::string_view value, const url::Url* base) {
  auto absolute = url::parse(value);
  if (absolute) {
    if (std::find(kUrlSchemes.begin(), kUrlSchemes.end(), absolute->scheme) == kUrlSchemes.end()) return std::nullopt;
    return std::string(value);
  }
  if (absolute.error() != url::ParseError::NoScheme) return std::nullopt;
  if (base == nullptr) return std::string(value);
  auto resolved = url::parse(value, base);
  if (!resolved) return std::nullopt;
  return url::serialize(*resolved);
}

// Whether a link's or image's address may stand in Markdown: relative, or
// with a scheme that the cleaning allows. It is judged as the loosest reader
// of the Markdown may read it: blanks, controls and invisible format
// characters anywhere in it are skipped first, so neither "java\tscript:" nor
// a line separator before the scheme slips one by, and a relative address
// whose first segment holds a ":" counts as naming a scheme.
bool safe_markdown_address(std::string_view value) {
  std::string squeezed;
  squeezed.reserve(value.size());
  std::size_t pos = 0;
  while (pos < value.size()) {
    const std::size_t start = pos;
    const char32_t c = unicode::next(value, pos);
    if (c <= 0x20 || (c >= 0x7f && c <= 0x9f) || unicode::is_white_space(c) ||
        u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR)
      continue;
    squeezed.append(value.substr(start, pos - start));
  }
  auto absolute = url::parse(squeezed);
  if (absolute) return std::find(kUrlSchemes.begin(), kUrlSchemes.end(), absolute->scheme) != kUrlSchemes.end();
  if (absolute.error() != url::ParseError::NoScheme) return false;
  const std::string_view first_segment = std::string_view(squeezed).substr(0, squeezed.find_first_of("/?#"));
  return first_segment.find(':') == std::string_view::npos;
}

// The code classes of a class list, in their order, joined by blanks.
std::string code_classes(std::string_view list) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  std::string kept;
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && is_space(list[i])) ++i;
    std::size_t start = i;
    while (i < list.size() && !is_space(list[i])) ++i;
    std::string_view name = list.substr(start, i - start);
    if (!name.empty() && is_code_class(name)) {
      if (!kept.empty()) kept.push_back(' ');
      kept.append(name);
    }
  }
  return kept;
}

void write_start_tag(std::string& out, const GumboElement& element, const Policy& policy) {
  GumboTag tag = element.tag;
  out.push_back('<');
  out.append(gumbo_normalized_tagname(tag));
  const GumboVector& attributes = element.attributes;
  for (unsigned k = 0; k < attributes.length; ++k) {
    const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[k]);
    if (attribute->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE) continue;
    std::string_view name = attribute->name;
    std::string_view value = attribute->value;
    std::optional<std::string> kept;
    if (name == "class" && (tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_CODE)) {
      kept = code_classes(value);
      if (kept->empty()) continue;
    } else if (!allowed_attribute(tag, name)) {
      continue;
    } else if (is_url_attribute(name)) {
      kept = clean_url(value, policy.base);
      if (!kept) continue;
    }
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    append_escaped_attribute(out, kept ? std::string_view(*kept) : value);
    out.push_back('"');
  }
  if (tag == GUMBO_TAG_A) out.append(" rel=\"noopener noreferrer\"");
  out.push_back('>');
  // A parser drops one line feed right after "<pre>"; write one more so a
  // leading line feed of the content survives the next reading.
  if (tag == GUMBO_TAG_PRE && element.children.length > 0) {
    const auto* first = static_cast<const GumboNode*>(element.children.data[0]);
    if (is_text(first) && node_text(first).starts_with('\n')) out.push_back('\n');
  }
}

bool is_void(GumboTag tag) {
  return tag == GUMBO_TAG_AREA || tag == GUMBO_TAG_BR || tag == GUMBO_TAG_COL || tag == GUMBO_TAG_HR ||
         tag == GUMBO_TAG_IMG || tag == GUMBO_TAG_WBR;
}

// Elements whose removal leaves markup that a parser arranges in another
// way: all but plain inline ones. Dropping `<button>` from
// "<p><button><p>x" leaves a paragraph inside a paragraph, which the next
// reading splits in two.
bool may_rearrange(const GumboNode* node) {
  if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return true;
  switch (node->v.element.tag) {
    case GUMBO_TAG_UNKNOWN:
    case GUMBO_TAG_FONT:
    case GUMBO_TAG_BIG:
    case GUMBO_TAG_LABEL:
    case GUMBO_TAG_ABBR:
    case GUMBO_TAG_OUTPUT:
    case GUMBO_TAG_METER:
    case GUMBO_TAG_PROGRESS:
    case GUMBO_TAG_BLINK:
      return false;
    default:
      return true;
  }
}

// `rearranged` is set when an element was dropped whose absence the next
// reading of the output may arrange differently.
std::string clean(std::string_view html, const Policy& policy, bool* rearranged = nullptr) {
  Fragment fragment(html);
  std::string out;
  out.reserve(html.size());
  walk(
      fragment.root(),
      [&](const GumboNode* node) {
        if (is_text(node)) {
          append_escaped_text(out, node_text(node), policy.references);
          return false;
        }
        if (node->type == GUMBO_NODE_COMMENT) return false;
        GumboTag tag = node->v.element.tag;
        if (policy.removed.test(tag)) return false;
        if (policy.allowed.test(tag)) {
          write_start_tag(out, node->v.element, policy);
        } else if (rearranged != nullptr && may_rearrange(node)) {
          *rearranged = true;
        }
        return true;
      },
      [&](const GumboNode* node) {
        GumboTag tag = node->v.element.tag;
        if (!policy.allowed.test(tag) || is_void(tag)) return;
        out.append("</");
        out.append(gumbo_normalized_tagname(tag));
        out.push_back('>');
      });
  return out;
}

const Policy& ticket_policy_tags() {
  static const Policy policy{
      .allowed = tag_set({GUMBO_TAG_A,       GUMBO_TAG_ABBR,    GUMBO_TAG_ACRONYM,    GUMBO_TAG_AREA,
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
      .removed = tag_set({GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE}),
      .references = true,
  };
  return policy;
}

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
  std::string_view body = trim_end_white_space(piece);
  std::string_view aside = piece.substr(body.size());
  if (!body.ends_with("</p>")) return std::string(piece);
  std::string_view text = body.substr(0, body.size() - 4);
  bool changed = false;
  for (;;) {
    std::string_view trimmed = trim_end_white_space(text);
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
  for (std::size_t at = html.find(kQuote); at != std::string_view::npos; at = html.find(kQuote, start)) {
    out += without_quote_sign(html.substr(start, at - start));
    out += kQuote;
    start = at + kQuote.size();
  }
  out.append(html.substr(start));
  return out;
}

const Policy& text_policy() {
  static const Policy policy{.allowed = {}, .removed = tag_set({GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE})};
  return policy;
}

const Policy& lines_policy() {
  static const Policy policy{.allowed = {},
                             .removed = tag_set({GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE})};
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

bool is_word_char(char32_t c) {
  return c == '-' || c == '_' || (c < 0x80 && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) ||
         unicode::is_alphabetic(c) || unicode::is_numeric(c);
}


// --- Markdown -------------------------------------------------------------

// Marks a block boundary while a Markdown text is built; runs of marks and
// the blanks and line breaks around them become one blank line at the end.
constexpr char kBlock = '\x02';
// Deeper than this, a subtree is written as plain text, so the stack stays
// small however deep the markup.
constexpr int kMaxDepth = 200;

bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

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

std::string_view attribute_of(const GumboNode* node, const char* name) {
  const GumboAttribute* attribute = gumbo_get_attribute(&node->v.element.attributes, name);
  return attribute == nullptr ? std::string_view() : std::string_view(attribute->value);
}

// The text of a subtree as written, without markup (for code and for what
// lies too deep).
std::string raw_text(const GumboNode* node) {
  std::string out;
  if (is_text(node)) return std::string(node_text(node));
  walk(
      node,
      [&](const GumboNode* child) {
        if (is_text(child)) out.append(node_text(child));
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BR) out.push_back('\n');
        return child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE;
      },
      [](const GumboNode*) {});
  return out;
}

std::size_t longest_run(std::string_view text, char c) {
  std::size_t longest = 0, run = 0;
  for (char ch : text) {
    run = ch == c ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// Joins the pieces of a Markdown text: every run of block marks, with the
// blanks and line breaks around it, becomes one blank line, or nothing at
// either end.
std::string finish_blocks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != kBlock && text[i] != ' ' && text[i] != '\n') {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t end = i;
    bool block = false;
    while (end < text.size() && (text[end] == kBlock || text[end] == ' ' || text[end] == '\n')) {
      block = block || text[end] == kBlock;
      ++end;
    }
    if (!block) {
      out.append(text.substr(i, end - i));
    } else if (!out.empty() && end < text.size()) {
      out.append("\n\n");
    }
    i = end;
  }
  return out;
}

// Every line of `text` after `first` for the first line and `rest` for the others.
std::string prefix_lines(std::string_view text, std::string_view first, std::string_view rest) {
  std::string out;
  std::size_t start = 0;
  bool is_first = true;
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::string_view prefix = is_first ? first : rest;
    if (line.empty() && !is_first) {
      // Keep blank lines free of trailing blanks.
      std::string_view trimmed = prefix;
      while (trimmed.ends_with(' ')) trimmed.remove_suffix(1);
      out.append(trimmed);
    } else {
      out.append(prefix);
      out.append(line);
    }
    is_first = false;
    if (end == std::string_view::npos) break;
    out.push_back('\n');
    start = end + 1;
  }
  return out;
}

std::string code_language(const GumboNode* pre) {
  std::string_view classes = attribute_of(pre, "class");
  if (classes.empty()) {
    const GumboVector& children = pre->v.element.children;
    for (unsigned k = 0; k < children.length; ++k) {
      const auto* child = static_cast<const GumboNode*>(children.data[k]);
      if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_CODE) {
        classes = attribute_of(child, "class");
        break;
      }
    }
  }
  std::size_t start = 0;
  while (start < classes.size() && is_html_space(classes[start])) ++start;
  std::size_t end = start;
  while (end < classes.size() && !is_html_space(classes[end])) ++end;
  std::string_view name = classes.substr(start, end - start);
  if (name.starts_with("language-")) name.remove_prefix(9);
  // The info string must not hold a backtick.
  if (name.find('`') != std::string_view::npos) return "";
  return std::string(name);
}

class MarkdownWriter {
 public:
  std::string write(const GumboNode* root) {
    std::string out;
    children(root, out, 0);
    return finish_blocks(out);
  }

 private:
  // Whether the next text starts a line, where "#", ">", "-", "+", "=" and
  // "1." would read as Markdown.
  bool line_start_ = true;

  void children(const GumboNode* node, std::string& out, int depth) {
    const GumboVector& list = children_of(node);
    for (unsigned k = 0; k < list.length; ++k) this->node(static_cast<const GumboNode*>(list.data[k]), out, depth + 1);
  }

  std::string inner(const GumboNode* node, int depth) {
    std::string out;
    children(node, out, depth);
    return out;
  }

  void block(std::string& out, std::string_view content) {
    out.push_back(kBlock);
    out.append(content);
    out.push_back(kBlock);
    line_start_ = true;
  }

  void text(std::string_view text, std::string& out, bool in_cell) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (is_html_space(c)) {
        std::size_t end = i;
        while (end < text.size() && is_html_space(text[end])) ++end;
        i = end - 1;
        if (!line_start_ && !out.empty() && out.back() != ' ' && out.back() != '\n') out.push_back(' ');
        continue;
      }
      if (c == kBlock) continue;
      if (line_start_) {
        line_start_ = false;
        if (c == '#' || c == '>' || c == '-' || c == '+' || c == '=') {
          out.push_back('\\');
        } else if (c >= '0' && c <= '9') {
          std::size_t end = i;
          while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
          if (end < text.size() && (text[end] == '.' || text[end] == ')')) {
            out.append(text.substr(i, end - i));
            out.push_back('\\');
            out.push_back(text[end]);
            i = end;
            continue;
          }
        }
      }
      switch (c) {
        case '\\': case '*': case '_': case '`': case '[': case ']': case '<': case '~':
          out.push_back('\\');
          break;
        case '|':
          if (in_cell) out.push_back('\\');
          break;
        default: break;
      }
      out.push_back(c);
    }
  }

  // `marker` around the content, outside its leading and trailing blanks.
  void wrap(std::string_view marker, std::string content, std::string& out) {
    std::size_t first = content.find_first_not_of(' ');
    if (first == std::string::npos || content.find(kBlock) != std::string::npos) {
      out += content;
      return;
    }
    std::size_t last = content.find_last_not_of(' ');
    out.append(content, 0, first);
    out += marker;
    out.append(content, first, last + 1 - first);
    out += marker;
    out.append(content, last + 1);
  }

  void node(const GumboNode* node, std::string& out, int depth) {
    if (is_text(node)) {
      text(node_text(node), out, in_cell_ > 0);
      return;
    }
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return;
    if (depth > kMaxDepth) {
      text(raw_text(node), out, in_cell_ > 0);
      return;
    }
    GumboTag tag = node->v.element.tag;
    switch (tag) {
      case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_TEMPLATE: case GUMBO_TAG_HEAD:
      case GUMBO_TAG_TITLE: case GUMBO_TAG_NOSCRIPT:
        return;
      case GUMBO_TAG_B: case GUMBO_TAG_STRONG:
        wrap("**", inner(node, depth), out);
        return;
      case GUMBO_TAG_I: case GUMBO_TAG_EM: case GUMBO_TAG_CITE: case GUMBO_TAG_DFN: case GUMBO_TAG_VAR:
        wrap("*", inner(node, depth), out);
        return;
      case GUMBO_TAG_DEL: case GUMBO_TAG_S: case GUMBO_TAG_STRIKE:
        wrap("~~", inner(node, depth), out);
        return;
      case GUMBO_TAG_CODE: case GUMBO_TAG_KBD: case GUMBO_TAG_SAMP: case GUMBO_TAG_TT:
        inline_code(node, out);
        return;
      case GUMBO_TAG_BR:
        if (in_cell_ > 0) {
          out.push_back(' ');
        } else {
          out += "  \n";
          line_start_ = true;
        }
        return;
      case GUMBO_TAG_A:
        link(node, out, depth);
        return;
      case GUMBO_TAG_IMG:
        image(node, out);
        return;
      case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5:
      case GUMBO_TAG_H6:
        heading(node, out, depth, tag - GUMBO_TAG_H1 + 1);
        return;
      case GUMBO_TAG_HR:
        block(out, "---");
        return;
      case GUMBO_TAG_PRE:
        code_block(node, out);
        return;
      case GUMBO_TAG_BLOCKQUOTE:
        quote(node, out, depth);
        return;
      case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_MENU:
        list(node, out, depth);
        return;
      case GUMBO_TAG_LI:
        block(out, prefix_lines(item(node, depth), "- ", "  "));
        return;
      case GUMBO_TAG_TABLE:
        table(node, out, depth);
        return;
      case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_HEADER:
      case GUMBO_TAG_FOOTER: case GUMBO_TAG_NAV: case GUMBO_TAG_ASIDE: case GUMBO_TAG_FIGURE:
      case GUMBO_TAG_FIGCAPTION: case GUMBO_TAG_DETAILS: case GUMBO_TAG_SUMMARY: case GUMBO_TAG_CENTER:
      case GUMBO_TAG_HGROUP: case GUMBO_TAG_ADDRESS: case GUMBO_TAG_MAIN: case GUMBO_TAG_DL: case GUMBO_TAG_DT:
      case GUMBO_TAG_DD: case GUMBO_TAG_CAPTION: case GUMBO_TAG_FORM: case GUMBO_TAG_FIELDSET:
        line_start_ = true;
        block(out, inner(node, depth));
        return;
      default:
        children(node, out, depth);
        return;
    }
  }

  void inline_code(const GumboNode* node, std::string& out) {
    std::string code = raw_text(node);
    for (char& c : code)
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (code.empty()) return;
    std::string fence(longest_run(code, '`') + 1, '`');
    bool pad = code.front() == '`' || code.back() == '`';
    out += fence;
    if (pad) out.push_back(' ');
    out += code;
    if (pad) out.push_back(' ');
    out += fence;
    line_start_ = false;
  }

  void code_block(const GumboNode* node, std::string& out) {
    std::string code = raw_text(node);
    if (code.ends_with('\n')) code.pop_back();
    std::string fence(std::max<std::size_t>(3, longest_run(code, '`') + 1), '`');
    block(out, fence + code_language(node) + "\n" + code + "\n" + fence);
  }

  void link(const GumboNode* node, std::string& out, int depth) {
    std::string content = inner(node, depth);
    std::string_view href = attribute_of(node, "href");
    if (href.empty() || content.find(kBlock) != std::string::npos || !safe_markdown_address(href)) {
      out += content;
      return;
    }
    std::string target;
    for (char c : href) {
      switch (c) {
        case ' ': target += "%20"; break;
        case '(': target += "%28"; break;
        case ')': target += "%29"; break;
        case '<': target += "%3C"; break;
        case '>': target += "%3E"; break;
        default: target.push_back(c);
      }
    }
    std::string_view text = unicode::trim_white_space(content);
    out += "[";
    if (text.empty()) {
      std::string saved;
      bool start = line_start_;
      line_start_ = false;
      this->text(href, saved, false);
      line_start_ = start;
      out += saved;
    } else {
      out += text;
    }
    out += "](";
    out += target;
    out += ")";
    line_start_ = false;
  }

  void image(const GumboNode* node, std::string& out) {
    if (!safe_markdown_address(attribute_of(node, "src"))) {
      // The alternative text alone, written as any text at this place.
      text(attribute_of(node, "alt"), out, false);
      return;
    }
    std::string alt;
    bool start = line_start_;
    line_start_ = false;
    text(attribute_of(node, "alt"), alt, false);
    line_start_ = start;
    out += "![";
    out += alt;
    out += "](";
    out += attribute_of(node, "src");
    out += ")";
    line_start_ = false;
  }

  void heading(const GumboNode* node, std::string& out, int depth, int level) {
    line_start_ = false;  // after "# " nothing reads as a block marker
    std::string content = finish_blocks(inner(node, depth));
    for (char& c : content)
      if (c == '\n') c = ' ';
    std::string_view text = unicode::trim_white_space(content);
    if (text.empty()) return;
    block(out, std::string(static_cast<std::size_t>(level), '#') + " " + std::string(text));
  }

  void quote(const GumboNode* node, std::string& out, int depth) {
    line_start_ = true;
    std::string content = finish_blocks(inner(node, depth));
    if (unicode::trim_white_space(content).empty()) return;
    block(out, prefix_lines(content, "> ", "> "));
  }

  std::string item(const GumboNode* node, int depth) {
    line_start_ = true;
    return std::string(unicode::trim_white_space(finish_blocks(inner(node, depth))));
  }

  void list(const GumboNode* node, std::string& out, int depth) {
    bool ordered = node->v.element.tag == GUMBO_TAG_OL;
    long number = 1;
    if (ordered) {
      std::string_view start = attribute_of(node, "start");
      if (!start.empty()) {
        auto value = std::strtol(std::string(start).c_str(), nullptr, 10);
        if (value >= 0 && value < 1000000000) number = value;
      }
    }
    std::string items;
    const GumboVector& list = node->v.element.children;
    for (unsigned k = 0; k < list.length; ++k) {
      const auto* child = static_cast<const GumboNode*>(list.data[k]);
      if (child->type != GUMBO_NODE_ELEMENT || child->v.element.tag != GUMBO_TAG_LI) {
        // Anything else in a list stands as its own line.
        std::string other;
        this->node(child, other, depth + 1);
        std::string done = finish_blocks(other);
        if (!unicode::trim_white_space(done).empty()) {
          if (!items.empty()) items.push_back('\n');
          items += unicode::trim_white_space(done);
        }
        continue;
      }
      std::string marker = ordered ? std::to_string(number++) + ". " : "- ";
      std::string content = item(child, depth + 1);
      if (!items.empty()) items.push_back('\n');
      items += prefix_lines(content, marker, std::string(marker.size(), ' '));
    }
    if (!items.empty()) block(out, items);
  }

  void table(const GumboNode* node, std::string& out, int depth) {
    std::vector<std::vector<std::string>> rows;
    std::string caption;
    auto add_row = [&](const GumboNode* tr) {
      std::vector<std::string> cells;
      const GumboVector& list = tr->v.element.children;
      for (unsigned k = 0; k < list.length; ++k) {
        const auto* cell = static_cast<const GumboNode*>(list.data[k]);
        if (cell->type != GUMBO_NODE_ELEMENT ||
            (cell->v.element.tag != GUMBO_TAG_TD && cell->v.element.tag != GUMBO_TAG_TH))
          continue;
        ++in_cell_;
        line_start_ = false;
        std::string content = finish_blocks(inner(cell, depth + 2));
        --in_cell_;
        for (char& c : content)
          if (c == '\n') c = ' ';
        cells.emplace_back(unicode::trim_white_space(content));
      }
      rows.push_back(std::move(cells));
    };
    const GumboVector& sections = node->v.element.children;
    for (unsigned k = 0; k < sections.length; ++k) {
      const auto* section = static_cast<const GumboNode*>(sections.data[k]);
      if (section->type != GUMBO_NODE_ELEMENT) continue;
      GumboTag tag = section->v.element.tag;
      if (tag == GUMBO_TAG_TR) {
        add_row(section);
      } else if (tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TFOOT) {
        const GumboVector& list = section->v.element.children;
        for (unsigned r = 0; r < list.length; ++r) {
          const auto* tr = static_cast<const GumboNode*>(list.data[r]);
          if (tr->type == GUMBO_NODE_ELEMENT && tr->v.element.tag == GUMBO_TAG_TR) add_row(tr);
        }
      } else if (tag == GUMBO_TAG_CAPTION) {
        line_start_ = true;
        caption = std::string(unicode::trim_white_space(finish_blocks(inner(section, depth + 1))));
      }
    }
    if (!caption.empty()) block(out, caption);
    std::size_t columns = 0;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    if (columns == 0) return;
    std::string text;
    auto write_row = [&](const std::vector<std::string>& row) {
      text += "|";
      for (std::size_t c = 0; c < columns; ++c) {
        text += " ";
        if (c < row.size()) text += row[c];
        text += " |";
      }
      text += "\n";
    };
    write_row(rows[0]);
    text += "|";
    for (std::size_t c = 0; c < columns; ++c) text += " --- |";
    text += "\n";
    for (std::size_t r = 1; r < rows.size(); ++r) write_row(rows[r]);
    text.pop_back();
    block(out, text);
  }

  int in_cell_ = 0;
};

// --- Tables ---------------------------------------------------------------

bool is_tag(const GumboNode* node, GumboTag tag) {
  return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag;
}

// Where the source of an element's content ends: at its end tag, or, when
// the parser closed it, where the source of its last descendant ends.
std::size_t content_end(const GumboNode* node) {
  for (;;) {
    if (is_text(node)) return node->v.text.start_pos.offset + node->v.text.original_text.length;
    const GumboElement& element = node->v.element;
    if (element.original_end_tag.length > 0) return element.end_pos.offset;
    if (element.children.length == 0) return element.start_pos.offset + element.original_tag.length;
    node = static_cast<const GumboNode*>(element.children.data[element.children.length - 1]);
    if (node->type != GUMBO_NODE_ELEMENT && !is_text(node)) return element.start_pos.offset + element.original_tag.length;
  }
}

TableCell read_cell(const GumboNode* node, std::string_view html) {
  TableCell cell;
  cell.header = is_tag(node, GUMBO_TAG_TH);
  std::string text;
  walk(
      node,
      [&](const GumboNode* child) {
        if (is_text(child)) text.append(node_text(child));
        return !is_tag(child, GUMBO_TAG_SCRIPT) && !is_tag(child, GUMBO_TAG_STYLE) && !is_tag(child, GUMBO_TAG_TABLE);
      },
      [](const GumboNode*) {});
  cell.text = std::string(unicode::trim_white_space(text));
  const GumboElement& element = node->v.element;
  if (element.original_tag.length == 0) return cell;
  std::size_t start = element.start_pos.offset + element.original_tag.length;
  std::size_t end = std::min(content_end(node), html.size());
  while (start < end && is_html_space(html[start])) ++start;
  while (end > start && is_html_space(html[end - 1])) --end;
  if (start < end) {
    cell.start = start;
    cell.end = end;
  }
  return cell;
}

// The rows of a table element, each cell placed in the columns a browser
// gives it: cells spanning rows from above push the cells of later rows to
// the right.
Table read_table(const GumboNode* table, std::string_view html) {
  std::vector<const GumboNode*> rows;
  const GumboVector& sections = table->v.element.children;
  for (unsigned k = 0; k < sections.length; ++k) {
    const auto* section = static_cast<const GumboNode*>(sections.data[k]);
    if (is_tag(section, GUMBO_TAG_TR)) rows.push_back(section);
    if (!is_tag(section, GUMBO_TAG_THEAD) && !is_tag(section, GUMBO_TAG_TBODY) &&
        !is_tag(section, GUMBO_TAG_TFOOT))
      continue;
    const GumboVector& list = section->v.element.children;
    for (unsigned r = 0; r < list.length; ++r) {
      const auto* tr = static_cast<const GumboNode*>(list.data[r]);
      if (is_tag(tr, GUMBO_TAG_TR)) rows.push_back(tr);
    }
  }
  Table out;
  for (const GumboNode* tr : rows) {
    std::vector<TableCell> row;
    const GumboVector& list = tr->v.element.children;
    for (unsigned k = 0; k < list.length; ++k) {
      const auto* node = static_cast<const GumboNode*>(list.data[k]);
      if (!is_tag(node, GUMBO_TAG_TD) && !is_tag(node, GUMBO_TAG_TH)) continue;
      TableCell cell = read_cell(node, html);
      cell.columns = detail::span_value(attribute_of(node, "colspan"), detail::kMostColumns);
      cell.rows = detail::span_value(attribute_of(node, "rowspan"), detail::kMostRows);
      row.push_back(std::move(cell));
    }
    out.rows.push_back(std::move(row));
  }
  detail::place_cells(out);
  return out;
}

}  // namespace

std::vector<Table> html_tables(std::string_view html) {
  if (auto plain = detail::plain_tables(html)) return *std::move(plain);
  return detail::parsed_tables(html);
}

std::vector<Table> detail::parsed_tables(std::string_view html) {
  std::vector<Table> tables;
  Fragment fragment(html);
  walk(
      fragment.root(),
      [&](const GumboNode* node) {
        if (is_tag(node, GUMBO_TAG_TABLE)) tables.push_back(read_table(node, html));
        return true;
      },
      [](const GumboNode*) {});
  return tables;
}

std::string clean_ticket_html(std::string_view html, std::string_view base_url) {
  std::string base_text(base_url);
  while (base_text.ends_with('/')) base_text.pop_back();
  base_text.push_back('/');
  auto base = url::parse(base_text);
  Policy policy = ticket_policy_tags();
  if (base && url::is_web_scheme(base->scheme) && base->host) policy.base = &*base;
  bool rearranged = false;
  std::string cleaned = clean(html, policy, &rearranged);
  // One more reading settles what dropping such elements left, so cleaning
  // the result again changes nothing.
  if (rearranged) cleaned = clean(cleaned, policy);
  return without_quote_signs(cleaned);
}

std::string html_to_markdown(std::string_view html) {
  Fragment fragment(html);
  if (fragment.root() == nullptr) return "";
  return std::string(unicode::trim_white_space(MarkdownWriter().write(fragment.root())));
}

std::string detail::parsed_text(std::string_view html) { return clean(html, text_policy()); }

std::string detail::parsed_line_text(std::string_view html) {
  std::string marked(html);
  for (std::string_view tag : kLineBreakTags) marked = with_line_feeds_after(marked, tag);
  return clean(marked, lines_policy());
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

namespace {

bool outside_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }
bool is_ascii_word_char(char c) {
  return c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The whole text lower-cased and read by character: exact for any login.
bool mentions_login_by_chars(std::string_view text, std::string_view login) {
  std::u32string haystack = unicode::to_chars(unicode::to_lower(text));
  std::u32string needle = unicode::to_chars(unicode::to_lower(std::string("@").append(login)));
  std::size_t n = needle.size();
  for (std::size_t at = haystack.find(needle); at != std::u32string::npos; at = haystack.find(needle, at + 1)) {
    bool before = at == 0 || (!is_word_char(haystack[at - 1]) && haystack[at - 1] != '.');
    std::size_t end = at + n;
    bool after = end == haystack.size() || (!is_word_char(haystack[end]) && haystack[end] != '.') ||
                 (haystack[end] == '.' && (end + 1 == haystack.size() || !is_word_char(haystack[end + 1])));
    if (before && after) return true;
  }
  return false;
}

enum class Found : std::uint8_t { No, Yes, Unsure };

// Whether the "@" at `at` starts a mention of the ASCII `login`, read from
// the bytes. ASCII keeps its place and its case partner under the full case
// mapping, and every "@" of the lower-cased text is one of the text's; a
// byte outside ASCII within the login or as the neighbour that decides may
// lower-case to anything, and moves the places after it, so that answer is
// Unsure.
Found ascii_mention_at(std::string_view text, std::size_t at, std::string_view login) {
  Found found = Found::Yes;
  if (at > 0) {
    const char before = text[at - 1];
    if (outside_ascii(before)) {
      found = Found::Unsure;
    } else if (is_ascii_word_char(before) || before == '.') {
      return Found::No;
    }
  }
  for (std::size_t k = 0; k < login.size(); ++k) {
    if (at + 1 + k == text.size()) return Found::No;
    const char c = text[at + 1 + k];
    if (outside_ascii(c)) return Found::Unsure;
    if (ascii_lower(c) != ascii_lower(login[k])) return Found::No;
  }
  const std::size_t end = at + 1 + login.size();
  if (end == text.size()) return found;
  const char after = text[end];
  if (outside_ascii(after)) return Found::Unsure;
  if (after == '.') {
    if (end + 1 == text.size()) return found;
    if (outside_ascii(text[end + 1])) return Found::Unsure;
    return is_ascii_word_char(text[end + 1]) ? Found::No : found;
  }
  return is_ascii_word_char(after) ? Found::No : found;
}

// `mentions_login` over the text's "@" places, found by the caller.
bool mentions_login_at(std::string_view text, std::span<const std::size_t> signs, std::string_view login) {
  if (login.empty()) return false;
  if (std::ranges::any_of(login, outside_ascii)) return !signs.empty() && mentions_login_by_chars(text, login);
  for (const std::size_t at : signs) {
    switch (ascii_mention_at(text, at, login)) {
      case Found::Yes: return true;
      case Found::Unsure: return mentions_login_by_chars(text, login);
      case Found::No: break;
    }
  }
  return false;
}

std::vector<std::size_t> at_signs(std::string_view text) {
  std::vector<std::size_t> signs;
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) signs.push_back(at);
  return signs;
}

}  // namespace

bool mentions_login(std::string_view text, std::string_view login) {
  return mentions_login_at(text, at_signs(text), login);
}

std::vector<bool> mentioned_logins(std::string_view text, std::span<const std::string> logins) {
  std::vector<bool> mentioned(logins.size());
  const std::vector<std::size_t> signs = at_signs(text);
  if (signs.empty()) return mentioned;
  for (std::size_t i = 0; i < logins.size(); ++i) mentioned[i] = mentions_login_at(text, signs, logins[i]);
  return mentioned;
}

std::vector<std::uint32_t> mentioned_logins(std::string_view text, std::span<const std::string> logins,
                                            std::span<const std::uint32_t> places) {
  std::vector<std::uint32_t> mentioned;
  if (places.empty()) return mentioned;
  const std::vector<std::size_t> signs = at_signs(text);
  if (signs.empty()) return mentioned;
  for (const std::uint32_t place : places)
    if (mentions_login_at(text, signs, logins[place])) mentioned.push_back(place);
  return mentioned;
}

bool may_mention_login(std::string_view text, std::string_view login) {
  if (login.empty()) return false;
  // Case mapping outside ASCII may change lengths and give ASCII letters.
  if (std::ranges::any_of(login, outside_ascii)) return text.find('@') != std::string_view::npos;
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; };
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    // ASCII keeps its length in lower case: a mismatch or the end of the
    // text before any other byte rules this "@" out.
    const std::string_view after = text.substr(at + 1);
    std::size_t k = 0;
    for (; k < login.size() && k < after.size(); ++k) {
      const auto c = static_cast<unsigned char>(after[k]);
      if (c >= 0x80) return true;
      if (lower(c) != lower(static_cast<unsigned char>(login[k]))) break;
    }
    if (k == login.size()) return true;
  }
  return false;
}

bool html_may_mention_login(std::string_view html, std::string_view login) {
  if (login.empty()) return false;
  if (std::ranges::any_of(login, outside_ascii))
    return html.find('@') != std::string_view::npos || html.find('&') != std::string_view::npos;
  // "&#64;", "&#x40;" and "&commat;" are the ways an entity writes an "@".
  if (html.find("&#") != std::string_view::npos || html.find("&commat") != std::string_view::npos) return true;
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; };
  for (std::size_t at = html.find('@'); at != std::string_view::npos; at = html.find('@', at + 1)) {
    for (std::size_t k = 0;; ++k) {
      if (k == login.size() || at + 1 + k == html.size()) return true;
      const auto c = static_cast<unsigned char>(html[at + 1 + k]);
      // Past a tag or an entity the text may go on with other bytes; white
      // space and control bytes may be changed by the parser.
      if (c == '<' || c == '&' || c <= ' ' || c >= 0x7F) return true;
      if (lower(c) != lower(static_cast<unsigned char>(login[k]))) break;
    }
  }
  return false;
}

namespace {

// Calls `stop` with every run of the signs, in order, until it says true;
// whether it did.
template <class Stop>
bool any_run(const MentionSigns& signs, Stop&& stop) {
  const std::string_view all = signs.stretches;
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t end = all.find('\0', start);
    const std::string_view stretch = all.substr(start, end - start);
    for (std::size_t from = 0;;) {
      if (stop(stretch.substr(from))) return true;
      from = stretch.find('@', from);
      if (from == std::string_view::npos) break;
      ++from;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

MentionSigns html_mention_signs(std::string_view html) {
  MentionSigns signs;
  const std::size_t first_at = html.find('@');
  const std::size_t first_amp = html.find('&');
  signs.any = first_at != std::string_view::npos || first_amp != std::string_view::npos;
  if (!signs.any) return signs;
  // Most markup holds no "&": the entities are looked for only after one.
  signs.entity = first_amp != std::string_view::npos && (html.find("&#", first_amp) != std::string_view::npos ||
                                                         html.find("&commat", first_amp) != std::string_view::npos);
  for (std::size_t at = first_at; at != std::string_view::npos;) {
    std::size_t end = at + 1;
    while (end < html.size()) {
      const auto c = static_cast<unsigned char>(html[end]);
      if (c == '<' || c == '&' || c <= ' ' || c >= 0x7F) break;
      ++end;
    }
    for (std::size_t k = at + 1; k < end; ++k) signs.stretches += ascii_lower(html[k]);
    signs.stretches += '\0';
    // The "@" within the stretch start runs of their own, read from it.
    at = html.find('@', end);
  }
  return signs;
}

bool html_may_mention_login(const MentionSigns& signs, std::string_view login) {
  if (login.empty() || !signs.any) return false;
  if (signs.entity || std::ranges::any_of(login, outside_ascii)) return true;
  // Past the end of a run the parser may go on with other bytes: the login
  // may follow when one of the two begins the other.
  return any_run(signs, [login](std::string_view run) {
    const std::size_t n = std::min(run.size(), login.size());
    for (std::size_t k = 0; k < n; ++k)
      if (run[k] != ascii_lower(login[k])) return false;
    return true;
  });
}

LoginIndex::LoginIndex(std::span<const std::string> logins) {
  for (std::uint32_t place = 0; place < logins.size(); ++place) {
    const std::string& login = logins[place];
    if (login.empty()) continue;
    named_.push_back(place);
    if (std::ranges::any_of(login, outside_ascii)) {
      wide_.push_back(place);
      continue;
    }
    Entry entry{login, place};
    for (char& c : entry.lower) c = ascii_lower(c);
    ascii_.push_back(std::move(entry));
  }
  std::ranges::sort(ascii_, [](const Entry& a, const Entry& b) {
    return a.lower != b.lower ? a.lower < b.lower : a.place < b.place;
  });
  std::size_t at = 0;
  for (std::size_t byte = 0; byte < starts_.size(); ++byte) {
    while (at < ascii_.size() && static_cast<unsigned char>(ascii_[at].lower.front()) < byte) ++at;
    starts_[byte] = static_cast<std::uint32_t>(at);
  }
}

std::vector<std::uint32_t> LoginIndex::may_mention(const MentionSigns& signs) const {
  if (!signs.any) return {};
  if (signs.entity) return named_;
  std::vector<std::uint32_t> places = wide_;
  const auto sort_unique = [&places] {
    // Mostly a single place, in order already.
    if (!std::ranges::is_sorted(places)) std::ranges::sort(places);
    places.erase(std::ranges::unique(places).begin(), places.end());
  };
  const bool any_login = any_run(signs, [&](std::string_view run) {
    // An empty run may go on as any login; runs hold only printable ASCII.
    if (run.empty()) return true;
    const auto first = static_cast<unsigned char>(run.front());
    // The logins share the run's first byte: the rest is compared in line,
    // as most part at the next byte or two.
    for (std::size_t i = starts_[first]; i < starts_[first + 1]; ++i) {
      const std::string& login = ascii_[i].lower;
      const std::size_t n = std::min(run.size(), login.size());
      std::size_t k = 1;
      while (k < n && login[k] == run[k]) ++k;
      if (k >= n) places.push_back(ascii_[i].place);
    }
    // Thousands of runs may name the same logins: the list stays within
    // twice the logins.
    if (places.size() > 2 * named_.size()) sort_unique();
    return false;
  });
  if (any_login) return named_;
  sort_unique();
  return places;
}

}  // namespace sanitize
