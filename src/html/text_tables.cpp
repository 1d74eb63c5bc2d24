#include "html/text_tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <utility>

#include "html/bound.h"
#include "html/tree.h"
#include "text/unicode.h"

namespace sanitize {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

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

// Whether a tag named `name` (lower case) opens or closes at `at`, "<" there.
bool tag_at(std::string_view text, std::size_t at, std::string_view name) {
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

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kPlainReferences{{
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", "\u00A0"}, {"&quot;", "\""}, {"&#39;", "'"},
}};

// A character the parser keeps as it is written in text.
bool plain_character(char32_t c) {
  if (c == '\t' || c == '\n') return true;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  return !(c >= 0xFDD0 && c <= 0xFDEF) && (c & 0xFFFE) != 0xFFFE;
}

bool html_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

struct OpenTag {
  const PlainTag* tag;
  std::size_t content = 0;  // where its content starts
};

// The table being read, where it starts, and the cells of its current row.
struct OpenTable {
  Table table;
  std::size_t at = 0;
  std::vector<TableCell> row;
};

}  // namespace

std::optional<std::vector<Table>> detail::plain_tables(std::string_view html) {
  if (!unicode::is_valid_utf8(html)) return std::nullopt;
  std::vector<std::pair<std::size_t, Table>> done;  // by where each starts
  std::vector<OpenTag> stack;
  std::size_t open_paragraphs = 0;  // "p" tags on the stack: tables nest deep
  std::vector<OpenTable> tables;
  // The texts of the cells open now, innermost last, as written.
  std::vector<std::string> texts;
  const auto top_part = [&] { return stack.empty() ? Part::Other : stack.back().tag->part; };
  std::size_t at = 0;
  while (at < html.size()) {
    const char c = html[at];
    if (c != '<') {
      // Text: in a table, a section or a row only blanks may stand.
      const std::size_t start = at;
      while (at < html.size() && html[at] != '<') {
        const auto byte = static_cast<unsigned char>(html[at]);
        if (byte >= 0x20 && byte < 0x7F && byte != '&') {
          ++at;
          continue;
        }
        std::size_t next = at;
        if (!plain_character(unicode::next(html, next))) return std::nullopt;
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
    // Markup past the parser's bounds (html/bound.h) is the parser's to read.
    if (stack.size() >= bound::kMostDepth / 2) return std::nullopt;
    std::size_t attributes = 0;
    for (;;) {
      while (at < html.size() && html_space(html[at])) ++at;
      if (at >= html.size()) return std::nullopt;
      if (html[at] == '>') break;
      if (html[at] == '/' && at + 1 < html.size() && html[at + 1] == '>' && tag->part == Part::Void) {
        ++at;
        break;
      }
      if (closing || ++attributes > bound::kMostAttributes) return std::nullopt;
      const std::size_t attribute = at;
      while (at < html.size() && ((html[at] >= 'a' && html[at] <= 'z') || html[at] == '-')) ++at;
      const std::string_view name = html.substr(attribute, at - attribute);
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
      if (at < html.size() && !html_space(html[at]) && html[at] != '>' && html[at] != '/') return std::nullopt;
    }
    ++at;  // past ">"
    const Part parent = top_part();
    if (tag->part == Part::Void) {
      if (closing || parent == Part::Table || parent == Part::Section || parent == Part::Row) return std::nullopt;
      continue;
    }
    if (closing) {
      if (stack.empty() || stack.back().tag != tag) return std::nullopt;
      const std::size_t content = stack.back().content;
      stack.pop_back();
      if (tag->name == "p") --open_paragraphs;
      if (tag->part == Part::Cell) {
        TableCell& cell = tables.back().row.back();
        std::size_t start = content;
        std::size_t end = open;
        while (start < end && html_space(html[start])) ++start;
        while (end > start && html_space(html[end - 1])) --end;
        if (start < end) {
          cell.start = start;
          cell.end = end;
        }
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
      cell.columns = span_value(colspan.value_or(""), kMostColumns);
      cell.rows = span_value(rowspan.value_or(""), kMostRows);
      tables.back().row.push_back(std::move(cell));
      texts.emplace_back();
    }
  }
  if (!stack.empty()) return std::nullopt;
  // Nested tables end before the tables around them: back in document order.
  std::ranges::sort(done, {}, &std::pair<std::size_t, Table>::first);
  std::vector<Table> out;
  out.reserve(done.size());
  for (auto& [start, table] : done) out.push_back(std::move(table));
  return out;
}

std::size_t detail::span_value(std::string_view value, std::size_t most) {
  const long n = value.empty() ? 1 : std::strtol(std::string(value).c_str(), nullptr, 10);
  return n < 1 ? 1 : std::min(static_cast<std::size_t>(n), most);
}

void detail::place_cells(Table& table) {
  // What the cells from rows above still cover: disjoint column ranges, each
  // with the first row it no longer covers, and the merged runs of them, so
  // a cell skips a covered run in one step however many cells made it.
  struct Cover {
    std::size_t end = 0;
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
    auto it = covers.upper_bound(at);
    if (it == covers.begin()) return;
    --it;
    if (it->first == at || it->second.end <= at) return;
    const Cover right{it->second.end, it->second.until};
    it->second.end = at;
    covers.emplace(at, right);
    ends.emplace(right.until, at);
  };
  const auto uncover_run = [&](std::size_t first, std::size_t end) {
    auto run = std::prev(runs.upper_bound(first));
    const std::size_t run_first = run->first;
    const std::size_t run_end = run->second;
    runs.erase(run);
    if (run_first < first) runs.emplace(run_first, first);
    if (end < run_end) runs.emplace(end, run_end);
  };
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
  for (std::vector<TableCell>& row : table.rows) {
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
      if (run != runs.begin() && std::prev(run)->second > column) column = std::prev(run)->second;
      cell.column = column;
      const std::size_t end = column + cell.columns;
      split(column);
      split(end);
      for (auto it = covers.lower_bound(column); it != covers.end() && it->first < end;) it = covers.erase(it);
      covers.emplace(column, Cover{end, row_number + cell.rows});
      ends.emplace(row_number + cell.rows, column);
      cover_run(column, end);
      column = end;
    }
    ++row_number;
  }
}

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

namespace {

// A line of a text table: where its content stands in the text, without
// blanks, quote markers and tags at either end.
struct TextLine {
  std::size_t start = 0;
  std::string_view text;
  bool markup = false;  // holds table markup: no text table line
};

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of a tag at `at` that ends a line of text ("<br />", a
// paragraph's, a block's, a list item's, opening or closing, any case); 0
// for any other.
std::size_t line_break_tag(std::string_view text, std::size_t at) {
  static constexpr std::array<std::string_view, 14> kBreaks{"br", "p",  "pre", "div", "blockquote", "li", "ul",
                                                            "ol", "h1", "h2",  "h3",  "h4",         "h5", "hr"};
  std::size_t name = at + 1;
  if (name < text.size() && text[name] == '/') ++name;
  std::size_t end = name;
  while (end < text.size() && end - name < 10 && (ascii_letter(text[end]) || (text[end] >= '1' && text[end] <= '6')))
    ++end;
  if (end == name || end - name > 10 || end >= text.size()) return 0;
  const char after = text[end];
  if (after != '>' && after != '/' && after != ' ' && after != '\t' && after != '\r' && after != '\f') return 0;
  std::array<char, 10> lower{};
  for (std::size_t k = name; k < end; ++k) lower[k - name] = static_cast<char>(text[k] | 0x20);
  const std::string_view found(lower.data(), end - name);
  if (std::ranges::find(kBreaks, found) == kBreaks.end()) return 0;
  const std::size_t close = text.find('>', end);
  if (close == std::string_view::npos || close - at > 60 || text.substr(at, close - at).find('\n') != std::string_view::npos)
    return 0;
  return close + 1 - at;
}

// A short tag at `at` ("<" there): its length, or 0.
std::size_t tag_length(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size() || !(ascii_letter(text[at + 1]) || text[at + 1] == '/')) return 0;
  for (std::size_t k = at + 1; k < text.size() && k - at <= 60; ++k) {
    if (text[k] == '>') return k + 1 - at;
    if (text[k] == '<' || text[k] == '\n') return 0;
  }
  return 0;
}

bool table_markup(std::string_view line) {
  for (std::size_t at = line.find('<'); at != std::string_view::npos; at = line.find('<', at + 1)) {
    const std::size_t name = at + 1 + (at + 1 < line.size() && line[at + 1] == '/' ? 1 : 0);
    if (name + 1 < line.size() && (line[name] | 0x20) == 't') {
      const char second = static_cast<char>(line[name + 1] | 0x20);
      if (second == 'd' || second == 'h' || second == 'r' || second == 'a' || second == 'b' || second == 'f') return true;
    }
  }
  return false;
}

TextLine text_line(std::string_view text, std::size_t start, std::size_t end) {
  for (;;) {
    const std::size_t before = start;
    while (start < end && is_blank(text[start])) ++start;
    if (start < end && text[start] == '>') ++start;  // a quote's marker
    if (start < end && text[start] == '<') start += tag_length(text.substr(0, end), start);
    if (start == before) break;
  }
  for (;;) {
    const std::size_t before = end;
    while (end > start && (is_blank(text[end - 1]) || text[end - 1] == '\r')) --end;
    if (end > start && text[end - 1] == '>') {
      const std::size_t open = text.substr(start, end - start).rfind('<');
      if (open != std::string_view::npos && tag_length(text.substr(0, end), start + open) == end - start - open)
        end = start + open;
    }
    if (end == before) break;
  }
  // List markers before a row: the Markdown of a table in a list item
  // ("- | Login | Hasło |", "1. - | Login | Token |").
  for (std::size_t at = start;;) {
    std::size_t after = at;
    if (after < end && (text[after] == '-' || text[after] == '*' || text[after] == '+')) {
      ++after;
    } else {
      while (after < end && after - at < 9 && text[after] >= '0' && text[after] <= '9') ++after;
      if (after == at || after >= end || (text[after] != '.' && text[after] != ')')) break;
      ++after;
    }
    if (after >= end || !is_blank(text[after])) break;
    while (after < end && is_blank(text[after])) ++after;
    if (after < end && text[after] == '|') {
      start = after;
      break;
    }
    at = after;
  }
  const std::string_view line = text.substr(start, end - start);
  // Only a line with a cell separator can be a row: only there is markup
  // looked for.
  const bool candidate = holds_cell_separator(line);
  return {start, line, candidate && table_markup(line)};
}

// The lines of a text, ended by a line feed or, in HTML, a "<br>".
std::vector<TextLine> text_lines(std::string_view text) {
  std::vector<TextLine> lines;
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t start = 0;
  std::size_t feed = text.find('\n');
  std::size_t tag = text.find('<');
  // Blanks between block tags ("</p>\n<p>") end no line: the rows of a
  // table typed into a paragraph each stand on lines next to each other.
  bool after_tag = false;
  const auto blank = [&](std::size_t from, std::size_t to) {
    return std::ranges::all_of(text.substr(from, to - from), [](char c) { return is_blank(c) || c == '\r'; });
  };
  for (std::size_t at = 0;;) {
    while (feed != npos && feed < at) feed = text.find('\n', at);
    while (tag != npos && tag < at) tag = text.find('<', at);
    std::size_t end = std::min(feed, tag);
    std::size_t next = 0;
    if (end == npos) {
      lines.push_back(text_line(text, start, text.size()));
      return lines;
    }
    const bool at_tag = end != feed;
    if (!at_tag) {
      next = end + 1;
    } else {
      const std::size_t br = line_break_tag(text, end);
      if (br == 0) {
        at = end + 1;
        continue;
      }
      next = end + br;
      // The line feed that renderers write after a "<br />" ends no other line.
      if (text.substr(next, 2) == "\r\n") {
        next += 2;
      } else if (next < text.size() && text[next] == '\n') {
        ++next;
      }
    }
    if (!((at_tag || after_tag) && blank(start, end))) lines.push_back(text_line(text, start, end));
    after_tag = at_tag;
    start = at = next;
  }
}

bool is_fence(std::string_view line) { return line.starts_with("```") || line.starts_with("~~~"); }

// "|---|---|", ":--|--:", psql's "----+----", mysql's "+----+----+".
bool is_rule_line(std::string_view line) {
  bool dash = false;
  for (char c : line) {
    if (c == '-' || c == '=') {
      dash = true;
    } else if (c != '|' && c != '+' && c != ':' && !is_blank(c)) {
      return false;
    }
  }
  return dash;
}

// Textile's cell modifiers before ". ": "_" heads, "\N" spans columns, "/N"
// rows; alignment and "(class)", "{style}", "[lang]" are skipped. Returns
// where the content starts, or `from` when there is no modifier.
std::size_t textile_modifiers(std::string_view line, std::size_t from, std::size_t to, TableCell& cell) {
  std::size_t at = from;
  bool header = false;
  std::size_t columns = 1, rows = 1;
  const auto number = [&](std::size_t& value) {
    std::size_t n = 0;
    const std::size_t first = at;
    for (; at < to && line[at] >= '0' && line[at] <= '9' && at - first < 4; ++at) n = n * 10 + static_cast<std::size_t>(line[at] - '0');
    if (at > first) value = std::max<std::size_t>(n, 1);
    return at > first;
  };
  while (at < to) {
    const char c = line[at];
    if (c == '_') {
      header = true;
      ++at;
    } else if (c == '<' || c == '>' || c == '=' || c == '^' || c == '~') {
      ++at;
    } else if (c == '\\' || c == '/') {
      ++at;
      if (!number(c == '/' ? rows : columns)) return from;
    } else if (c == '(' || c == '{' || c == '[') {
      const char close = c == '(' ? ')' : c == '{' ? '}' : ']';
      // Looked for within a short reach only: a row of cells that each open
      // one must not cost the rest of the line each time.
      const std::size_t end = line.substr(at, std::min<std::size_t>(to - at, 41)).find(close);
      if (end == std::string_view::npos) return from;
      at += end + 1;
    } else {
      break;
    }
  }
  if (at == from || at >= to || line[at] != '.' || (at + 1 < to && !is_blank(line[at + 1]))) return from;
  cell.header = header;
  cell.columns = std::min(columns, detail::kMostColumns);
  cell.rows = std::min(rows, detail::kMostRows);
  return at + 1;
}

// The cells of a pipe row, split at "|" that no backslash escapes.
std::vector<TableCell> pipe_cells(const TextLine& line) {
  const std::string_view text = line.text;
  std::size_t from = 0;
  std::size_t to = text.size();
  if (from < to && text[from] == '|') ++from;
  if (to > from && text[to - 1] == '|' && !escaped(text, to - 1)) --to;
  std::vector<TableCell> cells;
  std::size_t cell = from;
  for (std::size_t at = from;; ++at) {
    if (at < to && (text[at] != '|' || escaped(text, at))) continue;
    TableCell c;
    std::size_t start = cell;
    while (start < at && is_blank(text[start])) ++start;
    start = textile_modifiers(text, start, at, c);
    std::size_t end = at;
    while (start < end && is_blank(text[start])) ++start;
    while (end > start && is_blank(text[end - 1])) --end;
    c.start = line.start + start;
    c.end = line.start + end;
    c.text = std::string(text.substr(start, end - start));
    cells.push_back(std::move(c));
    if (at >= to) break;
    cell = at + 1;
  }
  return cells;
}

// The fields of a CSV or TSV line: split at `separator` outside double
// quotes; a quoted field's content without its quotes.
std::vector<TableCell> separated_cells(const TextLine& line, char separator) {
  const std::string_view text = line.text;
  std::vector<TableCell> cells;
  std::size_t field = 0;
  bool quoted = false;
  for (std::size_t at = 0;; ++at) {
    if (at < text.size()) {
      if (text[at] == '"') quoted = !quoted;
      if (text[at] != separator || quoted) continue;
    }
    std::size_t start = field;
    std::size_t end = at;
    while (start < end && is_blank(text[start])) ++start;
    while (end > start && is_blank(text[end - 1])) --end;
    if (end - start >= 2 && text[start] == '"' && text[end - 1] == '"') ++start, --end;
    TableCell c;
    c.start = line.start + start;
    c.end = line.start + end;
    c.text = std::string(text.substr(start, end - start));
    cells.push_back(std::move(c));
    if (at >= text.size()) break;
    field = at + 1;
  }
  return cells;
}

// Cells in the columns of their places; only Textile's spans need the
// placing of HTML.
void place_text_cells(Table& table) {
  bool spans = false;
  for (auto& row : table.rows) {
    for (std::size_t k = 0; k < row.size(); ++k) {
      row[k].column = k;
      spans = spans || row[k].columns > 1 || row[k].rows > 1;
    }
  }
  if (spans) detail::place_cells(table);
}

constexpr std::size_t kMostHeaderField = 40;

// The separator of a CSV or TSV line, or 0.
char separator_of(std::string_view line) {
  if (line.find('\t') != std::string_view::npos) return '\t';
  if (line.find(',') != std::string_view::npos) return ',';
  return 0;
}

std::size_t field_count(std::string_view line, char separator) {
  std::size_t count = 1;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == separator && !quoted) ++count;
  }
  return count;
}

bool short_fields(std::string_view line, char separator) {
  std::size_t field = 0;
  for (std::size_t at = 0; at <= line.size(); ++at) {
    if (at < line.size() && line[at] != separator) continue;
    const std::string_view f = line.substr(field, at - field);
    if (f.size() > kMostHeaderField || f.find_first_not_of(" \t") == std::string_view::npos) return false;
    field = at + 1;
  }
  return true;
}

}  // namespace

bool holds_cell_separator(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return c == '|' || c == ',' || c == '\t'; });
}

std::vector<Table> text_tables(std::string_view text, HeaderFilter wanted_header) {
  std::vector<Table> tables;
  const std::vector<TextLine> lines = text_lines(text);
  const auto table_line = [&](std::size_t k) {
    return !lines[k].markup && !is_fence(lines[k].text) && (has_pipe(lines[k].text) || is_rule_line(lines[k].text));
  };
  for (std::size_t i = 0; i < lines.size();) {
    const TextLine& line = lines[i];
    if (!line.markup && has_pipe(line.text) && !is_rule_line(line.text) && !is_fence(line.text)) {
      const bool ruled = i + 1 < lines.size() && !lines[i + 1].markup && is_rule_line(lines[i + 1].text);
      if (!line.text.starts_with('|') && !ruled) {
        ++i;
        continue;
      }
      Table table;
      table.ruled = ruled;
      std::size_t next = i;
      for (; next < lines.size() && table_line(next); ++next) {
        if (is_rule_line(lines[next].text)) continue;
        table.rows.push_back(pipe_cells(lines[next]));
      }
      if (ruled)
        for (TableCell& cell : table.rows.front()) cell.header = true;
      place_text_cells(table);
      tables.push_back(std::move(table));
      i = next;
      continue;
    }
    const char separator = line.markup ? 0 : separator_of(line.text);
    if (separator == 0 || i + 1 >= lines.size() || !short_fields(line.text, separator)) {
      ++i;
      continue;
    }
    const std::size_t fields = field_count(line.text, separator);
    const auto same_shape = [&](std::size_t k) {
      return !lines[k].markup && separator_of(lines[k].text) == separator && !has_pipe(lines[k].text) &&
             field_count(lines[k].text, separator) == fields;
    };
    if (!same_shape(i + 1)) {
      ++i;
      continue;
    }
    std::vector<TableCell> header = separated_cells(line, separator);
    if (wanted_header != nullptr &&
        std::ranges::none_of(header, [&](const TableCell& c) { return wanted_header(c.text); })) {
      ++i;
      continue;
    }
    Table table;
    table.rows.push_back(std::move(header));
    std::size_t next = i + 1;
    for (; next < lines.size() && same_shape(next); ++next) table.rows.push_back(separated_cells(lines[next], separator));
    place_text_cells(table);
    tables.push_back(std::move(table));
    i = next;
  }
  return tables;
}

// The tables of the parsed tree.
namespace {

using tree::attribute_of;
using tree::is_html_space;
using tree::is_tag;
using tree::is_text;
using tree::node_text;

// Where the source of an element's content ends: at its end tag, or, when
// the parser closed it, where the source of its last descendant ends.
std::size_t content_end(const GumboNode* node) {
  for (;;) {
    if (is_text(node)) return node->v.text.start_pos.offset + node->v.text.original_text.length;
    const GumboElement& element = node->v.element;
    if (element.original_end_tag.length > 0) return element.end_pos.offset;
    if (element.children.length == 0) return element.start_pos.offset + element.original_tag.length;
    node = static_cast<const GumboNode*>(element.children.data[element.children.length - 1]);
    if (node->type != GUMBO_NODE_ELEMENT && !is_text(node)) return element.start_pos.offset + element.original_tag.length;
  }
}

TableCell read_cell(const GumboNode* node, std::string_view html, const tree::Fragment& fragment) {
  TableCell cell;
  cell.header = is_tag(node, GUMBO_TAG_TH);
  std::string text;
  tree::walk(
      node,
      [&](const GumboNode* child) {
        if (is_text(child)) text.append(node_text(child));
        return !is_tag(child, GUMBO_TAG_SCRIPT) && !is_tag(child, GUMBO_TAG_STYLE) && !is_tag(child, GUMBO_TAG_TABLE);
      },
      [](const GumboNode*) {});
  cell.text = std::string(unicode::trim_white_space(text));
  const GumboElement& element = node->v.element;
  if (element.original_tag.length == 0) return cell;
  std::size_t start = fragment.source_offset(element.start_pos.offset + element.original_tag.length, false);
  std::size_t end = std::min(fragment.source_offset(content_end(node), true), html.size());
  while (start < end && is_html_space(html[start])) ++start;
  while (end > start && is_html_space(html[end - 1])) --end;
  if (start < end) {
    cell.start = start;
    cell.end = end;
  }
  return cell;
}

// The rows of a table element, each cell placed in the columns a browser
// gives it: cells spanning rows from above push the cells of later rows to
// the right.
Table read_table(const GumboNode* table, std::string_view html, const tree::Fragment& fragment) {
  std::vector<const GumboNode*> rows;
  const GumboVector& sections = table->v.element.children;
  for (unsigned k = 0; k < sections.length; ++k) {
    const auto* section = static_cast<const GumboNode*>(sections.data[k]);
    if (is_tag(section, GUMBO_TAG_TR)) rows.push_back(section);
    if (!is_tag(section, GUMBO_TAG_THEAD) && !is_tag(section, GUMBO_TAG_TBODY) &&
        !is_tag(section, GUMBO_TAG_TFOOT))
      continue;
    const GumboVector& list = section->v.element.children;
    for (unsigned r = 0; r < list.length; ++r) {
      const auto* tr = static_cast<const GumboNode*>(list.data[r]);
      if (is_tag(tr, GUMBO_TAG_TR)) rows.push_back(tr);
    }
  }
  Table out;
  for (const GumboNode* tr : rows) {
    std::vector<TableCell> row;
    const GumboVector& list = tr->v.element.children;
    for (unsigned k = 0; k < list.length; ++k) {
      const auto* node = static_cast<const GumboNode*>(list.data[k]);
      if (!is_tag(node, GUMBO_TAG_TD) && !is_tag(node, GUMBO_TAG_TH)) continue;
      TableCell cell = read_cell(node, html, fragment);
      cell.columns = detail::span_value(attribute_of(node, "colspan"), detail::kMostColumns);
      cell.rows = detail::span_value(attribute_of(node, "rowspan"), detail::kMostRows);
      row.push_back(std::move(cell));
    }
    out.rows.push_back(std::move(row));
  }
  detail::place_cells(out);
  return out;
}

}  // namespace

std::vector<Table> html_tables(std::string_view html) {
  if (auto plain = detail::plain_tables(html)) return *std::move(plain);
  return detail::parsed_tables(html);
}

std::vector<Table> detail::parsed_tables(std::string_view html) {
  std::vector<Table> tables;
  tree::Fragment fragment(html);
  tree::walk(
      fragment.root(),
      [&](const GumboNode* node) {
        if (is_tag(node, GUMBO_TAG_TABLE)) tables.push_back(read_table(node, html, fragment));
        return true;
      },
      [](const GumboNode*) {});
  return tables;
}

}  // namespace sanitize
