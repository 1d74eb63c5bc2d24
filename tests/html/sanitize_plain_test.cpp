/*
 * Tests the quick scan in plain::text and plain::line_text, which reads simple note markup without
 * the full parser and returns an empty optional when it declines. Each test either requires the
 * scan to answer and to match html_to_text and html_to_lines, or requires it to decline so the
 * parser decides. expect_agrees compares any answer the scan gives with detail::parsed_text and
 * detail::parsed_line_text. The Notes class generates random notes, tag soup and tables from fixed
 * seeds, and the last test runs thousands of them through that comparison while counting how often
 * the scan answered.
 */
#include "html/sanitize_plain.h"

#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "html/text.h"

namespace sanitize {
namespace {

using namespace std::string_view_literals;

// Where the scan answers, it must answer as the parser does.
void expect_agrees(std::string_view html) {
  // A declined note is skipped; only an answer is compared, so this check never requires the scan
  // to answer.
  if (auto text = plain::text(html)) {
    EXPECT_EQ(*text, detail::parsed_text(html)) << html;
  }
  if (auto lines = plain::line_text(html)) {
    EXPECT_EQ(*lines, detail::parsed_line_text(html)) << html;
  }
}

TEST(PlainHtml, ReadsSimpleNotesWithoutTheParser) {
  // Each row gives both text forms; the line form drops quoted blocks and paragraphs starting with
  // "&gt;", and turns a source newline between blocks into a blank line.
  struct Case {
    std::string_view html;
    std::string_view text;   // html_to_text
    std::string_view lines;  // html_to_lines
  };
  // The rows show how notes are read: &amp;, &lt;, &gt; and &nbsp; stay written, &quot; and &#39;
  // become their characters, a bare ">" or "&" is escaped, a raw no-break space becomes "&nbsp;",
  // a quoted attribute value may hold ">", table cells come out one per line, and unclosed tags
  // are ignored.
  const Case cases[] = {
      {"", "", ""},
      {"Just words", "Just words", "Just words"},
      {"<p>Sprawdziłem na stagingu, poprawka działa.</p>", "Sprawdziłem na stagingu, poprawka działa.",
       "Sprawdziłem na stagingu, poprawka działa."},
      {"<p>Czy możesz zerknąć?</p>\n<p>Klient pyta o termin.</p>\n", "Czy możesz zerknąć?\nKlient pyta o termin.\n",
       "Czy możesz zerknąć?\n\nKlient pyta o termin.\n"},
      {"a<br>b<br/>c<br />d<br clear=\"all\">e", "a\nb\nc\nd\ne", "a\nb\nc\nd\ne"},
      {"<ol><li>Otwórz listę</li><li>Kliknij <b>Eksport</b></li></ol>", "Otwórz listę\nKliknij Eksport",
       "Otwórz listę\nKliknij Eksport"},
      {"<ul>\n<li>a<ol><li>b</li></ol></li>\n</ul>", "\na\nb\n", "\na\nb\n\n"},
      {"<blockquote><p>The file is empty</p></blockquote><p>Fixed in the last build.</p>",
       "The file is empty\nFixed in the last build.", "Fixed in the last build."},
      {"<blockquote>a<blockquote>b</blockquote>c<br>d</blockquote>e", "a\nb\nc\nd\ne", "e"},
      {"<p>&gt; quoted</p><p>kept</p>", "&gt; quoted\nkept", "kept"},
      {"<p>a &amp; b &lt;c&gt; d&nbsp;e &quot;f&quot; &#39;g&#39; x > y & z &</p>",
       "a &amp; b &lt;c&gt; d&nbsp;e \"f\" 'g' x &gt; y &amp; z &amp;",
       "a &amp; b &lt;c&gt; d&nbsp;e \"f\" 'g' x &gt; y &amp; z &amp;"},
      {"<p>5\xC2\xA0" "dni \xF0\x9F\x98\x80</p>", "5&nbsp;dni \xF0\x9F\x98\x80", "5&nbsp;dni \xF0\x9F\x98\x80"},
      {"<p><strong>Uwaga:</strong> <a href=\"/issues/7\" class='x y' hidden>#7</a>\t<em>jutro</em></p>",
       "Uwaga: #7\tjutro", "Uwaga: #7\tjutro"},
      {"<div>x</div><h2>T <span title=\"a>b\">u</span></h2><div><p>y</p></div>", "x\nT u\ny", "x\nT u\ny\n"},
      {"<p >@jan.kowalski </p>", "@jan.kowalski ", "@jan.kowalski "},
      {"unclosed <b>bold <p>and more", "unclosed bold and more", "unclosed bold and more"},
      {"<table><tr><td>a</td><td colspan=\"2\">b</td></tr>\n<tr><th>c</th></tr></table>d", "a\nb\nc\nd",
       "a\nb\nc\nd"},
      {"<div><table>\n <thead><tr><th>Hasło</th></tr></thead><tbody>\t<tr><td><p>x</p><table><tr><td>y</td></tr>"
       "</table></td></tr></tbody></table></div>",
       "\n Hasło\tx\ny", "\n Hasło\tx\ny"},
      {"<ul><li><table><tr><td><ul><li>a</li></ul></td></tr></table></li></ul><table><tr><td>b",
       "a\nb", "a\n\nb"},
  };
  for (const Case& c : cases) {
    // Both scans must answer for every row here, so each row also shows the result came from the
    // scan.
    EXPECT_TRUE(plain::text(c.html).has_value()) << c.html;
    EXPECT_TRUE(plain::line_text(c.html).has_value()) << c.html;
    // The public functions are checked against hand-written results, then expect_agrees ties the
    // scan's own answer to the parser.
    EXPECT_EQ(html_to_text(c.html), c.text) << c.html;
    EXPECT_EQ(html_to_lines(c.html), c.lines) << c.html;
    expect_agrees(c.html);
  }
}

// Plain words are passed over many bytes at a time: each byte the scan
// must look at is still found wherever it falls, before, across and after a
// run of sixteen.
TEST(PlainHtml, FindsEachMarkOfMarkupWhereverItFalls) {
  struct Case {
    std::string_view mark;
    // The expected text of a mark, or an empty optional when the whole note must be declined.
    std::optional<std::string_view> text;  // what the mark becomes; none when the scan refuses the note
  };
  // The marks are one tag, entities the scan keeps or declines, bytes it escapes or keeps, control
  // bytes and an invalid byte it declines, and a pre tag it leaves to the parser.
  const Case cases[] = {
      {"<b>x</b>", "x"},        {"&amp;", "&amp;"},     {">", "&gt;"},
      {"\t", "\t"},             {"\n", "\n"},           {"\xC3\xB3", "\xC3\xB3"},
      {"\xC2\xA0", "&nbsp;"},   {"\x01", std::nullopt}, {"\x7F", std::nullopt},
      {"\xFF", std::nullopt},   {"<pre>", std::nullopt}, {"&copy;", std::nullopt},
  };
  for (const Case& c : cases) {
    // Placing the mark after 0 to 40 bytes of "a" puts it before, inside and past two sixteen-byte
    // runs, and a trailing run of before % 19 "b" bytes varies what follows; for before = 20 the
    // note is twenty "a", the mark, then one "b".
    for (std::size_t before = 0; before <= 40; ++before) {
      const std::string after(before % 19, 'b');
      const std::string html = std::string(before, 'a') + std::string(c.mark) + after;
      const auto text = plain::text(html);
      if (c.text) {
        // The result must be exactly the padding around the mark's text, so a mark missed or found
        // at the wrong place fails here.
        EXPECT_EQ(text, std::string(before, 'a') + std::string(*c.text) + after) << c.mark << " after " << before;
      } else {
        EXPECT_EQ(text, std::nullopt) << c.mark << " after " << before;
      }
      expect_agrees(html);
    }
  }
}

// Markup the parser reads otherwise than its bytes suggest: the scan must
// leave each to the parser.
TEST(PlainHtml, LeavesOtherMarkupToTheParser) {
  struct Case {
    std::string_view html;
    const char* text;   // html_to_text by hand, where short
    const char* lines;  // html_to_lines by hand, where it tells something
  };
  // Two hundred unclosed spans; the scan must decline this, as the last row requires, while the
  // parser still yields "x".
  const std::string deep = [] {
    std::string html;
    for (int k = 0; k < 200; ++k) html += "<span>";
    return html + "x";
  }();
  // Rows here include carriage returns, NUL and other control bytes, malformed, surrogate,
  // overlong and noncharacter UTF-8, a truncated sequence, form feed, other entities and
  // incomplete references, pre and textarea, table content the parser moves or that sits in
  // captions, colgroups, nested tables, paragraphs or inline tags, misnested formatting, comments,
  // doctype, script, upper-case or self-closing tags, unusual attribute spellings, stray "<",
  // images, svg and deep nesting.
  const Case cases[] = {
      {"a\r\nb\rc", "a\nb\nc", nullptr},
      {"a\0b"sv, "ab", nullptr},
      {"a\x0B" "b", "a\xEF\xBF\xBD" "b", nullptr},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b", nullptr},
      {"a\xC2\x85" "b", nullptr, nullptr},
      {"a\xED\xA0\x80" "b", nullptr, nullptr},
      {"a\xC0\xAF" "b", nullptr, nullptr},
      {"a\xEF\xBF\xBE" "b", nullptr, nullptr},
      {"a\xC5", nullptr, nullptr},
      {"a\fb", nullptr, nullptr},
      {"&copy; 2025", "\xC2\xA9 2025", nullptr},
      {"&#64;jan", "@jan", nullptr},
      {"&amp", "&amp;", nullptr},
      {"&ampx;", "&amp;x;", nullptr},
      {"a&b", "a&amp;b", nullptr},
      {"<pre>\nx</pre>", "x", nullptr},
      {"<textarea><p>x</textarea>", "&lt;p&gt;x", nullptr},
      {"<table><tr><td>a</td></tr>b</table>", "b\na", nullptr},
      {"<table><tr><td>a</td></tr>&nbsp;</table>", nullptr, nullptr},
      {"<table><tr><td>a</td></tr>\xC2\xA0</table>", nullptr, nullptr},
      {"<table><b>x</b><tr><td>a</td></tr></table>", "x\na", nullptr},
      {"<table><tr><br><td>a</td></tr></table>", nullptr, nullptr},
      {"<table><td>a</td></table>", "a", nullptr},
      {"<tr><td>a</td></tr>", "a", nullptr},
      {"<table><tr><td>a</td><tr><td>b</td></tr></table>", "a\nb", nullptr},
      {"<table><tr><td>a</table>", "a", nullptr},
      {"<table><tr><td>a<li>b</li></td></tr></table>", nullptr, nullptr},
      {"<table><table><tr><td>a</td></tr></table></table>", nullptr, nullptr},
      {"<table><tbody><tbody></tbody></tbody></table>", nullptr, nullptr},
      {"<p>a<table><tr><td>b</td></tr></table></p>", nullptr, nullptr},
      {"<b><table><tr><td>a</td></tr></table></b>", nullptr, nullptr},
      {"<h1><table><tr><td>a</td></tr></table></h1>", nullptr, nullptr},
      {"<table><caption>a</caption></table>", nullptr, nullptr},
      {"<table><colgroup><col></colgroup></table>", nullptr, nullptr},
      {"<b><p>x</b>y</p>", "xy", nullptr},
      {"<b><i>x</b>y</i>", "xy", nullptr},
      {"a<!-- c -->b", "ab", nullptr},
      {"<!DOCTYPE html>a", "a", nullptr},
      {"<script>x</script>a", "a", nullptr},
      {"<P>a</P>b", "a\nb", "a\nb"},
      {"<p>a</P>b", "a\nb", "a\nb"},
      {"<p>a<div>b</div>c</p>", "a\nb\nc", "a\nb\nc"},
      {"<p>a<ul><li>b</li></ul></p>", "a\nb", nullptr},
      {"<ol><li>a<li>b</ol>", "a\nb", nullptr},
      {"<ol><li>a<span><li>b</li></span></li></ol>", "a\nb", nullptr},
      {"<li>a</li>", "a", "a"},
      {"<a>x<a>y</a></a>", "xy", nullptr},
      {"<h1>a<h2>b</h2></h1>", "a\nb", nullptr},
      {"</p>x", "x", "\nx"},
      {"</br>x", "x", "x"},
      {"<p title=\"</p>\">a</p>", "a", "a"},
      {"<p/>a", "a", nullptr},
      {"<span title=x>a</span>", "a", nullptr},
      {"<span Title=\"x\">a</span>", "a", nullptr},
      {"<span title = \"x\">a</span>", "a", nullptr},
      {"<p\n>a</p>", "a", nullptr},
      {"<br/ >a", "a", nullptr},
      {"a<b", "a", nullptr},
      {"1 < 2", "1 &lt; 2", nullptr},
      {"a<>b", "a&lt;&gt;b", nullptr},
      {"a< >b", "a&lt; &gt;b", nullptr},
      {"<img src=\"x.png\" alt=\"x\">a", "a", nullptr},
      {"<svg><p>x</p></svg>", "x", nullptr},
      {deep, "x", "x"},
  };
  for (const Case& c : cases) {
    // Both scans must decline each row; where a hand result is given, the public functions must
    // return it from the parser.
    EXPECT_FALSE(plain::text(c.html).has_value()) << c.html;
    EXPECT_FALSE(plain::line_text(c.html).has_value()) << c.html;
    if (c.text != nullptr) {
      EXPECT_EQ(html_to_text(c.html), c.text) << c.html;
    }
    if (c.lines != nullptr) {
      EXPECT_EQ(html_to_lines(c.html), c.lines) << c.html;
    }
  }
}

// Pieces of notes: the markup the scan reads, and near misses of it.
constexpr std::array kText{
    "a"sv, "Zażółć gęślą"sv, " "sv, "  "sv, "\n"sv, "\t"sv, "@jan.kowalski"sv, "&amp;"sv, "&lt;"sv, "&gt;"sv,
    "&nbsp;"sv, "&quot;"sv, "&#39;"sv, "& "sv, ">"sv, "\xC2\xA0"sv, "\xF0\x9F\x98\x80"sv,
    // near misses
    "&"sv, "&copy;"sv, "&amp"sv, "&#64;"sv, "&#x40;"sv, "&lt"sv, "&;"sv, "\r"sv, "\r\n"sv, "\0"sv, "\f"sv, "\x0B"sv,
    "\x7F"sv, "\xC2\x85"sv, "\xEF\xBB\xBF"sv, "\xEF\xBF\xBE"sv, "\xED\xA0\x80"sv, "\xC0\xAF"sv, "\xF4\x90\x80\x80"sv,
    "\x80"sv, "\xC5"sv, "<"sv, "< "sv, "<3"sv, "</"sv, "<!-- c -->"sv, "<!---->"sv, "<!DOCTYPE html>"sv,
    "<![CDATA[x]]>"sv, "<?x?>"sv};

// The first group are tags the scan reads; the near misses include upper-case and self-closing
// spellings, raw-text elements such as script, style and textarea, table parts, and foreign, form
// and document-level elements.
constexpr std::array kOpen{
    "<p>"sv, "<br>"sv, "<br/>"sv, "<br />"sv, "<ol>"sv, "<ul>"sv, "<li>"sv, "<blockquote>"sv, "<div>"sv,
    "<h1>"sv, "<h3>"sv, "<a href=\"/issues/7\">"sv, "<a>"sv, "<b>"sv, "<strong>"sv, "<i>"sv, "<em>"sv,
    "<span class='c'>"sv, "<code>"sv, "<u>"sv, "<s>"sv, "<del>"sv, "<p >"sv, "<span title=\"a>b\">"sv,
    // near misses
    "</br>"sv, "<P>"sv, "<Br>"sv, "<p/>"sv, "<br/ >"sv, "<pre>"sv, "<listing>"sv, "<textarea>"sv, "<table>"sv,
    "<tr>"sv, "<td>"sv, "<img src=x>"sv, "<hr>"sv, "<script>"sv, "<style>"sv, "<title>"sv, "<xmp>"sv,
    "<plaintext>"sv, "<noscript>"sv, "<select>"sv, "<option>"sv, "<dd>"sv, "<font>"sv, "<nobr>"sv,
    "<button>"sv, "<svg>"sv, "<math>"sv, "<template>"sv, "<html>"sv, "<body>"sv, "<frameset>"sv,
    "<span title=\"</p>\">"sv, "<span title=x>"sv, "<p\n>"sv, "<image>"sv, "<isindex>"sv, "<form>"sv};

// Names for closing tags, mixing those the scan reads with pre, table, select, button and an
// upper-case P, so stray end tags of each kind occur.
constexpr std::array kNames{"p"sv, "li"sv, "ol"sv, "ul"sv, "blockquote"sv, "div"sv, "h1"sv, "h3"sv, "a"sv,
                            "b"sv, "strong"sv, "i"sv, "em"sv, "span"sv, "code"sv, "u"sv, "s"sv, "del"sv,
                            "pre"sv, "table"sv, "td"sv, "br"sv, "P"sv, "select"sv, "button"sv};

// Generates markup deterministically: every choice goes through pick on one std::mt19937 seeded in
// the constructor, so a seed and the order of calls to soup, note and table fix the whole sequence
// produced.
class Notes {
 public:
  explicit Notes(unsigned seed) : random_(seed) {}

  // Random pieces in any order.
  std::string soup() {
    std::string html;
    // One to twelve pieces, each equally likely a text piece, an opening tag, or a closing tag
    // built from kNames.
    for (std::size_t k = pick(12) + 1; k > 0; --k) {
      switch (pick(3)) {
        case 0: html += kText[pick(kText.size())]; break;
        case 1: html += kOpen[pick(kOpen.size())]; break;
        default: html += "</" + std::string(kNames[pick(kNames.size())]) + ">"; break;
      }
    }
    return html;
  }

  // Blocks of inline text nested as an editor writes them, with now and
  // then a near miss, a tag left open or closed out of order.
  std::string note() {
    std::string html;
    // One to four top-level blocks at depth zero, each followed by a source newline half the time.
    for (std::size_t k = pick(4) + 1; k > 0; --k) {
      block(html, 0);
      if (pick(2) == 0) html += "\n";
    }
    return html;
  }

  // A table as an editor writes one, its cells holding notes' blocks and
  // runs, blanks or nothing between its parts.
  std::string table(int depth = 0) {
    // Half the tables are wrapped in a div, which is then closed after the table.
    std::string html = pick(2) == 0 ? "" : "<div>";
    const bool in_division = !html.empty();
    html += "<table>";
    static constexpr std::array kBlanks{""sv, "\n"sv, " "sv, "\t"sv};
    // A third of tables get tbody; of the rest half get thead and half no section, so about a
    // third each.
    const std::string_view section = pick(3) == 0 ? "tbody"sv : pick(2) == 0 ? "thead"sv : ""sv;
    if (!section.empty()) html += "<" + std::string(section) + ">";
    for (std::size_t row = pick(2) + 1; row > 0; --row) {
      // Now and then a near miss: text or a tag right inside the table.
      html += pick(20) == 0 ? (pick(2) == 0 ? kText[pick(kText.size())] : kOpen[pick(kOpen.size())])
                            : kBlanks[pick(kBlanks.size())];
      html += "<tr>";
      // One or two cells per row; a third are th, the rest td carrying colspan.
      for (std::size_t cell = pick(2) + 1; cell > 0; --cell) {
        const bool header = pick(3) == 0;
        html += header ? "<th>" : "<td colspan=\"2\">";
        // Tables nest at most two levels under the outermost, a cell in four holding one while
        // depth allows; otherwise a third of cells hold a block and the rest an inline run.
        if (depth < 2 && pick(4) == 0) {
          html += table(depth + 1);
        } else if (pick(3) == 0) {
          block(html, 1);
        } else {
          inline_run(html, 1);
        }
        // close may leave out or misname the end tag, giving now and then an unclosed or misnested
        // cell.
        close(html, header ? "th" : "td");
      }
      close(html, "tr");
    }
    if (!section.empty()) close(html, section);
    close(html, "table");
    if (in_division) close(html, "div");
    return html;
  }

 private:
  // Uniform value in [0, n); n must be at least one, since for zero n - 1 wraps and the range
  // becomes the whole of std::size_t.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  // One time in forty, inserts a random text piece or opening tag, which may be a near miss.
  void miss(std::string& html) {
    if (pick(40) == 0) html += pick(2) == 0 ? kText[pick(kText.size())] : kOpen[pick(kOpen.size())];
  }

  // One time in a hundred the end tag is left out, and one written tag in a hundred uses a random
  // name from kNames instead.
  void close(std::string& html, std::string_view name) {
    if (pick(100) == 0) return;
    html += "</";
    html += pick(100) == 0 ? kNames[pick(kNames.size())] : name;
    html += ">";
  }

  // Below depth four a piece is text or a br with a quarter chance each, or a nested inline
  // element with half; deeper only text or br, which bounds the recursion.
  void inline_run(std::string& html, int depth) {
    for (std::size_t k = pick(4) + 1; k > 0; --k) {
      miss(html);
      switch (pick(depth > 3 ? 2 : 4)) {
        // pick(17) reaches only the seventeen pieces before the near misses in kText.
        case 0: html += kText[pick(17)]; break;
        // Indices one to three of kOpen are the three br spellings.
        case 1: html += kOpen[1 + pick(3)]; break;
        default: {
          static constexpr std::array kInline{"b"sv, "strong"sv, "i"sv, "em"sv, "span"sv, "code"sv, "a"sv, "u"sv};
          const std::string_view name = kInline[pick(kInline.size())];
          // A quarter of inline elements carry a title holding ">", which must not be taken for
          // the end of the tag.
          html += "<" + std::string(name) + (pick(4) == 0 ? " title=\"x > y\">" : ">");
          inline_run(html, depth + 1);
          close(html, name);
        }
      }
    }
  }

  void block(std::string& html, int depth) {
    miss(html);
    static constexpr std::array kBlocks{"p"sv, "p"sv, "div"sv, "blockquote"sv, "ol"sv, "ul"sv, "h3"sv, ""sv};
    // From depth four only p, p or div can be picked, so quotes and lists stop nesting; above that
    // the empty name, an eighth of picks, means a bare inline run.
    const std::string_view name = kBlocks[pick(depth > 3 ? 3 : kBlocks.size())];
    if (name.empty()) {
      inline_run(html, depth);
      return;
    }
    html += "<" + std::string(name) + ">";
    // A list gets one to three items, some after a source newline, each holding a block a third of
    // the time.
    if (name == "ol" || name == "ul") {
      for (std::size_t k = pick(3) + 1; k > 0; --k) {
        if (pick(3) == 0) html += "\n";
        html += "<li>";
        if (pick(3) == 0) {
          block(html, depth + 1);
        } else {
          inline_run(html, depth + 1);
        }
        close(html, "li");
      }
    } else if (name == "div" || name == "blockquote") {
      // A div or blockquote holds one to three child blocks one level deeper.
      for (std::size_t k = pick(3) + 1; k > 0; --k) block(html, depth + 1);
    } else {
      inline_run(html, depth + 1);
    }
    close(html, name);
  }

  std::mt19937 random_;
};

TEST(PlainHtml, AnswersAsTheParserOnGeneratedNotes) {
  // Fixed seeds make every run identical; notes and soup share one generator, so the order of the
  // calls below is part of the sequence.
  Notes notes(20261213);
  Notes tables(20261216);
  int answered_notes = 0;
  int answered_soup = 0;
  int answered_tables = 0;
  constexpr int kRounds = 20000;
  // Each round checks one note and one soup from the first generator and one table from the second
  // through expect_agrees.
  for (int k = 0; k < kRounds; ++k) {
    const std::string note = notes.note();
    const bool answered = plain::text(note).has_value();
    answered_notes += answered ? 1 : 0;

    expect_agrees(note);
    const std::string soup = notes.soup();
    answered_soup += plain::text(soup).has_value() ? 1 : 0;
    expect_agrees(soup);
    const std::string table = tables.table();
    answered_tables += plain::text(table).has_value() ? 1 : 0;
    expect_agrees(table);
    // Stops at the first failure, so one bad case does not fill the log thousands of times over.
    if (HasFailure()) break;
  }
  // Every kind must reach the scan often, or the check above proves little.
  EXPECT_GT(answered_notes, kRounds / 4);
  // Soup draws freely from the near misses, so its bar is one round in a hundred, against a
  // quarter of rounds for notes and tables.
  EXPECT_GT(answered_soup, kRounds / 100);
  EXPECT_GT(answered_tables, kRounds / 4);
}

}  // namespace
}  // namespace sanitize
