// HTML written as Markdown, for the assistant to read.
//
// CommonMark with pipe tables, without white space at either end: "#"
// headings, "**bold**", "*emphasis*", "~~struck~~", backtick code, fenced
// code blocks with the language of their class, "- " and "1. " lists, "> "
// quotes, "[text](url)" links, "![alt](src)" images and "  " line breaks;
// Markdown signs in the text are escaped with a backslash. Script and style
// are left out; a link or image whose address names a scheme the cleaning
// does not allow keeps only its text.
//
//   html_to_markdown("<h2>Plan</h2><ul><li>a <b>b</b></li><li>1. c</li></ul>")
//   // "## Plan\n\n- a **b**\n- 1\\. c"
//
// It converts what it is given: clean the HTML first when it comes from
// outside. Pure and thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace sanitize {

// The fragment as Markdown.
[[nodiscard]] std::string html_to_markdown(std::string_view html);

}  // namespace sanitize
