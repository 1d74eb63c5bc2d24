// The bound before the parser: where the parser stays within the bounds
// while it reads the markup (its own stack and formatting list, read during
// the parse by parser_figures.h, not guessed from the finished tree), the
// bounded markup gives the same tree; and whatever the markup, every
// character of text in the parser's tree of it is in the tree of the
// bounded markup, in order. Cleaning is checked to settle too: cleaning its
// output changes nothing.
#include <gumbo.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "html/bound.h"
#include "html/clean.h"
#include "parser_figures.h"

namespace {

GumboOptions fragment_options() {
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;
  return options;
}

struct Parsed {
  explicit Parsed(std::string_view html) : output(gumbo_parse_with_options(&options_, html.data(), html.size())) {}
  // Read with the parser's figures taken along the way.
  Parsed(std::string_view html, parser_figures::Figures& figures) {
    const auto parse = parser_figures::parse(options_, html, sanitize::bound::kMostReopened);
    output = parse.output;
    figures = parse.figures;
  }
  ~Parsed() { gumbo_destroy_output(&options_, output); }
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;

  GumboOptions options_ = fragment_options();
  GumboOutput* output = nullptr;
};

// The tree written out whole, and its text alone; whether its attributes
// stay within the bounds (the parser's figures tell the rest).
struct Walk {
  std::string tree;
  std::string text;
  bool within = true;

  void node(const GumboNode* n) {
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
    if (e.attributes.length > sanitize::bound::kMostAttributes) within = false;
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
    for (unsigned i = 0; i < e.children.length; ++i) node(static_cast<const GumboNode*>(e.children.data[i]));
    tree += "</>";
  }

  explicit Walk(const GumboOutput* output) {
    const GumboNode* root = output->root;
    if (root->v.element.attributes.length > 0) within = false;
    for (unsigned i = 0; i < root->v.element.children.length; ++i)
      node(static_cast<const GumboNode*>(root->v.element.children.data[i]));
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
  parser_figures::Figures figures;
  const Parsed raw(html, figures);
  // A parse whose state could not be read would pass everything.
  FUZZ_CHECK(figures.checked);
  const Walk raw_walk(raw.output);
  const bool within = raw_walk.within && figures.most_depth <= sanitize::bound::kMostDepth &&
                      figures.most_formatting <= sanitize::bound::kMostReopened;
  // The parser misreads a reference beyond Unicode, which the bound mends.
  if (bounded && !has_out_of_range_reference(html)) {
    const Parsed again(bounded->text);
    const Walk bounded_walk(again.output);
    if (within) FUZZ_CHECK(bounded_walk.tree == raw_walk.tree);
    FUZZ_CHECK(in_order(raw_walk.text, bounded_walk.text));
  }
  const std::string cleaned = sanitize::clean_ticket_html(html, kBase);
  FUZZ_CHECK(sanitize::clean_ticket_html(cleaned, kBase) == cleaned);
  return 0;
}
