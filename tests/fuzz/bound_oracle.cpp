/*
 * Parses HTML fragments with gumbo as if they sat inside a body element, and writes each parse as
 * one flat string of tree plus the text it holds. judge parses the input once through
 * parser_figures to learn how deep the parser went and how many formatting elements it reopened,
 * then runs sanitize::bound and parses the bounded text again. It compares tree, text and text
 * order between the two parses, and checks that clean_ticket_html changes nothing on a second
 * pass. Every parse result is owned by an Output and freed with kOptions, the options read and
 * judge both parse with.
 */
#include "bound_oracle.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "html/bound.h"
#include "html/clean.h"

namespace bound_oracle {
namespace {

GumboOptions fragment_options() {
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  // With max_errors at 0, gumbo records no parse errors; nothing here reads them.
  options.max_errors = 0;
  return options;
}

const GumboOptions kOptions = fragment_options();

struct Output {
  explicit Output(GumboOutput* parsed) : output(parsed) {}
  // The output must be freed with the same options it was parsed with, which is kOptions for every
  // parse in this file.
  ~Output() { gumbo_destroy_output(&kOptions, output); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  GumboOutput* output;
};

// Text nodes are quoted into the tree and also added to the text; comments go into the tree only.
// An element writes its namespace number, its name and its attributes in order, then its children,
// then "</>". For example, `<b>x</b>` becomes `<0:b>"x"</>` with text "x".
void write(const GumboNode* n, Tree& out, std::size_t depth) {
  switch (n->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
      out.tree += "\"";
      out.tree += n->v.text.text;
      out.tree += "\"";
      out.text += n->v.text.text;
      return;
    case GUMBO_NODE_COMMENT:
      out.tree += "<!";
      out.tree += n->v.text.text;
      out.tree += ">";
      return;
    case GUMBO_NODE_DOCUMENT: return;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: break;
  }
  const GumboElement& e = n->v.element;
  if (e.attributes.length > sanitize::bound::kMostAttributes) out.attributes_within = false;
  // Only elements for which holds_nothing is false count towards the deepest level.
  if (!parser_figures::holds_nothing(n)) out.deepest = std::max(out.deepest, depth);
  out.tree += "<" + std::to_string(e.tag_namespace) + ":";
  // An unknown tag's name is taken from its source text, so two different unknown tags do not
  // write the same tree.
  if (e.tag == GUMBO_TAG_UNKNOWN) {
    GumboStringPiece name = e.original_tag;
    gumbo_tag_from_original_text(&name);
    out.tree.append(name.data, name.length);
  } else {
    out.tree += gumbo_normalized_tagname(e.tag);
  }
  for (unsigned i = 0; i < e.attributes.length; ++i) {
    const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
    out.tree += " ";
    out.tree += a->name;
    out.tree += "=\"";
    out.tree += a->value;
    out.tree += "\"";
  }
  out.tree += ">";
  for (unsigned i = 0; i < e.children.length; ++i)
    write(static_cast<const GumboNode*>(e.children.data[i]), out, depth + 1);
  out.tree += "</>";
}

Tree written(const GumboOutput* output) {
  Tree out;
  const GumboNode* root = output->root;
  // The fragment's root element is not written; its children start at depth 1.
  for (unsigned i = 0; i < root->v.element.children.length; ++i)
    write(static_cast<const GumboNode*>(root->v.element.children.data[i]), out, 1);
  return out;
}

// Whether part is a subsequence of whole: each byte is searched for after the previous match, so
// "ac" is found in "abc" but "ca" is not.
bool in_order(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (const char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

// Whether every byte of `part` is in `whole` as many times, in any order.
bool all_there(std::string_view part, std::string_view whole) {
  // Per-byte counts of whole are used up by part; part "aa" against whole "ab" fails at the second
  // "a".
  std::array<std::size_t, 256> count{};
  for (const char c : whole) ++count[static_cast<unsigned char>(c)];
  for (const char c : part)
    if (count[static_cast<unsigned char>(c)]-- == 0) return false;
  return true;
}

// Inputs with such a reference are left unjudged, so the tree and text fields keep their defaults.
bool has_out_of_range_reference(std::string_view html) {
  for (std::size_t at = html.find("&#"); at != std::string_view::npos; at = html.find("&#", at + 2))
    if (sanitize::bound::out_of_range_reference(html, at)) return true;
  return false;
}

constexpr std::string_view kBase = "https://tickets.example.com/redmine";

}  // namespace

Tree read(std::string_view html) {
  const Output parsed(gumbo_parse_with_options(&kOptions, html.data(), html.size()));
  return written(parsed.output);
}

Verdict judge(std::string_view html) {
  Verdict v;
  const auto parse = parser_figures::parse(kOptions, html, sanitize::bound::kMostReopened);
  const Output raw_output(parse.output);
  v.figures = parse.figures;
  const Tree raw = written(raw_output.output);
  // The deepest the parser went, on its stack or in its tree, while it
  // read the markup or at its end.
  const std::size_t depth = std::max({v.figures.most_depth, v.figures.most_tree_depth, raw.deepest});
  // within allows each figure to reach its bound; strictly_within requires depth and reopened
  // formatting to stay below their bounds, and attributes are held to the same test in both.
  v.within = raw.attributes_within && depth <= sanitize::bound::kMostDepth &&
             v.figures.most_formatting <= sanitize::bound::kMostReopened;
  v.strictly_within = v.within && depth < sanitize::bound::kMostDepth &&
                      v.figures.most_formatting < sanitize::bound::kMostReopened;
  const auto bounded = sanitize::bound::bounded(html);
  v.bounded = bounded.has_value();
  v.judged = v.bounded && !has_out_of_range_reference(html);
  if (v.judged) {
    const Tree again = read(bounded->text);
    v.tree_changed = again.tree != raw.tree;
    // When the first parse's text is not a subsequence of the second's, the bytes are either
    // missing (text_lost) or all present in another order (order_changed).
    if (!in_order(raw.text, again.text)) {
      v.text_lost = !all_there(raw.text, again.text);
      v.order_changed = !v.text_lost;
    } else {
      // The bound writes no text of its own.
      v.text_added = again.text.size() > raw.text.size();
    }
  }
  // Cleaning is checked on every input, including inputs the bound refuses.
  const std::string cleaned = sanitize::clean_ticket_html(html, kBase);
  v.cleaning_twice_changes = sanitize::clean_ticket_html(cleaned, kBase) != cleaned;
  return v;
}

}  // namespace bound_oracle
