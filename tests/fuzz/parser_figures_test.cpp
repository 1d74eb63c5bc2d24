// The parser's figures as the fuzz oracle reads them, on shapes whose
// figures the finished tree does not show, or shows wrongly.
#include "parser_figures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string times(const std::string& part, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += part;
  return out;
}

struct Case {
  std::string markup;
  std::size_t depth;
  std::size_t formatting;
  std::size_t tree_depth;
};

TEST(ParserFigures, ReadDuringTheParse) {
  const Case cases[] = {
      {"<div><p>a", 2, 0, 2},
      // Nine formatting elements at once; "</b>" then moves them.
      {"<b><i><u><s><em><strong><code><p><small><tt></b>", 10, 9, 10},
      {"<a><em><b><em><b><em><b 0><b><ul><i><a>", 10, 9, 10},
      // A fourth identical entry pushes out the first.
      {"<b><b><b><b>x", 4, 3, 4},
      // A cell's marker starts the count again.
      {"<b><i><u><s><em><strong><code><table><tr><td><tt><big><small>x", 14, 7, 14},
      // Void and self-closing foreign elements hold nothing open.
      {"<div><br><img>", 1, 0, 1},
      {"<svg><path/></svg>", 1, 0, 1},
      {"<svg><path></svg>", 2, 0, 2},
      // "</p>" with no paragraph open makes an empty one, one deeper.
      {times("<div>", 256) + "</p>", 257, 0, 257},
      // A table's held back text reopens <b> above the table, and
      // "</table>" closes it again within the same token.
      // and puts it beside the table in the tree.
      {"<p><b>x</p><div><table>y</table>", 3, 1, 2},
      // "</form>" takes the form out of the middle of the stack; the second
      // div goes into the first, one deeper in the tree than on the stack.
      {"<form><div></form><div>", 2, 0, 3},
  };
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  for (const Case& c : cases) {
    const auto parse = parser_figures::parse(options, c.markup, 100);
    EXPECT_TRUE(parse.figures.checked) << c.markup;
    EXPECT_EQ(parse.figures.most_depth, c.depth) << c.markup;
    EXPECT_EQ(parse.figures.most_formatting, c.formatting) << c.markup;
    EXPECT_EQ(parse.figures.most_tree_depth, c.tree_depth) << c.markup;
    gumbo_destroy_output(&options, parse.output);
  }
}

TEST(ParserFigures, StopsCountingPastTheLimit) {
  GumboOptions options = kGumboDefaultOptions;
  std::string markup;
  for (int i = 0; i < 50; ++i) markup += "<b id=" + std::to_string(i) + ">";
  const auto parse = parser_figures::parse(options, markup, 8);
  EXPECT_EQ(parse.figures.most_formatting, 9u);
  gumbo_destroy_output(&options, parse.output);
}

}  // namespace
