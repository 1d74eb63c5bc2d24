// The packaged parser's own figures, read during its parse: how many
// elements its stack of open elements holds and how many entries its list
// of active formatting elements holds after the last marker, as the tree
// builder holds them between one token and the next. The finished tree
// cannot show them: "<b><i><u><s><em><strong><code><p><small><tt></b>"
// holds nine formatting elements at once before "</b>" moves them, and the
// tree shows no more than eight nested.
//
//   const auto figures = parser_figures::parse(options, html);
//   figures.most_depth      // 2 for "<div><p>a" (the root not counted)
//   figures.most_tree_depth // 2 too
//   figures.most_formatting // 9 for the markup above
//
// How: the library's tree builder calls its tokenizer, once per token, and
// the functions that change its vectors through the dynamic linker, so
// this program's definitions of them (the program exports them, see
// tests/fuzz/CMakeLists.txt) run first and then call the library's own.
// The depth is followed at every push, within a token too (a table's held
// back text reopens formatting elements that "</table>" closes at once); an
// element popped right after its push (a void one, a self-closing foreign
// one) is not counted. The formatting list is read between tokens, through
// the parser handle, whose layout is the library's (0.10): `checked` turns
// false when what it reads is not a stack of elements under the root, so a
// library of another layout fails loudly instead of reading nothing.
//
// Not thread-safe: one parse observed at a time.
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <string_view>

namespace parser_figures {

struct Figures {
  std::size_t most_depth = 0;       // open elements, the root left out
  // How deep in the tree an element stood when it was pushed: deeper than
  // the stack where the parser took an element out of its middle
  // ("<form><div></form><div>" puts the second div 3 deep, 2 open).
  std::size_t most_tree_depth = 0;
  std::size_t most_formatting = 0;  // formatting list entries after the last marker
  std::size_t tokens = 0;           // tokens the parser read
  bool checked = true;              // every state read was a stack under the root
};

// Observes one parse; the output stays the caller's to destroy with
// gumbo_destroy_output(&options, output). `stop_above` ends the counting
// of formatting entries past that many (the figure then reads
// stop_above + 1), which keeps each step constant in time.
struct Parse {
  GumboOutput* output = nullptr;
  Figures figures;
};
[[nodiscard]] Parse parse(const GumboOptions& options, std::string_view html, std::size_t stop_above = 8);

// Whether an element never holds anything: a void one, or a foreign one
// written self-closing. The parser pops it right after its push, and the
// depth does not count it.
[[nodiscard]] bool holds_nothing(const GumboNode* node);

// With every step also checked against what the parser shows by other
// means, for validation (a walk of the stack and the list per token):
//   - each formatting entry is an HTML formatting element or a marker, and
//     the markers are as many as the open elements that own one (td, th,
//     caption, applet, object, marquee, template);
//   - the elements open before the end of the markup are those the tree
//     records as closed by it (by the end token, which starts an
//     unfinished tag where the markup ends in one);
//   - how many stack entries are children of the entry below them (the
//     rest were placed elsewhere by the parser's rules: foster parenting,
//     or the adoption of misnested formatting).
struct Shape {
  std::size_t steps = 0;
  std::size_t entries = 0;           // stack entries read, summed over steps
  std::size_t child_of_below = 0;    // of them, children of the entry below
  std::size_t markers_off = 0;       // steps whose markers differ from their owners
  std::size_t not_formatting = 0;    // list entries neither formatting nor marker
  bool open_at_end_matches = true;   // the stack before the end is what the tree says
  std::size_t open_at_end = 0;
};
struct CheckedParse {
  Parse parse;
  Shape shape;
};
[[nodiscard]] CheckedParse parse_checked(const GumboOptions& options, std::string_view html);

}  // namespace parser_figures
