#include "html/serialize.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace sanitize::serialize {
namespace {

using tree::is_text;
using tree::node_text;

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

}  // namespace

bool allowed_scheme(std::string_view scheme) {
  return std::find(kUrlSchemes.begin(), kUrlSchemes.end(), scheme) != kUrlSchemes.end();
}

bool is_formatting(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_A: case GUMBO_TAG_B: case GUMBO_TAG_BIG: case GUMBO_TAG_CODE: case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT: case GUMBO_TAG_I: case GUMBO_TAG_NOBR: case GUMBO_TAG_S: case GUMBO_TAG_SMALL:
    case GUMBO_TAG_STRIKE: case GUMBO_TAG_STRONG: case GUMBO_TAG_TT: case GUMBO_TAG_U: return true;
    default: return false;
  }
}

// Elements behind which a parser stops reopening formatting elements.
bool is_marker(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_TD: case GUMBO_TAG_TH: case GUMBO_TAG_CAPTION: case GUMBO_TAG_APPLET: case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_MARQUEE: case GUMBO_TAG_TEMPLATE: return true;
    default: return false;
  }
}

// The elements written and not yet closed, to tell where the next reading
// of the output would close one that the tree holds open: the parser's tree
// may nest what its own markup cannot ("<dd>" right inside a "<dd>", a
// paragraph inside a paragraph), after misnested or table markup. It also
// keeps the formatting elements the next reading holds open as a parser
// does (at most three equal ones, none before the innermost cell), so the
// output stays within the bounds that reading is read under.
class OpenElements {
 public:
  // Whether writing `tag` here makes the next reading close an element.
  [[nodiscard]] bool closes_one(GumboTag tag) const {
    if (tag == GUMBO_TAG_LI) return item_open(tag_set_of({GUMBO_TAG_LI}));
    if (tag == GUMBO_TAG_DD || tag == GUMBO_TAG_DT) return item_open(tag_set_of({GUMBO_TAG_DD, GUMBO_TAG_DT}));
    if (is_heading(tag) && !open_.empty() && is_heading(open_.back())) return true;
    if (tag == GUMBO_TAG_A) return open_in_scope(GUMBO_TAG_A);
    // A ruby's annotation closes a definition, an item or a paragraph
    // left open right inside the ruby.
    if (tag == GUMBO_TAG_RB || tag == GUMBO_TAG_RTC || tag == GUMBO_TAG_RP || tag == GUMBO_TAG_RT)
      return count(GUMBO_TAG_RUBY) > 0 && !open_.empty() && closes_at_annotation(tag, open_.back());
    return closes_paragraph(tag) && open_in_scope(GUMBO_TAG_P);
  }
  // Whether writing `tag` here puts a link inside a link, which no reading
  // of the output can hold.
  [[nodiscard]] bool link_in_link(GumboTag tag) const { return tag == GUMBO_TAG_A && open_in_scope(GUMBO_TAG_A); }
  // Whether one more element here would stand deeper than the bound lets
  // the next reading open one.
  [[nodiscard]] bool too_deep() const { return open_.size() >= bound::kMostDepth; }
  // Opens the element written, its start tag the bytes [at, at + length)
  // of `out`; false, opening nothing, when it is a formatting element that
  // would make the next reading hold more of them open than the bound lets it.
  [[nodiscard]] bool push(GumboTag tag, const std::string& out, std::size_t at, std::size_t length) {
    if (is_formatting(tag)) {
      // Of equal ones a reading holds the last three.
      std::size_t first_equal = formatting_.size();
      std::size_t equal_ones = 0;
      for (std::size_t k = formatting_.size(); k > after_marker(); --k) {
        const Entry& entry = formatting_[k - 1];
        if (entry.length == length && out.compare(entry.at, length, out, at, length) == 0) {
          first_equal = k - 1;
          ++equal_ones;
        }
      }
      if (equal_ones < 3 && formatting_.size() - after_marker() >= bound::kMostReopened) return false;
      if (equal_ones >= 3) formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(first_equal));
      formatting_.push_back({at, length, open_.size()});
    } else if (is_marker(tag)) {
      markers_.push_back(formatting_.size());
      formatting_.push_back({0, 0, open_.size()});
    }
    open_.push_back(tag);
    ++counts_[tag];
    return true;
  }
  void pop() {
    --counts_[open_.back()];
    open_.pop_back();
    // A marker goes with every formatting element after it; a formatting
    // element with its own entry.
    while (!formatting_.empty() && formatting_.back().depth >= open_.size()) formatting_.pop_back();
    if (!markers_.empty() && markers_.back() >= formatting_.size()) markers_.pop_back();
  }

 private:
  // A formatting element or a marker, and where it stands among the open ones.
  struct Entry {
    std::size_t at;  // its start tag in the output
    std::size_t length;
    std::size_t depth;
  };
  std::vector<GumboTag> open_;
  std::array<std::uint32_t, GUMBO_TAG_LAST + 1> counts_{};
  std::vector<Entry> formatting_;
  std::vector<std::size_t> markers_;  // where each marker stands in `formatting_`

  // Where the entries after the last marker begin.
  [[nodiscard]] std::size_t after_marker() const { return markers_.empty() ? 0 : markers_.back() + 1; }

  [[nodiscard]] std::uint32_t count(GumboTag tag) const { return counts_[tag]; }
  static tree::TagSet tag_set_of(std::initializer_list<GumboTag> tags) { return tree::tag_set(tags); }
  static bool is_heading(GumboTag tag) { return tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6; }
  static bool closes_at_annotation(GumboTag annotation, GumboTag open) {
    switch (open) {
      case GUMBO_TAG_DD: case GUMBO_TAG_DT: case GUMBO_TAG_LI: case GUMBO_TAG_P: case GUMBO_TAG_RB:
      case GUMBO_TAG_RP: case GUMBO_TAG_RT: return true;
      case GUMBO_TAG_RTC: return annotation == GUMBO_TAG_RB || annotation == GUMBO_TAG_RTC;
      default: return false;
    }
  }
  static bool closes_paragraph(GumboTag tag) {
    switch (tag) {
      case GUMBO_TAG_ADDRESS: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_ASIDE: case GUMBO_TAG_BLOCKQUOTE:
      case GUMBO_TAG_CENTER: case GUMBO_TAG_DETAILS: case GUMBO_TAG_DIV: case GUMBO_TAG_DL: case GUMBO_TAG_FIGCAPTION:
      case GUMBO_TAG_FIGURE: case GUMBO_TAG_FOOTER: case GUMBO_TAG_HEADER: case GUMBO_TAG_HGROUP: case GUMBO_TAG_NAV:
      case GUMBO_TAG_OL: case GUMBO_TAG_P: case GUMBO_TAG_SUMMARY: case GUMBO_TAG_UL: case GUMBO_TAG_PRE:
      case GUMBO_TAG_TABLE: case GUMBO_TAG_HR: case GUMBO_TAG_LI: case GUMBO_TAG_DD: case GUMBO_TAG_DT:
        return true;
      default: return is_heading(tag);
    }
  }
  static bool scope_end(GumboTag tag) {
    return tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH || tag == GUMBO_TAG_CAPTION;
  }
  [[nodiscard]] bool open_in_scope(GumboTag tag) const {
    if (count(tag) == 0) return false;
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      if (*it == tag) return true;
      if (scope_end(*it)) return false;
    }
    return false;
  }
  // An item of the same kind open with nothing between that stops the
  // parser's search for it (a block other than a division or paragraph).
  [[nodiscard]] bool item_open(const tree::TagSet& kinds) const {
    bool any = false;
    for (std::size_t tag = 0; tag < kinds.size() && !any; ++tag) any = kinds.test(tag) && counts_[tag] > 0;
    if (!any) return false;
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      if (kinds.test(*it)) return true;
      if (*it != GUMBO_TAG_DIV && *it != GUMBO_TAG_P && *it != GUMBO_TAG_ADDRESS &&
          (closes_paragraph(*it) || scope_end(*it) || *it == GUMBO_TAG_TR || *it == GUMBO_TAG_TBODY ||
           *it == GUMBO_TAG_THEAD || *it == GUMBO_TAG_TFOOT))
        return false;
    }
    return false;
  }
};

std::string write(std::string_view html, const Policy& policy, bool* rearranged) {
  tree::Fragment fragment(html);
  std::string out;
  out.reserve(html.size());
  bool part = false;  // a parting element lies between the text written and the next
  OpenElements open;
  std::vector<const GumboNode*> unwrapped;
  // A parser drops one line feed right after "<pre>"; a text that starts
  // there with one, first in the pre or behind what was dropped, gets one
  // more so its own survives the next reading.
  std::size_t after_pre = std::string::npos;
  // An element of svg or math keeps its content only: written as an HTML
  // tag, the next reading would build another tree of it.
  const auto written = [&](const GumboNode* node) {
    return node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML && policy.allowed.test(node->v.element.tag);
  };
  tree::walk(
      fragment.root(),
      [&](const GumboNode* node) {
        if (is_text(node)) {
          const std::string_view text = node_text(node);
          if (part && !text.empty()) {
            if (!out.empty() && !tree::is_html_space(out.back()) && !tree::is_html_space(text.front()))
              out.push_back('\n');
            part = false;
          }
          if (out.size() == after_pre && text.starts_with('\n')) out.push_back('\n');
          append_escaped_text(out, text, policy.references);
          return false;
        }
        if (node->type == GUMBO_NODE_COMMENT) return false;
        GumboTag tag = node->v.element.tag;
        if (policy.parted.test(tag)) part = true;
        if (policy.removed.test(tag)) return false;
        if (written(node)) {
          // The inner of two nested links keeps its content without its
          // tags, and so does an element the next reading would drop past
          // the bounds.
          if (open.link_in_link(tag)) {
            unwrapped.push_back(node);
            return true;
          }
          if (!is_void(tag) && open.too_deep()) {
            if (rearranged != nullptr) *rearranged = true;
            unwrapped.push_back(node);
            return true;
          }
          const bool closes = open.closes_one(tag);
          const std::size_t start = out.size();
          write_start_tag(out, node->v.element, policy);
          const std::size_t length = out.find('>', start) + 1 - start;
          if (!open.push(tag, out, start, length)) {
            out.resize(start);
            unwrapped.push_back(node);
            return true;
          }
          if (rearranged != nullptr && closes) *rearranged = true;
          if (tag == GUMBO_TAG_PRE) after_pre = out.size();
        } else if (rearranged != nullptr && may_rearrange(node)) {
          *rearranged = true;
        }
        return true;
      },
      [&](const GumboNode* node) {
        GumboTag tag = node->v.element.tag;
        if (policy.parted.test(tag)) part = true;
        if (!written(node)) return;
        if (!unwrapped.empty() && unwrapped.back() == node) {
          unwrapped.pop_back();
          return;
        }
        open.pop();
        if (is_void(tag)) return;
        out.append("</");
        out.append(gumbo_normalized_tagname(tag));
        out.push_back('>');
      });
  return out;
}

}  // namespace sanitize::serialize
