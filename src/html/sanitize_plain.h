// Plain notes read without building a tree.
//
// Almost every note from the ticket server's editor is simple markup:
// paragraphs, line breaks, lists, quotes and a few inline tags, closed in
// order, with UTF-8 text and hardly an entity. For such markup the text
// that `html_to_text` and `html_to_lines` write is the text between the
// tags, so one scan of the bytes gives it. The scan answers only when it can
// tell that a browser's fragment parser builds the tree it assumes: every
// tag one of a short list, in lower case, closed in the order opened, with
// no attribute value holding "<"; no block element inside a paragraph; no
// list item outside a list or inside another item's text; no link inside a
// link nor heading inside a heading; a table only where a division could
// stand, with its rows and cells each right inside their own part and
// nothing but blanks between them; no comment, raw text or preformatted
// block; no byte the parser would change (NUL, CR, form feed,
// other control characters, broken or non-character UTF-8); and "&" only as
// "&amp;", "&lt;", "&gt;", "&nbsp;", "&quot;", "&#39;" or before a blank,
// a tag or the end. For anything else it gives nothing and the caller parses.
//
// Pure and thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sanitize::plain {

// `html_to_text` of simple markup; nothing when the markup is not simple.
[[nodiscard]] std::optional<std::string> text(std::string_view html);

// The text `html_to_lines` splits into lines, of simple markup: a line feed
// after each "</p>", "<br>", "<br/>", "<br />", "</div>" and "</li>" as
// written, blockquotes left out with their content; nothing when the markup
// is not simple.
[[nodiscard]] std::optional<std::string> line_text(std::string_view html);

}  // namespace sanitize::plain

// The parser's answers, which the plain reading must equal wherever it
// answers (defined with the parser, in text.cpp).
namespace sanitize::detail {

// `html_to_text` through the parser, whatever the markup.
[[nodiscard]] std::string parsed_text(std::string_view html);

// The text `html_to_lines` splits into lines, through the parser.
[[nodiscard]] std::string parsed_line_text(std::string_view html);

}  // namespace sanitize::detail
