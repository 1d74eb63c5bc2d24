#include "html/bound.h"

#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "html/clean.h"
#include "html/markdown.h"
#include "html/tables.h"
#include "html/text.h"

namespace sanitize::bound {
namespace {

constexpr std::string_view kBoundBase = "https://tracker.test/";

std::string times(std::string_view unit, std::size_t count) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out += unit;
  return out;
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

// A tag keeps its first attributes; "<html>" start tags go.
TEST(Bounded, AttributesPastTheMostAndHtmlTagsAreDropped) {
  const std::string late = "<img " + times("a=\"1\" ", kMostAttributes) + "alt=\"late\" src=\"/i.png\">";
  EXPECT_EQ(clean_ticket_html(late, kBoundBase), "<img>");
  const std::string early = "<img alt=\"early\" " + times("a=\"1\" ", 2 * kMostAttributes) + ">";
  EXPECT_EQ(clean_ticket_html(early, kBoundBase), "<img alt=\"early\">");
  EXPECT_EQ(clean_ticket_html(times("<html lang=\"pl\">", 100) + "<p>x</p>", kBoundBase), "<p>x</p>");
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
