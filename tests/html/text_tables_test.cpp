#include "html/text_tables.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace sanitize {
namespace {

// Each table as its rows, " / " between them; a cell as its source bytes,
// "th:" before a header cell and "@column" (and "+columns" when it spans)
// after it: "th:Login@0 th:Hasło@1 / jan@0 x@1".
std::string layout(std::string_view text, const std::vector<Table>& tables) {
  std::string out;
  for (const Table& table : tables) {
    if (!out.empty()) out += " || ";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      if (r > 0) out += " / ";
      for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
        const TableCell& cell = table.rows[r][c];
        if (c > 0) out += ' ';
        if (cell.header) out += "th:";
        out += text.substr(cell.start, cell.end - cell.start);
        out += '@' + std::to_string(cell.column);
        if (cell.columns > 1) out += '+' + std::to_string(cell.columns);
      }
    }
  }
  return out;
}

struct LayoutCase {
  std::string_view text;
  std::string_view expected;
};

TEST(HtmlTables, PlaceEachCellWhereItsContentStands) {
  const LayoutCase cases[] = {
      {"<p>no table</p>", ""},
      {"<table><tr><th>Login</th><th>Hasło</th></tr><tr><td>jan</td><td> s3cret </td></tr></table>",
       "th:Login@0 th:Hasło@1 / jan@0 s3cret@1"},
      {"<table><thead><tr><th>A</th></tr></thead><tbody><tr><td><b>x</b></td></tr></tbody></table>",
       "th:A@0 / <b>x</b>@0"},
      // The parser closes cells and rows the markup leaves open.
      {"<table><tr><th>Token<th>Env<tr><td>abc<td>prod</table>", "th:Token@0 th:Env@1 / abc@0 prod@1"},
      {"<table><tr><th colspan=\"2\">Both</th><th>C</th></tr><tr><td>a</td><td>b</td><td>c</td></tr></table>",
       "th:Both@0+2 th:C@2 / a@0 b@1 c@2"},
      // A cell spanning two rows pushes the next row's first cell along.
      {"<table><tr><td rowspan=\"2\">r</td><td>a</td></tr><tr><td>b</td></tr><tr><td>c</td></tr></table>",
       "r@0 a@1 / b@1 / c@0"},
      {"<table><tr><td>&lt;x&gt;</td><td></td></tr></table>", "&lt;x&gt;@0 @1"},
      {"<table><tr><td>out<table><tr><td>in</td></tr></table></td></tr></table>",
       "out<table><tr><td>in</td></tr></table>@0 || in@0"},
      {"<table><tr><td>out<td>x</table>", "out@0 x@1"},
  };
  for (const LayoutCase& c : cases) EXPECT_EQ(layout(c.text, html_tables(c.text)), c.expected) << c.text;
}

// Each table as its rows, " / " between them; a cell as "h" (header) or
// "d", "@" its first column, "+" the columns and "x" the rows it covers.
std::string spans(std::string_view html) {
  std::string out;
  for (const Table& table : html_tables(html)) {
    out += "T";
    for (const auto& row : table.rows) {
      out += " /";
      for (const TableCell& cell : row)
        out += ' ' + std::string(cell.header ? "h" : "d") + '@' + std::to_string(cell.column) + '+' +
               std::to_string(cell.columns) + 'x' + std::to_string(cell.rows);
    }
    out += ';';
  }
  return out;
}

// Cells spanning rows and columns, at the limits and beyond them, over
// each other, over empty rows and in nested tables: placed as the grid of
// columns placed them (the expected layouts were taken from it).
TEST(HtmlTables, PlaceSpanningCells) {
  const LayoutCase cases[] = {
      {"<table><tr><th colspan=\"2\">a</th><th>b</th></tr><tr><td>c</td><td>d</td><td>e</td></tr></table>",
       "T / h@0+2x1 h@2+1x1 / d@0+1x1 d@1+1x1 d@2+1x1;"},
      {"<table><tr><td rowspan=\"2\">a</td><td>b</td></tr><tr><td>c</td></tr><tr><td>d</td></tr></table>",
       "T / d@0+1x2 d@1+1x1 / d@1+1x1 / d@0+1x1;"},
      {"<table><tr><td rowspan=\"3\" colspan=\"2\">a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr><tr><td>e</td></tr><tr><td>f</td><td>g</td></tr></table>",
       "T / d@0+2x3 d@2+1x1 / d@2+1x1 d@3+1x1 / d@2+1x1 / d@0+1x1 d@1+1x1;"},
      {"<table><tr><td>a</td><td rowspan=\"2\">b</td><td>c</td></tr><tr><td>d</td><td>e</td><td>f</td></tr></table>",
       "T / d@0+1x1 d@1+1x2 d@2+1x1 / d@0+1x1 d@2+1x1 d@3+1x1;"},
      {"<table><tr><td rowspan=\"3\">a</td><td>b</td></tr><tr><td colspan=\"3\">c</td></tr><tr><td>d</td><td>e</td></tr></table>",
       "T / d@0+1x3 d@1+1x1 / d@1+3x1 / d@1+1x1 d@2+1x1;"},
      {"<table><tr><td>a</td><td rowspan=\"2\">b</td></tr><tr><td colspan=\"3\">c</td><td>d</td></tr><tr><td>e</td><td>f</td><td>g</td></tr></table>",
       "T / d@0+1x1 d@1+1x2 / d@0+3x1 d@3+1x1 / d@0+1x1 d@1+1x1 d@2+1x1;"},
      {"<table><tr><td rowspan=\"2\">a</td><td rowspan=\"4\">b</td></tr><tr><td rowspan=\"3\">c</td></tr><tr><td>d</td><td>e</td></tr><tr><td>f</td><td>g</td></tr><tr><td>h</td><td>i</td></tr></table>",
       "T / d@0+1x2 d@1+1x4 / d@2+1x3 / d@0+1x1 d@3+1x1 / d@0+1x1 d@3+1x1 / d@0+1x1 d@1+1x1;"},
      {"<table><tr><td colspan=\"1000\">a</td><td colspan=\"1001\">b</td><td colspan=\"0\">c</td><td colspan=\"-3\">d</td></tr><tr><td>e</td><td colspan=\"999\">f</td><td>g</td></tr></table>",
       "T / d@0+1000x1 d@1000+1000x1 d@2000+1x1 d@2001+1x1 / d@0+1x1 d@1+999x1 d@1000+1x1;"},
      {"<table><tr><td rowspan=\"65534\">a</td><td rowspan=\"65535\">b</td><td rowspan=\"0\">c</td></tr><tr><td>d</td></tr><tr><td>e</td><td>f</td></tr></table>",
       "T / d@0+1x65534 d@1+1x65534 d@2+1x1 / d@2+1x1 / d@2+1x1 d@3+1x1;"},
      {"<table><tr><td rowspan=\"65534\" colspan=\"1000\">a</td><td>b</td></tr><tr><td>c</td></tr><tr><td rowspan=\"2\" colspan=\"2\">d</td><td>e</td></tr><tr><td>f</td></tr><tr><td>g</td></tr></table>",
       "T / d@0+1000x65534 d@1000+1x1 / d@1000+1x1 / d@1000+2x2 d@1002+1x1 / d@1002+1x1 / d@1000+1x1;"},
      {"<table><tr><td rowspan=\"2\">a</td><td>b</td><td rowspan=\"2\">c</td></tr><tr><td>d</td><td>e</td><td>f</td></tr><tr><td>g</td></tr></table>",
       "T / d@0+1x2 d@1+1x1 d@2+1x2 / d@1+1x1 d@3+1x1 d@4+1x1 / d@0+1x1;"},
      {"<table><tr><td rowspan=\"3\">a</td></tr><tr></tr><tr><td>b</td></tr><tr><td>c</td></tr></table>",
       "T / d@0+1x3 / / d@1+1x1 / d@0+1x1;"},
      {"<table><tr><td rowspan=\"2\">a</td></tr><tr><td rowspan=\"2\">b</td></tr><tr><td rowspan=\"2\">c</td></tr><tr><td rowspan=\"2\">d</td></tr><tr><td>e</td><td>f</td><td>g</td></tr></table>",
       "T / d@0+1x2 / d@1+1x2 / d@0+1x2 / d@1+1x2 / d@0+1x1 d@2+1x1 d@3+1x1;"},
      {"<table><tr><td>a</td><td>b</td><td>c</td></tr><tr><td colspan=\"2\" rowspan=\"2\">d</td></tr><tr><td>e</td></tr><tr><td>f</td></tr></table>",
       "T / d@0+1x1 d@1+1x1 d@2+1x1 / d@0+2x2 / d@2+1x1 / d@0+1x1;"},
      {"<table><tr><td colspan=\"3\" rowspan=\"2\">a</td></tr><tr><td rowspan=\"5\">b</td></tr><tr><td colspan=\"2\">c</td><td>d</td></tr><tr><td>e</td></tr></table>",
       "T / d@0+3x2 / d@3+1x5 / d@0+2x1 d@2+1x1 / d@0+1x1;"},
      {"<table><tr><td rowspan=\"2\">a</td><td rowspan=\"1\">b</td><td rowspan=\"3\">c</td></tr><tr><td colspan=\"4\" rowspan=\"2\">d</td></tr><tr><td>e</td><td>f</td></tr><tr><td>g</td><td>h</td><td>i</td></tr></table>",
       "T / d@0+1x2 d@1+1x1 d@2+1x3 / d@1+4x2 / d@0+1x1 d@5+1x1 / d@0+1x1 d@1+1x1 d@2+1x1;"},
      {"<TABLE><TR><TD ROWSPAN=2>a<TD>b<TR><TD COLSPAN=3>c</TABLE>",
       "T / d@0+1x2 d@1+1x1 / d@1+3x1;"},
      {"<table><tr><td rowspan=\"2\"><table><tr><td rowspan=\"2\">x</td><td>y</td></tr><tr><td>z</td></tr></table></td><td>b</td></tr><tr><td>c</td></tr></table>",
       "T / d@0+1x2 d@1+1x1 / d@1+1x1;T / d@0+1x2 d@1+1x1 / d@1+1x1;"},
  };
  for (const LayoutCase& c : cases) EXPECT_EQ(spans(c.text), c.expected) << c.text;
}

TEST(HtmlTables, ReadCellTextsWithEntitiesAndWithoutScripts) {
  const std::string html = "<table><tr><th> Has&#322;o </th><td>a<script>x</script>&amp;b</td></tr></table>";
  const std::vector<Table> tables = html_tables(html);
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_EQ(tables[0].rows.size(), 1u);
  ASSERT_EQ(tables[0].rows[0].size(), 2u);
  EXPECT_EQ(tables[0].rows[0][0].text, "Hasło");
  EXPECT_EQ(tables[0].rows[0][1].text, "a&b");
}

// Every fact of every cell, to compare two readings.
std::string facts(const std::vector<Table>& tables) {
  std::string out;
  for (const Table& table : tables) {
    out += "table\n";
    for (const auto& row : table.rows) {
      out += " row\n";
      for (const TableCell& c : row)
        out += "  " + std::to_string(c.start) + "-" + std::to_string(c.end) + " [" + c.text + "] " +
               std::to_string(c.column) + "+" + std::to_string(c.columns) + "x" + std::to_string(c.rows) +
               (c.header ? " th\n" : "\n");
    }
  }
  return out;
}

// Where the reading without the parser answers, it must equal the parser's.
TEST(HtmlTables, TheReadingWithoutTheParserAgreesOrRefuses) {
  struct Case {
    std::string_view html;
    bool plain;  // the reading without the parser answers
  };
  const Case cases[] = {
      {"", true},
      {"<p>text only &amp; more</p>", true},
      {"<table><tbody><tr><th>Login</th><th>Hasło</th></tr><tr><td>admin</td><td> s3cret </td></tr></tbody></table>",
       true},
      {"<table>\n <tr>\n  <td colspan=\"2\" rowspan=\"0\">a &lt;b&gt;&nbsp;</td><td rowspan=\"2\">c</td>\n </tr>"
       "<tr><td><b>d</b><br>e</td></tr><tr><td colspan=\"x\" colspan=\"3\">f</td></tr></table>",
       true},
      {"<div><table><tr><td>out<table> <tr><td>in</td></tr> </table>more</td></tr></table></div><p>after</p>", true},
      {"<p>a<img alt=\"x\" src=\"/a.png\"/></p><table><thead><tr><th><span class=\"k\">Token:</span></th></tr></thead>"
       "<tbody><tr><td><a href=\"/x\" rel=\"noopener noreferrer\">abc</a></td></tr></tbody></table>",
       true},
      {"<table><tr><td>a</td></tr><tr></tr></table>", true},
      // Markup the parser reads in its own way.
      {"<table><tr><td>a<td>b</table>", false},
      {"<TABLE><TR><TD>a</TD></TR></TABLE>", false},
      {"<table>x<tr><td>a</td></tr></table>", false},
      {"<table><td>a</td></table>", false},
      {"<p><table><tr><td>a</td></tr></table></p>", false},
      {"<table><tr><td><pre>\nx</pre></td></tr></table>", false},
      {"<table><tr><td>a &copy; b</td></tr></table>", false},
      {"<table><tr><td>a\rb</td></tr></table>", false},
      {"<!-- <table><tr><td>a</td></tr></table> -->", false},
      {"<table><tr><td title='x'>a</td></tr></table>", false},
      {"<table><tr><td title=\"a>b\">a</td></tr></table>", false},
      {"<table><tr><td><b>a</td></b></tr></table>", false},
      {"<table><tr><td>a</td></tr>", false},
      {"<table><tr><td>a</td></tr></table></td>", false},
      {"<script>x</script>", false},
  };
  for (const Case& c : cases) {
    const auto plain = detail::plain_tables(c.html);
    EXPECT_EQ(plain.has_value(), c.plain) << c.html;
    if (plain) {
      EXPECT_EQ(facts(*plain), facts(detail::parsed_tables(c.html))) << c.html;
    }
  }
}

TEST(HtmlTableRanges, FromTheOuterTableTagToItsEnd) {
  struct Case {
    std::string_view html;
    std::vector<std::string_view> ranges;
  };
  const Case cases[] = {
      {"<p>no table, <tablet> nor <th></p>", {}},
      {"a<table><tr><td>x</td></tr></table>b<TABLE class=\"t\"></Table >c",
       {"<table><tr><td>x</td></tr></table>", "<TABLE class=\"t\"></Table >"}},
      {"<table><tr><td><table><tr><td>in</td></tr></table></td></tr></table>!",
       {"<table><tr><td><table><tr><td>in</td></tr></table></td></tr></table>"}},
      {"x<table><tr><td>open", {"<table><tr><td>open"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> found;
    for (const TableRange r : html_table_ranges(c.html)) found.push_back(c.html.substr(r.start, r.end - r.start));
    EXPECT_EQ(found, c.ranges) << c.html;
  }
}

// Text tables, each beside what stays no table.
TEST(TextTables, PipeTablesWhereverTheyStand) {
  const LayoutCase cases[] = {
      {"| Login | Hasło |\n| --- | --- |\n| jan | s3cret |", "th:Login@0 th:Hasło@1 / jan@0 s3cret@1"},
      {"Login|Hasło\n:--|--:\njan|s3cret\n\nafter | table", "th:Login@0 th:Hasło@1 / jan@0 s3cret@1"},
      {"text\r\n|Token|\r\n|-|\r\n|abc|\r\nend", "th:Token@0 / abc@0"},
      // A table ends at a line without "|"; missing cells are missing; a
      // lone row with outer pipes is a table of its own.
      {"| a | b |\n|---|---|\n| 1 |\nplain line\n| 2 | 3 |", "th:a@0 th:b@1 / 1@0 || 2@0 3@1"},
      {"| a \\| b | c |\n|---|---|\n| x \\| y | z |", "th:a \\| b@0 th:c@1 / x \\| y@0 z@1"},
      {"| a | b |\n|---|---|\n| | x |", "th:a@0 th:b@1 / @0 x@1"},
      // A delimiter row of another width; in code, a quote, a list.
      {"| a | b |\n| --- |\n| x | y |", "th:a@0 th:b@1 / x@0 y@1"},
      {"```\n| a |\n|---|\n| x |\n```", "th:a@0 / x@0"},
      {"    | a |\n    |---|\n    | x |", "th:a@0 / x@0"},
      {"> | Login | Hasło |\n> |---|---|\n> | jan | x |", "th:Login@0 th:Hasło@1 / jan@0 x@1"},
      {"- konta:\n\n  | Login | Hasło |\n  |---|---|\n  | jan | x |", "th:Login@0 th:Hasło@1 / jan@0 x@1"},
      // Textile: header cells, spans, rows without a delimiter row.
      {"|_. Login |_. Hasło |\n| jan | x |", "th:Login@0 th:Hasło@1 / jan@0 x@1"},
      {"|Login|Hasło|\n|jan|x|", "Login@0 Hasło@1 / jan@0 x@1"},
      {"|_\\2. Hasło |\n| prod | test |", "th:Hasło@0+2 / prod@0 test@1"},
      {"| Mr. Smith | x |", "Mr. Smith@0 x@1"},
      // psql and mysql output.
      {" login | password\n-------+----------\n jan   | x\n(1 row)", "th:login@0 th:password@1 / jan@0 x@1"},
      {"+-------+----------+\n| login | password |\n+-------+----------+\n| jan   | x        |\n+-------+----------+",
       "th:login@0 th:password@1 / jan@0 x@1"},
      // In HTML: "<br>" ends a line, tags at either end are no part of it.
      {"<p>Login | Hasło<br />\n---|---<br />\njan | x</p>", "th:Login@0 th:Hasło@1 / jan@0 x@1"},
      {"<pre><code>| Login | Hasło |\n|---|---|\n| jan | x |</code></pre>", "th:Login@0 th:Hasło@1 / jan@0 x@1"},
      // A row to a paragraph, as a rich editor writes typed lines; blanks
      // between the paragraphs end no line.
      {"<p>| Login | Hasło |</p>\n<p>|---|---|</p>\n\n<p>| jan | x |</p>", "th:Login@0 th:Hasło@1 / jan@0 x@1"},
      {"<p>Dostępy:<br>| Login | Hasło |<br>|---|---|<br>| jan | x |</p>", "th:Login@0 th:Hasło@1 / jan@0 x@1"},
      // In a list item, as the Markdown writer puts a table there, at any
      // depth; a bullet without a row after it stays text.
      {"- | Login | Hasło |\n  | --- | --- |\n  | jan | x |", "th:Login@0 th:Hasło@1 / jan@0 x@1"},
      {"1. - | Login | Token |\n     | --- | --- |\n     | jan | x |", "th:Login@0 th:Token@1 / jan@0 x@1"},
      {"* | a | b |\n+ | c | d |\n2) | e | f |", "a@0 b@1 / c@0 d@1 / e@0 f@1"},
      {"- a | b\n  |---|---|\n  | c | d |", "th:- a@0 th:b@1 / c@0 d@1"},
  };
  for (const LayoutCase& c : cases) EXPECT_EQ(layout(c.text, text_tables(c.text)), c.expected) << c.text;
}

TEST(TextTables, SeparatedValuesUnderAHeaderAsked) {
  const auto wanted = [](std::string_view field) { return field == "password" || field == "Hasło"; };
  const LayoutCase cases[] = {
      {"login,password\njan,x\nanna,\"y,z\"", "login@0 password@1 / jan@0 x@1 / anna@0 y,z@1"},
      {"Login\tHasło\njan\tx", "Login@0 Hasło@1 / jan@0 x@1"},
      {"<p>login,password<br>jan,x</p>", "login@0 password@1 / jan@0 x@1"},
      // The header asked for is missing, fields differ in number, a field
      // is too long for a header, a line alone.
      {"login,user\njan,x", ""},
      {"login,password\njan,x,y", ""},
      {"Po wdrożeniu wersji klient zgłasza, że password\njan,x", ""},
      {"login,password", ""},
  };
  for (const LayoutCase& c : cases)
    EXPECT_EQ(layout(c.text, text_tables(c.text, +wanted)), c.expected) << c.text;
}

TEST(TextTables, LeaveWhatIsNoTable) {
  const std::string_view texts[] = {
      "Token\n---\nabc",                         // a heading
      "a | b",                                   // one line without outer pipes
      "a | b\nc | d",                            // nor a rule line
      "<p>Login | Hasło</p>\n<p>jan | x</p>",      // paragraphs without a rule line
      "-| a | b |\n10.5 | x",                    // no list markers
      "<table><tr><td>a|b</td></tr>\n<tr><td>c|d</td></tr></table>",  // table markup
  };
  for (std::string_view text : texts) EXPECT_EQ(layout(text, text_tables(text)), "") << text;
}

}  // namespace
}  // namespace sanitize
