/*
 * Checks the HTML helpers. html_to_text keeps the visible text in one run, html_to_lines breaks it
 * into lines per block and drops quoted replies, and mentions_login looks for an @-mention of a
 * login.
 */
#include "core/sanitize.h"

#include <string>

#include <gtest/gtest.h>

namespace sanitize {
namespace {

struct TextCase {
  const char* html;
  const char* expected;
};

TEST(HtmlToText, TextContentWrittenAsHtmlText) {
  // Tags go without leaving any gap. The entities for <, >, & and nbsp stay escaped as HTML, while
  // quotes, apostrophes and letters are decoded. Script, style and comments vanish, a newline
  // right after <pre> is dropped, and inside iframe and textarea the inner markup is kept as
  // escaped text.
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

TEST(HtmlToLines, OneLinePerBlockWithoutQuotes) {
  // Only lowercase p, div, li and br end a line, and newlines already in the source stay. A
  // blockquote, and any line that starts with &gt; after blanks, is left out, while a &gt; inside
  // a line stays.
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
  // The @ must not follow a letter, digit, '.' or '_'. The login must not be followed by a letter,
  // digit, '-', '_' or a '.' joined to more text. Case is folded for Polish letters too, and an
  // empty login never matches.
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

}  // namespace
}  // namespace sanitize
