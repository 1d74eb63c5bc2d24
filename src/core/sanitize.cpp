/*
 * Turns HTML fragments into plain text by parsing them with gumbo in a body context and walking
 * the tree without recursion, writing only text, escaped again as HTML text. A Policy names the
 * elements removed with their content; every other element is dropped with its content kept.
 * html_to_lines first puts a line feed after each line-ending tag, also removes blockquotes, then
 * drops lines that start with an escaped '>'. mentions_login looks for "@login" case-insensitively
 * at word boundaries.
 */
#include "core/sanitize.h"

#include <gumbo.h>

#include <array>
#include <bitset>
#include <cstring>
#include <vector>

#include "core/unicode.h"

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
  // gumbo_destroy_output takes the options used to parse, which is why options_ is kept as a
  // member for the object's whole life.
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

// The document node keeps its children in v.document; elements and templates keep theirs in
// v.element.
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
  // Each frame holds a node and the index of its next unvisited child. The root gets neither enter
  // nor leave, and only elements and templates are pushed, so text and comment nodes are entered
  // but never descended into.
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

// Text written as HTML text: "&", "<", ">" and the no-break space escaped.
void append_escaped_text(std::string& out, std::string_view text) {
  // Runs between escapes are appended in one piece: "a<b" gives "a&lt;b". The no-break space is
  // the two bytes C2 A0, both consumed for one "&nbsp;"; a C2 followed by anything else is copied
  // unchanged.
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '\xC2':
        if (i + 1 < text.size() && text[i + 1] == '\xA0') entity = "&nbsp;";
        break;
      default: break;
    }
    if (entity.empty()) continue;
    out.append(text.substr(copied, i - copied));
    out.append(entity);
    i += entity == "&nbsp;" ? 1 : 0;
    copied = i + 1;
  }
  out.append(text.substr(copied));
}

std::string_view node_text(const GumboNode* node) { return node->v.text.text; }

bool is_text(const GumboNode* node) {
  return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA;
}

// What the sanitiser keeps: every element is dropped with its content kept,
// except those in `removed`, which go with their content; comments always go.
struct Policy {
  TagSet removed;
};

// For elements the answer decides only whether their children are visited, since no markup is ever
// written: "<p>a<script>x</script>b</p>" gives "ab".
std::string clean(std::string_view html, const Policy& policy) {
  Fragment fragment(html);
  std::string out;
  out.reserve(html.size());
  walk(
      fragment.root(),
      [&](const GumboNode* node) {
        if (is_text(node)) {
          append_escaped_text(out, node_text(node));
          return false;
        }
        if (node->type == GUMBO_NODE_COMMENT) return false;
        return !policy.removed.test(node->v.element.tag);
      },
      [](const GumboNode*) {});
  return out;
}

const Policy& text_policy() {
  static const Policy policy{.removed = tag_set({GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE})};
  return policy;
}

// Also removes blockquotes, so quoted blocks vanish with their text.
const Policy& lines_policy() {
  static const Policy policy{.removed = tag_set({GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE})};
  return policy;
}

// Matched as exact, case-sensitive byte strings, so "<BR>" or "<br class=x>" gets no line feed.
constexpr std::array<std::string_view, 6> kLineBreakTags{"</p>", "<br>", "<br/>", "<br />", "</div>", "</li>"};

std::string with_line_feeds_after(std::string_view html, std::string_view tag) {
  std::string out;
  out.reserve(html.size() + 64);
  std::size_t copied = 0;
  // Each match is copied with its tag and followed by a line feed: "a<br>b" becomes "a<br>\nb".
  // The line feed is text, so it survives clean.
  for (std::size_t at = html.find(tag); at != std::string_view::npos; at = html.find(tag, copied)) {
    std::size_t end = at + tag.size();
    out.append(html.substr(copied, end - copied));
    out.push_back('\n');
    copied = end;
  }
  out.append(html.substr(copied));
  return out;
}

// Hyphen and underscore count as word characters, so "@ann-b" does not mention login "ann".
bool is_word_char(char32_t c) {
  return c == '-' || c == '_' || (c < 0x80 && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) ||
         unicode::is_alphabetic(c) || unicode::is_numeric(c);
}

}  // namespace

std::string html_to_text(std::string_view html) { return clean(html, text_policy()); }

std::string html_to_lines(std::string_view html) {
  std::string marked(html);
  for (std::string_view tag : kLineBreakTags) marked = with_line_feeds_after(marked, tag);
  std::string text = clean(marked, lines_policy());

  std::string out;
  std::size_t start = 0;
  bool first = true;
  // A line whose first non-white-space text is "&gt;", a '>' escaped by clean, is dropped as a
  // quote; every other line, empty ones included, is kept whole with its leading space. A final
  // line feed adds no empty line.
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

// Both strings are lower-cased and compared as code points. A match needs no word character or '.'
// before it, and after it the end, a character that is neither, or a '.' that ends the text or
// comes before a non-word character: for login "ann", "hi @ann." matches, "@anna", "x@ann" and
// "@ann.b" do not.
bool mentions_login(std::string_view text, std::string_view login) {
  if (login.empty()) return false;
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

}  // namespace sanitize
