#include "parser_figures.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace parser_figures {
namespace {

// The library's parser handle and the head of its tree builder's state, as
// its 0.10 sources lay them out.
struct Handle {
  const GumboOptions* options;
  GumboOutput* output;
  void* tokenizer;
  void* state;
};
struct BuilderState {
  int insertion_mode;
  int original_insertion_mode;
  GumboVector open;
  GumboVector formatting;
};

// The parse being observed, if any.
struct Watch {
  Figures* figures = nullptr;
  std::size_t stop_above = 0;
  bool shape = false;
  // An element that never holds anything (a void one, a self-closing
  // foreign one) pushed last, and the depth it made: counted only if
  // another change to the stack or the next token comes before its pop.
  const void* pushed = nullptr;
  std::size_t pushed_depth = 0;
};
Watch watch;
Shape shape_seen;
std::vector<const GumboNode*> last_open;  // the stack at the latest step, when checking
std::vector<const GumboNode*> pushed_since;  // and what was pushed after it
// Where the parser read the end of the markup: the start of an unfinished
// tag, if the markup ends in one.
std::size_t end_offset = 0;

// The head of the library's token.
struct Token {
  int type;
  GumboSourcePosition position;
};
constexpr int kEndOfFile = 8;

// The parser's categories, written here again rather than taken from the
// bound's model: the oracle shares nothing with what it judges.
bool owns_marker(const GumboNode* node) {
  if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  switch (node->v.element.tag) {
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_MARQUEE:
    case GUMBO_TAG_TEMPLATE: return true;
    default: return false;
  }
}

bool is_formatting(const GumboNode* node) {
  if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  switch (node->v.element.tag) {
    case GUMBO_TAG_A:
    case GUMBO_TAG_B:
    case GUMBO_TAG_BIG:
    case GUMBO_TAG_CODE:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT:
    case GUMBO_TAG_I:
    case GUMBO_TAG_NOBR:
    case GUMBO_TAG_S:
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_TT:
    case GUMBO_TAG_U: return true;
    default: return false;
  }
}

bool is_element(const GumboNode* node) {
  return node != nullptr && (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE);
}

// How deep an element stands in the tree, the root left out; counted no
// further than a little past the bounds, which keeps each push constant in
// time.
constexpr std::size_t kMostTreeDepthCounted = 1024;
std::size_t tree_depth(const GumboNode* node) {
  std::size_t depth = 0;
  for (const GumboNode* at = node; at != nullptr && at->parent != nullptr && at->parent->type != GUMBO_NODE_DOCUMENT &&
                                   depth < kMostTreeDepthCounted;
       at = at->parent)
    ++depth;
  return depth;
}

// The list's marker is the library's own empty node, not an element.
bool is_marker(const GumboNode* node) { return node != nullptr && node->type == GUMBO_NODE_DOCUMENT; }

void count_pushed() {
  if (watch.pushed != nullptr) watch.figures->most_depth = std::max(watch.figures->most_depth, watch.pushed_depth);
  watch.pushed = nullptr;
}

// Compared as numbers: the library changes vectors before its state is set.
bool is_stack(const void* parser, const GumboVector* vector) {
  const auto state = reinterpret_cast<std::uintptr_t>(static_cast<const Handle*>(parser)->state);
  return reinterpret_cast<std::uintptr_t>(vector) - state == offsetof(BuilderState, open);
}

void pushed(const void* element, const GumboVector& open) {
  count_pushed();
  const auto* node = static_cast<const GumboNode*>(element);
  if (watch.shape) pushed_since.push_back(node);
  const std::size_t depth = open.length - 1;
  if (holds_nothing(node)) {
    watch.pushed = element;
    watch.pushed_depth = depth;
  } else {
    watch.figures->most_depth = std::max(watch.figures->most_depth, depth);
    watch.figures->most_tree_depth = std::max(watch.figures->most_tree_depth, tree_depth(node));
  }
}

void popped(const void* element) {
  if (element != watch.pushed) count_pushed();
  watch.pushed = nullptr;
}

void observe(const Handle& handle) {
  Figures& figures = *watch.figures;
  ++figures.tokens;
  count_pushed();
  const auto& state = *static_cast<const BuilderState*>(handle.state);
  const GumboVector& open = state.open;
  if (open.length > 0) {
    const auto* root = static_cast<const GumboNode*>(open.data[0]);
    const auto* top = static_cast<const GumboNode*>(open.data[open.length - 1]);
    if (open.length > open.capacity || root != handle.output->root || !is_element(top)) figures.checked = false;
    figures.most_depth = std::max<std::size_t>(figures.most_depth, open.length - 1);
  }
  std::size_t entries = 0;
  const GumboVector& list = state.formatting;
  if (list.length > list.capacity) figures.checked = false;
  for (unsigned k = list.length; k-- > 0 && entries <= watch.stop_above;) {
    const auto* entry = static_cast<const GumboNode*>(list.data[k]);
    if (is_marker(entry)) break;
    if (!is_element(entry)) figures.checked = false;
    ++entries;
  }
  figures.most_formatting = std::max(figures.most_formatting, entries);
  if (!watch.shape) return;
  ++shape_seen.steps;
  std::size_t owners = 0;
  last_open.clear();
  pushed_since.clear();
  for (unsigned i = 0; i < open.length; ++i) {
    const auto* node = static_cast<const GumboNode*>(open.data[i]);
    last_open.push_back(node);
    if (i == 0) continue;
    ++shape_seen.entries;
    if (!is_element(node)) {
      figures.checked = false;
      continue;
    }
    if (owns_marker(node)) ++owners;
    if (node->parent == open.data[i - 1]) ++shape_seen.child_of_below;
  }
  std::size_t markers = 0;
  for (unsigned k = 0; k < list.length; ++k) {
    const auto* entry = static_cast<const GumboNode*>(list.data[k]);
    if (is_marker(entry)) {
      ++markers;
    } else if (!is_element(entry) || !is_formatting(entry)) {
      ++shape_seen.not_formatting;
    }
  }
  if (markers != owners) ++shape_seen.markers_off;
}

// The elements of the tree whose end the parser recorded at the end of the
// markup: those it closed only there.
void closed_at_end(const GumboNode* node, std::size_t end, std::vector<const GumboNode*>& out) {
  if (!is_element(node)) return;
  const GumboElement& e = node->v.element;
  if (e.end_pos.line >= 1 && e.end_pos.offset == end) out.push_back(node);
  for (unsigned i = 0; i < e.children.length; ++i)
    closed_at_end(static_cast<const GumboNode*>(e.children.data[i]), end, out);
}

Parse run(const GumboOptions& options, std::string_view html, std::size_t stop_above, bool shape) {
  Parse parse;
  watch = {&parse.figures, stop_above, shape};
  if (shape) shape_seen = {};
  parse.output = gumbo_parse_with_options(&options, html.data(), html.size());
  count_pushed();
  // A parse the tokenizer never reported on was not observed.
  if (parse.figures.tokens == 0) parse.figures.checked = false;
  watch = {};
  return parse;
}

}  // namespace

bool holds_nothing(const GumboNode* node) {
  if (!is_element(node)) return false;
  const GumboElement& e = node->v.element;
  if (e.tag_namespace != GUMBO_NAMESPACE_HTML) {
    const std::string_view tag(e.original_tag.data, e.original_tag.length);
    return tag.ends_with("/>");
  }
  switch (e.tag) {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMAGE:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR: return true;
    default: return false;
  }
}

Parse parse(const GumboOptions& options, std::string_view html, std::size_t stop_above) {
  return run(options, html, stop_above, false);
}

CheckedParse parse_checked(const GumboOptions& options, std::string_view html) {
  CheckedParse checked;
  shape_seen = {};
  last_open.clear();
  pushed_since.clear();
  end_offset = html.size();
  checked.parse = run(options, html, static_cast<std::size_t>(-1), true);
  checked.shape = shape_seen;
  std::vector<const GumboNode*> tree_says;
  const GumboNode* root = checked.parse.output->root;
  for (unsigned i = 0; i < root->v.element.children.length; ++i)
    closed_at_end(static_cast<const GumboNode*>(root->v.element.children.data[i]), end_offset, tree_says);
  // The text a table holds back is written at the end, and may reopen
  // formatting elements there.
  std::vector<const GumboNode*> stack_says(last_open.begin() + (last_open.empty() ? 0 : 1), last_open.end());
  stack_says.insert(stack_says.end(), pushed_since.begin(), pushed_since.end());
  std::sort(tree_says.begin(), tree_says.end());
  std::sort(stack_says.begin(), stack_says.end());
  checked.shape.open_at_end = stack_says.size();
  checked.shape.open_at_end_matches = tree_says == stack_says;
  return checked;
}

}  // namespace parser_figures

// The library's own functions, which its tree builder calls through the
// dynamic linker: its tokenizer, once per token (the state is read here,
// between one token and the next), and the changes to its vectors (the
// depth is followed here, within a token too).
namespace {

template <typename Function>
Function library(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool watching() { return parser_figures::watch.figures != nullptr; }

}  // namespace

extern "C" {

bool gumbo_lex(void* parser, void* token) {
  static const auto lex = library<bool (*)(void*, void*)>("gumbo_lex");
  if (watching()) parser_figures::observe(*static_cast<const parser_figures::Handle*>(parser));
  const bool read = lex(parser, token);
  if (watching() && parser_figures::watch.shape) {
    const auto& head = *static_cast<const parser_figures::Token*>(token);
    if (head.type == parser_figures::kEndOfFile) parser_figures::end_offset = head.position.offset;
  }
  return read;
}

void gumbo_vector_add(void* parser, void* element, GumboVector* vector) {
  static const auto add = library<void (*)(void*, void*, GumboVector*)>("gumbo_vector_add");
  add(parser, element, vector);
  if (watching() && parser_figures::is_stack(parser, vector)) parser_figures::pushed(element, *vector);
}

void gumbo_vector_insert_at(void* parser, void* element, unsigned index, GumboVector* vector) {
  static const auto insert_at = library<void (*)(void*, void*, unsigned, GumboVector*)>("gumbo_vector_insert_at");
  insert_at(parser, element, index, vector);
  if (watching() && parser_figures::is_stack(parser, vector)) parser_figures::pushed(element, *vector);
}

void* gumbo_vector_pop(void* parser, GumboVector* vector) {
  static const auto pop = library<void* (*)(void*, GumboVector*)>("gumbo_vector_pop");
  void* element = pop(parser, vector);
  if (watching() && parser_figures::is_stack(parser, vector)) parser_figures::popped(element);
  return element;
}

void gumbo_vector_remove(void* parser, void* element, GumboVector* vector) {
  static const auto remove = library<void (*)(void*, void*, GumboVector*)>("gumbo_vector_remove");
  remove(parser, element, vector);
  if (watching() && parser_figures::is_stack(parser, vector)) parser_figures::popped(element);
}

void* gumbo_vector_remove_at(void* parser, unsigned index, GumboVector* vector) {
  static const auto remove_at = library<void* (*)(void*, unsigned, GumboVector*)>("gumbo_vector_remove_at");
  void* element = remove_at(parser, index, vector);
  if (watching() && parser_figures::is_stack(parser, vector)) parser_figures::popped(element);
  return element;
}

}  // extern "C"
