#include "html/tables.h"

#include <algorithm>
#include <optional>

namespace sanitize {
namespace {

struct Line {
  std::size_t start = 0;
  std::string_view text;  // without its line feed and carriage return
};

std::vector<Line> lines_of(std::string_view text) {
  std::vector<Line> lines;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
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
  if (from < to && line.text[from] == '|') ++from;
  if (to > from && line.text[to - 1] == '|' && !escaped(line.text, to - 1)) --to;
  std::vector<TableCell> cells;
  std::size_t cell = from;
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
    if (at >= to) break;
    cell = at + 1;
  }
  return cells;
}

// ":---", "---:", ":-:", "-" and the like.
bool is_delimiter_cell(std::string_view cell) {
  if (cell.starts_with(':')) cell.remove_prefix(1);
  if (cell.ends_with(':')) cell.remove_suffix(1);
  return !cell.empty() && std::ranges::all_of(cell, [](char c) { return c == '-'; });
}

bool is_fence(std::string_view line) {
  const std::string_view rest = line.substr(indent_of(line));
  return rest.starts_with("```") || rest.starts_with("~~~");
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

}  // namespace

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
  if (markdown.find('|') == std::string_view::npos) return tables;
  const std::vector<Line> lines = lines_of(markdown);
  bool in_fence = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (is_fence(lines[i].text)) {
      in_fence = !in_fence;
      continue;
    }
    if (in_fence || indent_of(lines[i].text) >= 4 || i + 1 >= lines.size()) continue;
    auto header = split_row(lines[i]);
    if (!header) continue;
    const auto delimiter = split_row(lines[i + 1]);
    if (!delimiter || delimiter->size() != header->size() ||
        !std::ranges::all_of(*delimiter, [](const TableCell& c) { return is_delimiter_cell(c.text); }))
      continue;
    for (TableCell& cell : *header) cell.header = true;
    Table table;
    table.rows.push_back(std::move(*header));
    std::size_t next = i + 2;
    for (; next < lines.size(); ++next) {
      if (is_fence(lines[next].text)) break;
      auto row = split_row(lines[next]);
      if (!row) break;
      table.rows.push_back(std::move(*row));
    }
    tables.push_back(std::move(table));
    i = next - 1;
  }
  return tables;
}

}  // namespace sanitize
