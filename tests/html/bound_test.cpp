#include "html/bound.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <gumbo.h>

#include "html/bound_tokens.h"
#include "html/clean.h"
#include "html/markdown.h"
#include "html/text.h"
#include "html/text_tables.h"

namespace sanitize::bound {
namespace {

constexpr std::string_view kBoundBase = "https://tracker.test/";

std::string times(std::string_view unit, std::size_t count) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out += unit;
  return out;
}

void append_text(const GumboNode* node, std::string& out) {
  if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
    out += node->v.text.text;
    return;
  }
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return;
  for (unsigned i = 0; i < node->v.element.children.length; ++i)
    append_text(static_cast<const GumboNode*>(node->v.element.children.data[i]), out);
}

// Every character of text in the parser's tree of the markup, script and
// CDATA included, the way the parser reads it without the bound.
std::string parsed_text(std::string_view html) {
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  std::string text;
  append_text(output->root, text);
  gumbo_destroy_output(&options, output);
  return text;
}

// The parser's tree of the markup written out whole: namespaces, names,
// attributes and text.
void append_tree(const GumboNode* node, std::string& out) {
  if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
    out += '"' + std::string(node->v.text.text) + '"';
    return;
  }
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return;
  const GumboElement& element = node->v.element;
  GumboStringPiece name = element.original_tag;
  gumbo_tag_from_original_text(&name);
  out += "<" + std::to_string(element.tag_namespace) + ":" +
         (element.tag == GUMBO_TAG_UNKNOWN ? std::string(name.data, name.length) : gumbo_normalized_tagname(element.tag));
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
    out += std::string(" ") + attribute->name + "=" + attribute->value;
  }
  out += ">";
  for (unsigned i = 0; i < element.children.length; ++i)
    append_tree(static_cast<const GumboNode*>(element.children.data[i]), out);
  out += "</>";
}

std::string parsed_tree(std::string_view html) {
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  std::string tree;
  append_tree(output->root, tree);
  gumbo_destroy_output(&options, output);
  return tree;
}

// How deep the parser's tree of the markup nests its elements.
std::size_t element_depth(const GumboNode* node) {
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return 0;
  std::size_t deepest = 0;
  for (unsigned i = 0; i < node->v.element.children.length; ++i)
    deepest = std::max(deepest, element_depth(static_cast<const GumboNode*>(node->v.element.children.data[i])));
  return deepest + 1;
}

std::size_t parsed_depth(std::string_view html) {
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  const std::size_t depth = element_depth(output->root) - 1;  // the root aside
  gumbo_destroy_output(&options, output);
  return depth;
}

// The markup the parser reads: bounded, or as written.
std::string read_markup(std::string_view html) {
  const auto result = bounded(html);
  return result ? result->text : std::string(html);
}

// Markup as people and editors write it, some of it never closing its tags:
// within every bound, so the parser reads it as written.
TEST(Bounded, OrdinaryMarkupIsLeftAsWritten) {
  const std::string cases[] = {
      "<p>a</p>",
      times("<p>a paragraph never closed ", 2000),
      times("<li>an item never closed", 2000),
      "<ul>" + times("<li>item<ul>", 40) + "x",
      times("<div>", 200) + "x" + times("</div>", 200),
      times("<blockquote>", 100) + "x",
      "<font face=\"Arial\"><font size=\"2\"><b><i><u>" + times("<p>mail line</p>\n", 1000),
      "<table>" + times("<tr><td>cell<td>cell", 1000) + "</table>",
      times("<table><tr><td>", 60) + "x",
      times("<b>bold <i>both</i></b> <a href=\"/x\">link</a><br>", 1000),
      times("<p><b>a</p>", 1000),
      "<p>" + times("<b>", 100) + "x",
      "<select>" + times("<option>o", 500) + "</select>",
      "<svg>" + times("<g>", 100) + "</svg><p>after",
      "<textarea>" + times("<div>", 1000) + "</textarea>" + times("<div>", 10),
      "<script>" + times("<div>", 1000) + "</script>",
      "<p>a&#1114111;b&#x10FFFF;c&#65;&#x41;&#0;</p>",
      "<img " + times("a=\"1\" ", kMostAttributes - 1) + "alt=\"x\">",
  };
  for (const std::string& html : cases) EXPECT_FALSE(bounded(html).has_value()) << html.substr(0, 80);
}

// Past the bound a new element closes the innermost one first and goes in
// as its sibling: the text stays, each piece in an element of its own.
TEST(Bounded, PastTheDepthNewElementsGoInAsSiblings) {
  const std::string html = times("<div>", kMostDepth + 3) + "x";
  const auto result = bounded(html);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->text, times("<div>", kMostDepth) + times("</div><div>", 3) + "x");
  EXPECT_EQ(clean_ticket_html(html, kBoundBase),
            times("<div>", kMostDepth - 1) + times("<div></div>", 3) + "<div>x</div>" + times("</div>", kMostDepth - 1));

  // Each line of an unclosed block keeps its text and its line.
  const std::string lines = times("<div>line ", kMostDepth + 2);
  EXPECT_EQ(html_to_text(lines), times("line ", kMostDepth + 2));
  const std::string markdown = html_to_markdown(clean_ticket_html(lines, kBoundBase));
  EXPECT_TRUE(markdown.ends_with("line\n\nline\n\nline")) << markdown.substr(markdown.size() - 40);
}

// Where the innermost element is formatting, a cell or foreign content,
// the tags past the bound go and their text stays where it is.
TEST(Bounded, PastTheDepthTagsAroundTextAreDropped) {
  struct Case {
    std::string html;
    std::string text;
  };
  const Case cases[] = {
      {times("<span><b>x ", kMostDepth), times("x ", kMostDepth)},
      {times("<table><tr><td>", kMostDepth) + "<div>in</div><p>the cell", "inthe cell"},
      {"<svg>" + times("<g>", kMostDepth + 5) + "x</g>y", "xy"},
      // Blocks within the bound part their words; past it they are gone.
      {times("<b><div>x</b>", kMostDepth), times("x\n", kMostDepth - 2) + "xx"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(bounded(c.html).has_value()) << c.html.substr(0, 40);
    EXPECT_EQ(html_to_text(c.html), c.text) << c.html.substr(0, 40);
  }
  // The end tags of dropped elements go with them: what follows stands
  // where it would have stood.
  const std::string closed = times("<b>", kMostDepth + 10) + "x" + times("</b>", kMostDepth + 10) + "<p>after</p>";
  EXPECT_TRUE(clean_ticket_html(closed, kBoundBase).ends_with("</b><p>after</p>"));
}

// A paragraph reopens the formatting elements left open before it, at most
// `kMostReopened` of them; later ones are dropped with their text kept.
TEST(Bounded, ReopenedFormattingIsBounded) {
  std::string html;
  for (int k = 0; k < 20; ++k) html += "<p><b id=\"k" + std::to_string(k) + "\">x" + std::to_string(k) + "</p>";
  const std::string cleaned = clean_ticket_html(html, kBoundBase);
  EXPECT_TRUE(cleaned.ends_with("<p>" + times("<b>", kMostReopened) + "x19" + times("</b>", kMostReopened) + "</p>"))
      << cleaned.substr(cleaned.size() - 120);
  std::string text;
  for (int k = 0; k < 20; ++k) text += (k == 0 ? "x" : "\nx") + std::to_string(k);
  EXPECT_EQ(html_to_text(html), text);
}

// A tag keeps its first attributes; "<html>" start tags lose theirs.
TEST(Bounded, AttributesPastTheMostAndOnHtmlTagsAreDropped) {
  const std::string late = "<img " + times("a=\"1\" ", kMostAttributes) + "alt=\"late\" src=\"/i.png\">";
  EXPECT_EQ(clean_ticket_html(late, kBoundBase), "<img>");
  const std::string early = "<img alt=\"early\" " + times("a=\"1\" ", 2 * kMostAttributes) + ">";
  EXPECT_EQ(clean_ticket_html(early, kBoundBase), "<img alt=\"early\">");
  EXPECT_EQ(clean_ticket_html(times("<html lang=\"pl\">", 100) + "<p>x</p>", kBoundBase), "<p>x</p>");
  // Without attributes it lends the root nothing and stays as written,
  // also beside text it would otherwise have to be kept apart from.
  for (std::string_view before : {"\xC5", "&", "<", "a"}) {
    const std::string html = std::string(before) + "<html><svg></svg>b";
    EXPECT_EQ(read_markup(html), html) << html;
    EXPECT_EQ(parsed_tree(read_markup(html)), parsed_tree(html)) << html;
    // With attributes it keeps its place and loses them.
    const std::string lang = std::string(before) + "<html lang=pl><svg></svg>b";
    EXPECT_EQ(read_markup(lang), html) << lang;
  }
}

// A numeric reference beyond Unicode reads as U+FFFD, as HTML reads it, and
// the text after it stays, in text, attributes and text areas alike.
TEST(Bounded, ReferencesOutOfRangeKeepTheTextAfterThem) {
  struct Case {
    const char* html;
    const char* cleaned;
  };
  const Case cases[] = {
      {"<p>a&#2147483648;b</p>", "<p>a\uFFFDb</p>"},
      {"a&#xFFFFFFFF;b", "a\uFFFDb"},
      {"a&#x8000008E;b", "a\uFFFDb"},
      {"a&#2222222222222222222222;b", "a\uFFFDb"},
      {"a&#x110000 b", "a\uFFFD b"},
      {"a&#1114112;b&#1114111;c", "a\uFFFDb&#1114111;c"},
      {"<img alt=\"a&#x110000;b\">", "<img alt=\"a\uFFFDb\">"},
      {"<xmp>a&#x110000;b</xmp>", "a&amp;#x110000;b"},
  };
  for (const Case& c : cases) {
    const std::string once = clean_ticket_html(c.html, kBoundBase);
    EXPECT_EQ(once, c.cleaned) << c.html;
    EXPECT_EQ(clean_ticket_html(once, kBoundBase), once) << c.html;
  }
  EXPECT_EQ(html_to_text("<textarea>a&#x110000;b</textarea>"), "a\uFFFDb");
}

// Nesting of any depth answers, in every reading of the markup.
TEST(Bounded, NestingOf300000ElementsAnswers) {
  const std::string unknown = times("<x>", 300000) + "deep";
  EXPECT_EQ(html_to_text(unknown), "deep");
  EXPECT_EQ(html_to_markdown(unknown), "deep");
  EXPECT_TRUE(clean_ticket_html(unknown, kBoundBase).ends_with("deep"));
  // Quotes and lists are written ten deep; deeper ones as plain blocks.
  const std::string closed = times("<blockquote><ul><li>", 30000) + "deep" + times("</li></ul></blockquote>", 30000);
  const std::string markdown = html_to_markdown(closed);
  EXPECT_TRUE(markdown.starts_with(times("> - ", 5) + "deep")) << markdown.substr(0, 40);
  // Tables nested past the bound give their cells to the table around them.
  const std::vector<Table> tables = html_tables(times("<table><tr><td>", 100000) + "x");
  ASSERT_FALSE(tables.empty());
  EXPECT_LE(tables.size(), kMostDepth);
  EXPECT_EQ(tables.back().rows.back().back().text, "x");
}

// A table past the bound keeps its cells where they stand in the markup.
TEST(Bounded, CellsPastTheBoundPointIntoTheMarkup) {
  const std::string html =
      times("<div>", kMostDepth + 5) + "<table><tr><th>Login</th><th>Hasło</th></tr><tr><td>jan</td><td> V </td></tr></table>";
  const std::vector<Table> tables = html_tables(html);
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_EQ(tables[0].rows.size(), 2u);
  ASSERT_EQ(tables[0].rows[1].size(), 2u);
  const TableCell& cell = tables[0].rows[1][1];
  EXPECT_EQ(cell.text, "V");
  EXPECT_EQ(html.substr(cell.start, cell.end - cell.start), "V");
}

// What decides alone that a document is within every bound, and what it
// leaves to the model of the tree.
TEST(Bounded, TagsAloneProveSmallDocumentsWithinTheBounds) {
  struct Case {
    std::string html;
    bool within;
  };
  const Case cases[] = {
      {"<p>a</p>", true},
      {times("<div>", kMostDepth) + "x", true},
      {times("<div>", kMostDepth + 1) + "x", false},
      // With no paragraph open, "</p>" makes one more element.
      {times("<div>", kMostDepth - 1) + "</p>", true},
      {times("<div>", kMostDepth) + "</p>", false},
      // Elements that hold nothing, end tags and text count for nothing.
      {times("<br><img src=x><td nowrap>a</td>", 300), false},
      {times("<br><img src=x><hr>", 1000) + times("</div>", 1000), true},
      // A table may imply a section and a row.
      {times("<table>", 85) + "x", true},
      {times("<table>", 86) + "x", false},
      {times("<div>", kMostDepth - 3) + "<isindex>", true},
      {times("<div>", kMostDepth - 2) + "<isindex>", false},
      {times("<b>", kMostReopened) + "x", true},
      {times("<b>", kMostReopened + 1) + "x", false},
      // What raw content and comments hold is text.
      {"<style>" + times("<div>", 1000) + "</style>", true},
      {"<textarea>" + times("<b>", 1000) + "</TEXTAREA >", true},
      {"<!--" + times("<div>", 1000) + "-->", true},
      {"<!-->" + times("<div>", 1000), false},
      {"<xmp>" + times("<div>", 1000) + "</xmp >", true},
      {"<plaintext>" + times("<div>", 1000), true},
      // After these the tokenizer goes on in ways the tags do not show.
      {"<select><style>", false},
      {"<svg><![CDATA[x]]>", false},
      {"<math>", false},
      {"<html lang=pl>", false},
      {"a&#x110000;", false},
      {"<img " + times("a ", kMostAttributes) + ">", true},
      {"<img " + times("a ", kMostAttributes + 1) + ">", false},
  };
  for (const Case& c : cases) EXPECT_EQ(within_bounds(c.html), c.within) << c.html.substr(0, 60);
}

// An attribute without a value is the same attribute wherever it stands,
// and a blank before "=" makes no second one: three identical formatting
// elements at most stay listed, so nothing is past the bound.
TEST(Bounded, AttributesWithoutValuesKeepTheirIdentity) {
  const std::string cases[] = {
      times("<p><b x>a</p>", 12),
      times("<p><b x=\"\">a</p>", 12),
      times("<p><b a = \"1\" x>a</p>", 12),
      times("<p><b a=\"1\" X>a</p>", 12),
      times("<p><b x/>a</p>", 12),
      times("<p><font color=red size=2>a</p>", 12),
      times("<p><font size=2 color=red>a</p>", 12),
      // The parser keeps the first of two attributes of one name.
      "<s><p><b><em><em><b x><b x><b\fx><b x x><p><b>",
  };
  for (const std::string& html : cases) EXPECT_FALSE(bounded(html).has_value()) << html.substr(0, 40);
  // Different attributes are different elements, and the ninth goes.
  std::string distinct;
  for (int k = 0; k < 12; ++k) distinct += "<p><b x" + std::to_string(k) + ">a</p>";
  EXPECT_TRUE(bounded(distinct).has_value());
}

// Where the start tag of an element whose content the tokenizer reads as
// text is dropped past the bound, the content stays, as text; beside each,
// the same element within the bound.
TEST(Bounded, ContentOfDroppedElementsStaysAsText) {
  struct Case {
    std::string element;
    std::string text;  // as the parser reads it in the element
  };
  const Case cases[] = {
      {"FOO<script>'<!--'</script>BAR", "FOO'<!--'BAR"},
      {"<script>a</script>b</script>c", "abc"},
      {"<textarea>if a <b and c> d</textarea>e", "if a <b and c> de"},
      {"<title>a&amp;b<c</title>d", "a&b<cd"},
      {"<style>a&amp;b<c</style>d", "a&amp;b<cd"},
      {"<xmp>a<b>&lt;</xmp>c", "a<b>&lt;c"},
      {"<iframe>a<b></iframe>c", "a<b>c"},
      {"<noembed>a<b></noembed>c", "a<b>c"},
      {"<noframes>a<b></noframes>c", "a<b>c"},
      {"<plaintext>x<y&amp;z</plaintext>", "x<y&amp;z</plaintext>"},
      {std::string("<script>a\0b</script>", 20), "a\uFFFDb"},
      {"<svg><![CDATA[tajne <dane> & ]]></svg>", "tajne <dane> & "},
      {"<math><![CDATA[x]]>y</math>", "xy"},
      {std::string("<svg>a\0b</svg>", 15), "a\uFFFDb"},
      {std::string("<svg>\0&#x110000;</svg>", 22), "\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    const std::string within = times("<span>", kMostDepth - 2) + "<b>" + c.element;
    EXPECT_EQ(parsed_text(read_markup(within)), c.text) << c.element;
    // The innermost element is formatting: the start tag past the bound goes.
    const std::string past = times("<span>", kMostDepth - 1) + "<b>" + c.element;
    const auto result = bounded(past);
    ASSERT_TRUE(result.has_value()) << c.element;
    EXPECT_EQ(parsed_text(result->text), c.text) << c.element;
  }
  // Text on both sides of a dropped tag does not join into markup.
  struct Joined {
    std::string tail;
    std::string text;
  };
  const Joined joined[] = {
      {"<<b <>a", "<a"},
      {"&am<b x>p;", "&amp;"},
      {"&#6<b x>5;", "\x06" "5;"},
      // Two broken characters stay two.
      {"\xDF<e>\xA9", "\uFFFD\uFFFD"},
      {"<svg><![CDATA[\xDF]]>\xA9", "\uFFFD\uFFFD"},
      {"<svg><<![CDATA[b]]></svg>", "<b"},
  };
  for (const Joined& c : joined) {
    const auto result = bounded(times("<span>", kMostDepth - 1) + "<b>" + c.tail);
    ASSERT_TRUE(result.has_value()) << c.tail;
    EXPECT_EQ(parsed_text(result->text), c.text) << c.tail;
  }
  // The ticket's text keeps what follows a script it does not show.
  const std::string ticket = times("<div>", 250) + "FOO<script>'<!--'</script>BAR";
  EXPECT_TRUE(clean_ticket_html(ticket, kBoundBase).ends_with("FOOBAR" + times("</div>", 250)));
}

// Markup that the parser keeps within the bounds reaches it as written,
// however the parser reads it.
TEST(Bounded, ShallowMarkupIsNeverChanged) {
  const std::string cases[] = {
      // "</td>" leaves a th open and "</th>" a td; the cell's end clears
      // its formatting elements.
      "<table><tr><th>Kolumna</td><b><i><u><s><em><strong><code>x</th></tr></table>"
      "<p><small>uwaga <tt>ważny kod</tt></small></p>",
      "<table><tr><td>a</th><b><i><u><s><em><strong><code>x</td></tr></table><p><small><tt>y</tt></small></p>",
      // Table parts inside a select that stands in no table go unread.
      "<select><option>a<td>b<tr>c" + times("<b>", 9) + "d</select>",
      "<select><option>a</td></table>" + times("<b>", 9) + "d</select>",
      // A select takes no style: what follows is markup.
      "<select><style>" + times("<b>", 9) + "</style></select>x",
      // A second link closes the first before it opens.
      "<b><i><u><s><em><strong><code><a>1<a>2",
      "<b><i><u><s><em><strong><code><nobr>1<nobr>2",
      // At the depth itself, elements that close one before they open.
      times("<div>", kMostDepth - 1) + "<p>1<p>2<p>3",
      times("<div>", kMostDepth - 1) + "<li>1<li>2",
      times("<div>", kMostDepth - 1) + "<dt>1<dd>2<dt>3",
      times("<div>", kMostDepth - 1) + "<h1>1<h2>2",
      times("<div>", kMostDepth - 2) + "<select><option>1<option>2<optgroup>3",
  };
  for (const std::string& html : cases)
    EXPECT_FALSE(bounded(html).has_value()) << html.substr(html.size() > 80 ? html.size() - 80 : 0);
  const std::string ticket = cases[0];
  EXPECT_NE(html_to_markdown(clean_ticket_html(ticket, kBoundBase)).find("`ważny kod`"), std::string::npos);
  // One past each, the bound holds.
  const std::string past[] = {
      "<b><i><u><s><em><strong><code><a>1<tt>2",
      times("<div>", kMostDepth) + "<span>1",
  };
  for (const std::string& html : past) EXPECT_TRUE(bounded(html).has_value()) << html.substr(0, 80);
}

// Markup whose parser tree stays within the bounds, however it gets there,
// reaches the parser as its tree has it; beside each, the same markup
// without the foreign content or the shape that keeps it within.
TEST(Bounded, TreesWithinTheBoundsAsTheParserBuildsThem) {
  const std::string six = "<b><i><u><s><em><strong>";
  struct Case {
    std::string html;
    std::string text;
  };
  const Case cases[] = {
      // An end tag in svg closes an unknown element outside it: the tree
      // stays 152 deep.
      {"<x>" + times("<span>", 150) + "<svg></y>" + times("<span>", 104) +
           "<b><svg><![CDATA[tajne dane]]></svg>koniec",
       "tajne danekoniec"},
      {"<x>" + times("<span>", 150) + "<svg></y>" + times("<span>", 104) + "<b><svg>" + times("<span>", 4) + "x",
       "x"},
      {"<x>" + times("<span>", 150) + "<svg></svg>" + times("<span>", 50) + "<b><svg><![CDATA[tajne dane]]></svg>koniec",
       "tajne danekoniec"},
      // "</b>" in svg closes the svg with the <b>: nothing special stands
      // between them.
      {six + "<code><svg></b><tt>x", "x"},
      {six + "<code></b><tt>x", "x"},
      // The formatting elements the parser keeps listed, no more.
      {"<b><i><a><s>" + times("<div>", 8) + "<a>" + times("<div>", 7) + "<ul><i><a><s><em>x", "x"},
      {"<b><i><a><s>" + times("<div>", 2) + "<a>" + times("<div>", 2) + "<ul><i><a><s><em>x", "x"},
      {"<template><tt><u><caption></template><i><tt><s><small><b><strong><em>x", "x"},
      {"<template><caption><tt><u></template><i><tt><s><small><b><strong><em>x", "x"},
      {"<u><table><a><font><nobr><select><colgroup><strike><tt><td></tbody><em><strong><b>x", "x"},
      {"<u><table><a><font><nobr><select><strike><tt><td></tbody><em><strong><b>x", "x"},
      // "</marquee>" closes an applet open inside it and takes the list
      // back to the applet's marker only; the marquee's stays.
      {"<marquee><applet><code><b><i><s></marquee><u><nobr><small><strong><b>x", "x"},
      {"<marquee><applet><code><b><i><s></applet></marquee><u><nobr><small><strong><b>x", "x"},
      {"<object><marquee><b><i></object><u><s><em><strong><code><tt><small>x", "x"},
      {"<object><marquee><b><i></marquee></object><u><s><em><strong><code><tt><small>x", "x"},
      // At the depth itself: <menuitem> holds nothing, and what a table
      // cannot hold goes before it, as deep as the table.
      {times("<div>", kMostDepth - 1) + "<menuitem><span>x", "x"},
      {times("<div>", kMostDepth - 1) + "<img><span>x", "x"},
      {times("<div>", kMostDepth - 2) + "<table><a>1<p>2</a>3</p>", "123"},
      {times("<div>", kMostDepth - 12) + "<table><a>1<p>2</a>3</p>", "123"},
      {times("<div>", kMostDepth - 1) + "<table><select></table><title>X</title>", "X"},
      {times("<div>", kMostDepth - 3) + "<table><tr><div>x</table>", "x"},
      {times("<div>", kMostDepth - 1) + "<p><table></p>", ""},
      {times("<div>", kMostDepth - 11) + "<p><table></p>", ""},
      // A form in a table holds nothing: the parser pops it at once, and
      // what follows goes before the table, exactly at the depth.
      {times("<div>", kMostDepth - 21) + "<table><form>" + times("<span>", 20) + "x", "x"},
      {times("<div>", kMostDepth - 31) + "<table><form>" + times("<span>", 20) + "x", "x"},
      // What the adoption of a second link moves out of a table goes before
      // it: the tree stays exactly at the depth.
      {"<a><table><a><em><div><div><div><b><b><u><i><a><b>" + times("<span>", kMostDepth - 11) + "x", "x"},
      {"<a><table><a><em><div><div><div><b><b><u><i><a><b>" + times("<span>", kMostDepth - 21) + "x", "x"},
      // A script in a select closes at its end tag; the table's end then
      // closes the select, and the bound comes to an end.
      {"<table><select><script></script></table>x", "x"},
      {"<table><select><script>s</script><td>c</table>x", "scx"},
      {"<table><select><script></table>x", "</table>x"},
      // In a template a form opens while the parser's form is open, and
      // "</form>" leaves the parser's form open: the second link's adoption
      // there leaves five formatting elements listed, and the form after
      // the template is ignored.
      {"<form><template><a><small><font><big><tt><nobr><b><form><u><a><i>x", "x"},
      {"<template><a><small><font><big><tt><nobr><b><form><u><a><i>x", "x"},
      {"<form><template><b></form></template><form>" + times("<span>", kMostDepth - 1) + "x", "x"},
      {"<form><template><b></form></template><form>" + times("<span>", kMostDepth - 11) + "x", "x"},
  };
  for (const Case& c : cases) {
    const std::string tail = c.html.substr(c.html.size() > 70 ? c.html.size() - 70 : 0);
    EXPECT_EQ(parsed_tree(read_markup(c.html)), parsed_tree(c.html)) << tail;
    EXPECT_EQ(parsed_text(read_markup(c.html)), c.text) << tail;
    const std::string once = clean_ticket_html(c.html, kBoundBase);
    EXPECT_EQ(clean_ticket_html(once, kBoundBase), once) << tail;
  }
  // Past the depth, the same tags go.
  EXPECT_NE(parsed_tree(read_markup("<x>" + times("<span>", 150) + "<svg></svg>" + times("<span>", 104) + "<b><svg>x")),
            parsed_tree("<x>" + times("<span>", 150) + "<svg></svg>" + times("<span>", 104) + "<b><svg>x"));
}

// Past the bound inside an integration point of svg or math, an element
// whose content the tokenizer reads as text keeps it, read as the element
// reads it; beside each, the same within the bound.
TEST(Bounded, ContentPastTheBoundUnderIntegrationPointsStaysAsText) {
  const std::string points[] = {"<svg><desc>", "<svg><title>", "<svg><foreignObject>", "<math><mi>", "<math><mtext>",
                                "<math><annotation-xml encoding=\"text/html\">"};
  struct Case {
    std::string element;
    std::string text;
  };
  const Case cases[] = {
      {"<textarea>if a <b and c> d</textarea>KONIEC", "if a <b and c> dKONIEC"},
      {"<title>a&amp;b<c</title>d", "a&b<cd"},
      {"<xmp>a<b>&lt;</xmp>c", "a<b>&lt;c"},
      {"<noframes>x<b>y</b>&amp;z</noframes>K", "x<b>y</b>&amp;zK"},
      {"<iframe>a<b></iframe>c", "a<b>c"},
      {"<noembed>a<b></noembed>c", "a<b>c"},
      {"<plaintext>kod&lt;</plaintext>koniec", "kod&lt;</plaintext>koniec"},
      {"<style>a<b</style>c", "a<bc"},
  };
  for (const std::string& point : points) {
    for (const Case& c : cases) {
      for (const std::size_t depth : {kMostDepth - 6, kMostDepth - 1}) {
        const std::string html = times("<div>", depth) + point + c.element;
        EXPECT_EQ(parsed_text(read_markup(html)), c.text) << depth << point << c.element;
        const std::string once = clean_ticket_html(html, kBoundBase);
        EXPECT_EQ(clean_ticket_html(once, kBoundBase), once) << depth << point << c.element;
      }
    }
  }
  // Text in a table row past the bound stays where the row has it.
  for (const std::size_t depth : {kMostDepth - 6, kMostDepth - 3}) {
    const std::string html = times("<div>", depth) + "<table><tr><style>a<b</style>c";
    EXPECT_EQ(parsed_text(read_markup(html)), parsed_text(html)) << depth;
  }
}

// Past the bound the text the parser reads stays, in its order; beside
// each, the same markup within the bound.
TEST(Bounded, TextPastTheBoundKeepsItsOrder) {
  const std::string tails[] = {
      // A table past the bound takes its parts along: the column would
      // otherwise end the cell around it and send the text before its table.
      "<s><span><table><td>a<y<img><table><col><,p",
      // Svg past the bound is foreign content until what closes it.
      "<ul><svg></span><![CDATA[c>d]]>e",
      "<b><svg></span><![CDATA[c>d]]>e",
      "<form><math id=1></form><![CDATA[c>d]]>e",
      "<template><svg><col><![CDATA[c>d]]>e",
      // An HTML element in an integration point reads CDATA as a comment,
      // the integration point itself as CDATA.
      "<svg><title><dt id=1><![CDATA[c>d]]>e",
      "<svg><title><dt id=1></dt><![CDATA[c>d]]>e",
      "<math><mtext><pre><![CDATA[c>d]]>e",
      // A template reads its content in modes of its own, in a select too.
      "<select><template><noembed></marquee>x",
      "<select><template><svg id=1><![CDATA[c>d]]>e",
      // Text after a cell goes before its table: past the depth, the link
      // closes so that the table fits.
      "<span><a><table><td>r</td>o",
      "<span><b><table><td>r</td><",
      // The end tag of an element dropped past the depth ends the svg in it.
      "<nobr><svg></nobr><style>a<b</style>c",
      // Text in an integration point drops NUL; math and svg around it
      // would read it as U+FFFD.
      std::string("<span><math><mi>a\0b", 19),
      std::string("<span><math><mtext>\0a", 21),
      std::string("<span><svg><foreignObject>\0a<b>\0c", 33),
      // The parser eats the line feed after a "<pre>", a "<listing>" and a
      // "<textarea>", but not after a "<pre>" that a select ignores.
      "<b><i><pre>\na",
      "<b><i><listing>\r\na",
      "<b><i><textarea>\nif a <b> c</textarea>d",
      "<b><i><select><pre>\na",
      // A tag that opens nothing leaves the integration point past the
      // depth innermost, so CDATA is still read there.
      "<math><m><mtext><br><![CDATA[c>d]]>e",
      "<svg><g><desc><img><![CDATA[c>d]]>e",
      // A form closes for a table as other blocks do: the text the table
      // moves before itself stays before the table's own.
      "<form><table><style><</style>]",
      // A blank goes where the parser fosters the element dropped before
      // it, into the formatting element reopened before the table.
      "<table><u><tbody><n> </em>-",
      // The end tag of any heading, and of any unknown element, ends one
      // closed early for its sibling, and the math or svg in it.
      "<h2><y><math></h1><style>a<b</style>c",
      "<d><option><svg></p0><style>a<b</style>c",
      // Guards: a column group closes for the ruby part the table fosters
      // beside the form; a heading ended once is not ended again.
      "<form><table><colgroup><rp> &",
      "<h2><option></h1><svg id=1></h1><style>&#6",
      // An element fostered before a table stays open where its child
      // would go into the table past the depth all the same: the blank
      // after it goes into it, before the table.
      "<a><table><h1><template></template> <s>x",
  };
  for (const std::string& tail : tails) {
    for (const std::size_t depth : {kMostDepth - 50, kMostDepth - 6, kMostDepth - 2, kMostDepth + 3}) {
      const std::string html = times("<span>", depth) + tail;
      EXPECT_EQ(parsed_text(read_markup(html)), parsed_text(html)) << depth << tail;
      const std::string once = clean_ticket_html(html, kBoundBase);
      EXPECT_EQ(clean_ticket_html(once, kBoundBase), once) << depth << tail;
    }
  }
}

// HTML tags dropped past the depth that change how the parser reads on:
// "<isindex>" makes it write a prompt, a select reads what it holds by
// rules of its own, and a template's first start tag chooses its mode. The text stays, and nothing more; beside each, the
// same markup within the depth, where the tree is the parser's.
TEST(Bounded, DroppedTagsPastTheDepthKeepWhatTheParserReads) {
  const std::string tails[] = {
      "<b><svg><desc><isindex prompt=\"a&amp;b<c\">d",
      "<b><math><mi><isindex>d",
      "<b><svg><title><form><isindex>d",
      "<b><select><b>x</b><p>y<option>z</select>w",
      "<b><select><xmp>a<i>b</xmp>c",
      "<b><select><option><style>a<b>c</style>d",
      "<b><select><plaintext>a<b>c",
      "<b><select><iframe>a<b>c</iframe>d",
      "<b><select><textarea>a<b>c</textarea>d",
      "<b><select><isindex>d",
      // In a template the parser takes it whatever form is open.
      "<form><a><template><isindex>d",
      // A form the parser opens past the depth keeps it from taking one.
      "<b><form></b><isindex>d",
      "<template><select><noframes>&ltt<f",
      "<u><s><l><e><nobr><select><plaintext>&lt;;<e",
      // A select in a table that went past the depth ends at the table's end.
      "<form><table>a<select>b</table><xmp>c<d</xmp>",
      // A template's first start tag, dropped, still decides how it reads.
      "<template><m><col><",
      "<template><s><tfoot><u><caption><math></u><isindex>",
  };
  for (const std::string& tail : tails) {
    for (const std::size_t depth : {kMostDepth - 50, kMostDepth - 2, kMostDepth - 1, kMostDepth}) {
      const std::string html = times("<span>", depth) + tail;
      EXPECT_EQ(parsed_text(read_markup(html)), parsed_text(html)) << depth << tail;
      if (depth + 2 < kMostDepth) {
        EXPECT_EQ(parsed_tree(read_markup(html)), parsed_tree(html)) << depth << tail;
      }
      const std::string once = clean_ticket_html(html, kBoundBase);
      EXPECT_EQ(clean_ticket_html(once, kBoundBase), once) << depth << tail;
    }
  }
}

// An end tag inside svg or math past the depth closes what the parser
// closes with it: the element it names, dropped past the depth with what
// went in it, or nothing where a dropped HTML element or integration point
// stands innermost.
// Beside each, the same markup within the depth.
TEST(Bounded, EndTagsPastTheDepthCloseWhatTheParserCloses) {
  struct Case {
    std::string tail;
    std::size_t past;  // spans before the tail that take it past the depth
  };
  const Case cases[] = {
      {"<nobr><math></nobr><noframes>&lt;kod&gt;", kMostDepth + 3},
      {"<a><svg></a><style>&lt;kod&gt;", kMostDepth + 3},
      {"<mi/><s><math></s><iframe></p>", kMostDepth - 1},
      // "<b>" in the title goes; "</title>" then meets it, not the title.
      {"<svg><title><b and c></title><textarea></p>", kMostDepth - 2},
      // Past an integration point, HTML's rules find nothing in scope: the
      // end tag closes nothing, and math stays open.
      {"<math><b><annotation-xml></span><noembed></p>", kMostDepth - 2},
      {"<math><mi></mi><mo><svg></span><style>a<b</style>c", kMostDepth + 3},
      // An integration point innermost stops the end tag: the svg or math
      // stays open, and so does an element it would close around them.
      {"<math><annotation-xml></span><![CDATA[c>d]]>e", kMostDepth - 1},
      {"<math><mi></span><![CDATA[c>d]]>e", kMostDepth - 1},
      {"<svg><desc></span><![CDATA[c>d]]>e", kMostDepth - 1},
      {"<n><math><annotation-xml></y><![CDATA[c>d]]>e", kMostDepth - 2},
      // Outside a template, "</form>" takes the form alone off the stack:
      // the svg or math in it stays open.
      {"<b><form><svg></form><![CDATA[c]]>d", kMostDepth - 1},
      {"<b><i><form><svg></form><![CDATA[c]]>d", kMostDepth - 2},
      {"<b><i><form><math></form>y<isindex>w", kMostDepth - 2},
      {"<b><form><listing>t<tt><math></form>y<isindex>w", kMostDepth - 1},
      // Out of scope past an integration point, "</form>" still leaves the
      // parser without a form: "<isindex>" writes its prompt.
      {"<b><form><math><mi></form><isindex>", kMostDepth - 3},
      // A dropped element that the parser closed for a dropped sibling
      // takes no end tag: the svg or math after it stays open.
      {"<b><dd><dt><svg></dd><style>a<b</style>c", kMostDepth - 1},
      // A dropped applet, object or marquee hides the formatting elements
      // before it from their end tags, and a dropped special element stops
      // an end tag of an element before it: svg or math past them stays
      // open. Beside them, an end tag that reaches its dropped element.
      {"<i><applet><svg></i><![CDATA[c>d]]>e", kMostDepth - 1},
      {"<b><object><math></b><![CDATA[c>d]]>e", kMostDepth - 1},
      {"<font><s><marquee><svg></s><![CDATA[c>d]]>e", kMostDepth - 1},
      {"<font><x><li><svg></x><![CDATA[c>d]]>e", kMostDepth - 1},
      {"<font><x><div><svg></x><![CDATA[c>d]]>e", kMostDepth - 1},
      {"<font><x><svg></x><![CDATA[c>d]]>e", kMostDepth - 1},
      // The same where the span around the dropped element closed early so
      // that the next one opens as its sibling: in the parser the marquee
      // or template stands inside the dropped element all the same.
      {"<s><marquee><svg></s><![CDATA[c>d]]>e", kMostDepth + 3},
      {"<i><applet><svg></i><![CDATA[c>d]]>e", kMostDepth + 3},
      {"<u><template><svg></u><![CDATA[c>d]]>e", kMostDepth},
      // "</template>" looks past special elements for its template.
      {"<b><template><address><svg></template><![CDATA[c>d]]>e", kMostDepth - 1},
      // An element closed early for its sibling stays open in the parser's
      // stack around what follows: a div there stops "</span>", and the
      // end tag of a list or paragraph closed so closes svg or math in it.
      {"<div><n><svg></span><![CDATA[c>d]]>e", kMostDepth - 1},
      // The same with a tag dropped in its sibling before the svg.
      {"<div><n><b><svg></span><![CDATA[c>d]]>e", kMostDepth - 1},
      {"<ul><d><svg></ul><style>a<b</style>c", kMostDepth - 1},
      {"<p><r><math></p><style>a<b</style>c", kMostDepth - 1},
      // The element closed early stands around those dropped in it: the
      // end tag of a formatting element after its marker still reaches it.
      {"<applet><em><d><svg></em><style>a<b</style>c", kMostDepth - 1},
      {"<object><code><d><math></code><textarea>a<b</textarea>c", kMostDepth - 1},
      // "</template>" closes its template past special elements in it.
      {"<nobr><template><address><svg></template><![CDATA[t]]>", kMostDepth - 1},
      {"<b><template><p><svg></template><noembed>a<b", kMostDepth - 1},
  };
  for (const Case& c : cases) {
    for (const std::size_t depth : {kMostDepth - 50, c.past}) {
      const std::string html = times("<span>", depth) + c.tail;
      EXPECT_EQ(parsed_text(read_markup(html)), parsed_text(html)) << depth << c.tail;
      const std::string once = clean_ticket_html(html, kBoundBase);
      EXPECT_EQ(clean_ticket_html(once, kBoundBase), once) << depth << c.tail;
    }
  }
}

// The parser eats a line feed right after "<pre>" or "<listing>", not one
// after a tag between them: a tag dropped there past the depth leaves the
// line feed text. Beside each, the same markup within the depth.
TEST(Bounded, LineFeedAfterAPreAndADroppedTagStaysText) {
  const std::string tails[] = {"<pre><font>\nx", "<listing><i>\r\nx", "<pre><b><i>\n\nx"};
  for (const std::string& tail : tails) {
    for (const std::size_t depth : {kMostDepth - 50, kMostDepth - 1}) {
      const std::string html = times("<span>", depth) + tail;
      EXPECT_EQ(parsed_text(read_markup(html)), parsed_text(html)) << depth << tail;
      const std::string once = clean_ticket_html(html, kBoundBase);
      EXPECT_EQ(clean_ticket_html(once, kBoundBase), once) << depth << tail;
    }
  }
}

// A formatting tag past the limit still opens an element, one that only
// text opens again: its end tag leaves foreign content, a table fosters it
// and what follows goes into it, as the parser does with the ninth
// formatting element of the markup as written. Beside each, the same markup
// without its first tags, within the limit.
TEST(Bounded, FormattingPastTheLimitStillActsWhereItStands) {
  struct Case {
    std::string html;
    std::size_t tags_within = 1;  // the first tags to leave out for markup within the limit
  };
  const Case cases[] = {
      // The end tag in svg or math closes it through the HTML rules; the
      // raw text after it is HTML again.
      {"<small><big><i><strike><em><s><strike><tt><font><svg></font><script><!"},
      {"<b><i><strike><em><s><strike><tt><strong><font><svg></font><style><!"},
      {"<b><i><strike><em><s><strike><tt><strong><font><svg></font><iframe>a<b"},
      {"<b><i><strike><em><s><strike><tt><strong><font><svg></font><noembed>a<b"},
      {"<code><i><a><u><s><u><strike><u><nobr><math></nobr><noembed><p"},
      {"<b><b><nobr><a><big><em><b><math><mo><code><em><svg></em><style><p"},
      // Fostered before the table, it takes the blank that follows.
      {"<font><code><s><strike><big><a><b><em><table><s> <t>&"},
      // Text in a column group leaves it and opens it again before the
      // table, where the script after the text goes too; spaces before the
      // text stay in the column group.
      {"<strong><u><font><em><b><b><code><font><table><nobr><col>6<script>d</script>x"},
      {"<strong><u><font><em><b><b><code><font><table><nobr><colgroup> 6<script>d</script>x"},
      // Text in the table opens it again before the table, and the line
      // feed after the text goes into it.
      {"<u><big><s><s><b><font><small><u><table><em><tbody>></r>\n<s>]", 2},
      // So does the inner of two, the outer still open around the table;
      // and an element the table moves before itself opens it there too.
      {"<u><b><s><big><s><s><b><small><u><table><em><tbody>></r>\n<s>]", 2},
      {"<u><big><s><s><b><font><small><u><table><u><table><e></r>\n<"},
      // Guard: an element that opens a form first opens it inside the form.
      {"<font><em><b><table><b><strike><a><strong><s><em><tr>\n<isindex><script><"},
      // The adoption of misnested tags finds it where the parser does.
      {"<small><font><em><b><u><a><b><nobr><big><form></small><math></a><![CDATA[t"},
      // A block in it moves beside it, and what stands open in the block closes.
      {"<i><font><b><font><s><strong><font><em><b><dl><math></b><noembed>&gt"},
      {"<b><em><s><strike><code><font><font><i><a><center><math></a><script><b"},
      {"<b><i><u><s><em><strong><code><tt><small><div>x<svg></small><style>a<b</style>y</div>z"},
      {"<b><i><u><s><em><strong><code><tt><small title=\"&#99999999999;\"><div><svg></small><style>a<b"},
      // The block ends through foreign elements of its own name open in it.
      {"<i><font><b><font><s><strong><font><em><b><dl><math><dl><math></b><noembed>&gt"},
      {"<i><font><b><font><s><strong><font><em><b><dl><svg><dl></dl><dl></b><noembed>&gt"},
      // The block stands in it through other elements, labels among them:
      // the adoption takes them off the stack or copies them.
      {"<i><font><b><font><s><strong><font><em><b><span><dl><math></b><noembed>&gt"},
      {"<i><font><b><font><s><strong><font><em><b><i><dl><math></b><noembed>&gt", 2},
      {"<i><font><b><font><s><strong><font><em><b><i><x><u><dl><math></b><noembed>&gt", 3},
      {"<b><i><u><s><em><strong><code><tt><small><span><div>x<svg></small><style>a<b</style>y</div>z"},
      // Formatting elements of the same kind push older ones out of the
      // list, so that the one the end tag ends stands further in.
      {"<i><font><b><s><strong><font><b><strong><font><b><s><strong><font><y><dl><math></b><noembed>&gt", 5},
      // Where the adoption of another formatting element moves a block out
      // of it, the parser copies the formatting element around the block:
      // what follows the block stays after it.
      {"<a><i><u><s><b><i><u><s><em><g><e><p>y<a><p>s", 2},
      {"<a><i><u><s><b><i><u><s><em><g><e><p>y</a></p>z"},
      {"<a><i><u><s><b><i><u><s><em><g><e><div>y</a></div>z"},
      {"<b><i><u><s><b><i><u><s><em><g><e><div>y</b></div>z"},
      {"<a><i><u><s><b><i><u><s><em><g><e><div>y<svg><div></a></div>z"},
      {"<a><i><u><s><b><i><u><s><em><g><e><p><math><p>y</a></p>z"},
      // A form closes with what its end tag implies, and opens again as
      // the one form the parser fills.
      {"<a><i><u><s><b><i><u><s><em><g><e><form>y</a></form>z"},
      {"<a><i><u><s><b><i><u><s><em><g><e><form><li>y</a></form>z"},
      {"<big><s><tt><u><big><a><i><font><s><t><b><form></a>&<p></form>a", 2},
      // What "</form>" leaves open in it closes with the element after it.
      {"<b><em><font><nobr><code><strike><code><b><small><c><y><form>x<d></em></form>y"},
      {"<strong><big><strike><s><code><tt><a><tt><nobr><form><math></nobr><noembed>&gt"},
      {"<strong><big><strike><s><code><tt><a><tt><nobr><form><span><math></nobr><noembed>&gt"},
      // So does a button at the label's own end tag; guard: where another
      // element's adoption copies two labels around it, the parser's own
      // button order stays.
      {"<code><em><nobr><em><code><font><font><code><s><button><svg></s><script>&gt"},
      {"<b><u><font><i><nobr><code><strike><a><i><b><c><button></u>;<button>x</i>", 2},
      // So does a list item, where no list opened in it stops its end tag.
      {"<a><i><u><s><b><i><u><s><em><g><e><dd>y</a></dd>z"},
      {"<a><i><u><s><b><i><u><s><em><g><e><li>y</a></li>z"},
      {"<b><i><u><s><em><strong><code><tt><small><dt>x<svg></small><style>a<b</style>y</dt>z"},
      {"<b><i><u><s><em><strong><code><tt><small><li><ul><li>x</small>y</li>z"},
      // So does a heading, where no heading opened in it takes its end tag.
      {"<i><big><code><font><font><tt><b><font><s><g><r><h2></i><<h1>a", 2},
      {"<a><i><u><s><b><i><u><s><em><g><e><h3>y</a></h3>z"},
      {"<b><i><u><s><em><strong><code><tt><small><h1>x<svg></small><style>a<b</style>y</h1>z"},
      {"<b><i><u><s><em><strong><code><tt><small><h1><span><h2>x</small>y</h2>z"},
      // The labels the adoption copies around the block open again around
      // it; a formatting element it copies stays open where it stood.
      {"<strike><i><b><font><tt><a><b><strike><i><u><section></i><svg></u><noframes><a", 2},
      {"<tt><code><strike><font><small><nobr><i><b><big><blockquote></code></blockquote>d</i>j"},
      // In math the end tag closes the element of its name.
      {"<u><i><code><i><i><big><strong><big><b><center><math><code></code><noframes><![CDATA[e]]>&#65"},
      // With no block in it, its end tag closes the labels opened in it
      // too, so that the next end tag of its kind finds the element below.
      {"<i><font><b><font><s><strong><font><em><b><s></b></b><math></b><noembed>&gt", 2},
      {"<i><font><b><font><s><strong><font><em><b><s><span></b>x</b><math></b><noembed>&gt", 2},
      {"<i><font><b><font><s><strong><font><em><b><s><u></b></b><svg></b><style>a<b", 3},
      // Guard: out of scope behind a table, the end tag closes nothing.
      {"<em><strong><strong><strike><u><s><u><strong><code><table><s><font></code> <g>&", 3},
      // A label end tag of the markup walks past the formatting element to
      // a label of the markup, closing all in it, or finds none.
      {"<b><b><em><u><i><b><code><code><a><svg></label><textarea><b"},
      {"<label><b><b><em><u><i><b><code><code><a><svg></label><svg></label><textarea><b", 2},
      // Its end tag closes the labels above it, stand-ins or not, as the
      // parser closes all that stands above the formatting element.
      {"<s><strong><strike><strong><s><tt><a><nobr><small><s></small><math></small><![CDATA[t", 2},
      {"<b><i><u><s><em><strong><code><tt><small><label></small><math></small><![CDATA[t"},
      // A second link closes the first, standing as a label, as its end tag
      // would.
      {"<strike><small><big><small><small><s><s><b><a><a></a><math></a><script><!"},
      // Behind a template's marker the parser does not find it: its end tag
      // there goes unread.
      {"<strong><small><big><code><a><font><code><i><code><template><label><y></code><math></h><script><f"},
      // Svg or math opens it again first, as text does, so that its end tag
      // there closes them.
      {"<font><tt><i><em><i><a><s><code><b></font><math></b><![CDATA[t]]>"},
      {"<font><tt><i><em><i><a><s><code><b></font><svg></b><noembed>a<b"},
      {"<s><u><strong><u><small><i><nobr><em><font></strong><math></font><![CDATA[t]]>"},
      // Guard: of two outside a table, the outer one opens again, which the
      // end tag in them reaches.
      {"<font><tt><i><em><i><a><s><code><b><u></font><math></b><![CDATA[t]]>", 2},
      {"<u><font><tt><code><big><nobr><i><font><small><strike></code><svg></small><style>a<b", 2},
      // "</label>" passes it, and stops at a special element, or at a label
      // of the author's.
      {"<b><b><em><u><i><b><code><code><a><svg></label><textarea><b"},
      {"<s><u><strong><u><small><i><nobr><em><font></strong><math></label><![CDATA[t]]>"},
      {"<label><b><b><em><u><i><b><code><code><a><svg></label><textarea>x<b", 2},
      // Svg or math in a block that stays where it stands closes through the
      // copy the adoption puts in the block.
      {"<strong><big><strike><s><code><tt><a><tt><nobr><form><math></nobr><![CDATA[t]]>"},
      {"<i><u><strong><s><u><code><small><em><a><p><math></a><![CDATA[t]]>"},
      {"<i><u><strong><s><u><code><small><em><a><p><svg><svg></svg><svg></a><![CDATA[t]]>"},
      {"<i><u><strong><s><u><code><s><em><a><p><pa><math></a><![CDATA[t]]>"},
      // It ends with the labels opened in it, as the parser's element ends
      // with the formatting elements opened in it: the next end tag of its
      // kind is the author's element's.
      {"<i><font><b><font><s><strong><font><em><b><s></b></b><math></b><![CDATA[t]]>", 2},
      {"<i><font><b><font><s><strong><font><em><b><s><x></b></b><svg></b><noembed>a<b", 2},
      {"<u><font><tt><code><big><nobr><i><font><small><svg><label></small><![CDATA[t]]>"},
  };
  for (const Case& c : cases) {
    const std::string& html = c.html;
    const std::string read = read_markup(html);
    EXPECT_NE(read, html);
    EXPECT_EQ(parsed_text(read), parsed_text(html)) << html;
    std::size_t from = 0;
    for (std::size_t k = 0; k < c.tags_within; ++k) from = html.find('>', from) + 1;
    const std::string within = html.substr(from);
    EXPECT_EQ(parsed_tree(read_markup(within)), parsed_tree(within)) << within;
    for (const std::string& markup : {html, within}) {
      const std::string once = clean_ticket_html(markup, kBoundBase);
      EXPECT_EQ(clean_ticket_html(once, kBoundBase), once) << markup;
    }
  }
}

// A tag that goes, or changes its name, with a reference beyond Unicode in
// its attributes: written once, the reference read as U+FFFD where the tag
// stays.
TEST(Bounded, TagsRewrittenWithReferencesInTheirAttributes) {
  struct Case {
    std::string html;
    std::string text;
  };
  const Case cases[] = {
      {times("<span>", kMostDepth - 1) + "<b><i title=\"&#99999999999;\">a</i>b", "ab"},
      {times("<span>", kMostDepth - 1) + "<b><img alt=\"&#99999999999;\">a", "a"},
      {"<b><i><u><s><em><strong><code><tt><small title=\"&#99999999999;\">a</small x=\"&#99999999999;\">b", "ab"},
  };
  for (const Case& c : cases) {
    const std::string read = read_markup(c.html);
    EXPECT_EQ(parsed_text(read), c.text) << c.html;
    EXPECT_EQ(read.find("99999999999"), std::string::npos) << read.substr(read.size() - std::min<std::size_t>(read.size(), 80));
  }
}

// Text reopens the formatting elements a block closed; where they would
// stand past the depth, the last of them end before it. Beside, the same
// within the depth, and text in a table row, which reopens them before the
// table.
TEST(Bounded, TextReopensFormattingWithinTheDepth) {
  const std::string closed = "<p><b><i><u><s><em><strong></p>";
  for (const std::string tail : {"x", "<table><tr>x</table>"}) {
    for (const std::size_t spans : {0, 6, 7, 12}) {
      const std::string html = times("<div>", 244) + times("<span>", spans) + closed + tail;
      const std::string read = read_markup(html);
      // A table's parts may stand past the depth, by their table.
      if (tail == "x") {
        EXPECT_LE(parsed_depth(read), kMostDepth) << spans;
      }
      if (parsed_depth(html) <= kMostDepth) {
        EXPECT_EQ(parsed_tree(read), parsed_tree(html)) << spans << tail;
      }
      EXPECT_EQ(parsed_text(read), parsed_text(html)) << spans << tail;
      const std::string once = clean_ticket_html(html, kBoundBase);
      EXPECT_EQ(clean_ticket_html(once, kBoundBase), once) << spans << tail;
    }
  }
}

// Text right after CDATA in an integration point that stands in a table
// stops the parser unless something comes between; beside each, the same
// markup that never stopped it.
TEST(Bounded, CdataInAnIntegrationPointInATableIsReadWhole) {
  struct Case {
    std::string html;
    std::string text;
  };
  const Case cases[] = {
      {"<table><svg><desc><![CDATA[c>d]]>&amp;", "c>d&"},
      {"<table><tr><svg><foreignObject><![CDATA[x]]> ", "x "},
      {"<table><math><mi><![CDATA[x]]><,p", "x<,p"},
      {"<table><svg><desc><![CDATA[x]]><b>y", "xy"},
      {"<table><td><svg><desc><![CDATA[x]]>y", "xy"},
      {"<table><svg><![CDATA[x]]>y", "xy"},
      {"<table><svg><desc>w<![CDATA[x]]>y", "wxy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parsed_text(read_markup(c.html)), c.text) << c.html;
    EXPECT_NE(html_to_text(c.html), "") << c.html;
    if (c.html.find("><![CDATA[") == std::string::npos) {
      EXPECT_EQ(parsed_tree(read_markup(c.html)), parsed_tree(c.html)) << c.html;
    }
    const std::string once = clean_ticket_html(c.html, kBoundBase);
    EXPECT_EQ(clean_ticket_html(once, kBoundBase), once) << c.html;
  }
}

// Cleaning its own output changes nothing.
TEST(Bounded, CleaningTwiceChangesNothing) {
  const std::string cases[] = {
      "<a>" + times("<li><ul>", 20) + "<i><a>",
      "<a>" + times("<li><ul>", 80) + "<i><a>x",
      "<ruby><table><dt><rt>",
      "<ruby><li><rp>x<p><rt>y",
      "<ruby><rt><r><rt>",
      times("<div>", kMostDepth) + "</p>",
      times("<div>", kMostDepth) + "</p>x</p>",
  };
  for (const std::string& html : cases) {
    const std::string once = clean_ticket_html(html, kBoundBase);
    EXPECT_EQ(clean_ticket_html(once, kBoundBase), once) << html.substr(0, 60);
  }
}

// A script's content ends where the tokenizer ends it: "<!--" and then
// "<script" make "</script>" end only the inner one.
TEST(Bounded, ScriptContentEndsWhereTheTokenizerEndsIt) {
  struct Case {
    std::string html;
    std::string script;  // its content as the parser reads it
  };
  const Case cases[] = {
      {"<script>a<b>c</script>", "a<b>c"},
      {"<script><!--<script></script><div>x</div></script><p>y", "<!--<script></script><div>x</div>"},
      {"<script><!--<script>--></script><p>y", "<!--<script>-->"},
      {"<script><!-->a</script><p>y", "<!-->a"},
      {"<script><!--->a</script><p>y", "<!--->a"},
      {"<script><!-- a --><script></script><p>y", "<!-- a --><script>"},
      {"<script><!--<script></script>--></script><p>y", "<!--<script></script>-->"},
      {"<script><!--<SCRIPT -->x</script><p>y", "<!--<SCRIPT -->x"},
      {"<script><!--<scripta></script><p>y", "<!--<scripta>"},
      {"<script><!--<script>", "<!--<script>"},
  };
  for (const Case& c : cases) {
    const std::size_t end = raw_content_end(c.html, 8, "script");
    EXPECT_EQ(c.html.substr(8, end - 8), c.script) << c.html;
  }
  // Tags that the script holds as text prove nothing, nor hide any.
  EXPECT_FALSE(within_bounds("<script><!--<script></script><!--</script>" + times("<div>", 300) + "-->"));
  EXPECT_TRUE(within_bounds("<script><!--<script></script>" + times("<div>", 300) + "</script>"));
}

TEST(Bounded, SourceOffsetsMapThroughChanges) {
  Bounded result;
  result.text = "ab</x><y>cd";  // "</x>" written at 2, "<z>" dropped at 9 of "ab<y>c<z>d"
  result.changes = {{2, 6, 2, 2}, {10, 10, 6, 9}};
  struct Case {
    std::size_t at;
    bool end;
    std::size_t source;
  };
  const Case cases[] = {{0, false, 0}, {2, false, 2}, {4, true, 2}, {6, false, 2}, {8, false, 4},
                        {10, true, 6}, {10, false, 9}, {11, false, 10}};
  for (const Case& c : cases) EXPECT_EQ(result.source_offset(c.at, c.end), c.source) << c.at << " " << c.end;
}

}  // namespace
}  // namespace sanitize::bound
