// The parsed tree of an HTML fragment, and the walk every reading of it
// takes: the cleaning, the Markdown, the plain text and the tables.
//
// A fragment is parsed the way a browser reads `body.innerHTML`, so
// unclosed, misnested or hostile markup never fails: the parser places or
// drops what it meets. The tree is walked without recursion, so nesting
// depth costs memory in proportion, never stack.
//
//   const tree::Fragment fragment("<p>a<b>b");
//   tree::walk(fragment.root(), enter, leave);
//   // enter(p), enter("a"), enter(b), enter("b"), leave(b), leave(p):
//   // the parser closed both elements at the end of the text
//
// The parser reads the markup bounded first (html/bound.h): past a few
// hundred open elements new ones go in as siblings, so the tree's depth is
// bounded too, and the parser's cost stays in proportion to the markup. The
// tree lives in memory of its own, freed at once: the parser's own way of
// freeing it recurses once per level and would exhaust the stack. The few
// markups on which the parser fails one of its own checks are read as
// text, tags and all, instead of ending the process.
//
// Pure and thread-safe; a Fragment owns its tree.
#pragma once

#include <gumbo.h>

#include <bitset>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "html/bound.h"

namespace sanitize::tree {

using TagSet = std::bitset<GUMBO_TAG_LAST + 1>;

[[nodiscard]] TagSet tag_set(std::initializer_list<GumboTag> tags);

// One parsed fragment, in the context of a body element.
class Fragment {
 public:
  explicit Fragment(std::string_view html);
  ~Fragment() = default;
  Fragment(const Fragment&) = delete;
  Fragment& operator=(const Fragment&) = delete;

  // The element whose children are the fragment's nodes.
  [[nodiscard]] const GumboNode* root() const { return output_ == nullptr ? nullptr : output_->root; }

  // The offset in the markup given of an offset the parser reports (see
  // `bound::Bounded::source_offset`).
  [[nodiscard]] std::size_t source_offset(std::size_t at, bool end) const {
    return bounded_ ? bounded_->source_offset(at, end) : at;
  }

 private:
  // The parser's memory: blocks handed out in order, never freed one by one.
  struct Arena {
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    std::size_t used = 0;
    std::size_t size = 0;
  };
  static void* allocate(void* arena, std::size_t size);
  // The parser's output, or null when the parser failed one of its own
  // checks on the markup.
  [[nodiscard]] GumboOutput* guarded_parse(std::string_view html);
  static void release(void*, void*) {}

  std::optional<bound::Bounded> bounded_;
  Arena arena_;
  GumboOptions options_ = kGumboDefaultOptions;
  GumboOutput* output_ = nullptr;
};

inline const GumboVector& children_of(const GumboNode* node) {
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

inline std::string_view node_text(const GumboNode* node) { return node->v.text.text; }

inline bool is_text(const GumboNode* node) {
  return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA;
}

inline bool is_tag(const GumboNode* node, GumboTag tag) {
  return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag;
}

inline bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The value of the element's attribute, empty when it has none.
[[nodiscard]] std::string_view attribute_of(const GumboNode* node, const char* name);

}  // namespace sanitize::tree
