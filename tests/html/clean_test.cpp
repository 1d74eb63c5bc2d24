/*
 * Tests clean_ticket_html, which takes ticket markup and a base URL and returns markup with only
 * permitted elements, attributes and link schemes. Most tests are tables of inputs with exact
 * expected outputs. Where exact output is not fixed, each result is instead checked by
 * first_unsafe_part, a separate regex reader with its own allow lists, and by cleaning it a second
 * time to confirm nothing changes. words and html_to_text compare visible text before and after
 * cleaning, and the last test covers deeply nested input and input of several megabytes.
 */
#include "html/clean.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "html/text.h"
#include "html/url.h"
#include "text/regex.h"

namespace sanitize {
namespace {

// One row of a table test: the input markup and the exact string clean_ticket_html must return for
// it against kBase.
struct CleanCase {
  const char* html;
  const char* expected;
};

constexpr const char* kBase = "https://tracker.test/redmine";

// The rows show the rules. Script, style and comment content vanish entirely, while font and form
// elements are unwrapped and their text kept. target is dropped, and rel is always rewritten to
// "noopener noreferrer", even on an a with no href. class keeps only recognised names and
// disappears when none is left. The output is written back from a parsed tree, so tbody is
// inserted, implied end tags are added and misnested tags are reordered.
TEST(CleanTicketHtml, KeepsOnlyTheAllowedTagsAndAttributes) {
  const CleanCase cases[] = {
      {"", ""},
      {"<p>Hello <b>world</b></p>", "<p>Hello <b>world</b></p>"},
      {"<script>alert(1)</script><p>x</p>", "<p>x</p>"},
      {"<style>p{}</style>text", "text"},
      {"a<!-- note -->b", "ab"},
      {"<p onclick=\"evil()\" style=\"color:red\" class=\"x\" id=\"y\">t</p>", "<p>t</p>"},
      {"<p lang=\"pl\" title=\"T\">t</p>", "<p lang=\"pl\" title=\"T\">t</p>"},
      {"<a href=\"https://x.test/\" target=\"_blank\" rel=\"opener\">x</a>",
       "<a href=\"https://x.test/\" rel=\"noopener noreferrer\">x</a>"},
      {"<a name=\"anchor\">x</a>", "<a rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"mailto:a@b.test\" hreflang=\"en\">m</a>",
       "<a href=\"mailto:a@b.test\" hreflang=\"en\" rel=\"noopener noreferrer\">m</a>"},
      {"<img src=\"/a.png\" width=\"10\" height=\"20\" align=\"left\" alt=\"pic\">", "<img alt=\"pic\">"},
      {"<img data-att=\"42\" alt=\"shot.png\">", "<img data-att=\"42\" alt=\"shot.png\">"},
      {"<pre class=\"language-rust extra\">x</pre>", "<pre class=\"language-rust\">x</pre>"},
      {"<code class=\"json\">{}</code>", "<code class=\"json\">{}</code>"},
      {"<code class=\"  sh\tdiff  kotlin \">x</code>", "<code class=\"sh diff\">x</code>"},
      {"<code class=\"kotlin\">x</code>", "<code>x</code>"},
      {"<div class=\"json\">x</div>", "<div>x</div>"},
      {"<span class=\"language-go\">x</span>", "<span>x</span>"},
      {"<ol start=\"3\" type=\"a\"><li>c</li></ol>", "<ol start=\"3\"><li>c</li></ol>"},
      {"<table border=\"1\" summary=\"s\"><tr><td colspan=\"2\" width=\"5\">c</td></tr></table>",
       "<table summary=\"s\"><tbody><tr><td colspan=\"2\">c</td></tr></tbody></table>"},
      {"<th scope=\"col\">h</th>", "h"},
      {"<table><tr><th scope=\"col\" abbr=\"x\">h</th></tr></table>",
       "<table><tbody><tr><th scope=\"col\">h</th></tr></tbody></table>"},
      {"<hr size=\"2\" noshade><br clear=\"all\"><wbr>", "<hr size=\"2\"><br><wbr>"},
      {"<bdo dir=\"rtl\">x</bdo>", "<bdo dir=\"rtl\">x</bdo>"},
      {"<font color=\"red\">red</font> <u>u</u>", "red <u>u</u>"},
      {"<form action=\"/x\"><input name=\"q\"><button>go</button></form>", "go"},
      {"<p>a &lt; b &amp; c&nbsp;d \"e\"</p>", "<p>a &lt; b &amp; c&nbsp;d \"e\"</p>"},
      {"<p title='say \"hi\" &amp; <b>'>x</p>", "<p title=\"say &quot;hi&quot; &amp; &lt;b&gt;\">x</p>"},
      {"<pre>\n\nlead</pre>", "<pre>\n\nlead</pre>"},
      {"<p>one<p>two", "<p>one</p><p>two</p>"},
      {"<b><i>x</b></i>", "<b><i>x</i></b>"},
  };
  // Streaming the input after a failure identifies which row broke.
  for (const CleanCase& c : cases) EXPECT_EQ(clean_ticket_html(c.html, kBase), c.expected) << c.html;
}

// Each row carries its own base, so the same relative link can be checked against a good base, a
// doubled trailing slash, unparsable text and the empty string.
TEST(CleanTicketHtml, LinksAndSchemes) {
  struct Case {
    const char* html;
    const char* base;
    const char* expected;
  };
  // A protocol-relative link takes the base's https scheme, and an upper-case scheme is kept as
  // written. Schemes hidden with character references for tab, newline or control characters are
  // still rejected, as are data, vbscript, file and a host with a space. The three rows with a
  // broken or empty base show relative links left untouched while javascript is still stripped.
  const Case cases[] = {
      {"<a href=\"/issues/7\">x</a>", kBase, "<a href=\"https://tracker.test/issues/7\" rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"issues/7\">x</a>", kBase,
       "<a href=\"https://tracker.test/redmine/issues/7\" rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"issues/7\">x</a>", "https://tracker.test/redmine//",
       "<a href=\"https://tracker.test/redmine/issues/7\" rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"#note-2\">x</a>", kBase,
       "<a href=\"https://tracker.test/redmine/#note-2\" rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"//cdn.test/f\">x</a>", kBase, "<a href=\"https://cdn.test/f\" rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"HTTP://Other.test/A\">x</a>", kBase,
       "<a href=\"HTTP://Other.test/A\" rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"tel:+48123\">x</a>", kBase, "<a href=\"tel:+48123\" rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"javascript:alert(1)\">x</a>", kBase, "<a rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"JaVaScRiPt:alert(1)\">x</a>", kBase, "<a rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"jav&#x09;ascript:alert(1)\">x</a>", kBase, "<a rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"&#x01; javascript:alert(1)\">x</a>", kBase, "<a rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"java&#10;script:alert(1)\">x</a>", kBase, "<a rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"data:text/html,<script>x</script>\">x</a>", kBase, "<a rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"vbscript:x\">x</a>", kBase, "<a rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"file:///etc/passwd\">x</a>", kBase, "<a rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"http://exa mple.test/\">x</a>", kBase, "<a rel=\"noopener noreferrer\">x</a>"},
      {"<blockquote cite=\"javascript:x\">q</blockquote>", kBase, "<blockquote>q</blockquote>"},
      {"<q cite=\"/src\">q</q>", kBase, "<q cite=\"https://tracker.test/src\">q</q>"},
      // A base that does not read leaves relative links as written.
      {"<a href=\"/issues/7\">x</a>", "not a url", "<a href=\"/issues/7\" rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"/issues/7\">x</a>", "", "<a href=\"/issues/7\" rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"javascript:x\">x</a>", "", "<a rel=\"noopener noreferrer\">x</a>"},
  };
  // The message names both the input and the base, since the same input appears under several
  // bases.
  for (const Case& c : cases) EXPECT_EQ(clean_ticket_html(c.html, c.base), c.expected) << c.html << " on " << c.base;
}

// A trailing "&gt;" preceded by a space at the end of a p is removed when the next element, with
// only whitespace between, is a blockquote; repeated signs all go. It stays when it is the
// paragraph's only text, touches the word, follows a non-breaking byte sequence (written back as
// &nbsp;), precedes another p, sits in a div, or no blockquote follows.
TEST(CleanTicketHtml, QuoteSignBeforeAQuotedBlock) {
  const CleanCase cases[] = {
      {"<p>He wrote &gt;</p><blockquote>old</blockquote>", "<p>He wrote</p><blockquote>old</blockquote>"},
      {"<p>He wrote &gt; </p>\n<blockquote>old</blockquote>", "<p>He wrote</p>\n<blockquote>old</blockquote>"},
      {"<p>He wrote\xC2\xA0&gt;</p><blockquote>old</blockquote>",
       "<p>He wrote&nbsp;&gt;</p><blockquote>old</blockquote>"},
      {"<p>a &gt; &gt;</p><blockquote>old</blockquote>", "<p>a</p><blockquote>old</blockquote>"},
      {"<p>He wrote &gt;</p>", "<p>He wrote &gt;</p>"},
      {"<p>He wrote &gt;</p><p>next</p>", "<p>He wrote &gt;</p><p>next</p>"},
      {"<p>&gt;</p><blockquote>old</blockquote>", "<p>&gt;</p><blockquote>old</blockquote>"},
      {"<p>wrote&gt;</p><blockquote>old</blockquote>", "<p>wrote&gt;</p><blockquote>old</blockquote>"},
      {"<div>x &gt;</div><blockquote>old</blockquote>", "<div>x &gt;</div><blockquote>old</blockquote>"},
      {"<blockquote><p>in &gt;</p><blockquote>deeper</blockquote></blockquote>",
       "<blockquote><p>in</p><blockquote>deeper</blockquote></blockquote>"},
  };
  for (const CleanCase& c : cases) EXPECT_EQ(clean_ticket_html(c.html, kBase), c.expected) << c.html;
}

// Reads cleaned output back and reports the first thing in it that the
// ticket rules do not allow; empty when all is well.
std::string first_unsafe_part(const std::string& html) {
  // Element names the reader accepts; any other name, including the empty name of "<>", is
  // reported as "tag ".
  static const std::set<std::string> kTags = {
      "a",    "abbr",   "acronym", "area",   "article", "aside", "b",     "bdi",        "bdo",    "blockquote",
      "br",   "caption", "center", "cite",   "code",    "col",   "colgroup", "data",    "dd",     "del",
      "details", "dfn", "div",     "dl",     "dt",      "em",    "figcaption", "figure", "footer", "h1",
      "h2",   "h3",     "h4",      "h5",     "h6",      "header", "hgroup", "hr",       "i",      "img",
      "ins",  "kbd",    "li",      "map",    "mark",    "nav",   "ol",    "p",          "pre",    "q",
      "rp",   "rt",     "rtc",     "ruby",   "s",       "samp",  "small", "span",       "strike", "strong",
      "sub",  "summary", "sup",    "table",  "tbody",   "td",    "th",    "thead",      "time",   "tr",
      "tt",   "u",      "ul",      "var",    "wbr"};
  // One list for all elements, not per element, so this reader is looser than the cleaner: it
  // catches forbidden attributes anywhere but not a permitted attribute on the wrong element.
  static const std::set<std::string> kAttributes = {
      "lang", "title", "href", "hreflang", "rel", "dir", "cite", "align", "char", "charoff", "span", "datetime",
      "size", "width", "alt", "data-att", "start", "summary", "colspan", "headers", "rowspan", "scope", "class"};
  // href and cite values must parse with url::parse and carry one of these schemes.
  static const std::set<std::string> kSchemes = {
      "bitcoin", "ftp", "ftps", "geo", "http", "https", "im", "irc", "ircs", "magnet", "mailto", "mms", "mx",
      "news", "nntp", "openpgp4fpr", "sip", "sms", "smsto", "ssh", "tel", "url", "webcal", "wtai", "xmpp"};
  // Group 1 is an optional "/", group 2 the name, and group 3 zero or more name="value" pairs
  // whose values hold no quote or angle bracket. A single-quoted, unquoted or "/>"-closed
  // attribute therefore fails to match and is reported as a stray "<".
  static const rx::Regex tag(R"re(<(/?)([^\s/>]*)((?:\s+[^\s=>]+="[^"<>]*")*)\s*>)re");
  // Applied to group 3 alone, this splits it into name and value; group 2 excludes the surrounding
  // quotes.
  static const rx::Regex attribute(R"re(([^\s=>]+)="([^"]*)")re");
  // Scan position in html; it only moves forward, either to the next "<" or past a matched tag.
  std::size_t at = 0;
  // Every "<" left in cleaned output must open a tag, because a literal "<" in text or attributes
  // has to be written as &lt;.
  while ((at = html.find('<', at)) != std::string::npos) {
    auto match = tag.find(html, at);
    // tag.find searches onward from at, so a match that starts later means the "<" at at begins no
    // well-formed tag.
    if (!match || match->start() != at) return "stray < at " + std::to_string(at);
    // For a closing tag the name is still group 2; group 1 holds only the slash.
    std::string name = html.substr(match->group(2)->start, match->group(2)->size());
    if (!kTags.contains(name)) return "tag " + name;
    // Group 3 may be absent or empty when the tag has no attributes.
    auto attributes = match->group(3);
    if (attributes) {
      std::string text = html.substr(attributes->start, attributes->size());
      for (const auto& a : attribute.find_all(text)) {
        std::string key = text.substr(a.group(1)->start, a.group(1)->size());
        std::string value = text.substr(a.group(2)->start, a.group(2)->size());
        if (!kAttributes.contains(key)) return "attribute " + key;
        // Only these two attributes carry URLs in the accepted list, so only they get a scheme
        // check.
        if (key == "href" || key == "cite") {
          auto parsed = url::parse(value);
          // An unparsable value and an unlisted scheme give the same report.
          if (!parsed || !kSchemes.contains(parsed->scheme)) return "link " + value;
        }
      }
    }
    // Resuming after the whole tag keeps the scan from revisiting characters inside attribute
    // values.
    at = match->end();
  }
  // The tests compare against "", so any non-empty report names the first offending part.
  return "";
}

// A reference may stand for a character that a reading of the output would
// replace with U+FFFD; written back as a reference it reads the same again.
TEST(CleanTicketHtml, CharactersAReadingWouldReplaceStayReferences) {
  // Control characters, noncharacters and the top code point stay numeric references, and hex
  // references come back in decimal (&#x81; becomes &#129;). Tab, newline, form feed, &#x85; and
  // &#xFDCF; are written as raw characters, as the last row shows.
  const CleanCase cases[] = {
      {"<p>a&#3;b&#13;c&#127;</p>", "<p>a&#3;b&#13;c&#127;</p>"},
      {"<p>&#x81;&#xFDD0;&#xFFFE;&#x10FFFF;</p>", "<p>&#129;&#64976;&#65534;&#1114111;</p>"},
      {"<p title=\"t&#1;\">x</p>", "<p title=\"t&#1;\">x</p>"},
      {"<p>&#9;&#10;&#12;&#x85;&#xFDCF;</p>", "<p>\t\n\f\xE2\x80\xA6\xEF\xB7\x8F</p>"},
  };
  for (const CleanCase& c : cases) {
    const std::string once = clean_ticket_html(c.html, kBase);
    EXPECT_EQ(once, c.expected) << c.html;
    // Cleaning the result again must return it unchanged, proving the references read back to
    // themselves.
    EXPECT_EQ(clean_ticket_html(once, kBase), once) << c.html;
  }
}

// These inputs have no fixed expected output; each must pass first_unsafe_part and be a fixed
// point of a second cleaning.
TEST(CleanTicketHtml, HostileInputsComeOutSafeAndStable) {
  const char* cases[] = {
      "<p>unclosed <b>bold <i>italic",
      "<b><p>misnested</b></p><table><td>cell<div>div</td></table>",
      "<a href=x><a href=y>nested links</a></a>",
      "<svg onload=alert(1)><script>alert(2)</script><a xlink:href=\"javascript:x\"><text>t</text></a></svg>",
      "<math><mi><style>x</style><mglyph><svg><mtext><img src=x onerror=alert(1)>",
      "<svg><foreignObject><p onclick=x>in svg</p></foreignObject></svg>",
      "<!-- <script>alert(1)</script> --><p>after comment</p><!-- unclosed",
      "<svg><![CDATA[<script>alert(1)</script>]]></svg><![CDATA[x]]>",
      "<a href=\"jav&#x09;ascript:alert(1)\">t</a><a href=\"jav&#x0A;ascript:x\">n</a>",
      "<a href=\"&#106;&#97;&#118;&#97;&#115;&#99;&#114;&#105;&#112;&#116;&#58;x\">entity</a>",
      "<a href=\"\x01\x02javascript:x\">controls</a><p title=\"\x01\x7F\">c</p>",
      "<base href=\"https://evil.test/\"><a href=\"/x\">rel</a>",
      "<meta http-equiv=\"refresh\" content=\"0;url=javascript:x\"><p>m</p>",
      "<iframe src=\"javascript:x\"><p>in frame</p></iframe><iframe srcdoc=\"<script>x</script>\">",
      "<template><script>alert(1)</script><p>tpl</p></template>",
      "<noscript><img src=x onerror=alert(1)></noscript>",
      "<textarea></textarea><script>alert(1)</script></textarea>",
      "<xmp><script>alert(1)</script></xmp><plaintext><b>rest",
      "<p style=\"background:url(javascript:x)\" class=x id=y data-x=1 onmouseover=x>attrs</p>",
      "<img src=\"javascript:x\" onerror=\"x\" alt=\"a\\\" onload=\\\"x\">",
      "<a href=\"http://x.test/\"\nonclick=x>newline attr</a>",
      "<scr<script>ipt>alert(1)</script>",
      "<<script>>alert(1)<</script>>",
      "<object data=\"javascript:x\"><embed src=\"x\"><applet>",
      "<form><button formaction=\"javascript:x\">b</button><input value=\"v\"></form>",
      "<p>a &gt; &gt; &gt;</p><blockquote>q</blockquote>",
      "<pre>\n\n\ncode</pre><table><tfoot><tr><td>f</td></tr></tfoot></table>",
      "<p><button><p>paragraph in a button</p></button></p><li><menu><li>item</li></menu></li>",
      "<p><object><div>block in an object</div></object></p><a href=/a><svg><a href=/b>x</a></svg></a>",
      "<details open ontoggle=x><summary>s</summary>d</details>",
      "<img data-att=\"1\" alt=\"&quot;&gt;&lt;script&gt;\">",
      "\xFF\xFE invalid \xC3 utf-8 \xED\xA0\x80",
  };
  for (const char* html : cases) {
    std::string once = clean_ticket_html(html, kBase);
    // The message shows both the input and what it became, so a failure shows what slipped
    // through.
    EXPECT_EQ(first_unsafe_part(once), "") << html << "\n -> " << once;
    EXPECT_EQ(clean_ticket_html(once, kBase), once) << html;
  }
}

// Concatenates count copies of unit; a count of zero gives an empty string.
std::string repeated(std::string_view unit, std::size_t count) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out += unit;
  return out;
}

// The text of the markup without its blanks, which parted elements add.
std::string words(std::string_view html) {
  // Only spaces and newlines are erased, so tabs and every other character must match between
  // input and output.
  std::string text = html_to_text(html);
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
  return text;
}

// Each shape the next reading would build into another tree, beside the
// same markup without the foreign content or the nesting: cleaning again
// changes nothing, and the text stays.
TEST(CleanTicketHtml, CleaningTwiceChangesNothing) {
  // shape is markup a second reading would turn into a different tree; plain is similar markup
  // without the foreign content or the extra nesting.
  struct Case {
    std::string shape;
    std::string plain;
  };
  // The div rows differ by one level (254 against 253, 253 against 252) so that each pair sits on
  // either side of the depth at which formatting elements are reopened.
  const Case cases[] = {
      // Elements of math and svg, which a reading of HTML tags would build
      // into formatting elements, paragraphs and tables.
      {"<math><strike><a><strike><table><ul><a></ul><em><b><tt><em><strike><u>x",
       "<strike><a><strike><table><ul><a></ul><em><b><tt><em><strike><u>x"},
      {"<svg><p>a<p>b</svg>c", "<p>a<p>b"},
      {"<svg><a href=/x>a<a href=/y>b</svg>c", "<a href=/x>a</a><a href=/y>b</a>c"},
      // Formatting elements that the parser moved into nesting nine deep,
      // although it never held more than eight open.
      {"<a><small><table><a></a><tt><small href=#><b><strong><small><em href=/x><s color=red>x",
       "<small><table><a></a><tt><small href=#><b><strong><small><em href=/x><s color=red>x"},
      {"<a><tt><b><u><tt><b><table><a></a><s><u><code>x", "<tt><b><u><tt><b><table><a></a><s><u><code>x"},
      {"<s><b><em><em><b><u><a><rt><u><p></em></a>x", "<b><em><b><u><a><rt><u><p></em></a>x"},
      {"<u><i><em><a><big><em><rp><ul></u><tt></big><tt><code><b>x", "<i><em><a><big><em><rp><ul></u><tt></big><code>x"},
      // Formatting elements the parser reopens past the depth.
      {repeated("<div>", 254) + "<dd><strike><dd><s>x", repeated("<div>", 253) + "<dd><strike><dd><s>x"},
      {repeated("<div>", 253) + "<p><code><u><dl><b>x", repeated("<div>", 252) + "<p><code><u><dl><b>x"},
      // A line feed first in a pre, behind an element or comment that goes.
      {"<pre><font>\nx</font></pre>", "<pre>\n\nx</pre>"},
      {"<pre><!---->\nx</pre>", "<pre><b>\nx</b></pre>"},
  };
  for (const Case& c : cases) {
    // Both members of a pair go through the same two checks.
    for (const std::string& html : {c.shape, c.plain}) {
      const std::string once = clean_ticket_html(html, kBase);
      // The message is cut to 80 characters because some inputs run to over a thousand bytes of
      // repeated div tags.
      EXPECT_EQ(clean_ticket_html(once, kBase), once) << html.substr(0, 80);
      // Cleaning may add or remove blanks where elements part, but no other character of the text.
      EXPECT_EQ(words(once), words(html)) << html.substr(0, 80);
    }
  }
  // What stays of the shapes: the text, and no tag of foreign content.
  EXPECT_EQ(clean_ticket_html("<svg><p>a<p>b</svg>c", kBase), "abc");
  // The font element goes, and the newline behind it becomes the first character of the pre. Since
  // an HTML reading drops one newline right after <pre>, the output writes two so the content
  // keeps its newline on the next reading.
  EXPECT_EQ(clean_ticket_html("<pre><font>\nx</font></pre>", kBase), "<pre>\n\nx</pre>");
}

// Markups on which the parser fails one of its own checks: the process goes
// on, and the markup comes out as text, tags and all.
TEST(CleanTicketHtml, MarkupThatTheParserFailsOnComesOutAsText) {
  struct Case {
    const char* html;
    const char* expected;
  };
  // Each expected string is the whole input escaped as text, so none of its tags survive as
  // markup.
  const Case cases[] = {
      {"<table><svg><select><desc><select><td>x", "&lt;table&gt;&lt;svg&gt;&lt;select&gt;&lt;desc&gt;&lt;select&gt;&lt;td&gt;x"},
      {"<table><math><select><mi><select><tr>y", "&lt;table&gt;&lt;math&gt;&lt;select&gt;&lt;mi&gt;&lt;select&gt;&lt;tr&gt;y"},
      {"<math><head><mi><select></select></body>z",
       "&lt;math&gt;&lt;head&gt;&lt;mi&gt;&lt;select&gt;&lt;/select&gt;&lt;/body&gt;z"},
      // The bound rewrites this markup first; the text is the markup as given.
      {"<html lang=pl><table><svg><select><desc><select><td>x",
       "&lt;html lang=pl&gt;&lt;table&gt;&lt;svg&gt;&lt;select&gt;&lt;desc&gt;&lt;select&gt;&lt;td&gt;x"},
  };
  for (const Case& c : cases) {
    const std::string once = clean_ticket_html(c.html, kBase);
    EXPECT_EQ(once, c.expected) << c.html;
    // The escaped text must itself come back unchanged when cleaned.
    EXPECT_EQ(clean_ticket_html(once, kBase), once) << c.html;
  }
  // The same markups without the shape the parser fails on stay markup.
  EXPECT_EQ(clean_ticket_html("<table><td>x", kBase), "<table><tbody><tr><td>x</td></tr></tbody></table>");
  // Without the failing shape the math element and everything parsed into it are removed, leaving
  // only "z".
  EXPECT_EQ(clean_ticket_html("<math><mi><select></select></body>z", kBase), "z");
}

// Checks that very deep or very large input completes and stays within the rules, without fixing
// the full output.
TEST(CleanTicketHtml, DeepAndLargeInputs) {
  std::string deep;
  // 10000 pairs give 20000 nested open elements, none of them closed.
  for (int i = 0; i < 10000; ++i) deep += "<div><span>";
  deep += "x";
  std::string cleaned = clean_ticket_html(deep, kBase);
  // Only the opening of the nesting is checked; how deep the output goes is left open.
  EXPECT_TRUE(cleaned.starts_with("<div><span><div>"));
  EXPECT_EQ(first_unsafe_part(cleaned), "");
  // The visible text of the deep input is just its one character.
  EXPECT_EQ(html_to_text(deep), "x");

  std::string unclosed;
  // 10000 unclosed b, i, a triples nest links inside links; only the safety of the result is
  // checked.
  for (int i = 0; i < 10000; ++i) unclosed += "<b><i><a href=\"/x\">";
  EXPECT_EQ(first_unsafe_part(clean_ticket_html(unclosed, kBase)), "");

  std::string big;
  // 5 << 20 is 5,242,880 bytes; the loop repeats the line until the string reaches that size.
  big.reserve(5 << 20);
  while (big.size() < (5u << 20)) big += "<p>Some words &amp; more words <b>bold</b> and a <a href=\"/i/1\">link</a>.</p>\n";
  std::string text = html_to_text(big);
  // The text that html_to_text returns keeps the ampersand written as &amp;, and the tags leave no
  // blanks of their own.
  EXPECT_TRUE(text.starts_with("Some words &amp; more words bold and a link.\n"));
  std::string large = clean_ticket_html(big, kBase);
  // The relative "/i/1" resolves against the host root, as "/issues/7" does in the link table.
  EXPECT_TRUE(large.starts_with("<p>Some words &amp; more words <b>bold</b> and a "
                                "<a href=\"https://tracker.test/i/1\" rel=\"noopener noreferrer\">link</a>.</p>\n"));
}

}  // namespace
}  // namespace sanitize
