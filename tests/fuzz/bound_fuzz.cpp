// The bound before the parser: where the parser's own tree of the markup
// stays within the bounds, the bounded markup gives the same tree; and
// whatever the markup, every character of text in the parser's tree of it
// is in the tree of the bounded markup, in order. Cleaning is checked to
// settle too: cleaning its output changes nothing.
#include <gumbo.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "html/bound.h"
#include "html/clean.h"

namespace {

struct Parsed {
  explicit Parsed(std::string_view html) {
    options_.fragment_context = GUMBO_TAG_BODY;
    options_.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options_.max_errors = 0;
    output = gumbo_parse_with_options(&options_, html.data(), html.size());
  }
  ~Parsed() { gumbo_destroy_output(&options_, output); }
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;

  GumboOptions options_ = kGumboDefaultOptions;
  GumboOutput* output = nullptr;
};

bool resets_formatting(const GumboElement& element) {
  if (element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  switch (element.tag) {
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_MARQUEE:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_TEMPLATE: return true;
    default: return false;
  }
}

bool is_void(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_BGSOUND: return true;
    default: return false;
  }
}

bool is_formatting(const GumboElement& element) {
  if (element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  switch (element.tag) {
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

// The tree written out whole, and its text alone; whether it stands within
// the bounds (depth, formatting elements nested in one cell, attributes).
struct Walk {
  std::string tree;
  std::string text;
  bool within = true;

  void node(const GumboNode* n, std::size_t depth, std::size_t formatting) {
    switch (n->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        tree += "\"";
        tree += n->v.text.text;
        tree += "\"";
        text += n->v.text.text;
        return;
      case GUMBO_NODE_COMMENT:
        tree += "<!";
        tree += n->v.text.text;
        tree += ">";
        return;
      case GUMBO_NODE_DOCUMENT: return;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: break;
    }
    const GumboElement& e = n->v.element;
    // An element that never holds anything (a line break) is never open.
    const bool leaf = e.tag_namespace == GUMBO_NAMESPACE_HTML && e.children.length == 0 && is_void(e.tag);
    if ((depth > sanitize::bound::kMostDepth && !leaf) || e.attributes.length > sanitize::bound::kMostAttributes)
      within = false;
    if (resets_formatting(e)) formatting = 0;
    if (is_formatting(e) && ++formatting > sanitize::bound::kMostReopened) within = false;
    tree += "<" + std::to_string(e.tag_namespace) + ":";
    if (e.tag == GUMBO_TAG_UNKNOWN) {
      GumboStringPiece name = e.original_tag;
      gumbo_tag_from_original_text(&name);
      tree.append(name.data, name.length);
    } else {
      tree += gumbo_normalized_tagname(e.tag);
    }
    for (unsigned i = 0; i < e.attributes.length; ++i) {
      const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
      tree += " ";
      tree += a->name;
      tree += "=\"";
      tree += a->value;
      tree += "\"";
    }
    tree += ">";
    for (unsigned i = 0; i < e.children.length; ++i)
      node(static_cast<const GumboNode*>(e.children.data[i]), depth + 1, formatting);
    tree += "</>";
  }

  explicit Walk(const GumboOutput* output) {
    const GumboNode* root = output->root;
    if (root->v.element.attributes.length > 0) within = false;
    for (unsigned i = 0; i < root->v.element.children.length; ++i)
      node(static_cast<const GumboNode*>(root->v.element.children.data[i]), 1, 0);
  }
};

bool in_order(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (const char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

bool has_out_of_range_reference(std::string_view html) {
  for (std::size_t at = html.find("&#"); at != std::string_view::npos; at = html.find("&#", at + 2))
    if (sanitize::bound::out_of_range_reference(html, at)) return true;
  return false;
}

constexpr std::string_view kBase = "https://tickets.example.com/redmine";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html = fuzz::bytes(data, size);
  const auto bounded = sanitize::bound::bounded(html);
  const Parsed raw(html);
  const Walk raw_walk(raw.output);
  // The parser misreads a reference beyond Unicode, which the bound mends.
  if (bounded && !has_out_of_range_reference(html)) {
    const Parsed again(bounded->text);
    const Walk bounded_walk(again.output);
    if (raw_walk.within) FUZZ_CHECK(bounded_walk.tree == raw_walk.tree);
    FUZZ_CHECK(in_order(raw_walk.text, bounded_walk.text));
  }
  const std::string cleaned = sanitize::clean_ticket_html(html, kBase);
  FUZZ_CHECK(sanitize::clean_ticket_html(cleaned, kBase) == cleaned);
  return 0;
}
