#include "html/sanitize_plain.h"

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sanitize::plain {
namespace {

enum class Mode { Text, Lines };

// How the tree builder treats each tag the scan accepts.
enum class Kind : std::uint8_t {
  Paragraph,  // closes an open paragraph, so refused inside one
  Division,   // likewise
  Heading,    // likewise, and one heading right inside another is closed
  Quote,      // a block; the lines leave it out with its content
  List,       // a block that list items go into
  Item,       // closes an open item it is nested in without a list between
  Link,       // a link inside a link closes the outer one
  Inline,     // formatting or plain phrasing: closed in order, they change nothing
  Break,      // void
  Table,      // a block; only blanks and its own parts stand right inside it
  Section,    // tbody, thead, tfoot: right inside a table
  Row,        // right inside a table or a section
  Cell,       // right inside a row; holds what a division holds
};

struct TagInfo {
  std::string_view name;
  Kind kind;
};

constexpr std::array<TagInfo, 36> kTags{{
    {"p", Kind::Paragraph},   {"br", Kind::Break},     {"li", Kind::Item},      {"ol", Kind::List},
    {"ul", Kind::List},       {"div", Kind::Division},    {"blockquote", Kind::Quote}, {"h1", Kind::Heading},
    {"h2", Kind::Heading},    {"h3", Kind::Heading},   {"h4", Kind::Heading},   {"h5", Kind::Heading},
    {"h6", Kind::Heading},    {"a", Kind::Link},       {"b", Kind::Inline},     {"strong", Kind::Inline},
    {"i", Kind::Inline},      {"em", Kind::Inline},    {"u", Kind::Inline},     {"s", Kind::Inline},
    {"strike", Kind::Inline}, {"code", Kind::Inline},  {"small", Kind::Inline}, {"span", Kind::Inline},
    {"sub", Kind::Inline},    {"sup", Kind::Inline},   {"del", Kind::Inline},   {"ins", Kind::Inline},
    {"mark", Kind::Inline},   {"table", Kind::Table},  {"tbody", Kind::Section}, {"thead", Kind::Section},
    {"tfoot", Kind::Section}, {"tr", Kind::Row},       {"td", Kind::Cell},      {"th", Kind::Cell},
}};

// Index into kTags, or -1.
int find_tag(std::string_view name) {
  if (name.empty()) return -1;
  // The first letter first: most names differ there.
  for (std::size_t k = 0; k < kTags.size(); ++k)
    if (kTags[k].name.front() == name.front() && kTags[k].name == name) return static_cast<int>(k);
  return -1;
}

// What a byte of text asks of the scan.
enum Class : std::uint8_t { Copy, Open, Amp, Gt, Lead2, Lead3, Lead4, Refuse };

constexpr std::array<Class, 256> kClasses = [] {
  std::array<Class, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    Class k = Refuse;
    if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n') k = Copy;
    if (c >= 0xC2 && c <= 0xDF) k = Lead2;
    if (c >= 0xE0 && c <= 0xEF) k = Lead3;
    if (c >= 0xF0 && c <= 0xF4) k = Lead4;
    classes[static_cast<std::size_t>(c)] = k;
  }
  classes['<'] = Open;
  classes['&'] = Amp;
  classes['>'] = Gt;
  return classes;
}();

// The first byte from `at` on that the scan must look at: one that is not
// printable ASCII, or is "<", "&" or ">". Tabs and line feeds stop it too;
// the scan copies them. Sixteen bytes at a time where SSE2 is there (every
// x86-64), as most notes are long runs of plain words between tags.
std::size_t next_stop(std::string_view s, std::size_t at) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i open = _mm_set1_epi8('<');
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i gt = _mm_set1_epi8('>');
  for (; s.size() - at >= 16; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
    // A signed compare below the space catches control and high bytes at once.
    const __m128i stop = _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del)),
        _mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, gt))));
    if (const int mask = _mm_movemask_epi8(stop)) {
      return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
  }
#endif
  return at;
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
bool lower_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The length of the UTF-8 sequence at `at` when the parser keeps it as
// written; 0 when it would replace it (broken, overlong, surrogate, beyond
// U+10FFFF), or it is a C1 control or a non-character.
std::size_t sequence_length(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t k) { return at + k < s.size() ? static_cast<unsigned char>(s[at + k]) : 0; };
  const unsigned char lead = byte(0);
  const unsigned char second = byte(1);
  if (!continuation(second)) return 0;
  switch (kClasses[lead]) {
    case Lead2:
      return lead == 0xC2 && second < 0xA0 ? 0 : 2;
    case Lead3: {
      if (!continuation(byte(2))) return 0;
      if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0)) return 0;
      const char32_t cp = (char32_t{lead & 0x0Fu} << 12) | (char32_t{second & 0x3Fu} << 6) | (byte(2) & 0x3Fu);
      if ((cp >= 0xFDD0 && cp <= 0xFDEF) || cp >= 0xFFFE) return 0;
      return 3;
    }
    case Lead4: {
      if (!continuation(byte(2)) || !continuation(byte(3))) return 0;
      if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) return 0;
      const char32_t cp = (char32_t{lead & 0x07u} << 18) | (char32_t{second & 0x3Fu} << 12) |
                          (char32_t{byte(2) & 0x3Fu} << 6) | (byte(3) & 0x3Fu);
      if ((cp & 0xFFFE) == 0xFFFE) return 0;
      return 4;
    }
    default:
      return 0;
  }
}

struct Entity {
  std::string_view written;
  std::string_view text;  // as the output writes the character
};

constexpr std::array<Entity, 6> kEntities{{
    {"&amp;", "&amp;"},
    {"&lt;", "&lt;"},
    {"&gt;", "&gt;"},
    {"&nbsp;", "&nbsp;"},
    {"&quot;", "\""},
    {"&#39;", "'"},
}};

constexpr std::size_t kMaxDepth = 128;

class Scan {
 public:
  Scan(std::string_view html, Mode mode) : html_(html), mode_(mode) {}

  std::optional<std::string> run() {
    out_.reserve(html_.size());
    const std::string_view s = html_;
    std::size_t i = 0;
    while (i < s.size()) {
      const auto c = static_cast<unsigned char>(s[i]);
      // Right inside a table, a section or a row the parser moves anything
      // but blanks out before the table.
      if (bare_ && c != '<' && c != ' ' && c != '\t' && c != '\n') return std::nullopt;
      switch (kClasses[c]) {
        case Copy:
          i = bare_ ? i + 1 : next_stop(s, i + 1);
          continue;
        case Refuse:
          return std::nullopt;
        case Gt:
          flush(i);
          emit("&gt;");
          copied_ = ++i;
          continue;
        case Amp: {
          flush(i);
          const std::size_t length = entity(i);
          if (length == 0) return std::nullopt;
          i += length;
          copied_ = i;
          continue;
        }
        case Open: {
          flush(i);
          const std::size_t end = tag(i);
          if (end == 0) return std::nullopt;
          i = end;
          copied_ = i;
          continue;
        }
        default: {
          const std::size_t length = sequence_length(s, i);
          if (length == 0) return std::nullopt;
          if (c == 0xC2 && static_cast<unsigned char>(s[i + 1]) == 0xA0) {
            flush(i);
            emit("&nbsp;");
            copied_ = i + 2;
          }
          i += length;
          continue;
        }
      }
    }
    flush(s.size());
    return std::move(out_);
  }

 private:
  // Blockquotes are left out of the lines with what they hold.
  [[nodiscard]] bool hidden() const { return mode_ == Mode::Lines && quotes_ > 0; }

  void emit(std::string_view text) {
    if (hidden() || text.empty()) return;
    // Words on either side of a block, an item or a break never touch.
    if (part_ && !out_.empty() && !is_space(out_.back()) && !is_space(text.front())) out_.push_back('\n');
    part_ = false;
    out_.append(text);
  }

  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

  void flush(std::size_t end) {
    if (end > copied_) emit(html_.substr(copied_, end - copied_));
    copied_ = end;
  }

  // Writes the character reference at `at` and gives its length; 0 when it
  // is not one the scan decodes.
  std::size_t entity(std::size_t at) {
    const std::string_view rest = html_.substr(at);
    for (const Entity& e : kEntities) {
      if (rest.starts_with(e.written)) {
        emit(e.text);
        return e.written.size();
      }
    }
    // An "&" that cannot begin a reference stands for itself.
    if (rest.size() == 1 || rest[1] == ' ' || rest[1] == '\t' || rest[1] == '\n' || rest[1] == '<') {
      emit("&amp;");
      return 1;
    }
    return 0;
  }

  // Reads the tag at `at` and gives the position past it; 0 when it is not
  // a tag the scan accepts where it stands.
  std::size_t tag(std::size_t at) {
    const std::string_view s = html_;
    std::size_t j = at + 1;
    const bool closing = j < s.size() && s[j] == '/';
    if (closing) ++j;
    const std::size_t name_start = j;
    while (j < s.size() && lower_or_digit(s[j])) ++j;
    const int index = find_tag(s.substr(name_start, j - name_start));
    if (index < 0) return 0;
    const Kind kind = kTags[static_cast<std::size_t>(index)].kind;
    if (closing) {
      if (j >= s.size() || s[j] != '>') return 0;
      if (depth_ == 0 || stack_[depth_ - 1] != index) return 0;
      --depth_;
      count(kind, -1);
      bare_ = table_part(parent());
      part_ = part_ || parts(kind);
      // "</p>", "</div>" and "</li>" as written end a line.
      if (mode_ == Mode::Lines && (kind == Kind::Paragraph || kind == Kind::Division || kind == Kind::Item)) emit("\n");
      return j + 1;
    }
    const std::size_t end = attributes(j, kind == Kind::Break);
    if (end == 0) return 0;
    // A table's parts each stand in their own place, and nothing else
    // stands right inside them.
    const Kind parent = this->parent();
    switch (kind) {
      case Kind::Section: if (parent != Kind::Table) return 0; break;
      case Kind::Row: if (parent != Kind::Table && parent != Kind::Section) return 0; break;
      case Kind::Cell: if (parent != Kind::Row) return 0; break;
      default: if (bare_) return 0; break;
    }
    part_ = part_ || parts(kind);
    if (kind == Kind::Break) {
      const std::string_view written = s.substr(at, end - at);
      if (mode_ == Mode::Lines && (written == "<br>" || written == "<br/>" || written == "<br />")) emit("\n");
      return end;
    }
    switch (kind) {
      case Kind::Paragraph:
      case Kind::Division:
      case Kind::Quote:
      case Kind::List:
        if (paragraphs_ > 0) return 0;
        break;
      case Kind::Heading:
        if (paragraphs_ > 0 || headings_ > 0) return 0;
        break;
      case Kind::Item:
        if (parent != Kind::List) return 0;
        break;
      case Kind::Table:
        // Only where a division could hold it, and as a block of its own.
        if (paragraphs_ > 0 || (depth_ > 0 && parent != Kind::Division && parent != Kind::Quote &&
                                parent != Kind::Item && parent != Kind::Cell))
          return 0;
        break;
      case Kind::Link:
        if (links_ > 0) return 0;
        break;
      default:
        break;
    }
    if (depth_ == kMaxDepth) return 0;
    stack_[depth_++] = static_cast<std::int8_t>(index);
    count(kind, 1);
    bare_ = table_part(kind);
    return end;
  }

  // Reads a start tag's attributes from `at` (right after its name) to its
  // ">" and gives the position past it; 0 unless they are blank-separated
  // lower-case names, each bare or with a quoted value free of "<" and NUL.
  // Only a line break may end in "/>".
  std::size_t attributes(std::size_t at, bool void_tag) const {
    const std::string_view s = html_;
    std::size_t j = at;
    for (;;) {
      if (j >= s.size()) return 0;
      if (s[j] == '>') return j + 1;
      if (s[j] == '/') return void_tag && j + 1 < s.size() && s[j + 1] == '>' ? j + 2 : 0;
      if (s[j] != ' ') return 0;
      while (j < s.size() && s[j] == ' ') ++j;
      if (j >= s.size()) return 0;
      if (s[j] == '>' || s[j] == '/') continue;
      if (s[j] < 'a' || s[j] > 'z') return 0;
      while (j < s.size() && (lower_or_digit(s[j]) || s[j] == '-')) ++j;
      if (j >= s.size() || s[j] != '=') continue;
      ++j;
      if (j >= s.size() || (s[j] != '"' && s[j] != '\'')) return 0;
      const char quote = s[j++];
      for (; j < s.size() && s[j] != quote; ++j)
        if (s[j] == '<' || s[j] == '\0') return 0;
      if (j >= s.size()) return 0;
      ++j;
    }
  }

  void count(Kind kind, int step) {
    switch (kind) {
      case Kind::Paragraph: paragraphs_ += step; break;
      case Kind::Heading: headings_ += step; break;
      case Kind::Quote: quotes_ += step; break;
      case Kind::Link: links_ += step; break;
      default: break;
    }
  }

  static bool parts(Kind kind) { return kind != Kind::Link && kind != Kind::Inline; }
  static bool table_part(Kind kind) { return kind == Kind::Table || kind == Kind::Section || kind == Kind::Row; }

  // The innermost open element's kind; Inline at the top.
  [[nodiscard]] Kind parent() const {
    return depth_ == 0 ? Kind::Inline : kTags[static_cast<std::size_t>(stack_[depth_ - 1])].kind;
  }

  std::string_view html_;
  Mode mode_;
  std::string out_;
  bool part_ = false;  // a block, an item or a break since the last text
  std::size_t copied_ = 0;
  std::array<std::int8_t, kMaxDepth> stack_{};
  std::size_t depth_ = 0;
  bool bare_ = false;  // right inside a table, a section or a row
  int paragraphs_ = 0;
  int headings_ = 0;
  int quotes_ = 0;
  int links_ = 0;
};

}  // namespace

std::optional<std::string> text(std::string_view html) { return Scan(html, Mode::Text).run(); }

std::optional<std::string> line_text(std::string_view html) { return Scan(html, Mode::Lines).run(); }

}  // namespace sanitize::plain
