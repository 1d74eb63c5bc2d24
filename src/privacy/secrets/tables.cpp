#include "privacy/secrets/tables.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>

#include "html/text_tables.h"
#include "privacy/secrets/scan.h"
#include "privacy/secrets/shared.h"
#include "text/unicode.h"

namespace secrets {

namespace {

struct HeaderPhrase {
  std::string_view words;  // lower case, one blank between words
  std::string_view label;
};

// The credentials a header names (header_phrases.txt). A PIN is a password
// of digits: under a "[secret]" word a short number would stay in clear.
constexpr HeaderPhrase kHeaderPhrases[] = {
#include "privacy/secrets/header_phrases.inc"
};
static_assert(std::ranges::all_of(kHeaderPhrases,
                                  [](const HeaderPhrase& p) { return p.label == kPassword || p.label == kSecret; }),
              "a header's label is one the mask writes");

// "Pass" and "Bearer" are words of test reports and prose too: beside
// these they name a result, not a credential ("Pass/Fail", "Pass rate").
constexpr std::array<std::string_view, 7> kNotACredential{{"fail", "failed", "failure", "rate", "ratio", "count",
                                                           "percent"}};

// Words that make a header name something about a credential, not the
// credential itself: its policy, expiry, type, reset, name, id, change
// (about_words.txt).
constexpr std::string_view kAboutWords[] = {
#include "privacy/secrets/about_words.inc"
};

constexpr std::size_t kMostHeaderWords = 4;

// The character references of a cell read: numeric ones and those of the
// characters HTML escapes. Others stay as written.
std::string decode_references(std::string_view cell) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kNamed{{
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", "\u00A0"},
  }};
  std::string out;
  for (std::size_t at = 0; at < cell.size();) {
    const std::size_t amp = cell.find('&', at);
    out.append(cell.substr(at, amp == std::string_view::npos ? std::string_view::npos : amp - at));
    if (amp == std::string_view::npos) break;
    at = amp;
    if (cell.substr(at, 2) == "&#") {
      const bool hex = at + 2 < cell.size() && (cell[at + 2] | 0x20) == 'x';
      std::size_t end = at + (hex ? 3 : 2);
      char32_t c = 0;
      const std::size_t digits = end;
      for (; end < cell.size() && end - digits < 7 && std::isxdigit(static_cast<unsigned char>(cell[end])) &&
             (hex || std::isdigit(static_cast<unsigned char>(cell[end])));
           ++end) {
        const char d = static_cast<char>(cell[end] | 0x20);
        c = c * (hex ? 16 : 10) + static_cast<char32_t>(d <= '9' ? d - '0' : d - 'a' + 10);
      }
      if (end > digits && end < cell.size() && cell[end] == ';' && c > 0 && c <= 0x10FFFF &&
          !(c >= 0xD800 && c <= 0xDFFF)) {
        unicode::append_utf8(out, c);
        at = end + 1;
        continue;
      }
    }
    const auto named = std::ranges::find_if(kNamed, [&](const auto& n) { return cell.substr(at, n.first.size()) == n.first; });
    if (named != kNamed.end()) {
      out.append(named->second);
      at += named->first.size();
    } else {
      out += '&';
      ++at;
    }
  }
  return out;
}

// A Markdown link's text in place of the link: "[Hasło](https://wiki/x)"
// names what "Hasło" names. Each byte is looked at a bounded number of
// times, however many brackets a cell holds.
std::string link_texts(std::string_view cell) {
  constexpr std::size_t npos = std::string_view::npos;
  std::string out;
  std::size_t at = 0;      // copied up to here
  std::size_t looked = 0;  // no "[" that opens a link stands before here
  std::size_t paren = 0;   // the first ")" after the last "](", or npos
  for (std::size_t close = cell.find("]("); close != npos; close = cell.find("](", close + 2)) {
    if (paren != npos && paren < close + 2) paren = cell.find(')', close + 2);
    if (paren == npos) break;
    const std::size_t from = std::max(at, looked);
    const std::size_t found = cell.substr(from, close - from).rfind('[');
    looked = close;
    if (found == npos) continue;
    const std::size_t open = from + found;
    out.append(cell.substr(at, open - at));
    out.append(cell.substr(open + 1, close - open - 1));
    at = looked = paren + 1;
    close = paren - 1;
  }
  out.append(cell.substr(at));
  return out;
}

// The words of a header cell as its reader sees them: no tags, no
// entities for blanks, no emphasis, lower case; a "<br>" parts words.
std::vector<std::string> header_words(std::string_view cell) {
  std::string plain;
  for (std::size_t at = 0; at < cell.size();) {
    if (cell[at] == '<') {
      const std::size_t close = cell.find('>', at);
      if (close != std::string_view::npos && close - at <= 60) {
        const std::string_view tag = cell.substr(at, close + 1 - at);
        if (tag.size() > 3 && (tag[1] | 0x20) == 'b' && (tag[2] | 0x20) == 'r') plain += ' ';
        at = close + 1;
        continue;
      }
    }
    if (cell[at] == '&') {
      bool blank = false;
      for (std::string_view entity : {"&nbsp;", "&#160;", "&#xa0;", "&#xA0;"}) {
        if (cell.substr(at, entity.size()) == entity) {
          plain += ' ';
          at += entity.size();
          blank = true;
          break;
        }
      }
      if (blank) continue;
      if (cell.substr(at, 5) == "&amp;") {
        plain += '&';
        at += 5;
        continue;
      }
    }
    const std::size_t from = at;
    const char32_t c = unicode::next(cell, at);
    // Footnote marks: "Hasło¹", "Hasło†".
    if (c == 0xB9 || c == 0xB2 || c == 0xB3 || (c >= 0x2070 && c <= 0x2079) || c == 0x2020) continue;
    if (unicode::is_white_space(c) || c == '*' || c == '`' || c == '(' || c == ')' || c == '/' || c == ',' ||
        c == '-' || c == '_' || c == '.' || c == '|' || c == '"') {
      plain += ' ';
    } else {
      plain.append(cell.substr(from, at - from));
    }
  }
  const std::string lower = unicode::to_lower(plain);
  std::vector<std::string> words;
  for (std::size_t at = 0; at < lower.size();) {
    const std::size_t end = std::min(lower.find(' ', at), lower.size());
    if (end > at) words.emplace_back(lower.substr(at, end - at));
    at = end + 1;
  }
  // A colon after the last word, and a footnote mark ("Hasło1", "Hasło*").
  if (!words.empty() && words.back() == ":") words.pop_back();
  if (!words.empty() && words.back().ends_with(':')) words.back().pop_back();
  if (!words.empty()) {
    std::string& last = words.back();
    std::size_t end = last.size();
    while (end > 0 && last[end - 1] >= '0' && last[end - 1] <= '9') --end;
    if (end > 0 && end < last.size()) last.resize(end);
  }
  return words;
}

std::optional<std::string_view> label_of_words(const std::vector<std::string>& words) {
  if (words.empty() || words.size() > kMostHeaderWords) return std::nullopt;
  for (const std::string& word : words)
    if (std::ranges::find(kAboutWords, word) != std::end(kAboutWords)) return std::nullopt;
  for (std::size_t length = 3; length >= 1; --length) {
    for (std::size_t at = 0; at + length <= words.size(); ++at) {
      std::string phrase = words[at];
      for (std::size_t k = 1; k < length; ++k) phrase += ' ' + words[at + k];
      const auto found = std::ranges::find(kHeaderPhrases, phrase, &HeaderPhrase::words);
      if (found == std::end(kHeaderPhrases)) continue;
      if ((phrase == "pass" || phrase == "bearer") && std::ranges::any_of(words, [](const std::string& word) {
            return std::ranges::find(kNotACredential, word) != kNotACredential.end();
          }))
        continue;
      return found->label;
    }
  }
  return std::nullopt;
}

// The cheap look before any table is read: a word a credential's header
// could hold (a superset: it also finds "opinion" and "passenger"), or a
// tag in the middle of a word or a numeric character reference, either of
// which hides any word.
constexpr std::string_view kHeaderLook =
    R"((?i)pass|pwd|secret|sekret|token|api|access|has[lł]|hase[lł]|haśl|pin|credential|logowania|dostępowe|klucz|private|bearer|&#|\pL</?(?:span|b|i|em|strong|u|sup|sub|code|mark|small)\b)";

const rx::Regex& header_look() {
  static const rx::Regex look{std::string(kHeaderLook)};
  return look;
}

// Whether a cell may hold a header word: the first three letters of one
// (any case) stand in it. Most cells hold none; this tells before any word
// is cut, and costs less than a pattern on a few bytes.
bool may_name_credential(std::string_view cell) {
  static constexpr std::array<std::string_view, 17> kStems{"pas", "pwd", "has", "ha\xc5", "sec", "sek", "tok", "api",
                                                           "acc", "aut", "pin", "cre", "dan", "klu", "pri", "enc",
                                                           "bea"};
  for (std::size_t at = 0; at + 3 <= cell.size(); ++at) {
    const char first = static_cast<char>(cell[at] | 0x20);
    if (first < 'a' || first > 'z') continue;
    const char stem[3] = {first, static_cast<char>(cell[at + 1] | 0x20), static_cast<char>(cell[at + 2] | 0x20)};
    for (std::string_view known : kStems)
      if (known[0] == stem[0] && known[1] == stem[1] && (known[2] == stem[2] || known[2] == cell[at + 2])) return true;
  }
  return false;
}

// A value cell masked under or beside a credential's header: none for what
// stays in clear. A cell that is a link stays; one holding a link and more
// keeps only its links after the label.
std::optional<Replacement> value_mask(const sanitize::TableCell& cell, std::string_view label,
                                      const SecretPatterns& patterns) {
  if (cell.start >= cell.end) return std::nullopt;
  const std::string_view text = unicode::trim_white_space(cell.text);
  if (text.starts_with('[') && text.ends_with(']')) {
    const auto marker = patterns.marker.find(text);
    if (marker && marker->start() == 0 && marker->end() == text.size()) return std::nullopt;
  }
  const std::vector<rx::Match> links = text.find("://") == std::string_view::npos
                                           ? std::vector<rx::Match>{}
                                           : patterns.url_with_path.find_all(text);
  if (links.empty()) {
    if (left_in_clear(text, label)) return std::nullopt;
    return Replacement{std::string(label), cell.start, cell.end};
  }
  std::string rest;
  std::size_t from = 0;
  for (const rx::Match& link : links) {
    rest.append(text.substr(from, link.start() - from));
    from = link.end();
  }
  rest.append(text.substr(from));
  if (std::ranges::none_of(rest, [](char c) { return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  std::string out(label);
  for (const rx::Match& link : links) {
    std::string_view url = text.substr(link.start(), link.end() - link.start());
    while (!url.empty() && (url.back() == ')' || url.back() == ']' || url.back() == '.' || url.back() == ','))
      url.remove_suffix(1);
    out += ' ';
    out += url;
  }
  return Replacement{std::move(out), cell.start, cell.end};
}

// A header cell read as a header: a few words, no digit, no ":" or "=".
bool reads_as_header(const sanitize::TableCell& cell) {
  const std::string_view text = unicode::trim_white_space(cell.text);
  if (text.empty() || text.size() > 60 || text.starts_with('[')) return false;
  bool letter = false;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = unicode::next(text, at);
    if ((c >= '0' && c <= '9') || c == ':' || c == '=' || c == '@') return false;
    if (unicode::is_alphabetic(c)) letter = true;
  }
  return letter;
}

bool marked_header_row(const std::vector<sanitize::TableCell>& row) {
  return !row.empty() && std::ranges::all_of(row, &sanitize::TableCell::header);
}

// A "<th>" that names a credential, then "<td>" cells: the row's own
// header, the row no header row.
bool row_headed(const std::vector<sanitize::TableCell>& row) {
  return !row.empty() && row.front().header && !std::ranges::all_of(row, &sanitize::TableCell::header) &&
         header_label(row.front().text);
}

// A row whose only text stands in one cell, above a table of several
// columns: a title.
bool title_row(const std::vector<sanitize::TableCell>& row, std::size_t columns) {
  return columns > 1 && std::ranges::count_if(row, [](const sanitize::TableCell& c) { return c.start < c.end; }) == 1;
}

// A cell that names a credential and ends with a colon: a key, whose
// value stands in the next cell of its row.
bool key_cell(const sanitize::TableCell& cell) {
  std::string_view text = unicode::trim_white_space(cell.text);
  while (!text.empty() && (text.back() == '*' || text.back() == '_' || text.back() == '`')) text.remove_suffix(1);
  return text.ends_with(':') && header_label(cell.text);
}

// "<th" or "<td" (any case) as a whole tag name.
bool has_cell_tag(std::string_view text) {
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (at + 3 >= text.size() || (text[at + 1] | 0x20) != 't') continue;
    const char second = static_cast<char>(text[at + 2] | 0x20);
    if (second != 'h' && second != 'd') continue;
    const char after = text[at + 3];
    if (after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\n' || after == '\r' || after == '\f')
      return true;
  }
  return false;
}

// The HTML tables of `text` in whose markup a credential's header may
// stand, only the tables parsed: most of a long text lies outside them.
std::vector<sanitize::Table> parsed_tables(std::string_view text) {
  std::vector<sanitize::Table> tables;
  for (const sanitize::TableRange range : sanitize::html_table_ranges(text)) {
    const std::string_view part = text.substr(range.start, range.end - range.start);
    if (!has_cell_tag(part) || !header_look().is_match(part)) continue;
    for (sanitize::Table& table : sanitize::html_tables(part)) {
      for (auto& row : table.rows) {
        for (sanitize::TableCell& cell : row) {
          cell.start += range.start;
          cell.end += range.start;
        }
      }
      tables.push_back(std::move(table));
    }
  }
  return tables;
}

// The text tables of `text`, its HTML tables' markup too: a tag that is
// never closed ("x <table") would otherwise hide every line after it, and
// the lines of an HTML table's markup are no rows of a text table.
std::vector<sanitize::Table> typed_tables(std::string_view text) { return sanitize::text_tables(text, names_credential); }

// Where a position of a text stands after `replacements` (ascending,
// disjoint) were applied; a position inside a replaced span goes to its
// replacement's start.
class Shift {
 public:
  explicit Shift(const std::vector<Replacement>& replacements) : replacements_(replacements) {}
  // Positions asked for must not go down.
  std::size_t operator()(std::size_t position) {
    while (next_ < replacements_.size() && replacements_[next_].end <= position) {
      delta_ += static_cast<std::ptrdiff_t>(replacements_[next_].text.size()) -
                static_cast<std::ptrdiff_t>(replacements_[next_].end - replacements_[next_].start);
      ++next_;
    }
    if (next_ < replacements_.size() && replacements_[next_].start < position)
      position = replacements_[next_].start;
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(position) + delta_);
  }

 private:
  const std::vector<Replacement>& replacements_;
  std::size_t next_ = 0;
  std::ptrdiff_t delta_ = 0;
};

std::vector<rx::Span> shifted(std::vector<rx::Span> spans, const std::vector<Replacement>& replacements) {
  std::ranges::sort(spans, {}, &rx::Span::start);
  Shift shift(replacements);
  for (rx::Span& span : spans) span.start = shift(span.start);
  Shift shift_end(replacements);
  std::ranges::sort(spans, {}, &rx::Span::end);
  for (rx::Span& span : spans) span.end = shift_end(span.end);
  std::ranges::sort(spans, {}, &rx::Span::start);
  return spans;
}

}  // namespace

std::optional<std::string_view> header_label(std::string_view cell) {
  if (cell.find('&') != std::string_view::npos || cell.find("](") != std::string_view::npos) {
    // Read as written too: what named a credential so still does.
    const std::string read = link_texts(decode_references(cell));
    if (may_name_credential(read))
      if (const auto label = label_of_words(header_words(read))) return label;
  }
  if (!may_name_credential(cell)) return std::nullopt;
  return label_of_words(header_words(cell));
}

bool names_credential(std::string_view cell) { return header_label(cell).has_value(); }

TableSecrets table_secrets(std::span<const sanitize::Table> tables) {
  const SecretPatterns& patterns = secret_patterns();
  struct Column {
    std::size_t first = 0;
    std::size_t end = 0;
    std::string_view label;
  };
  const auto column_of = [](const std::vector<Column>& columns, const sanitize::TableCell& cell) -> const Column* {
    const auto column = std::ranges::partition_point(columns, [&](const Column& c) { return c.end <= cell.column; });
    return column == columns.end() || column->first >= cell.column + cell.columns ? nullptr : &*column;
  };
  TableSecrets out;
  // The value cells read so far, by start, with their labels: a table
  // nested in one of them holds its values. Disjoint: a cell inside one
  // already there adds nothing.
  std::map<std::size_t, std::pair<std::size_t, std::string_view>> regions;
  const auto region_of = [&](std::size_t start, std::size_t end) -> std::optional<std::string_view> {
    const auto after = regions.upper_bound(start);
    if (after == regions.begin()) return std::nullopt;
    const auto& [first, region] = *std::prev(after);
    return end <= region.first && start >= first ? std::optional(region.second) : std::nullopt;
  };
  const auto value = [&](const sanitize::TableCell& cell, std::string_view label) {
    if (cell.start >= cell.end) return;
    if (auto masked = value_mask(cell, label, patterns)) out.masked.push_back(std::move(*masked));
    if (!region_of(cell.start, cell.end)) regions.emplace(cell.start, std::pair{cell.end, label});
  };
  const auto row_after_key = [&](const std::vector<sanitize::TableCell>& row) {
    if (row.empty() || row.front().column != 0) return;
    const auto label = header_label(row.front().text);
    if (!label) return;
    for (std::size_t k = 1; k < row.size(); ++k) value(row[k], *label);
  };
  // A key and its value side by side in a row that is no marked header
  // ("| |Hasło:|x|"): the key is no value of its column.
  const auto values_after_keys = [&](const std::vector<sanitize::TableCell>& row) {
    std::vector<bool> keys(row.size(), false);
    for (std::size_t k = 0; k + 1 < row.size(); ++k) {
      if (!key_cell(row[k]) || row[k + 1].start >= row[k + 1].end) continue;
      keys[k] = true;
      value(row[k + 1], *header_label(row[k].text));
    }
    return keys;
  };
  for (const sanitize::Table& table : tables) {
    const auto& rows = table.rows;
    // A table nested in a value's cell: each of its cells is that value.
    const auto first_cell = [&]() -> const sanitize::TableCell* {
      for (const auto& row : rows)
        for (const sanitize::TableCell& cell : row)
          if (cell.start < cell.end) return &cell;
      return nullptr;
    }();
    if (first_cell != nullptr) {
      if (const auto label = region_of(first_cell->start, first_cell->end)) {
        for (const auto& row : rows)
          for (const sanitize::TableCell& cell : row)
            if (!header_label(cell.text)) value(cell, *label);
      }
    }
    std::size_t width = 0;
    for (const auto& row : rows)
      for (const sanitize::TableCell& cell : row) width = std::max(width, cell.column + cell.columns);
    std::vector<Column> columns;  // of the last header rows
    for (std::size_t r = 0; r < rows.size();) {
      // A run of header rows: the first row of a table, the row under a
      // title row, and rows of header cells.
      std::size_t end = r;
      if (r == 0 && !row_headed(rows[0])) {
        end = 1;
        if (rows.size() > 2 && title_row(rows[0], width)) end = 2;
      }
      while (end < rows.size() && marked_header_row(rows[end]) && !(table.ruled && end == 0)) ++end;
      if (end == r) {
        row_after_key(rows[r]);
        const std::vector<bool> keys = values_after_keys(rows[r]);
        for (std::size_t k = 0; k < rows[r].size(); ++k) {
          const sanitize::TableCell& cell = rows[r][k];
          if (keys[k]) continue;
          if (const Column* column = column_of(columns, cell)) value(cell, column->label);
        }
        ++r;
        continue;
      }
      const bool values_below = end < rows.size();
      columns.clear();
      // The columns of the last row of this run that named any, in order.
      std::vector<Column> above;
      for (std::size_t h = r; h < end; ++h) {
        const auto& row = rows[h];
        // A title over the whole table names no column: "Hasła do VPN" above
        // "Login | Hasło" does not make the logins passwords.
        if (h == 0 && end > 1 && title_row(row, width)) continue;
        const bool marked = marked_header_row(row) && !table.ruled;
        const bool key_first = !row.empty() && row.front().column == 0 && header_label(row.front().text);
        if (key_first && !marked) {
          // A key and its values, or a header row: both read alike here.
          row_after_key(row);
        }
        std::vector<bool> keys(row.size(), false);
        if (!marked && !table.ruled) keys = values_after_keys(row);
        // Header cells under a header row of one column each are data, as
        // a browser shows them: a row of "<th>" values. Under a header that
        // spans columns they are its sub-headers.
        if (h > r && marked) {
          for (const sanitize::TableCell& cell : row) {
            const Column* column = cell.columns == 1 ? column_of(above, cell) : nullptr;
            if (column != nullptr && column->end - column->first == 1 && !header_label(cell.text))
              value(cell, column->label);
          }
        }
        std::vector<Column> named;
        for (std::size_t k = 0; k < row.size(); ++k) {
          const auto label = header_label(row[k].text);
          if (!label) continue;
          // Empty header cells after it: a header spanning columns, as
          // Markdown, which has no spans, writes it.
          std::size_t last = k;
          while (last + 1 < row.size() && row[last + 1].start >= row[last + 1].end && row[last + 1].text.empty()) ++last;
          named.push_back({row[k].column, row[last].column + row[last].columns, *label});
          const bool read_as_header = marked || !key_first;
          if (read_as_header && values_below && !keys[k] && k + 1 < row.size() && !header_label(row[k + 1].text) &&
              reads_as_header(row[k + 1]) && row[k + 1].start < row[k + 1].end)
            out.kept.push_back({row[k + 1].start, row[k + 1].end});
        }
        if (!named.empty()) {
          columns.insert(columns.end(), named.begin(), named.end());
          above = std::move(named);
        }
      }
      std::ranges::sort(columns, {}, &Column::first);
      r = end;
    }
  }
  out.masked = disjoint(std::move(out.masked));
  std::ranges::sort(out.kept, {}, &rx::Span::start);
  return out;
}

namespace {

// Whether the bytes of a kept header cell hold only what a reader sees as
// its header's words. The parser reads a comment, a tag broken by a line
// break or a stray "</" as nothing, so the cell reads "Environment" while
// its bytes may hold a key and its value after it ("</\n hasło: x"): such
// a cell is not kept from the key-value rule. Whole tags are skipped; what
// else stands there passes the test a header's words pass.
bool holds_only_header_words(std::string_view source) {
  std::size_t bytes = 0;
  for (std::size_t at = 0; at < source.size();) {
    const char c = source[at];
    if (c == '<') {
      const std::size_t name = at + 1 < source.size() && source[at + 1] == '/' ? at + 2 : at + 1;
      const std::size_t close = source.find('>', at);
      if (name >= source.size() || !std::isalpha(static_cast<unsigned char>(source[name])) ||
          close == std::string_view::npos || source.substr(at, close - at).find_first_of("<\n", 1) != std::string_view::npos)
        return false;
      at = close + 1;
      continue;
    }
    if ((c >= '0' && c <= '9') || c == ':' || c == '=' || c == '@' || c == '&' || ++bytes > 120) return false;
    ++at;
  }
  return true;
}

}  // namespace

MaskedTables mask_tables(std::string_view text) {
  const bool html = has_cell_tag(text);
  const bool typed = sanitize::holds_cell_separator(text);
  if ((!html && !typed) || !header_look().is_match(text)) return {};
  std::vector<sanitize::Table> tables;
  if (html) tables = parsed_tables(text);
  if (typed) std::ranges::move(typed_tables(text), std::back_inserter(tables));
  TableSecrets found = table_secrets(tables);
  std::erase_if(found.kept, [&](const rx::Span& cell) {
    return !holds_only_header_words(text.substr(cell.start, cell.end - cell.start));
  });
  MaskedTables out;
  if (found.masked.empty()) {
    out.kept = std::move(found.kept);
    return out;
  }
  out.kept = shifted(std::move(found.kept), found.masked);
  out.text = apply_replacements(text, found.masked);
  return out;
}

void compile_table_patterns() { header_look().prepare_backward(); }

}  // namespace secrets
