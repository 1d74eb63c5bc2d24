/*
 * Tests the public sanitizing and text functions: clean_ticket_html against exact outputs and link
 * rewriting against a base, and cleaned output against first_unsafe_part and against cleaning a
 * second time; html_to_markdown, html_to_text, html_to_lines and carries_text against exact
 * results; and the mention functions. For mentions it ties mentions_login, mentioned_logins and
 * may_mention_login over text to html_mention_signs, html_may_mention_login and LoginIndex over
 * markup, requiring the quick tests never to rule out a mention the text holds. first_unsafe_part
 * reads output back with regular expressions and allow-lists of tags, attributes and URL schemes.
 */
#include "html/sanitize.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "html/url.h"
#include "text/regex.h"
#include "text/unicode.h"

namespace sanitize {
namespace {

struct TextCase {
  const char* html;
  const char* expected;
};

// Base address for relative links; its path has one segment and no trailing slash, yet the rows
// expect relative paths and fragments resolved below that segment and root paths onto the host.
constexpr const char* kBase = "https://tracker.test/redmine";

TEST(CleanTicketHtml, KeepsOnlyTheAllowedTagsAndAttributes) {
  // Expected cleaning: script and style go with their content, while form, input, button and font
  // leave only their text; event handlers, style, id, target and name go; every a gains
  // rel="noopener noreferrer"; img keeps only alt and data-att; class stays only on pre and code,
  // keeping listed language names only; tables gain tbody and a th outside a table becomes text;
  // attribute values are rewritten in double quotes with entities; unclosed and misnested tags are
  // closed in order.
  const TextCase cases[] = {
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
  for (const TextCase& c : cases) EXPECT_EQ(clean_ticket_html(c.html, kBase), c.expected) << c.html;
}

TEST(CleanTicketHtml, LinksAndSchemes) {
  struct Case {
    const char* html;
    const char* base;
    const char* expected;
  };
  // Rows resolve root, relative, fragment and scheme-relative links against the base, collapsing a
  // doubled trailing slash on it, keep absolute http as written and tel:, and drop href for
  // script, data, file and vbscript schemes, for schemes split by tab or newline references or led
  // by a control reference, and for a space in the host; a bad blockquote cite is dropped and a q
  // cite resolved. With an empty or unreadable base, relative links stay as written.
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
  // The base is printed with failures, since rows differ in it.
  for (const Case& c : cases) EXPECT_EQ(clean_ticket_html(c.html, c.base), c.expected) << c.html << " on " << c.base;
}

TEST(CleanTicketHtml, QuoteSignBeforeAQuotedBlock) {
  // A paragraph ending in " &gt;" right before a blockquote loses the signs and the blanks before
  // them, several signs at once, with blanks between the blocks allowed. The sign stays when no
  // blockquote follows directly, when it is the paragraph's only text, when a no-break space or a
  // letter precedes it, or in a div; inside a quote the rule applies again before a nested quote.
  const TextCase cases[] = {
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
  for (const TextCase& c : cases) EXPECT_EQ(clean_ticket_html(c.html, kBase), c.expected) << c.html;
}

// Reads cleaned output back and reports the first thing in it that the
// ticket rules do not allow; empty when all is well.
std::string first_unsafe_part(const std::string& html) {
  // Tag names allowed in cleaned output; any other name, including the empty one that "<>" would
  // give, is reported.
  static const std::set<std::string> kTags = {
      "a",    "abbr",   "acronym", "area",   "article", "aside", "b",     "bdi",        "bdo",    "blockquote",
      "br",   "caption", "center", "cite",   "code",    "col",   "colgroup", "data",    "dd",     "del",
      "details", "dfn", "div",     "dl",     "dt",      "em",    "figcaption", "figure", "footer", "h1",
      "h2",   "h3",     "h4",      "h5",     "h6",      "header", "hgroup", "hr",       "i",      "img",
      "ins",  "kbd",    "li",      "map",    "mark",    "nav",   "ol",    "p",          "pre",    "q",
      "rp",   "rt",     "rtc",     "ruby",   "s",       "samp",  "small", "span",       "strike", "strong",
      "sub",  "summary", "sup",    "table",  "tbody",   "td",    "th",    "thead",      "time",   "tr",
      "tt",   "u",      "ul",      "var",    "wbr"};
  static const std::set<std::string> kAttributes = {
      "lang", "title", "href", "hreflang", "rel", "dir", "cite", "align", "char", "charoff", "span", "datetime",
      "size", "width", "alt", "data-att", "start", "summary", "colspan", "headers", "rowspan", "scope", "class"};
  // An href or cite value must parse with url::parse and have one of these schemes, or it is
  // reported.
  static const std::set<std::string> kSchemes = {
      "bitcoin", "ftp", "ftps", "geo", "http", "https", "im", "irc", "ircs", "magnet", "mailto", "mms", "mx",
      "news", "nntp", "openpgp4fpr", "sip", "sms", "smsto", "ssh", "tel", "url", "webcal", "wtai", "xmpp"};
  // A tag is "<", an optional "/", a name without blanks, "/" or ">", then only name="value"
  // attributes with no quote, "<" or ">" in the value, then optional blanks and ">"; an unquoted
  // value, a bare attribute or a self-closing slash does not match.
  static const rx::Regex tag(R"re(<(/?)([^\s/>]*)((?:\s+[^\s=>]+="[^"<>]*")*)\s*>)re");
  static const rx::Regex attribute(R"re(([^\s=>]+)="([^"]*)")re");
  std::size_t at = 0;
  // Every "<" in the output must begin a tag matching the pattern at that very place, so text must
  // write "<" as "&lt;"; the scan resumes at the end of each matched tag.
  while ((at = html.find('<', at)) != std::string::npos) {
    auto match = tag.find(html, at);
    // find may match a later tag, so a match starting elsewhere means this "<" began no tag.
    if (!match || match->start() != at) return "stray < at " + std::to_string(at);
    std::string name = html.substr(match->group(2)->start, match->group(2)->size());
    if (!kTags.contains(name)) return "tag " + name;
    auto attributes = match->group(3);
    if (attributes) {
      std::string text = html.substr(attributes->start, attributes->size());
      // Each name="value" pair in the tag's attribute text is checked against the allow-list; src
      // is not in it, so any src is reported as an attribute.
      for (const auto& a : attribute.find_all(text)) {
        std::string key = text.substr(a.group(1)->start, a.group(1)->size());
        std::string value = text.substr(a.group(2)->start, a.group(2)->size());
        if (!kAttributes.contains(key)) return "attribute " + key;
        if (key == "href" || key == "cite") {
          auto parsed = url::parse(value);
          if (!parsed || !kSchemes.contains(parsed->scheme)) return "link " + value;
        }
      }
    }
    at = match->end();
  }
  // Empty only when every tag and attribute passed.
  return "";
}

// A reference may stand for a character that a reading of the output would
// replace with U+FFFD; written back as a reference it reads the same again.
TEST(CleanTicketHtml, CharactersAReadingWouldReplaceStayReferences) {
  // Control characters, C1 controls, noncharacters and the last code point stay numeric
  // references, written in decimal, inside attributes too; tab, newline and form feed become the
  // characters, &#x85; becomes the character the HTML reference rules give it, in UTF-8, and
  // U+FDCF, just below the noncharacter block, is written out.
  const TextCase cases[] = {
      {"<p>a&#3;b&#13;c&#127;</p>", "<p>a&#3;b&#13;c&#127;</p>"},
      {"<p>&#x81;&#xFDD0;&#xFFFE;&#x10FFFF;</p>", "<p>&#129;&#64976;&#65534;&#1114111;</p>"},
      {"<p title=\"t&#1;\">x</p>", "<p title=\"t&#1;\">x</p>"},
      {"<p>&#9;&#10;&#12;&#x85;&#xFDCF;</p>", "<p>\t\n\f\xE2\x80\xA6\xEF\xB7\x8F</p>"},
  };
  for (const TextCase& c : cases) {
    const std::string once = clean_ticket_html(c.html, kBase);
    EXPECT_EQ(once, c.expected) << c.html;
    // Cleaning the output again must change nothing, which is why a reference a reading would
    // replace has to stay a reference.
    EXPECT_EQ(clean_ticket_html(once, kBase), once) << c.html;
  }
}

TEST(CleanTicketHtml, HostileInputsComeOutSafeAndStable) {
  // Inputs that exercise parser corner cases: misnesting, svg and math with their own parsing,
  // comments and CDATA, schemes hidden by references and control bytes, base, meta, iframe, object
  // and form elements, raw-text elements, split script tags, unquoted and newline-separated
  // attributes, and invalid UTF-8.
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
    // Each result must pass first_unsafe_part and be a fixed point of cleaning; input and result
    // are printed on failure.
    std::string once = clean_ticket_html(html, kBase);
    EXPECT_EQ(first_unsafe_part(once), "") << html << "\n -> " << once;
    EXPECT_EQ(clean_ticket_html(once, kBase), once) << html;
  }
}

TEST(CleanTicketHtml, DeepAndLargeInputs) {
  std::string deep;
  // Ten thousand unclosed div/span pairs: the output must keep the opening nesting and pass the
  // read-back check, and the text must be only "x".
  for (int i = 0; i < 10000; ++i) deep += "<div><span>";
  deep += "x";
  std::string cleaned = clean_ticket_html(deep, kBase);
  EXPECT_TRUE(cleaned.starts_with("<div><span><div>"));
  EXPECT_EQ(first_unsafe_part(cleaned), "");
  EXPECT_EQ(html_to_text(deep), "x");

  std::string unclosed;
  // Thirty thousand unclosed formatting and link tags, each link with a relative href that must
  // come out absolute.
  for (int i = 0; i < 10000; ++i) unclosed += "<b><i><a href=\"/x\">";
  EXPECT_EQ(first_unsafe_part(clean_ticket_html(unclosed, kBase)), "");

  std::string big;
  // 5 << 20 is 5 * 1048576 = 5242880 bytes, reserved up front; the loop adds whole paragraphs
  // until that size is reached, and only the start of each result is compared.
  big.reserve(5 << 20);
  while (big.size() < (5u << 20)) big += "<p>Some words &amp; more words <b>bold</b> and a <a href=\"/i/1\">link</a>.</p>\n";
  std::string text = html_to_text(big);
  // The newline is the source's own between paragraphs; html_to_text adds none at block ends, as
  // "onetwo" below shows.
  EXPECT_TRUE(text.starts_with("Some words &amp; more words bold and a link.\n"));
  std::string large = clean_ticket_html(big, kBase);
  // The relative href is resolved against kBase even in this large input.
  EXPECT_TRUE(large.starts_with("<p>Some words &amp; more words <b>bold</b> and a "
                                "<a href=\"https://tracker.test/i/1\" rel=\"noopener noreferrer\">link</a>.</p>\n"));
}

TEST(HtmlToMarkdown, Elements) {
  // Among these rows: a blank paragraph and a bold of only a space vanish, runs of white space
  // collapse to one space, script, style and comments vanish, a div is followed by a blank line,
  // ordered lists count up from start, and a quote's paragraphs are joined by a line holding one
  // bare ">".
  const TextCase cases[] = {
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
  for (const TextCase& c : cases) EXPECT_EQ(html_to_markdown(c.html), c.expected) << c.html;
}

// The user's own notes reach the Markdown writer uncleaned: an address that
// would run something, however it is written, leaves the text alone.
TEST(HtmlToMarkdown, LinksAndImagesKeepOnlySafeAddresses) {
  // Every unwanted address here, however spelled, leaves only the link text or image alt, or
  // nothing for an empty link; a link in svg using xlink:href and an element named image behave
  // the same.
  const TextCase cases[] = {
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
  for (const TextCase& c : cases) EXPECT_EQ(html_to_markdown(c.html), c.expected) << c.html;
}

TEST(HtmlToMarkdown, DeepAndHostileInputsStayTrimmed) {
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<div><span>";
  deep += "x";
  // Nesting far deeper than the ten-level cap must still give only the text.
  EXPECT_EQ(html_to_markdown(deep), "x");
  std::string quotes;
  for (int i = 0; i < 2000; ++i) quotes += "<blockquote><ul><li>";
  quotes += "x";
  std::string md = html_to_markdown(quotes);
  // Each level adds a quote sign then a list marker, so the output alternates "> " and "- " from
  // its first character.
  EXPECT_TRUE(md.starts_with("> - > - ")) << md.substr(0, 40);
  EXPECT_TRUE(md.ends_with("x"));
  const char* hostile[] = {"<b><p>misnested</b></p>", "<svg><text>t</text></svg> ", "<template>x</template>",
                           "\n<p> a </p>\n", "<pre>\n\n</pre>", "<ul><li></li></ul>", "<table></table>"};
  for (const char* html : hostile) {
    std::string converted = html_to_markdown(html);
    // The result must equal its own trim for each input.
    EXPECT_EQ(converted, std::string(unicode::trim_white_space(converted))) << html;
  }
}

TEST(HtmlToText, TextContentWrittenAsHtmlText) {
  // Text content written as HTML text: blocks, list items and br add no separators, &lt;, &gt;,
  // &amp; and the no-break space stay entities, other references become characters, alt is
  // dropped, the first newline of pre is dropped, iframe and textarea content is raw text and
  // escaped, and script inside svg is dropped while its text is kept.
  const TextCase cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"<p>one</p><p>two</p>", "onetwo"},
      {"<p>a &lt; b &amp;&amp; c &gt; d</p>", "a &lt; b &amp;&amp; c &gt; d"},
      {"a&nbsp;b", "a&nbsp;b"},
      {"a\xC2\xA0" "b", "a&nbsp;b"},
      {"&quot;quoted&quot; it&#39;s", "\"quoted\" it's"},
      {"&eacute;t&#233;", "\xC3\xA9t\xC3\xA9"},
      {"<script>alert(1)</script>", ""},
      {"a<style>p{color:red}</style>b", "ab"},
      {"a<!-- hidden -->b", "ab"},
      {"<b>bold <i>and italic</i></b> end", "bold and italic end"},
      {"<ul><li>one<li>two</ul>", "onetwo"},
      {"line<br>break", "linebreak"},
      {"<a href=\"https://x.test/\" onclick=\"evil()\">link</a>", "link"},
      {"<img src=x alt=picture>", ""},
      {"<blockquote>quoted</blockquote>kept", "quotedkept"},
      {"<pre>\n  code</pre>", "  code"},
      {"unclosed <b>bold", "unclosed bold"},
      {"<iframe><script>x</script></iframe>", "&lt;script&gt;x&lt;/script&gt;"},
      {"<svg><script>evil()</script><text>shown</text></svg>", "shown"},
      {"<textarea><b>raw</b></textarea>", "&lt;b&gt;raw&lt;/b&gt;"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(html_to_text(c.html), c.expected) << c.html;
}

// Plain markup is decided without parsing; each case is one the scan could
// get wrong, so each is also checked against the parsed text.
TEST(CarriesText, AnswersAsTheTrimmedTextDoes) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view html;
    bool expected;
  };
  // Blanks, blank paragraphs, br, hr, a numeric space reference and an em space carry nothing; a
  // no-break space, control bytes and invalid bytes do, NUL is dropped; textarea and iframe
  // content counts, alt does not; a ">" in a quoted value does not end a tag but one after a bare
  // "=" does; an unfinished "<p" is nothing, while a lone "<", "&" or "&lt;" is text.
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
  for (const Case& c : cases) {
    EXPECT_EQ(carries_text(c.html), c.expected) << c.html;
    // The second check ties each expectation to html_to_text, so the table must hold for both
    // functions.
    EXPECT_EQ(!unicode::trim_white_space(html_to_text(c.html)).empty(), c.expected) << c.html;
  }
}

TEST(HtmlToLines, OneLinePerBlockWithoutQuotes) {
  // Each block ends a line and source newlines between blocks add blank lines; quoted blocks,
  // paragraphs starting with "&gt;" after optional blanks, and plain lines starting with "&gt;"
  // are dropped, while a sign inside a line stays.
  const TextCase cases[] = {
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
      {"<p>one</P><p>two</p>", "onetwo"},
      {"<BR>x", "x"},
      {"<script>x()</script><style>p{}</style><p>text</p>", "text"},
      {"<p>a &amp; b&nbsp;c</p>", "a &amp; b&nbsp;c"},
      {"first\n&gt; quoted\nlast", "first\nlast"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(html_to_lines(c.html), c.expected) << c.html;
}

TEST(MentionsLogin, WholeWordInAnyCase) {
  struct Case {
    const char* text;
    const char* login;
    bool expected;
  };
  // A mention is "@" and the login in any case, with no letter, digit, "." or "_" before the sign,
  // and no letter, digit, "-", "_", or "." followed by a word character after the login; a
  // sentence-ending "." still counts, letters outside ASCII count as word characters and are
  // case-mapped, a later candidate is still found after a rejected one, and an empty login never
  // matches.
  const Case cases[] = {
      {"ping @jan.kowalski please", "jan.kowalski", true},
      {"@jan", "jan", true},
      {"ping @JAN now", "jan", true},
      {"ping @jan now", "JAN", true},
      {"ask @jan.", "jan", true},
      {"ask @jan. Then", "jan", true},
      {"ask @jan, or", "jan", true},
      {"(@jan)", "jan", true},
      {"ask @jan.x", "jan", false},
      {"ask @jan-x", "jan", false},
      {"ask @jan_x", "jan", false},
      {"ask @janek", "jan", false},
      {"ask @jan2", "jan", false},
      {"ask @janó", "jan", false},
      {"mail a@jan", "jan", false},
      {"mail 1@jan", "jan", false},
      {"mail .@jan", "jan", false},
      {"mail _@jan", "jan", false},
      {"first @janek, then @jan", "jan", true},
      {"@ŁUKASZ", "łukasz", true},
      {"no mention", "jan", false},
      {"@", "", false},
      {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(mentions_login(c.text, c.login), c.expected) << c.text << " / " << c.login;
}

// One reading of a text answers for a list of logins as `mentions_login`
// answers for each; a byte outside ASCII around a candidate is read through
// the full case mapping.
TEST(MentionedLogins, AnswersEachLoginOfTheList) {
  // Logins that begin others, one in upper case, a one-letter login, one outside ASCII and an
  // empty one, which no row expects mentioned.
  const std::vector<std::string> logins = {"jan", "janek", "ja", "JANEK", "kate", "i", "iva", "\xC5\x82ukasz", ""};
  struct Case {
    std::string_view text;
    std::set<std::string_view> mentioned;
  };
  const Case cases[] = {
      {"no sign", {}},
      {"ping @JaN and @jAnEk.", {"jan", "janek", "JANEK"}},  // logins that begin others
      {"@ja-n @ja_ @ja2 x.@ja a@ja", {}},                    // word characters and "." on either side
      {"@ja. end", {"ja"}},                                  // a "." that ends the sentence
      {"@ja.", {"ja"}},
      {"@ja.n @ja.\xC3\xA9", {}},  // a "." before a word character, one outside ASCII too
      {"@ja.\xE2\x80\x94", {"ja"}},  // a "." before a dash that is no word character
      {"\xC3\xA9@jan @jan\xC3\xB3", {}},  // letters outside ASCII next to the sign or after the login
      {"\xE2\x80\x94@jan\xE2\x80\x94", {"jan"}},
      {"@@jan @jan@ja @@ja", {"jan", "ja"}},  // several signs in a row
      {"@\xE2\x84\xAA" "ate", {"kate"}},  // the Kelvin sign lower-cases to "k"
      {"@\xC4\xB0va", {"i"}},              // a dotted capital I gives "i" and a dot above, no word character
      {"@\xC5\x81UKASZ!", {"\xC5\x82ukasz"}},
      {"@jan \xFF@janek", {"jan", "janek", "JANEK"}},  // a byte that is not UTF-8 reads as U+FFFD, no word character
  };
  for (const Case& c : cases) {
    // One flag per login in list order, which must match mentions_login asked login by login.
    const std::vector<bool> mentioned = mentioned_logins(c.text, logins);
    // Stops this case on a size mismatch, since the loop below indexes both vectors.
    ASSERT_EQ(mentioned.size(), logins.size());
    for (std::size_t i = 0; i < logins.size(); ++i) {
      // The set holds login spellings, so "janek" and "JANEK" are looked up as separate entries.
      const bool expected = c.mentioned.contains(logins[i]);
      EXPECT_EQ(mentioned[i], expected) << c.text << " / " << logins[i];
      EXPECT_EQ(mentions_login(c.text, logins[i]), expected) << c.text << " / " << logins[i];
    }
  }
}

// The markup's signs read once answer for every login as the markup itself.
TEST(HtmlMentionSigns, AnswerEachLoginAsTheMarkup) {
  const std::vector<std::string> logins = {"jan", "janek", "ja", "ola", "\xC5\x82ukasz", ""};
  struct Case {
    std::string_view html;
    std::set<std::string_view> may;
  };
  // A login outside ASCII is allowed by any "@" or "&" in the markup; an ASCII login needs a run
  // after "@" that it begins, or one ended by a tag that begins it, so "<p>@ja</p>" also allows
  // "jan" and "janek"; "&#64;" allows every non-empty login, and the empty login is never allowed.
  const Case cases[] = {
      {"<p>no sign</p>", {}},
      {"<p>@JAN, @ola</p>", {"jan", "ja", "ola", "\xC5\x82ukasz"}},
      {"<p>@ja</p>", {"jan", "janek", "ja", "\xC5\x82ukasz"}},  // a tag ends the run: longer logins may go on
      {"<p>@janusz</p>", {"jan", "ja", "\xC5\x82ukasz"}},
      {"<p>Q&amp;A</p>", {"\xC5\x82ukasz"}},
      {"<p>&#64;ola</p>", {"jan", "janek", "ja", "ola", "\xC5\x82ukasz"}},
  };
  for (const Case& c : cases) {
    // The signs are read once and reused for every login, and must answer as reading the markup
    // for each login.
    const MentionSigns signs = html_mention_signs(c.html);
    for (std::size_t i = 0; i < logins.size(); ++i) {
      EXPECT_EQ(html_may_mention_login(signs, logins[i]), c.may.contains(logins[i])) << c.html << " / " << logins[i];
      EXPECT_EQ(html_may_mention_login(c.html, logins[i]), c.may.contains(logins[i])) << c.html << " / " << logins[i];
    }
  }
}

// Signs read once answer as the markup read for one login, and the index
// finds those logins: an entity after another "&", signs beside an "&", runs
// that several logins begin, and a login twice over.
TEST(HtmlMentionSigns, EntitiesAfterOtherAmpersandsAndManyRuns) {
  // "jan" appears twice, so both its places must be found, and "o" begins "ola".
  const std::vector<std::string> logins = {"ola", "jan", "Janek", "o", "jan", "ja", "zed"};
  const LoginIndex index(logins);
  const std::string_view cases[] = {
      "<p>Q&amp;A &#64;ola</p>",
      "<p>Q&amp;A &commat;ola</p>",
      "<p>Q&amp;A &#x40;ola</p>",
      "<p>@ola &amp; @jan</p>",
      "<p>@janek @o @ZED</p>",
      "<p>Q&amp;A @j</p>",
      "<p>a & b</p>",
      "<p>&</p>",
      "<p>@jan&amp;co</p>",
      "@",
      "<p>@ja",
  };
  for (const std::string_view html : cases) {
    const MentionSigns signs = html_mention_signs(html);
    // expected gathers in ascending order the places the per-login markup test allows; the index
    // must return exactly those, duplicates included.
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < logins.size(); ++i) {
      const bool may = html_may_mention_login(html, logins[i]);
      EXPECT_EQ(html_may_mention_login(signs, logins[i]), may) << html << " / " << logins[i];
      if (may) expected.push_back(i);
    }
    EXPECT_EQ(index.may_mention(signs), expected) << html;
  }
}

// A list's index finds, from the signs alone, exactly the logins the markup
// may mention: prefixes either way, a sign with no run, logins in upper
// case, twice over, outside ASCII or empty.
TEST(LoginIndex, FindsTheLoginsTheMarkupMayMention) {
  // Places are indexes into this list: 0 and 6 are both "jan" and 5, the empty login, never
  // appears. For "<p>@o</p>" the run "o" ends at a tag, so "ola" (3) may go on, "o" (7) matches
  // and the login outside ASCII (4) is allowed, while the "j" logins are not.
  const std::vector<std::string> logins = {"jan", "Janek", "ja", "ola", "\xC5\x82ukasz", "", "jan", "o"};
  const LoginIndex index(logins);
  struct Case {
    std::string_view html;
    std::vector<std::uint32_t> places;
  };
  const Case cases[] = {
      {"<p>no sign</p>", {}},
      {"<p>Q&amp;A</p>", {4}},                            // only a login outside ASCII is left open
      {"<p>@JAN, @ola</p>", {0, 2, 3, 4, 6, 7}},            // "jan," and "ola" each begin or are begun
      {"<p>@ja</p>", {0, 1, 2, 4, 6}},                      // a tag ends the run: longer logins may go on
      {"<p>@janusz and @zed</p>", {0, 2, 4, 6}},
      {"<p>@o</p>", {3, 4, 7}},
      {"<p>@</p><p>@<b>x</b></p>", {0, 1, 2, 3, 4, 6, 7}},  // a sign with no run may be followed by anything
      {"<p>&#64;ola</p>", {0, 1, 2, 3, 4, 6, 7}},           // an entity may write a sign anywhere
      {"<p>mail@example.com</p>", {4}},
  };
  for (const Case& c : cases) {
    const MentionSigns signs = html_mention_signs(c.html);
    EXPECT_EQ(index.may_mention(signs), c.places) << c.html;
    for (std::uint32_t i = 0; i < logins.size(); ++i) {
      // The places are sorted, so binary search tells whether each login must be allowed.
      EXPECT_EQ(html_may_mention_login(signs, logins[i]), std::ranges::binary_search(c.places, i))
          << c.html << " / " << logins[i];
    }
  }
  // An empty list gives an empty result even when the markup names a login.
  EXPECT_EQ(LoginIndex({}).may_mention(html_mention_signs("<p>@jan</p>")), std::vector<std::uint32_t>{});
}

// Pasted runs without blanks hold thousands of "@", each starting a run
// that is the tail of the one before: the signs answer as the markup read
// for one login, and hold no more bytes than the markup.
TEST(LoginIndex, ThousandsOfSignsInOneRun) {
  const std::vector<std::string> logins = {"jan", "Janek", "ja", "ola", "\xC5\x82ukasz", "", "jan", "o"};
  const LoginIndex index(logins);
  // Builds n copies of unit.
  const auto times = [](std::string_view unit, std::size_t n) {
    std::string text;
    for (std::size_t k = 0; k < n; ++k) text += unit;
    return text;
  };
  struct Case {
    std::string html;
    std::vector<std::uint32_t> places;
  };
  const Case cases[] = {
      {"<p>" + times("@", 3000) + "</p>", {0, 1, 2, 3, 4, 6, 7}},      // the last sign has no run
      {"<p>" + times("@", 3000) + "OLA</p>", {3, 4, 7}},               // only the last run begins a login
      {"<p>" + times("jan.kowalski@firma.pl,", 2000) + "</p>", {4}},  // every run begins "firma.pl,"
      {"<p>" + times("jan@firma.pl;", 3000) + "</p>", {4}},
      {"<p>" + times("@ja", 3000) + "</p>", {0, 1, 2, 4, 6}},          // each run names "ja" again
      {"<p>" + times("a@", 3000) + "x</p>", {4}},
  };
  for (const Case& c : cases) {
    const MentionSigns signs = html_mention_signs(c.html);
    // Bounds the stored stretches by the markup size: for 3000 signs in one run, keeping each run
    // as its own tail would total about 3000 * 3000 / 2, some 4.5 million, against 3007 bytes of
    // markup.
    EXPECT_LE(signs.stretches.size(), c.html.size()) << c.html.substr(0, 40);
    EXPECT_EQ(index.may_mention(signs), c.places) << c.html.substr(0, 40);
    for (std::uint32_t i = 0; i < logins.size(); ++i) {
      const bool may = std::ranges::binary_search(c.places, i);
      EXPECT_EQ(html_may_mention_login(signs, logins[i]), may) << c.html.substr(0, 40) << " / " << logins[i];
      EXPECT_EQ(html_may_mention_login(c.html, logins[i]), may) << c.html.substr(0, 40) << " / " << logins[i];
    }
  }
}

// Asked only about some logins, the text answers for those, in their order.
TEST(MentionedLogins, OnlyThePlacesAsked) {
  const std::vector<std::string> logins = {"jan", "janek", "ola", "o", "\xC5\x82ukasz"};
  struct Case {
    std::string_view text;
    std::vector<std::uint32_t> asked;
    std::vector<std::uint32_t> mentioned;
  };
  // Only asked places are checked, and the result lists those mentioned in the order asked;
  // "janek" (1) is not mentioned by "@JaN", and an empty ask gives an empty answer.
  const Case cases[] = {
      {"ping @JaN and @ola.", {0, 1, 2, 3, 4}, {0, 2}},
      {"ping @JaN and @ola.", {1, 2}, {2}},
      {"ping @JaN and @ola.", {}, {}},
      {"no sign at all", {0, 2}, {}},
      {"@\xC5\x81UKASZ, @o", {3, 4}, {3, 4}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mentioned_logins(c.text, logins, c.asked), c.mentioned) << c.text;
}

// The quick test may say yes wrongly, never no wrongly; case mapping outside
// ASCII is where a byte scan could miss a mention.
TEST(MayMentionLogin, NeverRulesOutAMention) {
  struct Case {
    std::string_view text;
    std::string_view login;
    bool may;
    bool mentions;
  };
  // may may be true where mentions is false, as "@janek" for "jan", but never false where mentions
  // is true; "@jab", "@ja" and "jan@" rule "jan" out, an empty login is never allowed, the Kelvin
  // sign matches "k" both ways, and a login outside ASCII is allowed by any "@".
  const Case cases[] = {
      {"ping @JAN now", "jan", true, true},
      {"ask @janek", "jan", true, false},
      {"ask @jab", "jan", false, false},
      {"ask @ja", "jan", false, false},
      {"jan@", "jan", false, false},
      {"no mention of jan", "jan", false, false},
      {"@jan", "", false, false},
      {"@\xE2\x84\xAA" "asia", "kasia", true, true},  // the Kelvin sign is a "k" in lower case
      {"@k", "\xE2\x84\xAA", true, true},
      {"@zed", "\xC5\x82ukasz", true, false},  // a login outside ASCII: any "@" may do
      {"@\xC5\x81UKASZ", "\xC5\x82ukasz", true, true},
      {"first @janek, then @Jan", "jan", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(may_mention_login(c.text, c.login), c.may) << c.text << " / " << c.login;
    EXPECT_EQ(mentions_login(c.text, c.login), c.mentions) << c.text << " / " << c.login;
  }
}

// The markup test may say yes wrongly, never no wrongly, whatever the
// parser makes of tags, entities and white space around the "@".
TEST(HtmlMayMentionLogin, NeverRulesOutAMentionOfTheText) {
  struct Case {
    std::string_view html;
    std::string_view login;
    bool may;
  };
  // Tags, references and line breaks inside the login, references that write an "@", and markup
  // ending inside the login must all be allowed; a login inside a comment is allowed too, while
  // "Q&amp;A" writes no "@", so "@jab" after it still rules "jan" out.
  const Case cases[] = {
      {"<p>ping @JAN now</p>", "jan", true},
      {"<p>ask @jab, mail jan@example.com</p>", "jan", false},
      {"<p>@ja<b>n</b></p>", "jan", true},  // a tag inside the login
      {"<p>@ja&#110;</p>", "jan", true},    // an entity inside the login
      {"<p>&#64;jan</p>", "jan", true},     // entities that write an "@"
      {"<p>&#x40;jan</p>", "jan", true},
      {"<p>&commat;jan</p>", "jan", true},
      {"<p>Q&amp;A: @jab</p>", "jan", false},  // an entity that writes no "@"
      {"<p>@ja\r\nn</p>", "jan", true},
      {"<p>@ja", "jan", true},  // the markup ends inside the login
      {"<!-- @jan -->", "jan", true},  // says yes wrongly: comments are dropped
      {"<p>@âª" "asia</p>", "kasia", true},
      {"<p>@zed</p>", "Åukasz", true},
      {"<p>Q&amp;A</p>", "Åukasz", true},
      {"<p>no sign</p>", "Åukasz", false},
      {"<p>@jan</p>", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(html_may_mention_login(c.html, c.login), c.may) << c.html << " / " << c.login;
    // Where the markup test says no, neither text form may hold anything may_mention_login allows,
    // so a "no" is checked against both html_to_text and html_to_lines.
    if (c.may) continue;
    EXPECT_FALSE(may_mention_login(html_to_text(c.html), c.login)) << c.html;
    EXPECT_FALSE(may_mention_login(html_to_lines(c.html), c.login)) << c.html;
  }
}

}  // namespace
}  // namespace sanitize
