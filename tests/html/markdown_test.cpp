/*
 * Checks html_to_markdown against fixed pairs of markup and expected Markdown: element by element,
 * for link and image addresses, for very deep or malformed markup, and for the ten-level cap on
 * quotes, lists and emphasis. Each table test runs every MarkdownCase through the converter and
 * streams the input markup with any failure. repeat builds the long nested inputs and expected
 * lines the cap tests need.
 */
#include "html/markdown.h"

#include <string>

#include <gtest/gtest.h>

#include "text/unicode.h"

namespace sanitize {
namespace {

// One input and the exact Markdown expected for it; both point at string literals, which live for
// the whole program, so plain pointers are enough.
struct MarkdownCase {
  const char* html;
  const char* expected;
};

// Concatenates count copies of unit; a zero count gives an empty string, so repeat("> ", 0) would
// add nothing to an expected line.
std::string repeat(std::string_view unit, std::size_t count) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out += unit;
  return out;
}

TEST(HtmlToMarkdown, Elements) {
  // The rows expect: output trimmed, so a blank paragraph gives nothing; br becomes two trailing
  // spaces and a newline; a space in href becomes %20; an empty link shows its address; a link
  // without href is plain text; nested lists indent two spaces after a blank line; a backtick
  // inside inline code widens the fence to two; a pre holding ``` gets a four-backtick fence;
  // pipes in cells are escaped and short rows padded; line-initial "*", "#", "1." and ">" are
  // escaped.
  const MarkdownCase cases[] = {
      {"", ""},
      {"  <p>  </p>  ", ""},
      {"<p>Hello <b>world</b></p>", "Hello **world**"},
      {"<p>one</p><p>two</p>", "one\n\ntwo"},
      {"<h1>Title</h1><h3>Sub <i>x</i></h3>", "# Title\n\n### Sub *x*"},
      {"<p><strong>a </strong>b <em>c</em> <del>d</del></p>", "**a** b *c* ~~d~~"},
      {"<p><b> </b>x</p>", "x"},
      {"<p>line<br>next</p>", "line  \nnext"},
      {"<a href=\"https://x.test/a b\">the link</a>", "[the link](https://x.test/a%20b)"},
      {"<a href=\"https://x.test/\"></a>", "[https://x.test/](https://x.test/)"},
      {"<a>no target</a>", "no target"},
      {"<img alt=\"shot.png\" data-att=\"3\">", "![shot.png]()"},
      {"<ul><li>one</li><li>two</li></ul>", "- one\n- two"},
      {"<ol start=\"3\"><li>c</li><li>d</li></ol>", "3. c\n4. d"},
      {"<ul><li>outer<ul><li>inner</li></ul></li></ul>", "- outer\n\n  - inner"},
      {"<ul><li><p>para one</p><p>para two</p></li></ul>", "- para one\n\n  para two"},
      {"<blockquote><p>quoted</p><p>more</p></blockquote><p>reply</p>", "> quoted\n>\n> more\n\nreply"},
      {"<blockquote>outer<blockquote>inner</blockquote></blockquote>", "> outer\n>\n> > inner"},
      {"<p>Use <code>a*b</code> or <code>x`y</code></p>", "Use `a*b` or ``x`y``"},
      {"<pre><code class=\"language-rust\">fn main() {\n    *x\n}\n</code></pre>",
       "```rust\nfn main() {\n    *x\n}\n```"},
      {"<pre class=\"json\">{\"a\": 1}</pre>", "```json\n{\"a\": 1}\n```"},
      {"<pre>a\n```\nb</pre>", "````\na\n```\nb\n````"},
      {"<table><thead><tr><th>Name</th><th>Value</th></tr></thead>"
       "<tbody><tr><td>a|b</td><td><b>1</b></td></tr><tr><td>c</td></tr></tbody></table>",
       "| Name | Value |\n| --- | --- |\n| a\\|b | **1** |\n| c |  |"},
      {"<hr><p>after</p>", "---\n\nafter"},
      {"<p>* not a list</p><p># not a heading</p><p>1. not a number</p><p>&gt; not a quote</p>",
       "\\* not a list\n\n\\# not a heading\n\n1\\. not a number\n\n\\> not a quote"},
      {"<p>a_b [c] &lt;tag&gt; back\\slash</p>", "a\\_b \\[c\\] \\<tag> back\\\\slash"},
      {"<p>spaced\n   out\ttext</p>", "spaced out text"},
      {"<script>alert(1)</script><style>p{}</style>text<!-- note -->", "text"},
      {"<div>block<span> inline</span></div>tail", "block inline\n\ntail"},
  };
  // The input markup is streamed into the failure message, so a failing row names itself.
  for (const MarkdownCase& c : cases) EXPECT_EQ(html_to_markdown(c.html), c.expected) << c.html;
}

// The user's own notes reach the Markdown writer uncleaned: an address that
// would run something, however it is written, leaves the text alone.
TEST(HtmlToMarkdown, LinksAndImagesKeepOnlySafeAddresses) {
  // Rows above the marker expect the anchor or image to collapse to its text or alt: script
  // schemes in any letter case, spelled with character references, percent escapes, tabs, leading
  // separators or zero-width characters, and data: addresses. An empty link with such an address
  // leaves nothing, and an alt that starts like a heading still gets its "#" escaped. Rows below
  // keep absolute, mailto, root-relative, fragment and relative addresses, including a relative
  // path whose colon comes after a slash.
  const MarkdownCase cases[] = {
      {"<a href=\"javascript:alert(1)\">x</a>", "x"},
      {"<a href=\"JaVaScRiPt:alert(1)\">x</a>", "x"},
      {"<a href=\"jav&#x61;script&colon;alert(1)\">x</a>", "x"},
      {"<a href=\"&#x2028;javascript:alert(1)\">x</a>", "x"},
      {"<a href=\"\u2028javascript:alert(1)\">x</a>", "x"},
      {"<a href=\"java\tscript:alert(1)\">x</a>", "x"},
      {"<a href=\" &#x200B;javascript:alert(1)\">x</a>", "x"},
      {"<a href=\"vbscript:msgbox(1)\">x</a>", "x"},
      {"<a href=\"data:text/html,&lt;script&gt;alert(1)&lt;/script&gt;\">x</a>", "x"},
      {"<a href=\"jav%61script:alert(1)\">x</a>", "x"},
      {"<a href=\"javascript:alert(1)\"></a>", ""},
      {"<svg><a xlink:href=\"javascript:alert(1)\"><text>x</text></a></svg>", "x"},
      {"<image src=\"javascript:alert(1)\" alt=\"pic\">", "pic"},
      {"<img src=\"javascript:alert(1)\">after", "after"},
      {"<p><img src=\"vbscript:x\" alt=\"# not a heading\"></p>", "\\# not a heading"},
      // Ordinary addresses are written as before.
      {"<a href=\"https://x.test/a\">web</a>", "[web](https://x.test/a)"},
      {"<a href=\"mailto:anna@x.test\">mail</a>", "[mail](mailto:anna@x.test)"},
      {"<a href=\"/issues/12\">rel</a>", "[rel](/issues/12)"},
      {"<a href=\"#part\">here</a>", "[here](#part)"},
      {"<a href=\"../a:b\">colon later</a>", "[colon later](../a:b)"},
      {"<img src=\"https://x.test/p.png\" alt=\"p\">", "![p](https://x.test/p.png)"},
      {"<img src=\"p.png\" alt=\"p\">", "![p](p.png)"},
  };
  for (const MarkdownCase& c : cases) EXPECT_EQ(html_to_markdown(c.html), c.expected) << c.html;
}

// Ten thousand unclosed div/span pairs must still yield only the text, and two thousand
// alternating quote and list levels must open with alternating markers and end with the text.
TEST(HtmlToMarkdown, DeepAndHostileInputsStayTrimmed) {
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<div><span>";
  deep += "x";
  EXPECT_EQ(html_to_markdown(deep), "x");
  std::string quotes;
  for (int i = 0; i < 2000; ++i) quotes += "<blockquote><ul><li>";
  quotes += "x";
  std::string md = html_to_markdown(quotes);
  // Only the first forty characters are printed on failure, since the output is long.
  EXPECT_TRUE(md.starts_with("> - > - ")) << md.substr(0, 40);
  EXPECT_TRUE(md.ends_with("x"));
  // For misnested tags, svg text, a template, white-space-only pre, an empty list and an empty
  // table, the result must already equal its own trim, so no leading or trailing blank survives.
  const char* hostile[] = {"<b><p>misnested</b></p>", "<svg><text>t</text></svg> ", "<template>x</template>",
                           "\n<p> a </p>\n", "<pre>\n\n</pre>", "<ul><li></li></ul>", "<table></table>"};
  for (const char* html : hostile) {
    std::string converted = html_to_markdown(html);
    EXPECT_EQ(converted, std::string(unicode::trim_white_space(converted))) << html;
  }
}

// Quotes, lists and emphasis are written ten deep; inside that, quotes and
// lists are plain blocks and emphasis is its text, so no line carries more
// than ten quote signs however deep the markup.
TEST(HtmlToMarkdown, StructureIsWrittenTenDeep) {
  // Two levels are below the cap and written in full: each level prefixes "> ", and the blank line
  // between the paragraphs keeps both signs with the last one bare.
  const MarkdownCase cases[] = {
      {"<blockquote><blockquote><p>a</p><p>b</p></blockquote></blockquote>", "> > a\n> >\n> > b"},
      {"<ul><li>a<ul><li>b</li></ul></li></ul>", "- a\n\n  - b"},
  };
  for (const MarkdownCase& c : cases) EXPECT_EQ(html_to_markdown(c.html), c.expected) << c.html;

  const std::string quotes = repeat("<blockquote>", 12) + "<p>a</p><p>b</p>" + repeat("</blockquote>", 12);
  // Twelve quote levels, of which ten are written: each text line gets ten "> ", and the separator
  // line gets nine "> " then a bare ">".
  EXPECT_EQ(html_to_markdown(quotes), repeat("> ", 10) + "a\n" + repeat("> ", 9) + ">\n" + repeat("> ", 10) + "b");
  // Twelve list levels likewise give ten "- " markers on one line; the inner two add none.
  EXPECT_EQ(html_to_markdown(repeat("<ul><li>", 12) + "x"), repeat("- ", 10) + "x");
  // Twelve bold tags give ten "**" pairs around the text; the two innermost contribute only their
  // text.
  EXPECT_EQ(html_to_markdown(repeat("<b>", 12) + "x"), repeat("**", 10) + "x" + repeat("**", 10));

  // 150 quotes around many lines: each line once, with its ten signs.
  const std::string mail = repeat("<blockquote>", 150) + repeat("<p>line</p>", 1000);
  const std::string markdown = html_to_markdown(mail);
  // Worked size: each of the 1000 lines is twenty sign characters plus "line\n", 25 bytes; each of
  // the 999 separators is eighteen plus ">\n", 20 bytes; 25000 + 19980 less the trailing newline
  // the trim drops is 44979 bytes, so any line written more than once would change the size.
  EXPECT_EQ(markdown.size(), 1000 * (repeat("> ", 10) + "line\n").size() + 999 * (repeat("> ", 9) + ">\n").size() - 1);
}

}  // namespace
}  // namespace sanitize
