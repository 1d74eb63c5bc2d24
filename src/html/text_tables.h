// The tables of a text, cell by cell, for the masking of what sits under a
// column's header or beside a row's: HTML tables (read as
// `clean_ticket_html` reads them) and the tables people type or paste as
// text: Markdown, Textile, psql and mysql output, CSV and TSV.
//
// A cell tells where its content stands in the text, so a caller can replace
// it there, and which columns it covers: HTML cells spanning columns or rows
// are placed the way a browser places them. Nested HTML tables are tables of
// their own. Pure and thread-safe; nothing fails.
//
//   text_tables("| Login | Hasło |\n|---|---|\n| jan | x |")
//   // one table: row 0 "Login" (column 0), "Hasło" (column 1), both headers;
//   // row 1 "jan", "x", and "x" stands at bytes [37, 38)
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sanitize {

struct TableCell {
  // The content's bytes in the text, without blanks at either end; empty for
  // a cell whose content cannot be told apart in the text.
  std::size_t start = 0;
  std::size_t end = 0;
  // The content's text (entities read in HTML), trimmed, without the text
  // of tables nested in it: those are tables of their own.
  std::string text;
  std::size_t column = 0;
  std::size_t columns = 1;
  std::size_t rows = 1;  // the rows it covers, from its own
  // A "<th>" cell or a Textile "|_." cell; in a ruled text table, every
  // cell of the first row.
  bool header = false;

  friend bool operator==(const TableCell&, const TableCell&) = default;
};

struct Table {
  std::vector<std::vector<TableCell>> rows;
  // A text table whose first row a rule line follows ("|---|---|", psql's
  // "----+----", mysql's "+----+"): only that line tells the first row is
  // a header, and a key-value row converted to Markdown gets one too.
  bool ruled = false;

  friend bool operator==(const Table&, const Table&) = default;
};

// The tables of an HTML fragment, in document order.
[[nodiscard]] std::vector<Table> html_tables(std::string_view html);
// Where the outermost tables of HTML markup stand, from "<table" to the end
// of its matching "</table>" (or of the text), told by those tags alone
// (any case, nested ones counted): a cheap look for the parts worth
// parsing. Read alone, such a part gives the tables `html_tables` gives
// of the whole markup, and more where the whole would not read as markup
// (a table inside a comment or a script).
struct TableRange {
  std::size_t start = 0;
  std::size_t end = 0;
};
[[nodiscard]] std::vector<TableRange> html_table_ranges(std::string_view html);
// The tables typed as text, wherever they stand (in code, quotes, lists,
// and in HTML paragraphs and "<pre>", whose "<br>" ends a line too; tags at
// either end of a line are no part of it, nor are list markers before a
// row ("- | a |", "1. - | a |"), blanks between block tags end no line
// ("<p>| a |</p>\n<p>| b |</p>" is two rows), lines holding table markup
// are none of these):
// - pipe rows: a block of lines with "|" that no backslash escapes, rule
//   lines allowed among them. It is a table when its first row starts with
//   "|" (Textile, Markdown rows without a delimiter row; a lone row too) or
//   a rule line follows that row (Markdown with or without outer pipes,
//   psql, mysql). Textile's cell modifiers are read: "_." heads, "\2."
//   spans two columns, "/2." two rows.
// - CSV and TSV: a header line of two or more short fields, one of which
//   `wanted_header` accepts (any, when null), and the lines after it with
//   as many fields. Prose has commas on most lines: the caller says which
//   headers it looks for, so no table is built for the others.
// Linear in the text: each line is read once.
using HeaderFilter = bool (*)(std::string_view field);
// Whether a text holds "|", "," or a tab: a cell separator of some text
// table. A text without one holds none.
[[nodiscard]] bool holds_cell_separator(std::string_view text);
[[nodiscard]] std::vector<Table> text_tables(std::string_view text, HeaderFilter wanted_header = nullptr);

}  // namespace sanitize

namespace sanitize::detail {

// Gives each cell its first column: cells that span rows from above push the
// cells of later rows to the right, as a browser places them.
void place_cells(Table& table);
// A colspan (at most 1000) or rowspan (at most 65534) value as the parser
// reads it: 1 when absent, unreadable or below 1.
constexpr std::size_t kMostColumns = 1000;
constexpr std::size_t kMostRows = 65534;
[[nodiscard]] std::size_t span_value(std::string_view value, std::size_t most);
// `html_tables` of simple markup read without building a tree: tags of a
// short list in lower case, closed in the order opened, attributes written
// name="value" without "<", ">" or "&" in a value, table parts only where a
// table has them, and text with no byte or reference the parser would
// change. Nothing for anything else.
[[nodiscard]] std::optional<std::vector<Table>> plain_tables(std::string_view html);
// `html_tables` through the parser, whatever the markup.
[[nodiscard]] std::vector<Table> parsed_tables(std::string_view html);

}  // namespace sanitize::detail
