/*
 * Finds tables in ticket text in three ways: markdown_tables reads pipe tables line by line,
 * html_table_ranges marks the byte spans of outermost HTML tables, and detail::plain_tables reads
 * HTML tables itself when the markup keeps to a small subset whose parse it can predict, returning
 * nullopt otherwise. plain_tables keeps a stack of open tags and one open table per nesting level,
 * gathers each cell's text as written, decodes it when the cell closes, and passes each finished
 * table to place_cells, which sets every cell's column from the spans above it. Cell offsets are
 * byte offsets into the whole text given.
 */
#include "html/tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <utility>

#include "text/unicode.h"

namespace sanitize {
namespace {

// A line and the byte offset where it starts in the whole text, so that cell offsets can be given
// against the whole text.
struct Line {
  std::size_t start = 0;
  std::string_view text;  // without its line feed and carriage return
};

// Splits on line feeds only; because the loop runs while start is at most the size, a trailing
// line feed yields a final empty line and empty text yields one empty line.
std::vector<Line> lines_of(std::string_view text) {
  std::vector<Line> lines;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Dropping the "\r" makes CRLF text read like LF text.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back({start, line});
    start = end + 1;
  }
  return lines;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::size_t indent_of(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  return i;
}

// An odd run of backslashes right before `at` escapes it: in "\|" the pipe is escaped, in "\\|"
// (two backslashes) it is not.
bool escaped(std::string_view line, std::size_t at) {
  std::size_t slashes = 0;
  while (at > slashes && line[at - slashes - 1] == '\\') ++slashes;
  return slashes % 2 == 1;
}

bool has_pipe(std::string_view line) {
  for (std::size_t at = line.find('|'); at != std::string_view::npos; at = line.find('|', at + 1))
    if (!escaped(line, at)) return true;
  return false;
}

// The cells of a row line; none for a line that holds no unescaped "|".
std::optional<std::vector<TableCell>> split_row(const Line& line) {
  if (!has_pipe(line.text)) return std::nullopt;
  std::size_t from = indent_of(line.text);
  std::size_t to = line.text.size();
  while (to > from && is_blank(line.text[to - 1])) --to;
  // Only blanks stand before a leading pipe, so it can't be escaped; a trailing one stays when
  // backslashed. Example: "| a | b |" gives cells "a" and "b", while a line holding only "|" gives
  // one empty cell.
  if (from < to && line.text[from] == '|') ++from;
  if (to > from && line.text[to - 1] == '|' && !escaped(line.text, to - 1)) --to;
  std::vector<TableCell> cells;
  std::size_t cell = from;
  // Each stretch up to an unescaped pipe or the row's end becomes a cell trimmed of blanks, with
  // whole-text offsets and its index as column; backslash escapes stay in the cell text.
  for (std::size_t at = from;; ++at) {
    if (at < to && (line.text[at] != '|' || escaped(line.text, at))) continue;
    std::size_t start = cell;
    std::size_t end = at;
    while (start < end && is_blank(line.text[start])) ++start;
    while (end > start && is_blank(line.text[end - 1])) --end;
    TableCell c;
    c.start = line.start + start;
    c.end = line.start + end;
    c.text = std::string(line.text.substr(start, end - start));
    c.column = cells.size();
    cells.push_back(std::move(c));
    // The row's end closes the last cell, so n inner unescaped pipes give n + 1 cells.
    if (at >= to) break;
    cell = at + 1;
  }
  return cells;
}

// ":---", "---:", ":-:", "-" and the like.
bool is_delimiter_cell(std::string_view cell) {
  // One colon may stand at each end and at least one dash must remain, so ":" and "::" are not
  // delimiter cells.
  if (cell.starts_with(':')) cell.remove_prefix(1);
  if (cell.ends_with(':')) cell.remove_suffix(1);
  return !cell.empty() && std::ranges::all_of(cell, [](char c) { return c == '-'; });
}

// Any indent and either fence kind count; markdown_tables toggles on such a line without matching
// the kind.
bool is_fence(std::string_view line) {
  const std::string_view rest = line.substr(indent_of(line));
  return rest.starts_with("```") || rest.starts_with("~~~");
}

// Whether a tag named `name` (lower case) opens or closes at `at`, "<" there.
bool tag_at(std::string_view text, std::size_t at, std::string_view name) {
  // Each byte is lowered through 0x20 before comparing, so "<TABLE" matches "table"; "/" already
  // has that bit, so "/table" works too. The byte after the name must end it, so "<tables" does
  // not match.
  if (at + 1 + name.size() > text.size()) return false;
  for (std::size_t k = 0; k < name.size(); ++k)
    if ((text[at + 1 + k] | 0x20) != name[k]) return false;
  if (at + 1 + name.size() == text.size()) return true;
  const char after = text[at + 1 + name.size()];
  return after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\n' || after == '\r' ||
         after == '\f';
}

// --- Simple markup read without the parser ---------------------------------

enum class Part : std::uint8_t { Table, Section, Row, Cell, Other, Void };

struct PlainTag {
  std::string_view name;
  Part part;
};

// Tags whose reading by the parser changes neither where a table's cells
// stand nor their text, as long as they are closed in order. No "pre" (the
// parser drops a line feed right after it), no raw text, no form parts.
constexpr std::array<PlainTag, 48> kPlainTags{{
    {"table", Part::Table}, {"thead", Part::Section}, {"tbody", Part::Section}, {"tfoot", Part::Section},
    {"tr", Part::Row},      {"td", Part::Cell},       {"th", Part::Cell},       {"a", Part::Other},
    {"abbr", Part::Other},  {"b", Part::Other},       {"bdi", Part::Other},     {"bdo", Part::Other},
    {"blockquote", Part::Other}, {"cite", Part::Other}, {"code", Part::Other},  {"dd", Part::Other},
    {"del", Part::Other},   {"dfn", Part::Other},     {"div", Part::Other},     {"dl", Part::Other},
    {"dt", Part::Other},    {"em", Part::Other},      {"h1", Part::Other},      {"h2", Part::Other},
    {"h3", Part::Other},    {"h4", Part::Other},      {"h5", Part::Other},      {"h6", Part::Other},
    {"i", Part::Other},     {"ins", Part::Other},     {"kbd", Part::Other},     {"li", Part::Other},
    {"mark", Part::Other},  {"ol", Part::Other},      {"p", Part::Other},       {"s", Part::Other},
    {"samp", Part::Other},  {"small", Part::Other},   {"span", Part::Other},    {"strong", Part::Other},
    {"sub", Part::Other},   {"sup", Part::Other},     {"u", Part::Other},       {"ul", Part::Other},
    {"br", Part::Void},     {"hr", Part::Void},       {"img", Part::Void},      {"wbr", Part::Void},
}};

const PlainTag* plain_tag(std::string_view name) {
  for (const PlainTag& tag : kPlainTags)
    if (tag.name == name) return &tag;
  return nullptr;
}

// The only character references plain_tables accepts in text; any other "&" makes it give up, and
// cell text is decoded through this same list.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kPlainReferences{{
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", "\u00A0"}, {"&quot;", "\""}, {"&#39;", "'"},
}};

// A character the parser keeps as it is written in text.
bool plain_character(char32_t c) {
  if (c == '\t' || c == '\n') return true;
  // Controls other than tab and line feed (carriage return included), DEL and the C1 range are
  // refused, as are U+FDD0 to U+FDEF and every code point whose low 16 bits are FFFE or FFFF.
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  return !(c >= 0xFDD0 && c <= 0xFDEF) && (c & 0xFFFE) != 0xFFFE;
}

bool html_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// An open tag and the offset just past its ">", from which a closing cell measures its content.
struct OpenTag {
  const PlainTag* tag;
  std::size_t content = 0;  // where its content starts
};

// The table being read, where it starts, and the cells of its current row.
struct OpenTable {
  Table table;
  // Offset of the "<" of the table's opening tag, used to put finished tables back in document
  // order.
  std::size_t at = 0;
  std::vector<TableCell> row;
};

}  // namespace

// Gives up on invalid UTF-8, unknown tags or references, upper-case names, comments, unquoted
// attributes, misnested or unclosed tags, and misplaced table parts or text; otherwise returns
// every table, nested ones included.
std::optional<std::vector<Table>> detail::plain_tables(std::string_view html) {
  if (!unicode::is_valid_utf8(html)) return std::nullopt;
  std::vector<std::pair<std::size_t, Table>> done;  // by where each starts
  std::vector<OpenTag> stack;
  std::size_t open_paragraphs = 0;  // "p" tags on the stack: tables nest deep
  std::vector<OpenTable> tables;
  // The texts of the cells open now, innermost last, as written.
  std::vector<std::string> texts;
  // Outside any tag the part counts as Other, so top-level text and tags are allowed.
  const auto top_part = [&] { return stack.empty() ? Part::Other : stack.back().tag->part; };
  std::size_t at = 0;
  while (at < html.size()) {
    const char c = html[at];
    if (c != '<') {
      // Text: in a table, a section or a row only blanks may stand.
      const std::size_t start = at;
      while (at < html.size() && html[at] != '<') {
        const auto byte = static_cast<unsigned char>(html[at]);
        // Printable ASCII other than "&" passes a byte at a time; every other character is decoded
        // so it can be checked.
        if (byte >= 0x20 && byte < 0x7F && byte != '&') {
          ++at;
          continue;
        }
        std::size_t next = at;
        if (!plain_character(unicode::next(html, next))) return std::nullopt;
        // A known reference is skipped whole and stays encoded in the gathered text until its cell
        // closes.
        if (html[at] == '&') {
          const auto known = std::ranges::find_if(kPlainReferences, [&](const auto& r) {
            return html.substr(at, r.first.size()) == r.first;
          });
          if (known == kPlainReferences.end()) return std::nullopt;
          next = at + known->first.size();
        }
        at = next;
      }
      const std::string_view text = html.substr(start, at - start);
      const Part part = top_part();
      if ((part == Part::Table || part == Part::Section || part == Part::Row) &&
          !std::ranges::all_of(text, html_space))
        return std::nullopt;
      // Text goes only to the innermost open cell: text outside cells is not gathered, and an
      // inner table's cell text goes to that cell, not to the cell around the table.
      if (!texts.empty() && part != Part::Table && part != Part::Section && part != Part::Row)
        texts.back().append(text);
      continue;
    }
    // A tag: "<", maybe "/", a lower-case name, then name="value" pairs.
    const std::size_t open = at++;
    const bool closing = at < html.size() && html[at] == '/';
    if (closing) ++at;
    const std::size_t name_start = at;
    while (at < html.size() && ((html[at] >= 'a' && html[at] <= 'z') || (html[at] >= '1' && html[at] <= '6'))) ++at;
    const PlainTag* tag = plain_tag(html.substr(name_start, at - name_start));
    if (tag == nullptr) return std::nullopt;
    std::optional<std::string_view> colspan, rowspan;
    for (;;) {
      while (at < html.size() && html_space(html[at])) ++at;
      if (at >= html.size()) return std::nullopt;
      if (html[at] == '>') break;
      // "/>" ends only void tags; on any other tag the "/" fails to read as an attribute name.
      if (html[at] == '/' && at + 1 < html.size() && html[at + 1] == '>' && tag->part == Part::Void) {
        ++at;
        break;
      }
      if (closing) return std::nullopt;
      const std::size_t attribute = at;
      while (at < html.size() && ((html[at] >= 'a' && html[at] <= 'z') || html[at] == '-')) ++at;
      const std::string_view name = html.substr(attribute, at - attribute);
      // Every attribute must be name="value" with no quote, "<", ">" or "&" in the value; only
      // colspan and rowspan are kept, others are read and ignored.
      if (name.empty() || html.substr(at, 2) != "=\"") return std::nullopt;
      at += 2;
      const std::size_t value = at;
      while (at < html.size() && html[at] != '"' && html[at] != '<' && html[at] != '>' && html[at] != '&') ++at;
      if (at >= html.size() || html[at] != '"') return std::nullopt;
      // The parser keeps the first of two attributes of one name.
      if (name == "colspan" || name == "rowspan") {
        std::optional<std::string_view>& span = name == "colspan" ? colspan : rowspan;
        if (!span) span = html.substr(value, at - value);
      }
      ++at;
      // A value must be followed by a blank, ">" or "/", so a="1"b="2" gives up.
      if (at < html.size() && !html_space(html[at]) && html[at] != '>' && html[at] != '/') return std::nullopt;
    }
    ++at;  // past ">"
    const Part parent = top_part();
    // Void tags never go on the stack, and their attributes, an image's alt among them, add no
    // text.
    if (tag->part == Part::Void) {
      if (closing || parent == Part::Table || parent == Part::Section || parent == Part::Row) return std::nullopt;
      continue;
    }
    if (closing) {
      // Implied closes are not modelled: a closing tag must match the innermost open one, so
      // "</tr>" while a "td" is still open gives up.
      if (stack.empty() || stack.back().tag != tag) return std::nullopt;
      const std::size_t content = stack.back().content;
      stack.pop_back();
      if (tag->name == "p") --open_paragraphs;
      if (tag->part == Part::Cell) {
        // A cell opens only in a row of the innermost open table, and any table inside it has
        // closed by now, so the current row's last cell is this one.
        TableCell& cell = tables.back().row.back();
        std::size_t start = content;
        std::size_t end = open;
        while (start < end && html_space(html[start])) ++start;
        while (end > start && html_space(html[end - 1])) --end;
        // A cell with only blanks keeps the offsets it was made with.
        if (start < end) {
          cell.start = start;
          cell.end = end;
        }
        // Each reference is replaced once, left to right: "a &amp;lt; b" becomes "a &lt; b".
        std::string decoded;
        const std::string& raw = texts.back();
        for (std::size_t k = 0; k < raw.size();) {
          const auto known = raw[k] != '&' ? kPlainReferences.end() : std::ranges::find_if(kPlainReferences, [&](const auto& r) {
            return std::string_view(raw).substr(k, r.first.size()) == r.first;
          });
          if (known == kPlainReferences.end()) {
            decoded.push_back(raw[k++]);
          } else {
            decoded.append(known->second);
            k += known->first.size();
          }
        }
        cell.text = std::string(unicode::trim_white_space(decoded));
        texts.pop_back();
      } else if (tag->part == Part::Row) {
        // The row is moved out, then cleared so the next row starts empty.
        tables.back().table.rows.push_back(std::move(tables.back().row));
        tables.back().row.clear();
      } else if (tag->part == Part::Table) {
        place_cells(tables.back().table);
        done.emplace_back(tables.back().at, std::move(tables.back().table));
        tables.pop_back();
      }
      continue;
    }
    // Table parts only where a table has them, and a table never right in
    // a paragraph (the parser would close it) nor in a table's own parts.
    const bool fits = [&] {
      switch (tag->part) {
        case Part::Table:
          // open_paragraphs counts every "p" on the stack, not only the parent.
          return parent != Part::Table && parent != Part::Section && parent != Part::Row && open_paragraphs == 0;
        case Part::Section: return parent == Part::Table;
        case Part::Row: return parent == Part::Table || parent == Part::Section;
        case Part::Cell: return parent == Part::Row;
        default: return parent != Part::Table && parent != Part::Section && parent != Part::Row;
      }
    }();
    if (!fits) return std::nullopt;
    stack.push_back({tag, at});
    if (tag->name == "p") ++open_paragraphs;
    if (tag->part == Part::Table) tables.push_back({{}, open, {}});
    if (tag->part == Part::Cell) {
      TableCell cell;
      cell.header = tag->name == "th";
      // A missing span reads as "" and so counts as 1.
      cell.columns = span_value(colspan.value_or(""), kMostColumns);
      cell.rows = span_value(rowspan.value_or(""), kMostRows);
      tables.back().row.push_back(std::move(cell));
      texts.emplace_back();
    }
  }
  // Any tag left open gives up.
  if (!stack.empty()) return std::nullopt;
  // Nested tables end before the tables around them: back in document order.
  std::ranges::sort(done, {}, &std::pair<std::size_t, Table>::first);
  std::vector<Table> out;
  out.reserve(done.size());
  for (auto& [start, table] : done) out.push_back(std::move(table));
  return out;
}

// Reads leading decimal digits as strtol does; empty, zero, negative or non-numeric values give 1,
// large or overflowing ones give `most`. Example: "3x" gives 3, "0" gives 1.
std::size_t detail::span_value(std::string_view value, std::size_t most) {
  const long n = value.empty() ? 1 : std::strtol(std::string(value).c_str(), nullptr, 10);
  return n < 1 ? 1 : std::min(static_cast<std::size_t>(n), most);
}

// Each cell takes the first column at or after the end of the previous cell in its row that no
// cell from a row above still covers; only each cell's columns and rows are read.
void detail::place_cells(Table& table) {
  // What the cells from rows above still cover: disjoint column ranges, each
  // with the first row it no longer covers, and the merged runs of them, so
  // a cell skips a covered run in one step however many cells made it.
  struct Cover {
    // One past the last covered column.
    std::size_t end = 0;
    // The first row the range no longer covers.
    std::size_t until = 0;
  };
  std::map<std::size_t, Cover> covers;      // by first column
  std::map<std::size_t, std::size_t> runs;  // first column to end
  // (until, first column): when each range ends; stale entries are skipped.
  std::priority_queue<std::pair<std::size_t, std::size_t>, std::vector<std::pair<std::size_t, std::size_t>>,
                      std::greater<>>
      ends;
  // A range starts at `at` (split there if one runs across it).
  const auto split = [&](std::size_t at) {
    // Finds the range starting at or before `at`; none, one starting at `at`, or one ending by
    // `at` needs no split. Both halves keep the same until; the right half gets its own heap entry
    // and the left keeps the old one.
    auto it = covers.upper_bound(at);
    if (it == covers.begin()) return;
    --it;
    if (it->first == at || it->second.end <= at) return;
    const Cover right{it->second.end, it->second.until};
    it->second.end = at;
    covers.emplace(at, right);
    ends.emplace(right.until, at);
  };
  // The range always lies inside one run, since runs are the union of covers; what lies on either
  // side of it survives.
  const auto uncover_run = [&](std::size_t first, std::size_t end) {
    auto run = std::prev(runs.upper_bound(first));
    const std::size_t run_first = run->first;
    const std::size_t run_end = run->second;
    runs.erase(run);
    if (run_first < first) runs.emplace(run_first, first);
    if (end < run_end) runs.emplace(end, run_end);
  };
  // Merges with every run it overlaps or touches: runs [0,1) and [2,3) with [1,2) become [0,3).
  const auto cover_run = [&](std::size_t first, std::size_t end) {
    auto it = runs.upper_bound(first);
    if (it != runs.begin() && std::prev(it)->second >= first) {
      --it;
      first = it->first;
    }
    while (it != runs.end() && it->first <= end) {
      end = std::max(end, it->second);
      it = runs.erase(it);
    }
    runs.emplace(first, end);
  };
  std::size_t row_number = 0;
  // Example: row 0 holds A with rowspan 2, then B; A takes column 0, B column 1, and runs become
  // [0,2). At row 1 B's cover ends, the run shrinks to [0,1), and the row's first cell takes
  // column 1.
  for (std::vector<TableCell>& row : table.rows) {
    // A heap entry whose range is gone or now has another until is stale and skipped.
    while (!ends.empty() && ends.top().first <= row_number) {
      const auto [until, first] = ends.top();
      ends.pop();
      const auto it = covers.find(first);
      if (it == covers.end() || it->second.until != until) continue;
      uncover_run(first, it->second.end);
      covers.erase(it);
    }
    std::size_t column = 0;
    for (TableCell& cell : row) {
      const auto run = runs.upper_bound(column);
      // One jump past the covering run is enough: touching runs are merged, so its end is
      // uncovered.
      if (run != runs.begin() && std::prev(run)->second > column) column = std::prev(run)->second;
      cell.column = column;
      const std::size_t end = column + cell.columns;
      // With splits at both edges, the covers inside [column, end) are erased whole: a cell
      // reaching into columns still covered from above takes them over, and the whole span is
      // uncovered when its own cover ends.
      split(column);
      split(end);
      for (auto it = covers.lower_bound(column); it != covers.end() && it->first < end;) it = covers.erase(it);
      // A cell spanning one row covers only that row and is dropped before the next.
      covers.emplace(column, Cover{end, row_number + cell.rows});
      ends.emplace(row_number + cell.rows, column);
      cover_run(column, end);
      column = end;
    }
    ++row_number;
  }
}

// Spans run from the "<" of each outermost opening tag to past the ">" after its matching close;
// nesting is counted by depth, an unclosed table runs to the end, and a "</table" with no table
// open is ignored. Every "<" is read, inside comments or attribute values too.
std::vector<TableRange> html_table_ranges(std::string_view html) {
  std::vector<TableRange> ranges;
  std::size_t depth = 0;
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    if (tag_at(html, at, "table")) {
      if (depth++ == 0) ranges.push_back({at, html.size()});
    } else if (depth > 0 && tag_at(html, at, "/table")) {
      if (--depth == 0) {
        const std::size_t close = html.find('>', at);
        ranges.back().end = close == std::string_view::npos ? html.size() : close + 1;
      }
    }
  }
  return ranges;
}

std::vector<Table> markdown_tables(std::string_view markdown) {
  std::vector<Table> tables;
  // Text with no pipe holds no table.
  if (markdown.find('|') == std::string_view::npos) return tables;
  const std::vector<Line> lines = lines_of(markdown);
  bool in_fence = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (is_fence(lines[i].text)) {
      in_fence = !in_fence;
      continue;
    }
    // The last line can't start a table, since a delimiter line must follow it.
    if (in_fence || indent_of(lines[i].text) >= 4 || i + 1 >= lines.size()) continue;
    auto header = split_row(lines[i]);
    if (!header) continue;
    // The delimiter line needs exactly as many cells as the header, each a delimiter cell; it is
    // checked but not kept as a row.
    const auto delimiter = split_row(lines[i + 1]);
    if (!delimiter || delimiter->size() != header->size() ||
        !std::ranges::all_of(*delimiter, [](const TableCell& c) { return is_delimiter_cell(c.text); }))
      continue;
    for (TableCell& cell : *header) cell.header = true;
    Table table;
    table.rows.push_back(std::move(*header));
    std::size_t next = i + 2;
    // Body rows run until a fence line or a line without an unescaped pipe and may hold any count
    // of cells; columns stay as indexes, since place_cells is not run here.
    for (; next < lines.size(); ++next) {
      if (is_fence(lines[next].text)) break;
      auto row = split_row(lines[next]);
      if (!row) break;
      table.rows.push_back(std::move(*row));
    }
    tables.push_back(std::move(table));
    // The loop's ++i lands on the line that ended the table, so a fence there still toggles and
    // the line may start another table.
    i = next - 1;
  }
  return tables;
}

}  // namespace sanitize
