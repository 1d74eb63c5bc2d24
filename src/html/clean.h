// Ticket HTML made safe to show.
//
// Descriptions and comments arrive as HTML written in the ticket server's
// web editor, or pasted from mail clients and other tools. The markup is
// parsed as an HTML5 fragment (the way a browser reads `body.innerHTML`),
// so unclosed, misnested or hostile markup never fails: what cannot be
// placed is dropped or written as text.
//
//   clean_ticket_html("<p onclick=x>Hi<script>y</script> <a href=/a>a", "https://t.test/")
//   // "<p>Hi <a href=\"https://t.test/a\" rel=\"noopener noreferrer\">a</a></p>"
//
// Pure and thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace sanitize {

// The ticket's HTML made safe to show: only the tags and attributes of the
// ticket rules stay (no script, style, event handler, form or frame),
// images keep only alt, data-att, lang and title, pre and code keep only the
// classes that name a code language, every link gets
// rel="noopener noreferrer", links whose scheme is not on the allowed list
// lose their address, and relative links are resolved against `base_url`
// (the server's base URL; trailing slashes count as one). A base that does
// not read as a web URL leaves relative links as written. Last, a paragraph
// that ends in a blank and "&gt;" right before a quoted block loses that
// quote sign. Output text is written the way HTML writes text: "&" as
// "&amp;", "<" as "&lt;", ">" as "&gt;" and the no-break space as "&nbsp;".
// Cleaning the output again changes nothing.
[[nodiscard]] std::string clean_ticket_html(std::string_view html, std::string_view base_url);

}  // namespace sanitize
