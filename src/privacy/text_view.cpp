#include "privacy/text_view.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <utility>

#include "privacy/people/letters.h"
#include "text/unicode.h"

namespace mask {

namespace {

constexpr char32_t kAbsent = 0;

// The Latin-1 names, in the order of their characters from U+00A0.
constexpr std::array<std::string_view, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The other names people's texts carry: Polish and Central European
// letters, ASCII punctuation, spaces, marks and dashes.
constexpr std::pair<std::string_view, char32_t> kOtherNames[] = {
    {"amp", '&'},          {"lt", '<'},           {"gt", '>'},          {"quot", '"'},        {"apos", '\''},
    {"excl", '!'},         {"num", '#'},          {"dollar", '$'},      {"percnt", '%'},      {"lpar", '('},
    {"rpar", ')'},         {"ast", '*'},          {"plus", '+'},        {"comma", ','},       {"period", '.'},
    {"sol", '/'},          {"colon", ':'},        {"semi", ';'},        {"equals", '='},      {"quest", '?'},
    {"commat", '@'},       {"lowbar", '_'},       {"verbar", '|'},      {"lsqb", '['},        {"rsqb", ']'},
    {"lcub", '{'},         {"rcub", '}'},         {"bsol", '\\'},       {"grave", '`'},       {"Hat", '^'},
    {"Aogon", 0x104},      {"aogon", 0x105},      {"Cacute", 0x106},    {"cacute", 0x107},    {"Ccaron", 0x10C},
    {"ccaron", 0x10D},     {"Eogon", 0x118},      {"eogon", 0x119},     {"Ecaron", 0x11A},    {"ecaron", 0x11B},
    {"Lstrok", 0x141},     {"lstrok", 0x142},     {"Nacute", 0x143},    {"nacute", 0x144},    {"Odblac", 0x150},
    {"odblac", 0x151},     {"OElig", 0x152},      {"oelig", 0x153},     {"Rcaron", 0x158},    {"rcaron", 0x159},
    {"Sacute", 0x15A},     {"sacute", 0x15B},     {"Scaron", 0x160},    {"scaron", 0x161},    {"Yuml", 0x178},
    {"Zacute", 0x179},     {"zacute", 0x17A},     {"Zdot", 0x17B},      {"zdot", 0x17C},      {"Zcaron", 0x17D},
    {"zcaron", 0x17E},     {"NonBreakingSpace", 0xA0}, {"ensp", 0x2002}, {"emsp", 0x2003},   {"thinsp", 0x2009},
    {"ZeroWidthSpace", 0x200B}, {"zwnj", 0x200C}, {"zwj", 0x200D},      {"lrm", 0x200E},      {"rlm", 0x200F},
    {"hyphen", 0x2010},    {"dash", 0x2010},      {"ndash", 0x2013},    {"mdash", 0x2014},    {"lsquo", 0x2018},
    {"rsquo", 0x2019},     {"sbquo", 0x201A},     {"ldquo", 0x201C},    {"rdquo", 0x201D},    {"bdquo", 0x201E},
    {"bull", 0x2022},      {"hellip", 0x2026},    {"prime", 0x2032},    {"NoBreak", 0x2060},  {"euro", 0x20AC},
    {"trade", 0x2122},     {"minus", 0x2212},
};

std::optional<char32_t> named_character(std::string_view name) {
  if (const auto* at = std::ranges::find(kLatin1Names, name); at != kLatin1Names.end())
    return static_cast<char32_t>(0xA0 + (at - kLatin1Names.begin()));
  for (const auto& [known, c] : kOtherNames)
    if (known == name) return c;
  return std::nullopt;
}

bool is_ascii_letter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

}  // namespace

std::optional<std::pair<char32_t, std::size_t>> reference_at(std::string_view text, std::size_t at) {
  constexpr std::size_t kLongest = 34;  // "&" and ";" around the longest name
  std::string_view window = text.substr(at + 1, kLongest);
  const std::size_t semicolon = window.find(';');
  if (semicolon == std::string_view::npos || semicolon == 0) return std::nullopt;
  const std::string_view body = window.substr(0, semicolon);
  const std::size_t length = semicolon + 2;
  if (body[0] != '#') {
    const auto is_name_char = [](char ch) { return is_ascii_letter(ch) || is_ascii_digit(ch); };
    if (!is_ascii_letter(body[0]) || !std::ranges::all_of(body, is_name_char)) return std::nullopt;
    if (auto c = named_character(body)) return std::pair{*c, length};
    return std::nullopt;
  }
  const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
  const std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 7) return std::nullopt;
  std::uint32_t code = 0;
  for (char ch : digits) {
    std::uint32_t digit = 0;
    if (is_ascii_digit(ch)) {
      digit = static_cast<std::uint32_t>(ch - '0');
    } else if (hex && ((ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) {
      digit = static_cast<std::uint32_t>((ch | 0x20) - 'a' + 10);
    } else {
      return std::nullopt;
    }
    code = code * (hex ? 16 : 10) + digit;
  }
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return std::pair{static_cast<char32_t>(code), length};
}

namespace {

bool is_tag_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

// The elements a browser sets in the line, their text joined to the words
// on either side: HTML's text-level elements (with the ruby annotations),
// its edits, and the older ones renderers still show so. Sorted; "br" is a
// line break, below. The word break opportunity "wbr" is here: a long token
// is what it is written into.
constexpr std::string_view kTextViewInline[] = {
    "a",  "abbr",  "acronym", "b",      "bdi",    "bdo",    "big",  "cite", "code", "data", "del",
    "dfn", "em",   "font",    "i",      "ins",    "kbd",    "mark", "nobr", "q",    "rp",   "rt",
    "rtc", "ruby", "s",       "samp",   "small",  "span",   "strike", "strong", "sub", "sup", "time",
    "tt",  "u",    "var",     "wbr"};
static_assert(std::ranges::is_sorted(kTextViewInline));

// The length of an inline element's tag at `at` ("<b>", "</span>",
// "<font color=red>", "<a href="…">"), or 0.
std::size_t inline_tag_at(std::string_view text, std::size_t at) {
  constexpr std::size_t kLongest = 256;
  std::size_t p = at + 1;
  const bool closing = p < text.size() && text[p] == '/';
  if (closing) ++p;
  std::array<char, 7> lower{};
  std::size_t length = 0;
  for (; p < text.size() && is_ascii_letter(text[p]); ++p) {
    if (length == lower.size()) return 0;
    lower[length++] = static_cast<char>(text[p] | 0x20);
  }
  if (!std::ranges::binary_search(kTextViewInline, std::string_view(lower.data(), length))) return 0;
  if (p < text.size() && text[p] == '>') return p + 1 - at;
  if (p >= text.size() || !(is_tag_blank(text[p]) || (!closing && text[p] == '/'))) return 0;
  // Attributes on an opening tag, blanks only on a closing one.
  for (; p < text.size() && p - at < kLongest; ++p) {
    if (text[p] == '>') return p + 1 - at;
    if (text[p] == '<' || (closing && !is_tag_blank(text[p]))) return 0;
  }
  return 0;
}

// How a tag that parts what stands on its two sides renders: a cell's as a
// blank, as the cells of a row stand on one line of the Markdown written
// from the HTML; a line break's as one more line; a list item's, a row's or
// a term's as a new line; a block's as a blank line between paragraphs.
enum class Parting : std::uint8_t { Cell, Break, Line, Block };

// The length of the tag at `at` of an element that parts what stands on its
// two sides (a block, a cell, a list item, a line break: "</pre>", "<td>",
// "<br/>"; a tag with attributes is read as before, as text), or 0, and how
// it renders.
std::pair<std::size_t, Parting> parting_tag_at(std::string_view text, std::size_t at) {
  constexpr std::size_t kLongest = 256;
  std::size_t p = at + 1;
  if (p < text.size() && text[p] == '/') ++p;
  std::array<char, 10> lower{};
  std::size_t length = 0;
  for (; p < text.size() && (is_ascii_letter(text[p]) || is_ascii_digit(text[p])); ++p) {
    if (length == lower.size()) return {0, Parting::Cell};
    lower[length++] = static_cast<char>(text[p] | 0x20);
  }
  const std::string_view name(lower.data(), length);
  constexpr std::string_view kParting[] = {
      "address", "article", "aside", "blockquote", "br", "caption", "center", "dd", "details", "div", "dl", "dt",
      "figcaption", "figure", "footer", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "hr", "li", "main",
      "nav", "ol", "p", "pre", "section", "summary", "table", "tbody", "td", "tfoot", "th", "thead", "tr", "ul"};
  if (std::ranges::find(kParting, name) == std::end(kParting)) return {0, Parting::Cell};
  const Parting parting = name == "td" || name == "th"                                       ? Parting::Cell
                          : name == "br"                                                     ? Parting::Break
                          : name == "li" || name == "tr" || name == "dt" || name == "dd" ||
                                  name == "tbody" || name == "thead" || name == "tfoot"      ? Parting::Line
                                                                                             : Parting::Block;
  if (p < text.size() && text[p] == '>') return {p + 1 - at, parting};
  if (p >= text.size() || !(is_tag_blank(text[p]) || text[p] == '/')) return {0, Parting::Cell};
  // Blanks and a closing "/" only: what a tag's attributes hold (a title, a
  // stray word in a broken end tag) is read as text, so that a name or a
  // value there is found like any other.
  for (; p < text.size() && p - at < kLongest; ++p) {
    if (text[p] == '>') return {p + 1 - at, parting};
    if (!is_tag_blank(text[p]) && text[p] != '/') return {0, Parting::Cell};
  }
  return {0, Parting::Cell};
}


bool is_dash(char32_t c) { return c == 0x2012 || c == 0x2013 || c == 0x2014 || c == 0x2015 || c == 0x2212; }

bool is_digit_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  if (is_ascii_digit(text[at])) return true;
  // A full-width digit: EF BC 90 to EF BC 99.
  return text.substr(at, 2) == "\xEF\xBC" && at + 2 < text.size() && static_cast<unsigned char>(text[at + 2]) >= 0x90 &&
         static_cast<unsigned char>(text[at + 2]) <= 0x99;
}

// How a character outside ASCII reads; kAbsent when it reads as nothing.
// `digits_around()` tells whether a digit stands on both sides of it.
template <class DigitsAround>
char32_t read_as(char32_t c, DigitsAround&& digits_around) {
  if (c < 0x80) return c;
  if (is_absent(c)) return kAbsent;
  if (c < 0x2000) {
    if (c == 0xA0 || c == 0x85 || c == 0x1680) return ' ';
    return c == 0x2BC ? '\'' : c;
  }
  if (c != unicode::kReplacement && unicode::is_white_space(c)) return ' ';
  if (c == 0x2010 || c == 0x2011) return '-';
  if (is_dash(c) && digits_around()) return '-';
  if (c == 0x2019) return '\'';
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
  return c;
}

// What joins the parts of a login or a name ("mj_hale", "@mj", "O'Brien"),
// beside which Markdown's "*" reads as nothing as it does between letters:
// "@**mj_**hale", "*O*'Brien".
bool is_joining_mark(char32_t c) { return c == '_' || c == '@' || c == '\''; }

}  // namespace

TextView::TextView(std::string_view source) : source_(source) {
  char32_t last = 0;  // the last character of the view
  std::size_t p = 0;
  // Whether the dash just read, before `p`, stands between two digits.
  const auto digits_around = [&] { return last >= '0' && last <= '9' && is_digit_at(source, p); };
  while (p < source.size()) {
    const char ch = source[p];
    const std::size_t from = p;
    if (ch == '&') {
      if (auto reference = reference_at(source, p)) {
        p += reference->second;
        const char32_t c = read_as(reference->first, digits_around);
        start_copy(from);
        if (c != kAbsent) {
          push(c, from, p);
          last = c;
        }
        continue;
      }
    } else if (ch == '<') {
      if (const std::size_t length = inline_tag_at(source, p)) {
        start_copy(from);
        tags_.push_back({from, from + length});
        // The attributes stand apart from the words around the tag, which
        // join across it; what they hold is read on its own.
        std::size_t name_end = from + 1;
        if (source[name_end] == '/') ++name_end;
        while (is_ascii_letter(source[name_end])) ++name_end;
        const std::size_t close = from + length - 1;
        if (std::any_of(source.begin() + static_cast<std::ptrdiff_t>(name_end),
                        source.begin() + static_cast<std::ptrdiff_t>(close),
                        [](char c) { return !is_tag_blank(c) && c != '/'; }))
          attributes_.push_back({name_end, close});
        p += length;
        continue;
      }
      if (parting_tag_at(source, p).first > 0) {
        // A run of such tags, and the blanks and line feeds between and
        // after them, which render as nothing, reads as the line breaks it
        // renders as, where the Markdown and the text written from the HTML
        // break their lines: "<br>\n" one, "</li>\n<li>" one, "</p>\n<p>"
        // a blank line, "<br><br>" two; so the line after a key is the next
        // line in every view. Kept as markup, so that a mask that runs over
        // it keeps it. The blanks and line feeds just before the run render
        // as nothing too ("password =\n<br>\n", as a line that ended in
        // "\r\n" is written): they join it.
        start_copy(from);
        std::size_t begin = from;
        while (!text_.empty() && ends_.back() == begin && starts_.back() + 1 == begin &&
               is_tag_blank(source[begin - 1]) && text_.back() == source[begin - 1]) {
          begin = starts_.back();
          text_.pop_back();
          starts_.pop_back();
          ends_.pop_back();
        }
        std::size_t breaks = 0;
        std::size_t least = 0;
        for (auto [length, parting] = parting_tag_at(source, p); length > 0;
             std::tie(length, parting) = parting_tag_at(source, p)) {
          if (parting == Parting::Break) ++breaks;
          if (parting == Parting::Line) least = std::max<std::size_t>(least, 1);
          if (parting == Parting::Block) least = 2;
          p += length;
          while (p < source.size() && is_tag_blank(source[p])) ++p;
          if (p >= source.size() || source[p] != '<') break;
        }
        breaks = std::max(breaks, least);
        tags_.push_back({begin, p});
        if (breaks == 0) push(' ', begin, p);
        for (std::size_t k = 0; k < breaks; ++k) push('\n', begin, p);
        last = breaks == 0 ? ' ' : '\n';
        continue;
      }
    } else if (ch == '*' && (is_name_letter(last) || is_joining_mark(last))) {
      std::size_t end = p;
      while (end < source.size() && end - p < 3 && source[end] == '*') ++end;
      std::size_t after = end;
      const char32_t next = end < source.size() ? unicode::next(source, after) : 0;
      if (is_name_letter(next) || (is_name_letter(last) && is_joining_mark(next) && next != '@')) {
        start_copy(from);
        tags_.push_back({from, end});
        p = end;
        continue;
      }
    } else if (static_cast<unsigned char>(ch) >= 0x80) {
      const char32_t c = unicode::next(source, p);
      const char32_t read = read_as(c, digits_around);
      if (read != c) start_copy(from);
      if (read != kAbsent) {
        if (!same_) push(read, from, p);
        last = read;
      }
      continue;
    }
    // A run of ASCII that reads as written, up to what may not.
    std::size_t end = p + 1;
    while (end < source.size() && static_cast<unsigned char>(source[end]) < 0x80 && source[end] != '&' &&
           source[end] != '<' && source[end] != '*')
      ++end;
    if (!same_) {
      text_.append(source.substr(p, end - p));
      for (std::size_t k = p; k < end; ++k) {
        starts_.push_back(static_cast<std::uint32_t>(k));
        ends_.push_back(static_cast<std::uint32_t>(k + 1));
      }
    }
    last = static_cast<unsigned char>(source[end - 1]);
    p = end;
  }
}

void TextView::start_copy(std::size_t upto) {
  if (!same_) return;
  same_ = false;
  text_.reserve(source_.size());
  text_.assign(source_.substr(0, upto));
  starts_.reserve(source_.size());
  ends_.reserve(source_.size());
  // Before the first change, each byte is its own: a character of several
  // bytes maps every byte to its start and end.
  std::size_t p = 0;
  while (p < upto) {
    const std::size_t from = p;
    (void)unicode::next(source_, p);
    for (std::size_t k = from; k < p; ++k) {
      starts_.push_back(static_cast<std::uint32_t>(from));
      ends_.push_back(static_cast<std::uint32_t>(p));
    }
  }
}

void TextView::push(char32_t c, std::size_t from, std::size_t to) {
  const std::size_t before = text_.size();
  unicode::append_utf8(text_, c);
  for (std::size_t k = before; k < text_.size(); ++k) {
    starts_.push_back(static_cast<std::uint32_t>(from));
    ends_.push_back(static_cast<std::uint32_t>(to));
  }
}

std::size_t TextView::view_at(std::size_t at) const {
  if (same_) return at;
  return static_cast<std::size_t>(std::ranges::lower_bound(starts_, static_cast<std::uint32_t>(at)) - starts_.begin());
}

bool is_absent(char32_t c) {
  return c == 0xAD || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace mask
