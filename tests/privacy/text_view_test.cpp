#include "privacy/text_view.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(TextView, ReadsAsAPersonReads) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::string_view read;
  };
  const Case cases[] = {
      {"no-break, narrow and thin spaces", "a\u00A0b\u202Fc\u2009d\u3000e", "a b c d e"},
      {"invisible characters", "x\u00ADy\u200Bz\u200C\u200D\u2060\uFEFF\u200E\u200F\u202A\u202E\u2066\u2069!", "xyz!"},
      {"non-breaking hyphen", "a\u2011b", "a-b"},
      {"dashes between digits", "1\u20132 3\u20144 5\u22126", "1-2 3-4 5-6"},
      {"dashes elsewhere stay", "a \u2013 b, 2 \u2013 3, x\u20141, \u0131\u20132",
       "a \u2013 b, 2 \u2013 3, x\u20141, \u0131\u20132"},
      {"apostrophes", "O\u2019Brien O\u02BCBrien", "O'Brien O'Brien"},
      {"full-width forms", "\uFF2A\uFF41\uFF4E\uFF1A\uFF11\uFF10\uFF01", "Jan:10!"},
      {"references", "&#321;&#x142;&oacute;&amp;&lt;&nacute;&zdot;", "Łłó&<ńż"},
      {"references read on", "4&#x2011;5&shy;6&nbsp;&#xFF41;", "4-56 a"},
      {"broken references stay", "&#; &#x; &nope; &amp &#1114112; &#xD800; &#0;",
       "&#; &#x; &nope; &amp &#1114112; &#xD800; &#0;"},
      {"inline tags", "<b>Ja</b>n <SPAN>Ko</SPAN>wal<font>ski</font>", "Jan Kowalski"},
      {"every element set in the line", "X<mark>y</mark>7<abbr>q</abbr>Z<del>t</del><sub>9</sub><q>w</q><wbr>2",
       "Xy7qZt9w2"},
      // The attributes stand apart from the words around the tag (the
      // masking reads them on their own), as does text pasted into a
      // plain field that only looks like a tag.
      {"an inline tag's attributes are left out", "<span title=\"Jan Kowalski\">JK</span> <u Jaśiem B/>",
       "JK "},
      {"other tags and tag-like text stay", "<bx>c</b x><span<i>", "<bx>c</b x><span"},
      // Where a block, an item or a line break parts the text, a line
      // break, as the text and the Markdown of the HTML show it; a blank
      // between the cells of a row, which the Markdown writes on one line.
      // A run of them reads as the breaks it renders as: a block's a blank
      // line, an item's or a row's a new line, each "<br>" one more.
      {"parting tags read as line breaks", "<p>a</p><br/><td>b</td><pre><code>c</code></pre>",
       "\n\na\n\nb\n\nc\n\n"},
      {"items, rows, cells and breaks", "<li>a</li><li>b</li><tr><td>c</td><td>d</td></tr><tr><th>e<br><br>f",
       "\na\nb\nc d\ne\n\nf"},
      // The blanks and line feeds after such a tag render as nothing: a
      // renderer's "<br>\n" is one line break.
      {"blanks after a parting tag read as nothing", "<p>a<br>\n  b<br />\r\nc</p>\n<p>\td</p>",
       "\n\na\nb\nc\n\nd\n\n"},
      // So do those before it: a line that ended in "\r\n", written as
      // "\r<br>\n" (which the HTML reads as "\n<br>\n"), is one line break.
      {"blanks before a parting tag read as nothing", "<p>a =\r<br>\n  b \n<br>c\t</p>&nbsp;<br>d",
       "\n\na =\nb\nc\n\n \nd"},
      // What a parting tag's attributes hold is read, as the words of a
      // broken end tag are: a name or a value may stand there.
      {"a parting tag with attributes is read as text", "<td colspan=\"2\">b</td s Kaśkę >",
       "<td colspan=\"2\">b</td s Kaśkę >"},
      // A tag starts only where HTML starts one: "<" and a letter or "/".
      {"no tag without its name", "<\x7f b>Ja< b>n</ b>< /b>", "<\x7f b>Ja< b>n</ b>< /b>"},
      {"no end tag with words in it", "Hasło:</b hasło: x>y", "Hasło:</b hasło: x>y"},
      {"Markdown bold inside a word", "**Ja**n a * b 2*3", "**Jan a * b 2*3"},
      // Beside what joins a login's or a name's parts too; not between
      // digits, nor where no letter stands beside.
      {"Markdown marks inside a login or a name", "cc @**mj_**hale, *O*'Brien, O'**Brien**",
       "cc @mj_hale, *O'Brien, O'Brien**"},
      {"Markdown marks beside other marks stay", "x**2, a_*_b, @**2fast, '*' and **_x_**",
       "x**2, a_*_b, @**2fast, '*' and **_x_**"},
      {"letters as written", "Zażółć gęślą jaźń", "Zażółć gęślą jaźń"},
  };
  for (const Case& c : cases) EXPECT_EQ(mask::TextView(c.text).text(), c.read) << c.name;
}

// Each character of the view leads back to the bytes that show it, and the
// markup it leaves out is kept in order.
TEST(TextView, TheWayBack) {
  const std::string_view text = "a\u00A0<b>&#66;</b>\u200Bc";
  const mask::TextView view(text);
  ASSERT_EQ(view.text(), "a Bc");
  EXPECT_FALSE(view.same());
  struct Case {
    std::size_t at;
    std::size_t start;
    std::size_t end;
  };
  // "a" 0-1, no-break space 1-3, "<b>" 3-6, "&#66;" 6-11, "</b>" 11-15, zero-width space 15-18, "c" 18-19.
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 6, 3}, {3, 18, 11}, {4, 19, 19}};
  for (const Case& c : cases) {
    EXPECT_EQ(view.source_start(c.at), c.start) << c.at;
    EXPECT_EQ(view.source_end(c.at), c.end) << c.at;
  }
  EXPECT_EQ(view.view_at(6), 2U);
  EXPECT_EQ(view.view_at(11), 3U);
  const std::vector<rx::Span> tags(view.tags().begin(), view.tags().end());
  EXPECT_EQ(tags, (std::vector<rx::Span>{{3, 6}, {11, 15}}));
  EXPECT_TRUE(mask::TextView("plain ASCII, Zażółć").same());
}

// An inline tag with attributes reads as nothing whole, and its attributes
// are given apart, inside the tag; a self-closing "/" or blanks alone are
// none.
TEST(TextView, AttributesApart) {
  const std::string_view text = "Xy7<a href=\"/x\">qZt</a>9 <b/><wbr /> <u Ja B/>!";
  const mask::TextView view(text);
  EXPECT_EQ(view.text(), "Xy7qZt9  !");
  const std::vector<rx::Span> tags(view.tags().begin(), view.tags().end());
  EXPECT_EQ(tags, (std::vector<rx::Span>{{3, 16}, {19, 23}, {25, 29}, {29, 36}, {37, 46}}));
  std::vector<std::string_view> attributes;
  for (const rx::Span& span : view.attributes()) attributes.push_back(text.substr(span.start, span.size()));
  EXPECT_EQ(attributes, (std::vector<std::string_view>{" href=\"/x\"", " Ja B/"}));
}

}  // namespace
