/*
 * Turns an HTML fragment into Markdown text. html_to_markdown parses the fragment into a tree, and
 * MarkdownWriter walks it recursively: inline text is escaped and written directly, while each
 * block is put between kBlock marks that finish_blocks later folds into single blank lines. Nested
 * blocks such as quotes, list items, headings and cells are first written to a string of their own
 * and finished, then prefixed or flattened before being added back as one block. The writer keeps
 * state across its calls: line_start_ decides whether the next text needs block-marker escapes,
 * and in_cell_, nested_ and inline_nested_ count the enclosing cells, blocks and inline wrappers,
 * which choose escapes and cap nesting. A subtree deeper than kMaxDepth is written as escaped raw
 * text.
 */
#include "html/markdown.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "html/serialize.h"
#include "html/tree.h"
#include "html/url.h"
#include "text/unicode.h"

namespace sanitize {
namespace {

using tree::attribute_of;
using tree::children_of;
using tree::is_html_space;
using tree::is_text;
using tree::node_text;
using tree::walk;

// Control characters, blanks, Unicode white space and format characters are dropped before
// parsing, so a scheme broken up by them is still read whole. An absolute address must use a
// scheme from the allowed list. A relative one passes only if its first segment, the part before
// "/", "?" or "#", holds no ":", which would otherwise read as a scheme. For example, "./x:y"
// passes because its first segment is ".".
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
  if (absolute) return serialize::allowed_scheme(absolute->scheme);
  // Any parse failure other than a missing scheme rejects the address.
  if (absolute.error() != url::ParseError::NoScheme) return false;
  const std::string_view first_segment = std::string_view(squeezed).substr(0, squeezed.find_first_of("/?#"));
  return first_segment.find(':') == std::string_view::npos;
}


// Marks a block boundary while a Markdown text is built; runs of marks and
// the blanks and line breaks around them become one blank line at the end.
constexpr char kBlock = '\x02';
// Deeper than this, a subtree is written as plain text, so the stack stays
// small however deep the tree. The parser's tree stays well within it
// (html/bound.h).
constexpr int kMaxDepth = 512;
// Quotes, lists, tables and headings inside this many others are written as
// plain blocks, and emphasis and links inside this many others as their
// text: a reader gains nothing past that, and each such level would write
// its content once more.
constexpr int kMostNested = 10;

// The text of a subtree as written, without markup (for code and for what
// lies too deep).
std::string raw_text(const GumboNode* node) {
  // Text nodes are appended in document order and each br adds a line break. The walk goes into
  // the children of elements and templates only.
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

// The longest run of `c` in the text. Fences are made one longer so the content cannot close them;
// for example, "a``b`" gives 2, so the fence is "```".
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
  // Runs of blanks and line breaks with no block mark are copied as they are. For example, "a
  // \x02\n\x02 b" becomes "a\n\nb", and "\x02a\x02" becomes "a".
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
  // For example, ("a\n\nb", "- ", "  ") gives "- a\n\n  b", and the blank line of a quote gets
  // ">".
  std::string out;
  std::size_t start = 0;
  bool is_first = true;
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::string_view prefix = is_first ? first : rest;
    // Only blank lines after the first are trimmed. An empty first line still gets the whole first
    // prefix, so a list marker is kept.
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

// The language comes from the first class of the pre, or, when the pre has no class, from the
// first class of its first code child. A "language-" prefix is removed, so class="language-cpp x"
// gives "cpp".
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

// The counters and line_start_ hold state for one tree; html_to_markdown makes a new writer for
// each call.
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

  // Each level of children is one deeper, and node compares that depth with kMaxDepth.
  void children(const GumboNode* node, std::string& out, int depth) {
    const GumboVector& list = children_of(node);
    for (unsigned k = 0; k < list.length; ++k) this->node(static_cast<const GumboNode*>(list.data[k]), out, depth + 1);
  }

  std::string inner(const GumboNode* node, int depth) {
    std::string out;
    children(node, out, depth);
    return out;
  }

  // After a block, the next text starts a line and gets block-marker escapes.
  void block(std::string& out, std::string_view content) {
    out.push_back(kBlock);
    out.append(content);
    out.push_back(kBlock);
    line_start_ = true;
  }

  // Runs of HTML white space become one blank. Markdown punctuation is escaped with a backslash.
  // At a line start, "#", ">", "-", "+" and "=" are escaped, and so is the "." or ")" after
  // leading digits. A "|" is escaped only inside a cell, where it would otherwise split the
  // column.
  void text(std::string_view text, std::string& out, bool in_cell) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (is_html_space(c)) {
        std::size_t end = i;
        while (end < text.size() && is_html_space(text[end])) ++end;
        i = end - 1;
        // No blank is written at a line start or after a blank or line break, so runs of white
        // space across text nodes also shrink to one blank.
        if (!line_start_ && !out.empty() && out.back() != ' ' && out.back() != '\n') out.push_back(' ');
        continue;
      }
      // A kBlock byte in the source text is dropped, so text cannot fake a block boundary.
      if (c == kBlock) continue;
      if (line_start_) {
        line_start_ = false;
        if (c == '#' || c == '>' || c == '-' || c == '+' || c == '=') {
          out.push_back('\\');
        } else if (c >= '0' && c <= '9') {
          std::size_t end = i;
          while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
          // Only the punctuation is escaped and the digits are copied: "12) x" becomes "12\) x".
          // The index then jumps past the punctuation.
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
  void wrap(std::string_view marker, const GumboNode* node, std::string& out, int depth) {
    // Past kMostNested levels of emphasis and links, the content is written in place without a
    // marker.
    if (inline_nested_ >= kMostNested) return children(node, out, depth);
    ++inline_nested_;
    std::string content = inner(node, depth);
    --inline_nested_;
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
    // Past kMaxDepth the subtree is written as its escaped raw text, and the recursion stops
    // there.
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
        wrap("**", node, out, depth);
        return;
      case GUMBO_TAG_I: case GUMBO_TAG_EM: case GUMBO_TAG_CITE: case GUMBO_TAG_DFN: case GUMBO_TAG_VAR:
        wrap("*", node, out, depth);
        return;
      case GUMBO_TAG_DEL: case GUMBO_TAG_S: case GUMBO_TAG_STRIKE:
        wrap("~~", node, out, depth);
        return;
      case GUMBO_TAG_CODE: case GUMBO_TAG_KBD: case GUMBO_TAG_SAMP: case GUMBO_TAG_TT:
        inline_code(node, out);
        return;
      case GUMBO_TAG_BR:
        // A table row must stay on one line, so a break in a cell becomes a blank. Elsewhere, two
        // blanks and a line break make a hard break.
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
        // This relies on GUMBO_TAG_H1 to H6 being consecutive, which gives levels 1 to 6.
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
        // An li outside a list still counts as a nested block.
        if (nested_ >= kMostNested) return plain_block(node, out, depth);
        ++nested_;
        block(out, prefix_lines(item(node, depth), "- ", "  "));
        --nested_;
        return;
      case GUMBO_TAG_TABLE:
        table(node, out, depth);
        return;
      case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_HEADER:
      case GUMBO_TAG_FOOTER: case GUMBO_TAG_NAV: case GUMBO_TAG_ASIDE: case GUMBO_TAG_FIGURE:
      case GUMBO_TAG_FIGCAPTION: case GUMBO_TAG_DETAILS: case GUMBO_TAG_SUMMARY: case GUMBO_TAG_CENTER:
      case GUMBO_TAG_HGROUP: case GUMBO_TAG_ADDRESS: case GUMBO_TAG_MAIN: case GUMBO_TAG_DL: case GUMBO_TAG_DT:
      case GUMBO_TAG_DD: case GUMBO_TAG_CAPTION: case GUMBO_TAG_FORM: case GUMBO_TAG_FIELDSET:
        plain_block(node, out, depth);
        return;
      default:
        children(node, out, depth);
        return;
    }
  }

  // The content between block marks, written in place: a block adds no
  // mark of its own, so it never writes its content twice.
  void plain_block(const GumboNode* node, std::string& out, int depth) {
    out.push_back(kBlock);
    line_start_ = true;
    children(node, out, depth);
    out.push_back(kBlock);
    line_start_ = true;
  }

  // Inline code stays on one line, so line breaks and tabs become blanks. When the code begins or
  // ends with a backtick, it is padded with a blank: "`a" becomes "`` `a ``". Empty code writes
  // nothing.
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

  // The fence has at least three backticks. One trailing line break is dropped because the closing
  // fence line adds its own.
  void code_block(const GumboNode* node, std::string& out) {
    std::string code = raw_text(node);
    if (code.ends_with('\n')) code.pop_back();
    std::string fence(std::max<std::size_t>(3, longest_run(code, '`') + 1), '`');
    block(out, fence + code_language(node) + "\n" + code + "\n" + fence);
  }

  // Blanks, parentheses and angle brackets in the href are percent-encoded, so the target stays
  // inside the parentheses. A link with no text shows its href, escaped into a separate string
  // with line_start_ briefly false, so "#x" is not escaped as a heading marker.
  void link(const GumboNode* node, std::string& out, int depth) {
    if (inline_nested_ >= kMostNested) return children(node, out, depth);
    ++inline_nested_;
    std::string content = inner(node, depth);
    --inline_nested_;
    std::string_view href = attribute_of(node, "href");
    // With no href, with content that holds a block, or with an address that is not allowed, only
    // the content is written.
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

  // The alt text follows "![", so it is escaped as text that is not at a line start, and
  // line_start_ is then restored.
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

  // The content is finished and flattened to one line, because a heading is a single line. A
  // heading whose text is empty after trimming writes nothing.
  void heading(const GumboNode* node, std::string& out, int depth, int level) {
    if (nested_ >= kMostNested) return plain_block(node, out, depth);
    line_start_ = false;  // after "# " nothing reads as a block marker
    ++nested_;
    std::string content = finish_blocks(inner(node, depth));
    --nested_;
    for (char& c : content)
      if (c == '\n') c = ' ';
    std::string_view text = unicode::trim_white_space(content);
    if (text.empty()) return;
    block(out, std::string(static_cast<std::size_t>(level), '#') + " " + std::string(text));
  }

  // Every line of the finished content gets "> ", and blank lines get ">". A quote that is empty
  // after trimming is dropped.
  void quote(const GumboNode* node, std::string& out, int depth) {
    if (nested_ >= kMostNested) return plain_block(node, out, depth);
    line_start_ = true;
    ++nested_;
    std::string content = finish_blocks(inner(node, depth));
    --nested_;
    if (unicode::trim_white_space(content).empty()) return;
    block(out, prefix_lines(content, "> ", "> "));
  }

  // Each item starts a line and is trimmed, so its marker sits right before the text.
  std::string item(const GumboNode* node, int depth) {
    line_start_ = true;
    return std::string(unicode::trim_white_space(finish_blocks(inner(node, depth))));
  }

  void list(const GumboNode* node, std::string& out, int depth) {
    if (nested_ >= kMostNested) return plain_block(node, out, depth);
    ++nested_;
    list_items(node, out, depth);
    --nested_;
  }

  // An ol start attribute is read with strtol and kept only in 0 to 999999999, so "3x" gives 3 and
  // "-2" gives 1. Continuation lines are indented to the marker's width: "10. " gives four blanks.
  void list_items(const GumboNode* node, std::string& out, int depth) {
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
    if (nested_ >= kMostNested) return plain_block(node, out, depth);
    ++nested_;
    table_rows(node, out, depth);
    --nested_;
  }

  // Rows are taken from tr children of the table or of its thead, tbody and tfoot. The first row
  // becomes the header line, whether or not it holds th cells. The column count is that of the
  // widest row, and shorter rows are padded with empty cells. For example, rows {a, b} and {c}
  // give "| a | b |\n| --- | --- |\n| c |  |".
  void table_rows(const GumboNode* node, std::string& out, int depth) {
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
    // A caption is written as its own block before the table.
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
    // This drops the line break after the last row.
    text.pop_back();
    block(out, text);
  }

  // While above zero, "|" is escaped and a break becomes a blank.
  int in_cell_ = 0;
  int nested_ = 0;         // quotes, lists, tables and headings around the node
  int inline_nested_ = 0;  // emphasis and links around the node
};

}  // namespace

// A fragment with no root gives an empty string. Otherwise, the finished text is trimmed of white
// space at both ends.
std::string html_to_markdown(std::string_view html) {
  tree::Fragment fragment(html);
  if (fragment.root() == nullptr) return "";
  return std::string(unicode::trim_white_space(MarkdownWriter().write(fragment.root())));
}

}  // namespace sanitize
