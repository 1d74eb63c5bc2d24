// What the bound before the parser (html/bound.h) promises, judged on one
// markup against the parser it stands before:
//   - where the parser stays within the bounds while it reads the markup
//     (its own figures, parser_figures.h: its stack and every element as
//     deep as it stood in the tree when pushed, and its finished tree, at
//     most 256 deep; its formatting list at most 8 after a marker; no tag
//     past the most attributes), the bounded markup gives the same tree
//     (the root's attributes left out: the bound drops "<html>" tags);
//   - whatever the markup, the text of the parser's tree of it is in the
//     tree of the bounded markup, all of it and in its order;
//   - cleaning the cleaned markup again changes nothing.
// The fuzz target checks each promise on every input; the differential
// figures (bench/html/bound_figures.cpp) count where each fails.
//
//   const auto v = bound_oracle::judge("<p>a</p>");
//   v.within           // true, and v.strictly_within too
//   v.tree_changed     // false: nothing to bound
//   judge(300 x "<div>" "a").within   // false: 300 deep
//
// Markup with a numeric reference beyond Unicode is left out of the tree
// and text checks (`judged` false): the parser misreads it, the bound mends
// it. Not thread-safe (the parser's figures are read one parse at a time).
#pragma once

#include <string>
#include <string_view>

#include "parser_figures.h"

namespace bound_oracle {

// A tree written out whole, and its text alone.
struct Tree {
  std::string tree;
  std::string text;
  bool attributes_within = true;  // no element past the most attributes
  std::size_t deepest = 0;        // of the elements that hold something, the root left out
};
[[nodiscard]] Tree read(std::string_view html);

struct Verdict {
  parser_figures::Figures figures;  // of the markup as written
  bool within = false;              // the parser never past a bound
  bool strictly_within = false;     // nor at one (256 deep, 8 formatting)
  bool bounded = false;             // the bound changed the markup
  bool judged = false;              // the tree and text checks apply
  bool tree_changed = false;        // the bounded markup's tree differs
  bool text_lost = false;           // a character of text is missing from it
  bool order_changed = false;       // all there, in another order
  bool text_added = false;          // all there in order, and more besides
  bool cleaning_twice_changes = false;
};
[[nodiscard]] Verdict judge(std::string_view html);

}  // namespace bound_oracle
