// A text as a person reads it, for the masking to search, and the way back
// from each of its characters to the bytes of the text that show it.
//
// Texts come pasted from mail clients, word processors, web pages and
// phones, and what a reader sees as one word or one number is often written
// otherwise. The view reads:
//   - no-break, narrow, thin and every other white space as a blank;
//   - soft hyphens, zero-width spaces, joiners, the word joiner, the
//     byte-order mark and direction marks as nothing;
//   - the non-breaking hyphen as "-", and a dash between two digits too
//     ("1140–2004" reads "1140-2004");
//   - the right single quotation mark and the modifier apostrophe as "'";
//   - full-width forms as their ASCII letters, digits and punctuation
//     ("ｍｗｏｊｃｉｋ" reads "mwojcik", "：" reads ":");
//   - character references as the characters they stand for ("J&oacute;zef"
//     reads "Józef", "&#52;" reads "4"), then as above;
//   - the tags of the elements a browser sets in the line (HTML's
//     text-level elements: a, abbr, b, code, data, mark, q, span, sub,
//     time and the others; the edits ins and del; the older font, tt,
//     strike, big, acronym, nobr) as nothing, so that "<b>Ja</b>nek" reads
//     "Janek" and "Xy7<mark>qZt</mark>9" reads "Xy7qZt9"; the view keeps
//     where each stood, for a mask written over them to keep them. A tag's
//     attributes are no part of the words around it: they are left out of
//     the view, and `attributes()` gives them, for the masking to read each
//     on its own, as a name or a secret may stand in them ("<span
//     title="Jan Kowalski">");
//   - the tags of blocks, cells, list items and line breaks ("</pre>",
//     "<td>", "<br/>"), a run of them with the blanks and line feeds
//     before, between and after them (which render as nothing), as the
//     line breaks they render as, where the text and the Markdown written
//     from the HTML break their lines: a block's a blank line, an item's or
//     a row's a new line, each "<br>" one more, cells alone a blank. So
//     "Token:<br>\nabc" and "Token:\r<br>\nabc" read as the note
//     "Token:\nabc" does, and a token that ends a code block ends its line
//     in every view. A mask over one keeps it, like the inline tags;
//   - "*" between two letters as nothing, as Markdown writes bold inside a
//     word ("**Ja**nek"), kept as markup like the tags; also between a
//     letter and the "_", "@" or "'" that join a login's or a name's parts
//     ("cc @**mj_**hale", "*O*'Brien").
// Everything else reads as written. Building a view is one pass over the
// text; a text the view reads as written costs no copy.
//
// Offsets are bytes. Nothing here fails; the text must be valid UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/regex.h"

namespace mask {

// The character a reference at byte `at` ("&oacute;", "&#74;", "&#x4A;")
// stands for, and the reference's length in bytes; none where no reference
// the view reads stands there.
[[nodiscard]] std::optional<std::pair<char32_t, std::size_t>> reference_at(std::string_view text, std::size_t at);

class TextView {
 public:
  explicit TextView(std::string_view source);

  // The text as read.
  [[nodiscard]] std::string_view text() const { return same_ ? source_ : std::string_view(text_); }
  [[nodiscard]] std::string_view source() const { return source_; }
  // True when the view is the text byte for byte.
  [[nodiscard]] bool same() const { return same_; }

  // Where the character that begins at view byte `at` begins in the text;
  // the end of the text for the end of the view.
  [[nodiscard]] std::size_t source_start(std::size_t at) const {
    return same_ ? at : at < starts_.size() ? starts_[at] : source_.size();
  }
  // Where the character that ends at view byte `at` ends in the text; 0 for 0.
  [[nodiscard]] std::size_t source_end(std::size_t at) const {
    return same_ ? at : at == 0 ? 0 : ends_[at - 1];
  }
  // The first view byte whose character begins at or after text byte `at`.
  [[nodiscard]] std::size_t view_at(std::size_t at) const;

  // The spans of the text that are markup the view reads as nothing or as a
  // line break (tags, Markdown's "*" inside a word), ascending.
  [[nodiscard]] std::span<const rx::Span> tags() const { return tags_; }
  // The attributes of the inline tags among them (what stands between the
  // tag's name and its ">"), ascending; each lies inside one of `tags()`.
  [[nodiscard]] std::span<const rx::Span> attributes() const { return attributes_; }

 private:
  void start_copy(std::size_t upto);
  void push(char32_t c, std::size_t from, std::size_t to);

  std::string_view source_;
  bool same_ = true;
  std::string text_;
  std::vector<std::uint32_t> starts_;  // per view byte
  std::vector<std::uint32_t> ends_;    // per view byte
  std::vector<rx::Span> tags_;
  std::vector<rx::Span> attributes_;
};

// Whether the view reads a character as nothing: the soft hyphen, the
// zero-width characters, joiners, direction marks and the byte-order mark.
[[nodiscard]] bool is_absent(char32_t c);

}  // namespace mask
