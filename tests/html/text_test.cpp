/*
 * Checks the HTML-to-text functions. html_to_text writes the visible text as HTML text, keeping
 * the entities that must stay escaped. html_to_lines writes one line per block and drops quoted
 * lines. carries_text says whether any text survives trimming. The block cases also run
 * detail::parsed_text, and each carries_text case is checked against the trimmed html_to_text, so
 * the scanning paths must agree with the parser.
 */
#include "html/text.h"

#include <string>

#include <gtest/gtest.h>

#include "html/sanitize_plain.h"
#include "text/unicode.h"

namespace sanitize {
namespace {

struct HtmlTextCase {
  const char* html;
  const char* expected;
};

TEST(HtmlToText, TextContentWrittenAsHtmlText) {
  // Escaping is kept where it matters: "&lt;", "&amp;" and "&nbsp;" stay as written, and a raw
  // no-break space becomes "&nbsp;", while quotes and letters are decoded. Script, style, comments
  // and img vanish. Iframe and textarea content is raw text, so its tags come back escaped instead
  // of dropped, and inside svg only the text element shows.
  const HtmlTextCase cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"<p>one</p><p>two</p>", "one\ntwo"},
      {"<p>a &lt; b &amp;&amp; c &gt; d</p>", "a &lt; b &amp;&amp; c &gt; d"},
      {"a&nbsp;b", "a&nbsp;b"},
      {"a\xC2\xA0" "b", "a&nbsp;b"},
      {"&quot;quoted&quot; it&#39;s", "\"quoted\" it's"},
      {"&eacute;t&#233;", "\xC3\xA9t\xC3\xA9"},
      {"<script>alert(1)</script>", ""},
      {"a<style>p{color:red}</style>b", "ab"},
      {"a<!-- hidden -->b", "ab"},
      {"<b>bold <i>and italic</i></b> end", "bold and italic end"},
      {"<ul><li>one<li>two</ul>", "one\ntwo"},
      {"line<br>break", "line\nbreak"},
      {"<a href=\"https://x.test/\" onclick=\"evil()\">link</a>", "link"},
      {"<img src=x alt=picture>", ""},
      {"<blockquote>quoted</blockquote>kept", "quoted\nkept"},
      {"<pre>\n  code</pre>", "  code"},
      {"unclosed <b>bold", "unclosed bold"},
      {"<iframe><script>x</script></iframe>", "&lt;script&gt;x&lt;/script&gt;"},
      {"<svg><script>evil()</script><text>shown</text></svg>", "shown"},
      {"<textarea><b>raw</b></textarea>", "&lt;b&gt;raw&lt;/b&gt;"},
  };
  for (const HtmlTextCase& c : cases) EXPECT_EQ(html_to_text(c.html), c.expected) << c.html;
}

// Blocks, cells, items and breaks written without white space between them
// never glue two words; inline markup and white space already there stay.
TEST(HtmlToText, BlocksRunTogetherArePartedByALineFeed) {
  // A line feed goes only where two blocks would touch. "<p>a</p> <p>b</p>" already has a space
  // and stays "a b", and empty paragraphs add nothing. Inline elements join directly, so
  // "<b>Jan</b><i>ek</i>" gives "Janek".
  const HtmlTextCase cases[] = {
      {"<p>Pozdrawiam</p><p>Jan Zieliński</p>", "Pozdrawiam\nJan Zieliński"},
      {"<table><tr><th>Osoba</th><th>Rola</th></tr><tr><td>Zieliński</td><td>PM</td></tr>"
       "<tr><td>Kołodziej</td><td>QA</td></tr></table>",
       "Osoba\nRola\nZieliński\nPM\nKołodziej\nQA"},
      {"<ul><li>Zieliński</li><li>Kołodziej</li></ul>", "Zieliński\nKołodziej"},
      {"<div>Cześć,</div><div><br></div><div>Pozdrawiam<br>Jan</div>", "Cześć,\nPozdrawiam\nJan"},
      {"<div>Dzięki<div>Jan</div></div>", "Dzięki\nJan"},
      {"<h2>Plan</h2>Wdrożenie<hr>Koniec", "Plan\nWdrożenie\nKoniec"},
      {"<dl><dt>Kto</dt><dd>Jan</dd></dl>", "Kto\nJan"},
      {"<p>a</p> <p>b</p>", "a b"},
      {"<p>a </p><p>b</p>", "a b"},
      {"<b>Jan</b><i>ek</i> <span>x</span><a href=\"/y\">y</a>", "Janek xy"},
      {"<p></p><p>a</p><p></p>", "a"},
  };
  // Both the public function and the parser-based reading must give the same text for each case.
  for (const HtmlTextCase& c : cases) {
    EXPECT_EQ(html_to_text(c.html), c.expected) << c.html;
    EXPECT_EQ(detail::parsed_text(c.html), c.expected) << c.html;
  }
  // Here the expected lines end with a line feed, unlike the flat blocks in the HtmlToLines cases,
  // and a div nested in a div still gets its own line.
  EXPECT_EQ(html_to_lines("<div>Cześć,</div><div>Pozdrawiam<div>Jan</div></div>"), "Cześć,\nPozdrawiam\nJan\n");
}

// Plain markup is decided without parsing; each case is one the scan could
// get wrong, so each is also checked against the parsed text.
TEST(CarriesText, AnswersAsTheTrimmedTextDoes) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view html;
    bool expected;
  };
  // White space, "&#32;" and an em space trim away, but the no-break space, control characters and
  // a lone invalid byte count as text, as do a stray "<" or "&". A ">" inside a quoted attribute
  // value does not end the tag, so those paragraphs hold only a space.
  const Case cases[] = {
      {"", false},
      {" \t\r\n\f", false},
      {"<p> </p>\n<br/><br /><hr>", false},
      {"<P CLASS=x>a</P>", true},
      {"<p>&nbsp;</p>", true},  // the no-break space is written "&nbsp;"
      {"<p>\xC2\xA0</p>", true},
      {"<p>&#32;</p>", false},
      {"<p>\xE2\x80\x83</p>", false},  // em space
      {"<p>\x0B</p>", true},           // a control character, read as the replacement character
      {"<p>\x01</p>", true},
      {"<p>\0</p>"sv, false},  // dropped by the parser
      {"\xFF", true},          // read as the replacement character
      {"<p>\xE2\x80\x83z</p>", true},
      {"<!-- a --><p> </p>", false},
      {"<script>alert(1)</script> ", false},
      {"<style>p{}</style>", false},
      {"<textarea> </textarea>", false},
      {"<textarea><b></b></textarea>", true},  // raw text, written as text
      {"<iframe>x</iframe>", true},
      {"<img alt=\"picture\">", false},
      {"<p title=\"a>b\" data-x='c>d'> </p>", false},
      {"<p title = \"a>b\"> </p>", false},
      {"<p =\"a>b\"> </p>", true},  // no value there: the tag ends at the first ">"
      {"<p a\"b>c", true},
      {"<p", false},
      {"</p>", false},
      {"a < b", true},
      {" < ", true},
      {"&", true},
      {"&lt;", true},
  };
  // carries_text must match its definition: html_to_text, trimmed of white space, is not empty.
  for (const Case& c : cases) {
    EXPECT_EQ(carries_text(c.html), c.expected) << c.html;
    EXPECT_EQ(!unicode::trim_white_space(html_to_text(c.html)).empty(), c.expected) << c.html;
  }
}

TEST(HtmlToLines, OneLinePerBlockWithoutQuotes) {
  // Quoted text is dropped: a whole blockquote, and any line whose text starts with "&gt;", even
  // after spaces, while "a &gt; b" stays. Line feeds between blocks in the source are kept, so a
  // blank line appears between "one" and "two", and a leading break adds no empty line.
  const HtmlTextCase cases[] = {
      {"", ""},
      {"<p>one</p><p>two</p>", "one\ntwo"},
      {"<p>one</p>\n<p>two</p>\n", "one\n\ntwo\n"},
      {"a<br>b<br/>c<br />d", "a\nb\nc\nd"},
      {"<div>one</div><div>two</div>", "one\ntwo"},
      {"<ul><li>one</li><li>two</li></ul>", "one\ntwo"},
      {"<blockquote><p>earlier</p><p>words</p></blockquote><p>my answer</p>", "my answer"},
      {"<p>&gt; quoted line</p><p>kept</p>", "kept"},
      {"<p>  &gt; indented quote</p><p>kept</p>", "kept"},
      {"<p>a &gt; b</p>", "a &gt; b"},
      {"<p>one</P><p>two</p>", "one\ntwo"},
      {"<BR>x", "x"},
      {"<script>x()</script><style>p{}</style><p>text</p>", "text"},
      {"<p>a &amp; b&nbsp;c</p>", "a &amp; b&nbsp;c"},
      {"first\n&gt; quoted\nlast", "first\nlast"},
  };
  for (const HtmlTextCase& c : cases) EXPECT_EQ(html_to_lines(c.html), c.expected) << c.html;
}

}  // namespace
}  // namespace sanitize
