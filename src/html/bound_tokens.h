// The markup read token by token as the parser's tokenizer reads it, for
// the bound (html/bound.h): tags with their attributes, the content that
// follows a start tag, numeric references beyond Unicode, and a test that
// proves from the tags alone that a document stays within every bound.
//
//   read_tag("<td nowrap class=x>", 0)  // start tag "td", 2 attributes, end 19
//   read_tag("<a href", 0)              // nothing: the markup ends inside it
//   content_of(GUMBO_TAG_TEXTAREA)      // Content::Rcdata: text and references only
//   within_bounds("<p>a</p>")           // true: a few tags cannot go deep
//   within_bounds(<300 "<div>">)        // false: more tags than the depth allows
//   within_bounds("<select>...")        // false: select and foreign content
//                                       // change how the tokenizer goes on
//
// Every reading here is linear in the markup it reads. Pure and thread-safe.
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sanitize::bound {

constexpr std::size_t kMostDepth = 256;
constexpr std::size_t kMostReopened = 8;
constexpr std::size_t kMostAttributes = 64;

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
inline bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// How the tokenizer reads what follows a start tag in HTML content.
enum class Content : std::uint8_t { Markup, RawText, Rcdata, Script, Plaintext };
[[nodiscard]] Content content_of(GumboTag tag);

struct Tag {
  std::size_t start = 0;
  std::size_t end = 0;  // one past its ">"
  bool is_end = false;
  bool self_closing = false;
  std::string name;  // lower case, at most 32 letters kept
  std::uint64_t name_digest = 0;  // of the whole name, lower case
  GumboTag tag = GUMBO_TAG_UNKNOWN;
  // An encoding attribute of "text/html" or "application/xhtml+xml", which
  // makes a MathML annotation-xml hold HTML.
  bool html_encoding = false;
  // A digest of the names and values, the same for the same attributes in
  // any order and at any place in the markup.
  std::uint64_t attributes = 0;
  std::size_t count = 0;      // attributes as written
  std::size_t kept_end = 0;   // where the attributes past the most kept start, when there are
  std::size_t dropped_end = 0;
  // The values of attributes, where references are read.
  std::vector<std::pair<std::size_t, std::size_t>> values;
};

// Reads the tag at `at` ("<" and a letter, or "</" and a letter); none when
// the markup ends inside it. Reads each byte of the tag once.
[[nodiscard]] std::optional<Tag> read_tag(std::string_view html, std::size_t at);

// A numeric reference at `at` ("&#...") whose value lies beyond Unicode,
// with where its digits stand; nothing for anything else.
struct Digits {
  std::size_t start;
  std::size_t end;
  bool hex;
};
[[nodiscard]] std::optional<Digits> out_of_range_reference(std::string_view html, std::size_t at);

// Where the raw content that starts at `from` ends: the "</name" that
// closes it, or the end of the markup.
[[nodiscard]] std::size_t raw_content_end(std::string_view html, std::size_t from, std::string_view name);

// Whether the parser's tree of the markup provably stays within every
// bound: an upper bound of its depth and of its formatting elements taken
// from its start tags alone, no tag past the most attributes, no "<html>"
// start tag and no reference beyond Unicode. False proves nothing.
[[nodiscard]] bool within_bounds(std::string_view html);

}  // namespace sanitize::bound
