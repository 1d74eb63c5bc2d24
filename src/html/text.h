// The text of an HTML fragment without its markup, whole or line by line,
// for the rules that read what people wrote (mentions, promises, excerpts).
//
// The fragment is parsed as the cleaning parses it, so the text is the
// text a browser shows, written the way HTML writes text: "&" as "&amp;",
// "<" as "&lt;", ">" as "&gt;" and the no-break space as "&nbsp;". Simple
// markup, as most notes are, is read by one scan of its bytes instead
// (html/sanitize_plain.h), with the same result.
//
//   html_to_text("<p>a &lt; b</p><p>c<script>x</script></p>")   // "a &lt; bc"
//   html_to_lines("<p>a</p><blockquote>b</blockquote>c<br>&gt; d")  // "a\nc"
//
// Pure and thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace sanitize {

// The text content of the fragment: every tag removed with its content kept,
// except script and style, whose content goes too; comments removed. Where
// a block, a cell, a list item or a line break stands between two words that
// would touch, a line feed parts them: "<p>a</p><p>b</p>" gives "a\nb",
// "<p>a</p>\n<p>b</p>" "a\nb" as written.
[[nodiscard]] std::string html_to_text(std::string_view html);

// Whether `html_to_text` of the fragment, trimmed of white space at both
// ends, is not empty. Plain markup is decided by a scan of the bytes; the
// rest is parsed as `html_to_text` parses it.
[[nodiscard]] bool carries_text(std::string_view html);

// The text content line by line: a line feed after each "</p>", "<br>",
// "<br/>", "<br />", "</div>" and "</li>" as written (lower case, exactly
// those forms), and between words that another block would join, as in
// `html_to_text`; blockquote, script and style removed with their content;
// lines that begin with "&gt;" after their leading white space (quoted lines)
// dropped. Lines are joined with a line feed, with none at the end.
[[nodiscard]] std::string html_to_lines(std::string_view html);

}  // namespace sanitize
