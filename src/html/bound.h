// Markup bounded before the parser reads it, so that reading it costs time
// and memory in proportion to its length whatever its shape.
//
// The packaged parser keeps every element it has not closed on a stack and
// walks that stack for most tags; every paragraph reopens each formatting
// element left open before it ("<p><b id=1>x</p><p>y" puts a copy of the
// <b> into the second paragraph); and a number of forms it reads wrongly.
// HTML that never closes its tags (an unclosed <div> or <font> per line of
// a long e-mail) thus costs time in the square of its length, and nesting
// deep enough exhausts the stack of the passes that follow. Browsers bound
// both; this does the same, before the parser, by following the tree the
// parser builds and changing the markup where a bound is met:
//
//   - a start tag that would open an element more than `kMostDepth` deep
//     in the tree (what a table cannot hold stands beside it, as deep as
//     the table) closes the innermost element first, so the new element
//     goes in as its sibling (an end tag is written before it); where that
//     cannot bring the depth down (a formatting element or foreign content
//     innermost) the start tag is dropped, and so is the end tag that
//     would close it; svg, math, a select and a template go whole, with
//     what they hold, and so does a table with its parts; text that would
//     reopen formatting elements past the depth ends the last of them
//     first; "<isindex>" leaves the prompt the parser writes for it as text;
//   - a formatting start tag that would make more than `kMostReopened`
//     formatting elements open at once (those a paragraph reopens) is
//     written as "<label>", and the end tag that would close it as
//     "</label>": the element stays where the parser had it, and only text,
//     svg and math open it again;
//   - a tag keeps its first `kMostAttributes` attributes, and "<html>"
//     start tags outside foreign content (whose attributes the parser
//     merges one by one into the root) are dropped;
//   - a numeric character reference beyond U+10FFFF, which the parser
//     reads as a stray byte or stops the text at, becomes U+FFFD as HTML
//     reads it: "a&#2147483648;b" reads "a\uFFFDb".
//
// Text is always kept, the content of a script, a text area or CDATA whose
// element goes included, in svg and math and their integration points too:
// it is written as text, in its order. Markup that the parser
// keeps within the bounds, which is every ordinary text, is left as
// written; a document whose tags alone prove it so is not read further
// (html/bound_tokens.h), others follow the parser's tree
// (html/bound_tree.h). Each byte is read a constant number of times.
//
//   bounded("<p>a</p>")                      // nothing: within every bound
//   bounded(300 x "<div>")                   // the 257th "<div>" written as "</div><div>"
//   bounded(255 x "<span>" "<b><script>a<b</script>")
//       // the innermost <b> cannot close for a sibling: "<script>" and its
//       // end tag dropped, "a&lt;b" written as text
//   bounded(255 x "<span>" "<b><<i>a")    // "<i>" dropped, an empty comment
//                                         // keeps "<" and "a" apart
//   bounded(255 x "<div>" "<p>1<p>2")    // nothing: the second <p> closes
//                                         // the first, the depth stays 256
//
// Pure and thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html/bound_tokens.h"

namespace sanitize::bound {

// The markup as the parser is to read it, and where its bytes come from.
struct Bounded {
  std::string text;

  // The offset in the original markup of offset `at` of `text`. Where
  // markup was dropped at `at`, `end` picks the offset before it (for the
  // end of a stretch of content) and otherwise the one after it; written
  // markup maps to the place it was written at.
  [[nodiscard]] std::size_t source_offset(std::size_t at, bool end) const;

  // One change: [text_start, text_end) of `text` replaces
  // [source_start, source_end) of the markup.
  struct Change {
    std::size_t text_start = 0;
    std::size_t text_end = 0;
    std::size_t source_start = 0;
    std::size_t source_end = 0;
  };
  std::vector<Change> changes;  // ascending
};

// The markup bounded; nothing when it is within every bound as written.
[[nodiscard]] std::optional<Bounded> bounded(std::string_view html);

}  // namespace sanitize::bound
